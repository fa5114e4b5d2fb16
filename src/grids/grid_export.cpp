/*
 * Takes what a grid shows out of the program: as text to the clipboard, as a CSV, Excel or PDF
 * file, or to a printer. GridExporter does not know the kind of grid; two functions given to it
 * read the grid anew on each run, one as plain text and one as a sheet with its typed cells. The
 * file exports go through the same steps: refusal, file name, reading, writing, then remembering
 * the folder and signalling. A cancelled dialog ends a run with false and no message.
 */
#include "grids/grid_export.h"

#include "db/csv.h"
#include "grids/data_grid.h"
#include "grids/filter_bar.h"
#include "grids/grid_filter.h"
#include "grids/shown_grid.h"
#include "grids/string_grid.h"
#include "grids/xlsx_file.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTableView>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <set>
#include <utility>

namespace grids {

namespace {


// The rows and columns the selected cells lie in, in grid order; a cell of
// that block the user left out stays empty. Fewer than two cells are no
// choice of the user's but where the cursor stands, so they give nothing.
template <class Keep, class TitleOf, class CellOf>
bool selectedBlock(const QAbstractItemView& grid, Keep keep, TitleOf titleOf, CellOf cellOf, db::TextTable& out) {
    // Sets put rows and columns in grid order, whatever order the user selected them in. Cells (3,
    // 2) and (1, 0) give columns 0 and 2 and the rows 1 and 3, with the two cells not chosen left
    // empty.
    std::set<std::pair<int, int>> chosen;
    std::set<int> rows;
    std::set<int> columns;
    for (const QModelIndex& i : grid.selectionModel()->selectedIndexes()) {
        if (!keep(i.row(), i.column())) continue;
        chosen.insert({i.row(), i.column()});
        rows.insert(i.row());
        columns.insert(i.column());
    }
    // Returns before out is touched, so the caller can still fill it with the whole grid.
    if (chosen.size() < 2) return false;
    for (int c : columns) out.titles << titleOf(c);
    for (int r : rows) {
        QStringList line;
        for (int c : columns) line << (chosen.count({r, c}) ? cellOf(r, c) : QString());
        out.rows.push_back(line);
    }
    return true;
}

// Replaces character by character, so a carriage return with a line feed becomes two spaces. A tab
// or line break left in would start a new cell or row where the text is pasted.
QString oneLine(QString cell) {
    for (QChar& ch : cell)
        if (ch == QLatin1Char('\t') || ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) ch = QLatin1Char(' ');
    return cell;
}

void showWithMessageBox(QWidget* grid, const QString& message) {
    QMessageBox::warning(grid, QStringLiteral("匯出"), message);
}

bool askWithPrintDialog(QPrinter& printer, QWidget* grid) {
    QPrintDialog dialog(&printer, grid);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

namespace {

// Falls through to the whole shown grid when everything is asked for, and also when the selection
// holds fewer than two usable cells.
db::TextTable gridText(const GridReader& reader, Cells cells) {
    db::TextTable out;
    if (cells == Cells::Selected) {
        const std::vector<int> columns = reader.shownColumns();
        const int end = reader.endRow();
        // A selection can take in more than the sheet shows, so hidden rows, columns not shown and
        // rows outside firstRow up to, but not including, endRow are left out.
        auto shown = [&](int r, int c) {
            return r >= reader.firstRow && r < end && !reader.view->isRowHidden(r) &&
                   std::find(columns.begin(), columns.end(), c) != columns.end();
        };
        if (selectedBlock(*reader.view, shown, reader.title, reader.cell, out)) return out;
    }
    const ShownGrid sheet = shownGrid(reader);
    for (const ShownColumn& c : sheet.columns) out.titles << c.title;
    out.rows = sheet.rows;
    return out;
}

}  // namespace

db::TextTable gridText(const DataGrid& grid, Cells cells) { return gridText(readerOf(grid), cells); }

db::TextTable gridText(const StringGrid& grid, Cells cells) { return gridText(readerOf(grid), cells); }

// The titles make the first line and each line ends in a line feed: titles A, B and one row 1, 2
// give A, tab, B, line feed, 1, tab, 2, line feed.
QString tabSeparated(const db::TextTable& text) {
    auto line = [](const QStringList& cells) {
        QStringList clean;
        for (const QString& c : cells) clean << oneLine(c);
        return clean.join(QLatin1Char('\t')) + QLatin1Char('\n');
    };
    QString out = line(text.titles);
    for (const QStringList& r : text.rows) out += line(r);
    return out;
}

QByteArray csvFile(const db::TextTable& text) {
    QString out = db::csvRecord(text.titles);
    for (const QStringList& r : text.rows) out += db::csvRecord(r);
    // The UTF-8 byte order mark goes first; without it Excel may read the Chinese text in the
    // system's code page.
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

// The exporter and its actions are owned by the grid and go with it. The error box and the print
// dialog are held as functions, so the exports call them without knowing what they show.
GridExporter::GridExporter(QAbstractItemView* grid, TextOf textOf, SheetOf sheetOf)
    : QObject(grid),
      grid_(grid),
      textOf_(std::move(textOf)),
      sheetOf_(std::move(sheetOf)),
      showError_(showWithMessageBox),
      askPrinter_(askWithPrintDialog),
      copyAction_(new QAction(QStringLiteral("複製"), this)),
      exportAction_(new QAction(QStringLiteral("匯出 CSV…"), this)),
      excelAction_(new QAction(QStringLiteral("匯出 Excel…"), this)),
      pdfAction_(new QAction(QStringLiteral("匯出 PDF…"), this)),
      printAction_(new QAction(QStringLiteral("列印…"), this)) {
    setObjectName(QStringLiteral("GridExporter"));
    connect(copyAction_, &QAction::triggered, this, &GridExporter::copyToClipboard);
    connect(exportAction_, &QAction::triggered, this, &GridExporter::exportCsv);
    connect(excelAction_, &QAction::triggered, this, &GridExporter::exportExcel);
    connect(pdfAction_, &QAction::triggered, this, &GridExporter::exportPdf);
    connect(printAction_, &QAction::triggered, this, &GridExporter::print);
    for (QAction* a : {copyAction_, exportAction_, excelAction_, pdfAction_, printAction_}) grid->addAction(a);
    // Makes the grid's right-click menu out of the actions just added to it.
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
}

PageHeading GridExporter::heading() const {
    PageHeading h;
    if (headingOf_) h = headingOf_();
    else h.caption = grid_->window()->windowTitle();
    // Applies to both sources above: a heading without a caption takes the grid's object name,
    // which then also starts the file name.
    if (h.caption.isEmpty()) h.caption = grid_->objectName();
    h.printedAt = QDateTime::currentDateTime();
    return h;
}

// Adds to the heading what a reader of the page could not know: that rows were filtered out and
// that some values were typed over. The CSV has no heading, so it goes out without these notes.
PageHeading GridExporter::headingFor(const ShownGrid& sheet) const {
    PageHeading h = heading();
    if (const GridFilter* filter = filterOf(qobject_cast<const QTableView*>(grid_)); filter && filter->isActive())
        h.notes << filterNote(*filter);
    if (!sheet.typed.empty()) h.notes << typedNote(int(sheet.typed.size()));
    return h;
}

QString typedNote(int cells) { return QStringLiteral("含手動修改的值 %1 格（斜體底色），僅在畫面上，非資料庫內容").arg(cells); }

// Text abc with 12 of 340 rows shown gives 篩選：abc · 12 / 340 筆. A bound for which dateBound()
// gives nothing is left out, as if its box were empty, and the row count is there in any case.
QString filterNote(const GridFilter& filter) {
    QStringList parts;
    const RowCriteria c = filter.bar() ? filter.bar()->criteria() : RowCriteria{};
    if (!c.text.trimmed().isEmpty()) parts << c.text.trimmed();
    const QString from = dateBound(c.fromDate);
    const QString to = dateBound(c.toDate);
    if (!from.isEmpty() && !to.isEmpty()) parts << QStringLiteral("%1–%2").arg(from, to);
    else if (!from.isEmpty()) parts << QStringLiteral("%1 起").arg(from);
    else if (!to.isEmpty()) parts << QStringLiteral("至 %1").arg(to);
    parts << QStringLiteral("%1 / %2 筆").arg(filter.shownRows()).arg(filter.totalRows());
    return QStringLiteral("篩選：") + parts.join(QStringLiteral(" · "));
}

// Caption A/B, product P1, no tags, a run on 1 June 2026 and the suffix .csv give
// A_B_P1_20260601.csv.
QString exportFileName(const PageHeading& h, const QString& suffix) {
    QStringList parts = {h.caption};
    if (!h.productId.trimmed().isEmpty()) parts << h.productId.trimmed();
    for (const QString& tag : h.fileTags)
        if (!tag.trimmed().isEmpty()) parts << tag.trimmed();
    // The day of the run counts, not the day of the export; today stands in only when no valid run
    // time is known.
    parts << (h.ranAt.isValid() ? h.ranAt.date() : QDate::currentDate()).toString(QStringLiteral("yyyyMMdd"));
    QString name = parts.join(QLatin1Char('_')) + suffix;
    // These characters are not allowed in Windows file names. They are replaced after joining, so
    // captions, product and tags are all covered.
    static const QString kNotInNames = QStringLiteral("\\/:*?\"<>|");
    for (QChar& c : name)
        if (kNotInNames.contains(c) || c.unicode() < 0x20) c = QLatin1Char('_');
    return name;
}

// Tries the folder of the last export, then the documents folder, then the home folder, taking the
// first that still exists.
QString GridExporter::proposedFileName(const QString& suffix) const {
    QString folder = lastFolder_ && !lastFolder_->isEmpty() && QDir(*lastFolder_).exists()
                         ? *lastFolder_
                         : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    return QDir(folder).filePath(exportFileName(heading(), suffix));
}

QString GridExporter::askFile(const FileKind& kind) const {
    // A function set for the purpose takes the place of the dialog. An empty name from either
    // means cancelled.
    if (askFileName_) return askFileName_(grid_);
    return QFileDialog::getSaveFileName(grid_, QString::fromUtf8(kind.caption),
                                        proposedFileName(QString::fromLatin1(kind.suffix)),
                                        QString::fromUtf8(kind.filter));
}

bool GridExporter::writeFile(const QString& fileName, const QByteArray& bytes) const {
    // A failed write leaves an earlier file of that name as it was.
    QSaveFile file(fileName);
    // The bytes go to a temporary file that takes the name only in commit(); returning earlier
    // drops it. A write that stores fewer bytes than given counts as failed.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        showError_(grid_, QStringLiteral("無法寫入 %1：%2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
        return false;
    }
    return true;
}

// An empty reason lets the export go on. It is asked before a dialog opens or the grid is read.
bool GridExporter::refused() const {
    const QString why = refusal_ ? refusal_() : QString();
    if (why.isEmpty()) return false;
    showError_(grid_, why);
    return true;
}

// Called only after a successful write, so a folder that could not be written to is not proposed
// next time. It changes what lastFolder_ points to, which is why it can be const.
void GridExporter::remember(const QString& fileName) const {
    if (lastFolder_) *lastFolder_ = QFileInfo(fileName).absolutePath();
}

bool GridExporter::copyToClipboard() const {
    if (refused()) return false;
    const db::TextTable text = textOf_(Cells::Selected);
    QGuiApplication::clipboard()->setText(tabSeparated(text));
    emit copied(int(text.rows.size()), int(sheetOf_().typed.size()));
    return true;
}

bool GridExporter::exportCsv() const {
    if (refused()) return false;
    const QString fileName = askFile({"匯出 CSV", ".csv", "CSV (*.csv)"});
    if (fileName.isEmpty()) return false;
    // Read after the dialog has closed, so the file holds what the grid shows at that moment.
    const db::TextTable text = textOf_(Cells::All);
    if (!writeFile(fileName, csvFile(text))) return false;
    remember(fileName);
    emit exported(int(text.rows.size()), fileName, int(sheetOf_().typed.size()));
    return true;
}

bool GridExporter::exportExcel() const {
    if (refused()) return false;
    const QString fileName = askFile({"匯出 Excel", ".xlsx", "Excel (*.xlsx)"});
    if (fileName.isEmpty()) return false;
    QString error;
    // One reading of the grid serves the file, the notes in its heading and the counts in the
    // signal, so they agree.
    const ShownGrid sheet = sheetOf_();
    const PageHeading h = headingFor(sheet);
    if (!writeXlsx(fileName, sheet, h, &error)) {
        showError_(grid_, QStringLiteral("無法寫入 %1：%2").arg(QDir::toNativeSeparators(fileName), error));
        return false;
    }
    remember(fileName);
    emit exported(int(sheet.rows.size()), fileName, int(sheet.typed.size()));
    return true;
}

bool GridExporter::exportPdf() const {
    if (refused()) return false;
    const QString fileName = askFile({"匯出 PDF", ".pdf", "PDF (*.pdf)"});
    if (fileName.isEmpty()) return false;
    const ShownGrid sheet = sheetOf_();
    const PageHeading h = headingFor(sheet);
    // The PDF is drawn in memory first, so a failed drawing never touches an existing file and the
    // write goes through writeFile() like the CSV.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        // Lives in a block of its own, so the writer is gone before the buffer's bytes are taken.
        QPdfWriter writer(&pdf);
        writer.setTitle(h.caption);
        writer.setCreator(QStringLiteral("orlimar"));
        writer.setPageLayout(pageLayoutFor(sheet, grid_->font()));
        // paintSheet() returns the number of pages, and 0 means that nothing could be drawn.
        if (paintSheet(writer, sheet, h, grid_->font()) == 0) {
            showError_(grid_, QStringLiteral("無法產生 %1").arg(QDir::toNativeSeparators(fileName)));
            return false;
        }
    }
    if (!writeFile(fileName, pdf.data())) return false;
    remember(fileName);
    emit exported(int(sheet.rows.size()), fileName, int(sheet.typed.size()));
    return true;
}

bool GridExporter::print() const {
    if (refused()) return false;
    const ShownGrid sheet = sheetOf_();
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog opens, so the dialog starts from the paper layout that suits the
    // sheet.
    printer.setPageLayout(pageLayoutFor(sheet, grid_->font()));
    const PageHeading h = headingFor(sheet);
    // The dialog's "print to file" proposes the document's name: the name an export would take.
    printer.setDocName(QFileInfo(proposedFileName(QString())).fileName());
    if (!askPrinter_(printer, grid_)) return false;
    // Paints with the printer as the dialog left it, including changes the user made there.
    const int pages = paintSheet(printer, sheet, h, grid_->font());
    if (pages == 0) {
        showError_(grid_, QStringLiteral("無法列印"));
        return false;
    }
    // An output file name is set when the user printed to a file, and is reported in place of the
    // printer's name.
    emit printed(int(sheet.rows.size()), pages,
                 printer.outputFileName().isEmpty() ? printer.printerName()
                                                    : QDir::toNativeSeparators(printer.outputFileName()));
    return true;
}

// The functions keep a bare pointer to the grid, which holds because the exporter is the grid's
// child.
GridExporter* installExportMenu(DataGrid* grid) {
    return new GridExporter(
        grid, [grid](Cells cells) { return gridText(*grid, cells); }, [grid] { return shownGrid(readerOf(*grid)); });
}

GridExporter* installExportMenu(StringGrid* grid) {
    return new GridExporter(
        grid, [grid](Cells cells) { return gridText(*grid, cells); }, [grid] { return shownGrid(readerOf(*grid)); });
}

GridExporter* exporterOf(const QAbstractItemView* grid) {
    // Looks at direct children only, so an exporter belonging to a grid nested deeper is not taken
    // for this one's.
    return grid ? grid->findChild<GridExporter*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

}  // namespace grids
