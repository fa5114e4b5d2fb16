#pragma once
// Taking a grid's cells out of the window: "複製" puts them on the clipboard as
// tab-separated text, "匯出 CSV…" and "匯出 Excel…" save them as a file,
// "匯出 PDF…" and "列印…" as pages. All sit in the grid's context menu; a file
// is written only when the user asks for one, and it is the only thing written.
#include "db/text_table.h"
#include "grids/sheet_print.h"
#include "grids/shown_grid.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QAbstractItemView;
class QAction;
class QPrinter;
class QWidget;

namespace grids {

class DataGrid;
class StringGrid;

enum class Cells {
    Selected,  // the cells the user marked, when more than one; else all of them
    All,       // every row of the shown columns
};

// Columns hidden or of no width, and rows a filter hides, are left out.
// A data grid: its visible columns, titled as the grid titles them.
db::TextTable gridText(const DataGrid& grid, Cells cells);
// A string grid: row 0 holds the titles; trailing rows with no text are left out.
db::TextTable gridText(const StringGrid& grid, Cells cells);

// Titles first, a tab between cells, one line a row; tabs and line breaks
// inside a cell become spaces so every cell stays in its place when pasted.
QString tabSeparated(const db::TextTable& text);
// UTF-8 with a byte-order mark, so spreadsheets read the Chinese texts right.
QByteArray csvFile(const db::TextTable& text);

// The name a file of these cells takes: the tab's caption, the product id,
// the run's tags and the date its rows were read, e.g.
// "存量明細_A0001_20261215.csv"; characters no file name may hold on the
// shop's systems become "_".
QString exportFileName(const PageHeading& heading, const QString& suffix);

class GridFilter;
// The heading lines that say a sheet holds typed values, and which filter it shows.
QString typedNote(int cells);
QString filterNote(const GridFilter& filter);

// The actions of a grid's context menu and what they do.
class GridExporter : public QObject {
    Q_OBJECT
public:
    using TextOf = std::function<db::TextTable(Cells)>;
    using SheetOf = std::function<ShownGrid()>;
    // The file to write, or an empty text when the user cancelled.
    using AskFileName = std::function<QString(QWidget* grid)>;
    using ShowError = std::function<void(QWidget* grid, const QString& message)>;
    // Sets up the printer (the system's print dialog); false when cancelled.
    using AskPrinter = std::function<bool(QPrinter& printer, QWidget* grid)>;
    // The heading of pages and the sheet's name; printedAt is filled in here.
    using HeadingOf = std::function<PageHeading()>;
    // Why the grid's cells may not leave the program now (rows of no whole
    // run, nothing to label them by); empty when they may.
    using Refusal = std::function<QString()>;

    GridExporter(QAbstractItemView* grid, TextOf textOf, SheetOf sheetOf);

    // Tests replace the file dialog (one answer for every kind of file), the
    // print dialog and the message box.
    void setAskFileName(AskFileName ask) { askFileName_ = std::move(ask); }
    void setShowError(ShowError show) { showError_ = std::move(show); }
    void setAskPrinter(AskPrinter ask) { askPrinter_ = std::move(ask); }
    // The window names the tab and the product; by default the grid's window title.
    void setHeading(HeadingOf heading) { headingOf_ = std::move(heading); }
    PageHeading heading() const;
    // Copies, saves and prints are refused while this gives a reason (said
    // in the message box).
    void setRefusal(Refusal refusal) { refusal_ = std::move(refusal); }
    // The folder the save dialog opens in: the one a file was last saved to,
    // shared by the grids that share this memory; by default the documents folder.
    void setFolderMemory(std::shared_ptr<QString> lastFolder) { lastFolder_ = std::move(lastFolder); }
    // The heading of these shown cells: the window's, with a line for a
    // filter that hides rows and one for values typed over.
    PageHeading headingFor(const ShownGrid& sheet) const;
    // The name the save dialog proposes: the tab's caption, the product id
    // and the run's date in the folder last saved to (at first the user's
    // documents folder), e.g. "存量明細_A0001_20261215.csv".
    QString proposedFileName(const QString& suffix) const;

    QAction* copyAction() const { return copyAction_; }
    QAction* exportAction() const { return exportAction_; }
    QAction* excelAction() const { return excelAction_; }
    QAction* pdfAction() const { return pdfAction_; }
    QAction* printAction() const { return printAction_; }

    // Puts the shown (or selected) cells on the clipboard; false when refused.
    bool copyToClipboard() const;
    // Each asks for the file and writes the shown rows; false when cancelled or not written.
    bool exportCsv() const;
    bool exportExcel() const;
    bool exportPdf() const;
    // Asks for the printer and prints the shown rows; false when cancelled or not printed.
    bool print() const;

signals:
    // A file was written with this many rows, `typed` of its cells typed over.
    void exported(int rows, const QString& fileName, int typed) const;
    // Cells went to the clipboard.
    void copied(int rows, int typed) const;
    // Pages went to the printer (its name, or the file it printed to).
    void printed(int rows, int pages, const QString& where) const;

private:
    struct FileKind {
        const char* caption;
        const char* suffix;
        const char* filter;
    };
    QString askFile(const FileKind& kind) const;
    bool writeFile(const QString& fileName, const QByteArray& bytes) const;
    // True, after the message box, when the cells may not leave now.
    bool refused() const;
    void remember(const QString& fileName) const;

    QAbstractItemView* grid_;
    TextOf textOf_;
    SheetOf sheetOf_;
    AskFileName askFileName_;
    ShowError showError_;
    AskPrinter askPrinter_;
    HeadingOf headingOf_;
    Refusal refusal_;
    std::shared_ptr<QString> lastFolder_;
    QAction* copyAction_;
    QAction* exportAction_;
    QAction* excelAction_;
    QAction* pdfAction_;
    QAction* printAction_;
};

// Gives the grid its context menu; called once by each grid's constructor.
GridExporter* installExportMenu(DataGrid* grid);
GridExporter* installExportMenu(StringGrid* grid);
// The exporter a grid was given, or nullptr.
GridExporter* exporterOf(const QAbstractItemView* grid);

}  // namespace grids
