#pragma once
// "篩選…" of every grid: rows whose shown cells do not hold the typed text, or
// whose date lies outside the typed range, are hidden in the view. The model
// and the client table behind it keep every row in its order, so sorting,
// the ledger's merges and the summary's arithmetic never see the filter; it
// is applied again after every change of the rows.
#include "grids/row_matcher.h"
#include "grids/shown_grid.h"

#include <QObject>
#include <QTimer>

class QAction;
class QTableView;

namespace grids {

class DataGrid;
class FilterBar;
class StringGrid;

class GridFilter : public QObject {
    Q_OBJECT
public:
    GridFilter(QTableView* grid, GridReader reader);

    QAction* filterAction() const { return action_; }  // "篩選…", Ctrl+Shift+F
    FilterBar* bar() const { return bar_; }  // made when first opened, in the grid's parent of then

    void open();   // shows the bar with the focus in its text box
    void close();  // every row shown again, the bar gone
    bool isActive() const { return active_; }
    bool hasDateColumn() const { return dateColumn_ >= 0; }
    int shownRows() const { return shown_; }
    int totalRows() const { return total_; }

    // "顯示 120 / 750 筆": what the bottom strip says while a filter is on.
    static QString countText(int shown, int total);

signals:
    // After every application of the filter while it is on.
    void countsChanged(int shown, int total);
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();
    void rowsChanged();  // the index is read again before the next application
    void relayout();
    void readRows();
    int findDateColumn(const std::vector<int>& columns, int end) const;

    QTableView* grid_;
    GridReader reader_;
    FilterBar* bar_ = nullptr;
    QAction* action_;
    QTimer later_;  // many row changes in a row (a grid being filled): one application after them
    RowMatcher matcher_;
    std::vector<int> indexedColumns_;
    bool indexed_ = false;
    bool active_ = false;
    int dateColumn_ = -1;
    int shown_ = 0;
    int total_ = 0;
};

GridFilter* installFilter(DataGrid* grid);
GridFilter* installFilter(StringGrid* grid);
// The filter a grid was given, or nullptr.
GridFilter* filterOf(const QTableView* grid);

}  // namespace grids
