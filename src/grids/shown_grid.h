#pragma once
// A grid's cells as its context menu takes them out: the shown columns with
// their titles, widths and kind, and the rows a filter leaves shown. Data grids
// and string grids are read through one reader.
#include <QString>
#include <QStringList>

#include <functional>
#include <set>
#include <vector>

class QTableView;

namespace grids {

class DataGrid;
class StringGrid;

struct GridReader {
    const QTableView* view = nullptr;  // rows it hides are left out
    int firstRow = 0;  // data rows start here (a string grid's titles are row 0)
    std::function<int()> endRow;  // one past the last row holding data
    std::function<std::vector<int>()> shownColumns;  // neither hidden nor of no width
    std::function<QString(int column)> title;
    std::function<QString(int row, int column)> cell;
    std::function<int(int column)> width;      // pixels
    std::function<bool(int column)> numeric;   // the column holds numbers
    std::function<bool(int row, int column)> typed;  // a value the user typed over; empty: none
};

GridReader readerOf(const DataGrid& grid);
GridReader readerOf(const StringGrid& grid);

struct ShownColumn {
    QString title;
    int width = 0;
    bool numeric = false;
};

struct ShownGrid {
    std::vector<ShownColumn> columns;
    std::vector<QStringList> rows;
    std::set<std::pair<int, int>> typed;  // (row, column) of rows and columns here typed over by the user
};

// A title as it leaves the program: without the sort mark a title click adds.
QString titleWithoutSortMark(const QString& title);

// The shown columns and the rows not hidden by a filter.
ShownGrid shownGrid(const GridReader& reader);

}  // namespace grids
