#include "grids/xlsx_file.h"

#include "db/format.h"
#include "grids/data_grid.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <map>
#include <memory>
#include <optional>

namespace grids {

namespace {

struct WorkbookCloser {
    void operator()(lxw_workbook* book) const { workbook_close(book); }
};
using Workbook = std::unique_ptr<lxw_workbook, WorkbookCloser>;

// The decimals a number text shows; -1 for an exponent form, kept general.
int decimalsShown(const QString& text) {
    if (text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) return -1;
    const int point = text.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(text.size()) - point - 1;
}

// The number codes of dates as the grids write them.
constexpr int kDate = -2;
constexpr int kDateTime = -3;
constexpr int kText = -4;

// One format per number code and tint, made when first needed. A typed-over
// cell is filled with the grid's tint and set in italics, as on screen.
class CellFormats {
public:
    explicit CellFormats(lxw_workbook* book) : book_(book) {}
    // decimals: the decimals a number shows, -1 general, or one of the codes above.
    lxw_format* get(int decimals, bool typed) {
        auto it = formats_.find({decimals, typed});
        if (it != formats_.end()) return it->second;
        if (decimals == kText && !typed) return nullptr;
        lxw_format* f = workbook_add_format(book_);
        QByteArray code;
        if (decimals == kDate) code = "yyyy/mm/dd";
        else if (decimals == kDateTime) code = "yyyy/mm/dd hh:mm:ss";
        else if (decimals == -1) code = "General";
        else if (decimals == 0) code = "0";
        else if (decimals > 0) code = "0." + QByteArray(decimals, '0');
        if (!code.isEmpty()) format_set_num_format(f, code.constData());
        if (typed) {
            const QColor tint = typedCellColor();
            format_set_bg_color(f, lxw_color_t((tint.red() << 16) | (tint.green() << 8) | tint.blue()));
            format_set_italic(f);
        }
        formats_.emplace(std::make_pair(decimals, typed), f);
        return f;
    }

private:
    lxw_workbook* book_;
    std::map<std::pair<int, bool>, lxw_format*> formats_;
};

// A date or a timestamp as the grids show them ("2026/06/01", "2026/06/01 10:02:03").
std::optional<QDateTime> dateCell(const QString& text) {
    if (text.size() != 10 && text.size() != 19) return std::nullopt;
    static const QRegularExpression form(QStringLiteral(R"(^\d{4}/\d{2}/\d{2}( \d{2}:\d{2}:\d{2})?$)"));
    if (!form.match(text).hasMatch()) return std::nullopt;
    const QDateTime at = text.size() == 10
                             ? QDateTime(QDate::fromString(text, QStringLiteral("yyyy/MM/dd")), QTime(0, 0))
                             : QDateTime::fromString(text, QStringLiteral("yyyy/MM/dd hh:mm:ss"));
    // Excel counts days from 1900: earlier dates stay text.
    if (!at.isValid() || at.date().year() < 1900) return std::nullopt;
    return at;
}

lxw_datetime excelDateTime(const QDateTime& at) {
    lxw_datetime d{};
    d.year = at.date().year();
    d.month = at.date().month();
    d.day = at.date().day();
    d.hour = at.time().hour();
    d.min = at.time().minute();
    d.sec = at.time().second();
    return d;
}

QString failure(lxw_error e) { return QString::fromUtf8(lxw_strerror(e)); }

// About the pixels a text takes in the sheet's 11-point font: a Chinese
// character is two digits wide.
int sheetPixels(const QString& text) {
    constexpr int kDigit = 7;
    constexpr int kPadding = 10;
    int units = 0;
    for (const QChar ch : text) units += ch.unicode() >= 0x2E80 ? 2 : 1;
    return units * kDigit + kPadding;
}

// A column as wide as in the grid, but no wider than its title and cells
// need: a long text field (a remark of 100 bytes) gives no column of a
// hundred characters with a few words in it.
int sheetColumnWidth(const ShownGrid& sheet, size_t column) {
    int needed = sheetPixels(sheet.columns[column].title);
    for (const QStringList& line : sheet.rows)
        if (int(column) < line.size()) needed = std::max(needed, sheetPixels(line[int(column)]));
    return std::max(8, std::min(sheet.columns[column].width, needed));
}

}  // namespace

QString sheetName(const QString& wanted) {
    QString name;
    for (QChar ch : wanted) {
        if (QStringLiteral("[]:*?/\\").contains(ch)) ch = QLatin1Char('_');
        name += ch;
    }
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('\''))) name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\''))) name.chop(1);
    name = name.left(31);
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

