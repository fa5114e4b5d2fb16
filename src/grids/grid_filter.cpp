#include "grids/grid_filter.h"

#include "grids/data_grid.h"
#include "grids/filter_bar.h"
#include "grids/string_grid.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>

namespace grids {

namespace {

constexpr int kDateSample = 50;  // rows read to tell a date column from others

bool looksLikeDate(const QString& text) {
    static const QRegularExpression date(QStringLiteral(R"(^\d{4}/\d{2}/\d{2}(\s|$))"));
    return date.match(text).hasMatch();
}

}  // namespace

QString GridFilter::countText(int shown, int total) { return QStringLiteral("顯示 %1 / %2 筆").arg(shown).arg(total); }

GridFilter::GridFilter(QTableView* grid, GridReader reader)
    : QObject(grid), grid_(grid), reader_(std::move(reader)),
      action_(new QAction(QStringLiteral("篩選…"), this)) {
    setObjectName(QStringLiteral("GridFilter"));
    action_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    action_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    grid->addAction(separator);
    grid->addAction(action_);
    connect(action_, &QAction::triggered, this, &GridFilter::open);
    grid->installEventFilter(this);

    later_.setSingleShot(true);
    later_.setInterval(0);
    connect(&later_, &QTimer::timeout, this, &GridFilter::apply);
    // A reset (a new query, a sort) shows every row again: the filter goes on
    // at once. Rows changing one by one are waited for.
    QAbstractItemModel* model = grid->model();
    auto now = [this] {
        rowsChanged();
        apply();
    };
    auto soon = [this] {
        rowsChanged();
        if (active_) later_.start();
    };
    connect(model, &QAbstractItemModel::modelReset, this, now);
    connect(model, &QAbstractItemModel::layoutChanged, this, now);
    connect(model, &QAbstractItemModel::rowsInserted, this, soon);
    connect(model, &QAbstractItemModel::rowsRemoved, this, soon);
    connect(model, &QAbstractItemModel::columnsInserted, this, soon);
    connect(model, &QAbstractItemModel::columnsRemoved, this, soon);
    connect(model, &QAbstractItemModel::dataChanged, this, soon);
}

void GridFilter::open() {
    if (!bar_) {
        bar_ = new FilterBar(grid_);
        connect(bar_, &FilterBar::criteriaChanged, this, &GridFilter::apply);
        connect(bar_, &FilterBar::closeRequested, this, &GridFilter::close);
    }
    if (!active_) {
        active_ = true;
        rowsChanged();
        bar_->showAbove();
        apply();
    }
    bar_->textBox()->setFocus();
    bar_->textBox()->selectAll();
}

void GridFilter::close() {
    if (!active_) return;
    active_ = false;
    later_.stop();
    // The row at the top stays at the top once the hidden rows come back,
    // and the current row in sight: the grid does not jump to its first row.
    const int top = grid_->rowAt(0);
    const int across = grid_->horizontalScrollBar()->value();
    QHeaderView* rows = grid_->verticalHeader();
    rows->setUpdatesEnabled(false);
    {
        const QSignalBlocker quiet(rows);
        for (int r = 0, n = grid_->model()->rowCount(); r < n; ++r)
            if (grid_->isRowHidden(r)) grid_->setRowHidden(r, false);
    }
    rows->setUpdatesEnabled(true);
    relayout();
    bar_->clear();
    bar_->hideAndRestore();
    matcher_.clear();
    QAbstractItemModel* model = grid_->model();
    const QModelIndex current = grid_->currentIndex();
    if (top >= 0) grid_->scrollTo(model->index(top, std::max(0, current.column())), QAbstractItemView::PositionAtTop);
    if (current.isValid()) grid_->scrollTo(current, QAbstractItemView::EnsureVisible);
    else grid_->horizontalScrollBar()->setValue(across);
    grid_->setFocus();
    emit closed();
}

void GridFilter::rowsChanged() { indexed_ = false; }

void GridFilter::relayout() {
    // What the header's signals would have asked for: scroll range and painting.
    QMetaObject::invokeMethod(grid_->verticalHeader(), "updateGeometries");
    QMetaObject::invokeMethod(grid_, "updateGeometries");
    grid_->verticalHeader()->viewport()->update();
    grid_->viewport()->update();
}

void GridFilter::readRows() {
    indexedColumns_ = reader_.shownColumns();
    const int first = reader_.firstRow;
    const int end = reader_.endRow();
    dateColumn_ = findDateColumn(indexedColumns_, end);
    matcher_.clear();
    QStringList cells;
    for (int r = first; r < end; ++r) {
        cells.clear();
        for (int c : indexedColumns_) cells << reader_.cell(r, c);
        matcher_.addRow(cells, dateColumn_ >= 0 ? reader_.cell(r, dateColumn_) : QString());
    }
    total_ = std::max(0, end - first);
    indexed_ = true;
}

// The first shown column whose cells are dates, one titled "日期" first.
int GridFilter::findDateColumn(const std::vector<int>& columns, int end) const {
    auto holdsDates = [&](int c) {
        int seen = 0;
        for (int r = reader_.firstRow; r < end && seen < kDateSample; ++r) {
            const QString text = reader_.cell(r, c);
            if (text.isEmpty()) continue;
            if (!looksLikeDate(text)) return false;
            ++seen;
        }
        return seen > 0;
    };
    for (int c : columns)
        if (reader_.title(c).contains(QStringLiteral("日期")) && holdsDates(c)) return c;
    for (int c : columns)
        if (holdsDates(c)) return c;
    return -1;
}

void GridFilter::apply() {
    if (!active_) return;
    later_.stop();
    if (!indexed_ || reader_.shownColumns() != indexedColumns_) readRows();
    bar_->setDateBoxesShown(hasDateColumn());
    const RowCriteria criteria = bar_->criteria();
    const std::vector<char> keep = matcher_.matches(criteria);
    const int first = reader_.firstRow;
    // Hiding a row with the header's updates and signals off costs no walk
    // over the rows above it and no repaint of its own; one layout and one
    // repaint follow.
    QHeaderView* rows = grid_->verticalHeader();
    rows->setUpdatesEnabled(false);
    const QSignalBlocker quiet(rows);
    shown_ = 0;
    for (int r = first, n = grid_->model()->rowCount(); r < n; ++r) {
        const size_t i = size_t(r - first);
        // Rows past the data (a string grid's empty rows) go with any filter.
        const bool hide = i < keep.size() ? !keep[i] : !criteria.isEmpty();
        if (grid_->isRowHidden(r) != hide) grid_->setRowHidden(r, hide);
        if (!hide && i < keep.size()) ++shown_;
    }
    rows->setUpdatesEnabled(true);
    relayout();
    emit countsChanged(shown_, total_);
}

bool GridFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && active_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return false;
}

GridFilter* installFilter(DataGrid* grid) { return new GridFilter(grid, readerOf(*grid)); }

GridFilter* installFilter(StringGrid* grid) { return new GridFilter(grid, readerOf(*grid)); }

GridFilter* filterOf(const QTableView* grid) {
    return grid ? grid->findChild<GridFilter*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

}  // namespace grids
