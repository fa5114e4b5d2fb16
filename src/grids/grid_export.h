#pragma once
// Taking a grid's cells out of the window: "複製" puts them on the clipboard as
// tab-separated text, "匯出 CSV…" saves them as a CSV file. Both sit in the
// grid's context menu; a file is written only when the user asks for one.
#include "db/text_table.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <vector>

class QAbstractItemView;
class QAction;
class QWidget;

namespace grids {

class DataGrid;
class StringGrid;

enum class Cells {
    Selected,  // the cells the user marked, when more than one; else all of them
    All,       // every row of the shown columns
};

// Columns hidden or of no width are left out.
// A data grid: its visible columns, titled as the grid titles them.
db::TextTable gridText(const DataGrid& grid, Cells cells);
// A string grid: row 0 holds the titles; trailing rows with no text are left out.
db::TextTable gridText(const StringGrid& grid, Cells cells);

// Titles first, a tab between cells, one line a row; tabs and line breaks
// inside a cell become spaces so every cell stays in its place when pasted.
QString tabSeparated(const db::TextTable& text);
// UTF-8 with a byte-order mark, so spreadsheets read the Chinese texts right.
QByteArray csvFile(const db::TextTable& text);

// The two actions of a grid's context menu and what they do.
class GridExporter : public QObject {
    Q_OBJECT
public:
    using TextOf = std::function<db::TextTable(Cells)>;
    // The file to write, or an empty text when the user cancelled.
    using AskFileName = std::function<QString(QWidget* grid)>;
    using ShowError = std::function<void(QWidget* grid, const QString& message)>;

    GridExporter(QAbstractItemView* grid, TextOf textOf);

    // Tests replace the file dialog and the message box.
    void setAskFileName(AskFileName ask) { askFileName_ = std::move(ask); }
    void setShowError(ShowError show) { showError_ = std::move(show); }

    QAction* copyAction() const { return copyAction_; }
    QAction* exportAction() const { return exportAction_; }

    void copyToClipboard() const;
    // Asks for the file and writes every row; false when cancelled or not written.
    bool exportCsv() const;

private:
    QAbstractItemView* grid_;
    TextOf textOf_;
    AskFileName askFileName_;
    ShowError showError_;
    QAction* copyAction_;
    QAction* exportAction_;
};

// Gives the grid its context menu; called once by each grid's constructor.
GridExporter* installExportMenu(DataGrid* grid);
GridExporter* installExportMenu(StringGrid* grid);
// The exporter a grid was given, or nullptr.
GridExporter* exporterOf(const QAbstractItemView* grid);

}  // namespace grids