bool writeXlsx(const QString& path, const ShownGrid& sheet, const PageHeading& heading, QString* error) {
    const QString name = QStringList{heading.caption, heading.productId.trimmed()}.join(QLatin1Char(' ')).trimmed();
    // The library writes where it is told as it goes: into a folder of our
    // own first, then over the chosen file in one step.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        *error = scratch.errorString();
        return false;
    }
    const QString draft = scratch.filePath(QStringLiteral("sheet.xlsx"));
    {
        lxw_workbook_options options{};
        // Rows go to the file as they are written (top to bottom, left to
        // right): a large sheet is never held whole in memory.
        options.constant_memory = LXW_TRUE;
        const QByteArray tmp = QFile::encodeName(scratch.path());
        options.tmpdir = const_cast<char*>(tmp.constData());
        Workbook book(workbook_new_opt(QFile::encodeName(draft).constData(), &options));
        if (!book) {
            *error = QStringLiteral("無法建立活頁簿");
            return false;
        }
        lxw_worksheet* ws = workbook_add_worksheet(book.get(), sheetName(name).toUtf8().constData());
        if (!ws) {
            *error = QStringLiteral("無法建立工作表");
            return false;
        }
        lxw_format* bold = workbook_add_format(book.get());
        format_set_bold(bold);
        CellFormats formats(book.get());

        for (size_t c = 0; c < sheet.columns.size(); ++c) {
            const ShownColumn& column = sheet.columns[c];
            worksheet_set_column_pixels(ws, lxw_col_t(c), lxw_col_t(c), uint32_t(sheetColumnWidth(sheet, c)), nullptr);
            worksheet_write_string(ws, 0, lxw_col_t(c), column.title.toUtf8().constData(), bold);
        }
        worksheet_freeze_panes(ws, 1, 0);
        for (size_t r = 0; r < sheet.rows.size(); ++r) {
            const QStringList& line = sheet.rows[r];
            const auto row = lxw_row_t(r + 1);
            for (size_t c = 0; c < sheet.columns.size() && int(c) < line.size(); ++c) {
                const QString& text = line[int(c)];
                const bool typed = sheet.typed.count({int(r), int(c)}) > 0;
                double value = 0;
                if (text.isEmpty()) {
                    if (typed) worksheet_write_blank(ws, row, lxw_col_t(c), formats.get(kText, true));
                } else if (sheet.columns[c].numeric && db::parseNumber(text, value)) {
                    worksheet_write_number(ws, row, lxw_col_t(c), value, formats.get(decimalsShown(text.trimmed()), typed));
                } else if (const std::optional<QDateTime> at = dateCell(text)) {
                    lxw_datetime d = excelDateTime(*at);
                    worksheet_write_datetime(ws, row, lxw_col_t(c), &d,
                                             formats.get(text.size() == 10 ? kDate : kDateTime, typed));
                } else {
                    // Ids, barcodes and document numbers stay text: leading zeros and every digit kept.
                    worksheet_write_string(ws, row, lxw_col_t(c), text.toUtf8().constData(), formats.get(kText, typed));
                }
            }
        }
        // Under the rows, after a blank one: the product and options of the
        // run, and what the heading says of filters and typed values.
        QStringList notes;
        if (!productLine(heading).isEmpty()) notes << productLine(heading);
        notes << heading.notes;
        for (int n = 0; n < notes.size(); ++n)
            worksheet_write_string(ws, lxw_row_t(sheet.rows.size() + 2 + size_t(n)), 0, notes[n].toUtf8().constData(),
                                   nullptr);
        const lxw_error closed = workbook_close(book.release());
        if (closed != LXW_NO_ERROR) {
            *error = failure(closed);
            return false;
        }
    }
    QFile written(draft);
    if (!written.open(QIODevice::ReadOnly)) {
        *error = written.errorString();
        return false;
    }
    const QByteArray bytes = written.readAll();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace grids
