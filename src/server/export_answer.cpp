/*
 * Turns a finished inquiry run into a download. sendExport builds the heading, takes the run's
 * last table and the rows the view keeps, then goes one of two ways: CSV text is made from memory
 * while the client reads it, whereas a workbook or PDF is finished in a temporary folder, reopened
 * and sent through its descriptor. Both bodies follow the same next() protocol, in which a false
 * return may still come with bytes to send. A file that cannot be made throws before the responder
 * is used, so the caller can still answer with an error.
 */
#include "server/export_answer.h"

#include "db/csv.h"
#include "db/file_descriptor.h"
#include "grids/grid_export.h"
#include "inquiries/store_sales.h"
#include "grids/sheet_print.h"
#include "grids/xlsx_file.h"

#include <QFontDatabase>
#include <QPdfWriter>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

namespace server {

namespace {

grids::PageHeading headingOf(const InquiryRun& run) {
    grids::PageHeading h;
    h.caption = run.label.caption;
    h.productId = run.label.productId;
    h.productName = run.label.productName;
    h.options = run.label.optionsText();
    h.fileTags = run.label.fileTags();
    h.ranAt = run.label.at;
    h.printedAt = QDateTime::currentDateTime();
    return h;
}


// The file name as a browser takes it whatever its language: a plain
// fallback and the UTF-8 name.
std::string attachment(const QString& name) {
    QString plain = name;
    // Works per UTF-16 unit: 進貨.csv falls back to __.csv, while filename* carries
    // %E9%80%B2%E8%B2%A8.csv. Quotes and backslashes are replaced as well, since they would end or
    // escape the quoted string.
    for (QChar& c : plain)
        if (c.unicode() > 0x7e || c == QLatin1Char('"') || c == QLatin1Char('\\')) c = QLatin1Char('_');
    return "attachment; filename=\"" + plain.toStdString() + "\"; filename*=UTF-8''" +
           QUrl::toPercentEncoding(name).toStdString();
}

// The grid's shown cells as the exporters take them. A width the window
// leaves to the grid is taken from the longest text of the column.
grids::ShownGrid sheetOf(const ShownTable& t, const std::vector<int>& rows) {
    grids::ShownGrid sheet;
    for (int c = 0; c < t.titles.size(); ++c) {
        int width = t.widths[size_t(c)];
        if (width < 0) {
            int longest = t.titles[c].size();
            for (int r = 0; r < std::min(t.rows, 200); ++r) longest = std::max(longest, int(t.cell(r, c).size()));
            // Nine units a character plus 12, held within 40 to 320: a longest text of 10
            // characters gives 102, one of 2 gives 40 rather than 30, one of 40 gives 320 rather
            // than 372. The title counts as a text, and only the table's first 200 rows are
            // measured, whether or not the view keeps them.
            width = std::clamp(longest * 9 + 12, 40, 320);
        }
        sheet.columns.push_back({t.titles[c], width, t.types[c] == QLatin1String("number")});
    }
    for (int r : rows) {
        QStringList row;
        for (int c = 0; c < t.titles.size(); ++c) row << t.cell(r, c);
        sheet.rows.push_back(std::move(row));
    }
    return sheet;
}

// The last table of a run is what its tab's grid shows (store sales: the
// till lines, which leave the program under the titles a reader knows).
ShownTable mainTable(std::vector<ShownTable> tables) {
    // Needs at least one table: back() of an empty vector is undefined.
    ShownTable t = std::move(tables.back());
    if (tables.size() > 1)
        for (int c = 0; c < t.titles.size(); ++c) {
            // The type is looked up by the field's own name, so this must come before the next
            // statement replaces that name. A column marked as text here is also sorted as text by
            // shownRows, which gets this table.
            if (inquiries::tillLineTextFields().contains(t.titles[c])) t.types[c] = QStringLiteral("text");
            t.titles[c] = inquiries::tillLineExportTitles().value(t.titles[c], t.titles[c]);
        }
    return t;
}

class CsvBody : public BodySource {
public:
    CsvBody(std::shared_ptr<const InquiryRun> run, ShownTable table, std::vector<int> rows)
        : run_(std::move(run)), table_(std::move(table)), rows_(std::move(rows)) {}
    bool next(std::string& piece) override {
        const ShownTable& t = table_;
        const int count = int(rows_.size());
        if (at_ < 0) {
            // The byte order mark lets spreadsheet programs recognise the text as UTF-8. Leaving
            // -1 behind makes sure that mark and titles are written once.
            piece = "\xEF\xBB\xBF" + db::csvRecord(t.titles).toStdString();
            at_ = 0;
        }
        // The size is checked before a row is added, so a piece may pass kPiece by part of one
        // record. The last rows come together with a false return, and a table with no rows kept
        // yields the titles alone.
        while (at_ < count && piece.size() < kPiece) {
            QStringList cells;
            for (int c = 0; c < t.titles.size(); ++c) cells << t.cell(rows_[size_t(at_)], c);
            piece += db::csvRecord(cells).toStdString();
            ++at_;
        }
        return at_ < count;
    }

private:
    std::shared_ptr<const InquiryRun> run_;
    ShownTable table_;
    std::vector<int> rows_;  // the table's rows the view keeps, in its order
    int at_ = -1;
};

// A made file, sent in pieces; it has no name on disk once opened.
class FileBody : public BodySource {
public:
    explicit FileBody(int fd) : fd_(fd) {}
    bool next(std::string& piece) override {
        // A read may give less than was asked for, so the piece is cut to what came. Only a read
        // of 0 bytes ends the body, with an empty last piece.
        piece.resize(kPiece);
        const ssize_t n = ::read(fd_.get(), piece.data(), piece.size());
        if (n < 0) throw std::runtime_error("reading an export failed");
        piece.resize(size_t(n));
        return n > 0;
    }

private:
    db::FileDescriptor fd_;
};

// The file stays readable through its handle after its folder is gone.
std::unique_ptr<BodySource> madeFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot read the export back");
    return std::make_unique<FileBody>(fd);
}

}  // namespace

std::optional<ExportKind> exportKindOf(const QString& suffix) {
    if (suffix == QLatin1String("csv")) return ExportKind::Csv;
    if (suffix == QLatin1String("xlsx")) return ExportKind::Xlsx;
    if (suffix == QLatin1String("pdf")) return ExportKind::Pdf;
    return std::nullopt;
}

void sendExport(Responder& responder, const std::shared_ptr<const InquiryRun>& run, ExportKind kind,
                const ExportView& view) {
    grids::PageHeading heading = headingOf(*run);
    ShownTable table = mainTable(shownTables(*run));
    std::vector<int> rows = shownRows(table, view);
    if (const QString line = filterLine(view, int(rows.size()), table.rows); !line.isEmpty()) heading.notes << line;
    if (kind == ExportKind::Csv) {
        responder.stream(200,
                         {{"Content-Type", "text/csv; charset=utf-8"},
                          {"Content-Disposition", attachment(grids::exportFileName(heading, QStringLiteral(".csv")))},
                          {"Cache-Control", "no-store"}},
                         std::make_unique<CsvBody>(run, std::move(table), std::move(rows)));
        return;
    }
    const grids::ShownGrid sheet = sheetOf(table, rows);
    // Has to live until madeFile has opened the export at the end of this function, as its
    // destructor deletes the folder.
    const QTemporaryDir dir;  // private to the server's user; gone with what is in it
    const QString path = dir.filePath(QStringLiteral("export"));
    if (!dir.isValid()) throw std::runtime_error("cannot make a temporary folder for the export");
    if (kind == ExportKind::Xlsx) {
        QString error;
        if (!grids::writeXlsx(path, sheet, heading, &error)) throw std::runtime_error(error.toStdString());
    } else {
        // The braces matter: the writer is destroyed first and then the file, which flushes and
        // closes it, before madeFile opens the same path for reading.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the export");
        const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        QPdfWriter writer(&file);
        writer.setTitle(heading.caption);
        writer.setCreator(QStringLiteral("orlimar"));
        // The layout is set before painting starts and is worked out with the same font that
        // paintSheet draws with, so the page fits the measured text.
        writer.setPageLayout(grids::pageLayoutFor(sheet, font));
        if (grids::paintSheet(writer, sheet, heading, font) == 0) throw std::runtime_error("the PDF could not be painted");
    }
    const char* type = kind == ExportKind::Xlsx ? "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"
                                                : "application/pdf";
    const QString suffix = kind == ExportKind::Xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".pdf");
    // madeFile runs while the arguments are evaluated, so its exception too leaves the responder
    // unused.
    responder.stream(200,
                     {{"Content-Type", type},
                      {"Content-Disposition", attachment(grids::exportFileName(heading, suffix))},
                      {"Cache-Control", "no-store"}},
                     madeFile(path));
}

}  // namespace server
