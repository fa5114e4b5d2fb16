/*
 * Shows a client table in a table view and keeps the two on the same row. A move in the table
 * comes in through onTableCurrentChanged() and moveViewTo(), and a cell the user picks goes out
 * through currentChanged(); following_ and choosing_ stop each move from coming back as a new one.
 * Column titles, widths and visibility live in the model, while the header sections are a copy
 * that applyColumns() writes again after a reset or font change. While applying_ is set, section
 * resizes are the grid's own and are not stored. Default widths are measured before applyColumns()
 * uses them.
 */
#include "grids/data_grid.h"

#include "grids/column_width.h"
#include "grids/filter_bar.h"
#include "grids/grid_export.h"
#include "grids/grid_filter.h"
#include "grids/indicator_header.h"
#include "grids/shown_grid.h"
#include "grids/stripe_delegate.h"
#include "grids/table_model.h"
#include "grids/title_header.h"

#include <QEvent>
#include <QFontMetrics>
#include <QTextLayout>

#include <cmath>

namespace grids {

namespace {

constexpr int kRowPadding = 5;     // row height: the line, 2 pixels of air above and below, the row line
constexpr int kMinRowHeight = 17;  // the height of a classic data grid row

// The height of a line of Chinese in the font: a face without ideographs
// takes them from a fallback face, whose ascent and descent the line takes
// too, so the font's own height would cut their bottoms off.
int lineHeightFor(const QFont& font) {
    // The sample mixes ideographs with Latin letters that have descenders, so the line takes the
    // ascent and descent of both faces.
    QTextLayout layout(QStringLiteral("銷貨退回 Agj"), font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    // Rounds up, because a fraction cut off would cost the last pixel: 11.2 + 3.1 gives 15, not
    // 14.
    return std::max(QFontMetrics(font).height(), int(std::ceil(line.ascent() + line.descent())));
}

int rowHeightFor(const QFont& font) { return std::max(kMinRowHeight, lineHeightFor(font) + kRowPadding); }

}  // namespace

// Both headers are installed before anything else runs, since onModelReset() and currentChanged()
// cast the vertical header to IndicatorHeader without a check.
DataGrid::DataGrid(QWidget* parent) : QTableView(parent), model_(new TableModel(this)) {
    auto* titles = new TitleHeader(this);
    setHorizontalHeader(titles);
    auto* indicator = new IndicatorHeader(this);
    setVerticalHeader(indicator);
    setItemDelegate(new StripeDelegate(this));
    setModel(model_);

    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    setTabKeyNavigation(true);
    setReadOnlyGrid(false);
    // Lets the user and the stored widths go down to one pixel instead of a minimum taken from the
    // font.
    horizontalHeader()->setMinimumSectionSize(1);
    updateRowHeights();

    connect(titles, &TitleHeader::titleReleased, this, &DataGrid::titleClicked);
    connect(indicator, &IndicatorHeader::rowPressed, this, &DataGrid::onIndicatorPressed);
    connect(titles, &QHeaderView::sectionResized, this, &DataGrid::onSectionResized);
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, &DataGrid::onModelAboutToBeReset);
    connect(model_, &QAbstractItemModel::modelReset, this, &DataGrid::onModelReset);
    // The model was set before its signals were connected, so the first measuring and applying of
    // columns is started by hand.
    onModelReset();
    installExportMenu(this);
    installFilter(this);
}

// The filter goes first: the model, dying before it, would reset under it.
DataGrid::~DataGrid() { delete filterOf(this); }

void DataGrid::setTable(db::ClientTable* table) {
    // Without this the former table would go on moving the current cell of a grid that shows
    // another one. On the first call the connection is empty and nothing happens.
    disconnect(tableCurrentConnection_);
    if (table)
        tableCurrentConnection_ =
            connect(table, &db::ClientTable::currentChanged, this, &DataGrid::onTableCurrentChanged);
    model_->setTable(table);
}

db::ClientTable* DataGrid::table() const { return model_->table(); }

void DataGrid::setStoredColumns(std::vector<GridColumn> columns) { model_->setStoredColumns(std::move(columns)); }

int DataGrid::columnCount() const { return model_->columnCount(); }

QString DataGrid::columnTitle(int column) const {
    if (column < 0 || column >= columnCount()) return {};
    return model_->columns()[size_t(column)].title;
}

void DataGrid::setColumnTitle(int column, const QString& title) {
    model_->setColumnTitle(column, title);
    if (column >= 0 && column < columnCount()) horizontalHeader()->viewport()->update();
}

QString DataGrid::exportTitle(int column) const {
    // Looked up by field name, not position, so a title stays with its field when the columns are
    // rebuilt in another order.
    const auto it = exportTitles_.find(columnFieldName(column));
    return it != exportTitles_.end() ? *it : titleWithoutSortMark(columnTitle(column));
}

// A negative stored width stands for the measured default, while 0 is a width of its own: -1 gives
// defaultColumnWidth(), 0 gives 0.
int DataGrid::columnWidth(int column) const {
    if (column < 0 || column >= columnCount()) return 0;
    const int w = model_->columns()[size_t(column)].width;
    return w >= 0 ? w : defaultColumnWidth(column);
}

void DataGrid::setColumnWidth(int column, int pixels) {
    if (column < 0 || column >= columnCount()) return;
    // Negative pixels become 0, so passing -1 here stores a zero width and does not bring the
    // default back.
    model_->setColumnWidth(column, std::max(0, pixels));
    applying_ = true;
    // A hidden column only has its width stored; setColumnVisible() gives it to the header when
    // the column is shown again.
    if (isColumnVisible(column)) horizontalHeader()->resizeSection(column, columnWidth(column));
    applying_ = false;
}

bool DataGrid::isColumnVisible(int column) const {
    if (column < 0 || column >= columnCount()) return false;
    return model_->columns()[size_t(column)].visible;
}

void DataGrid::setColumnVisible(int column, bool visible) {
    if (column < 0 || column >= columnCount()) return;
    model_->setColumnVisible(column, visible);
    applying_ = true;
    setColumnHidden(column, !visible);
    // The stored width may have changed while the column was hidden, so it is applied afresh and
    // the header's remembered size is not relied on.
    if (visible) horizontalHeader()->resizeSection(column, columnWidth(column));
    applying_ = false;
}

QString DataGrid::columnFieldName(int column) const {
    if (column < 0 || column >= columnCount()) return {};
    return model_->columns()[size_t(column)].fieldName;
}

// Columns that have not been measured get the same width as columns without a field.
int DataGrid::defaultColumnWidth(int column) const {
    if (column < 0 || column >= int(defaultWidths_.size())) return kNoFieldColumnWidth;
    return defaultWidths_[size_t(column)];
}

const db::FieldDef* DataGrid::columnField(int column) const { return model_->field(column); }

void DataGrid::setShowTitles(bool show) { horizontalHeader()->setVisible(show); }

// Asks isHidden() because isVisible() would also be false while the window itself is not on screen
// yet.
bool DataGrid::showTitles() const { return !horizontalHeader()->isHidden(); }

void DataGrid::setShowIndicator(bool show) { verticalHeader()->setVisible(show); }

// Sets two things that must agree: the model's own flag and the gestures that open an editor in
// the view.
void DataGrid::setReadOnlyGrid(bool readOnly) {
    model_->setReadOnly(readOnly);
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
}

bool DataGrid::isReadOnlyGrid() const { return model_->isReadOnly(); }

// The title font counts in the height of the title row and in the default widths, so both are
// worked out again before the columns are applied. Columns with a width of their own keep it.
void DataGrid::setTitleFont(const QFont& font) {
    horizontalHeader()->setFont(font);
    updateRowHeights();
    updateDefaultWidths();
    applyColumns();
}

bool DataGrid::zebra() const { return zebra_; }

void DataGrid::setZebra(bool on) {
    zebra_ = on;
    repaintData();
}

quint32 DataGrid::zebraColor() const { return zebraColor_; }

void DataGrid::setZebraColor(quint32 color) {
    zebraColor_ = color;
    repaintData();
}

quint32 DataGrid::zebraFontColor() const { return zebraFontColor_; }

void DataGrid::setZebraFontColor(quint32 color) {
    zebraFontColor_ = color;
    repaintData();
}

// The hook is kept for whoever paints the cells; the repaint makes cells already on screen pass
// through the new one.
void DataGrid::setCellColorHook(CellColorHook hook) {
    cellColorHook_ = std::move(hook);
    repaintData();
}

void DataGrid::setAlwaysShowSelection(bool on) {
    alwaysShowSelection_ = on;
    repaintData();
}

QString DataGrid::cellText(int row, int column) const {
    return model_->data(model_->index(row, column), Qt::DisplayRole).toString();
}

// The table counts by field and the grid by column, so the column is translated first; one without
// a field is never typed.
bool DataGrid::isCellTyped(int row, int column) const {
    const db::ClientTable* t = table();
    const int f = model_->fieldIndex(column);
    return t && f >= 0 && t->isTyped(row, f);
}

int DataGrid::typedCellCount() const {
    const db::ClientTable* t = table();
    return t && t->isActive() ? t->typedCount() : 0;
}

QColor typedCellColor() { return QColor(255, 236, 179); }  // a soft amber: unlike stripes or the highlight

// Position 0 is the top of the viewport, so the answer changes as the grid scrolls.
int DataGrid::firstVisibleRow() const { return model_->rowCount() > 0 ? rowAt(0) : -1; }

void DataGrid::repaintData() { viewport()->update(); }

// --- following the table ---------------------------------------------------

void DataGrid::onModelAboutToBeReset() {
    // The header forgets its section sizes on a reset; they come back from
    // the columns afterwards, not from the reset's own resizes.
    applying_ = true;
    // The reset clears the current cell, so its column is set aside here for moveViewTo(). Without
    // a current cell column() is -1, which becomes 0.
    restoreColumn_ = std::max(0, currentIndex().column());
}

// Widths are measured again only when the model's layout generation or its number of columns has
// changed; other resets reuse the earlier measurements.
void DataGrid::onModelReset() {
    if (measuredGeneration_ != model_->layoutGeneration() ||
        defaultWidths_.size() != model_->columns().size())
        updateDefaultWidths();
    // Has to run on every reset, because it also clears the applying_ flag raised in
    // onModelAboutToBeReset(). Left set, it would make the grid ignore the user's resizes.
    applyColumns();
    const db::ClientTable* t = table();
    if (t && t->isActive() && t->recNo() >= 0) moveViewTo(t->recNo());
    // Set here as well, since without a table row to move to no currentChanged() would bring the
    // indicator up to date; an invalid index gives row -1.
    static_cast<IndicatorHeader*>(verticalHeader())->setCurrentRow(currentIndex().row());
}

void DataGrid::onTableCurrentChanged(int row) {
    // While choosing_ is set the signal is the echo of currentChanged() moving the table, and
    // answering it would scroll the view under the user's click.
    if (choosing_ || row < 0 || row >= model_->rowCount()) return;
    moveViewTo(row);
}

// Moves to the row but stays in the user's column where it can. With the cursor in column 5 and
// only 3 columns after a reset it takes column 0, and if that one is hidden, the first one shown.
void DataGrid::moveViewTo(int row) {
    if (model_->columnCount() == 0) return;
    int column = currentIndex().isValid() ? currentIndex().column() : restoreColumn_;
    if (column >= model_->columnCount()) column = 0;
    if (isColumnHidden(column)) {
        for (int c = 0; c < model_->columnCount(); ++c)
            if (!isColumnHidden(c)) { column = c; break; }
    }
    const QModelIndex target = model_->index(row, column);
    // Keeps currentChanged() from sending the table to the row it has just reported.
    following_ = true;
    if (currentIndex() != target) setCurrentIndex(target);
    following_ = false;
    // Done even when the cell was current already, since it may have been scrolled out of sight.
    scrollTo(target, QAbstractItemView::EnsureVisible);
}

// Runs with following_ unset, so the change of cell also moves the table. The bounds matter when
// the grid has no columns.
void DataGrid::onIndicatorPressed(int row) {
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    if (row < model_->rowCount() && column < model_->columnCount()) setCurrentIndex(model_->index(row, column));
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Comes before the early return below, so the indicator follows moves from either side.
    static_cast<IndicatorHeader*>(verticalHeader())->setCurrentRow(current.isValid() ? current.row() : -1);
    db::ClientTable* t = table();
    if (following_ || !current.isValid() || !t || !t->isActive()) return;
    // The table follows the cell the user chose; the view stays where it is
    // (a click into a wide column must not scroll it sideways).
    if (current.row() != t->recNo()) {
        // The table signals its move before moveTo() returns; the flag makes
        // onTableCurrentChanged() skip it.
        choosing_ = true;
        t->moveTo(current.row());
        choosing_ = false;
    }
}

// --- columns -----------------------------------------------------------------

void DataGrid::updateDefaultWidths() {
    // Notes which layout these widths belong to; onModelReset() compares it to decide whether to
    // measure again.
    measuredGeneration_ = model_->layoutGeneration();
    const QFontMetrics cellFont(font());
    const QFontMetrics titleFont(horizontalHeader()->font());
    const auto& columns = model_->columns();
    defaultWidths_.assign(columns.size(), kNoFieldColumnWidth);
    for (size_t c = 0; c < columns.size(); ++c) {
        const int f = model_->fieldIndex(int(c));
        defaultWidths_[c] = defaultColumnWidthFor(model_->field(int(c)), f, table(), columns[c].title, cellFont,
                                                  titleFont);
    }
}

void DataGrid::applyColumns() {
    applying_ = true;
    for (int c = 0; c < columnCount(); ++c) {
        const bool visible = isColumnVisible(c);
        setColumnHidden(c, !visible);
        if (visible) horizontalHeader()->resizeSection(c, columnWidth(c));
    }
    applying_ = false;
}

// Hiding a section is reported as a resize to 0. Storing that would lose the column's width, so
// sizes of 0 and hidden sections are dropped along with the grid's own resizes.
void DataGrid::onSectionResized(int column, int, int newSize) {
    // Only the user's own resizes: they stay across sorts and row changes.
    if (applying_ || newSize <= 0 || horizontalHeader()->isSectionHidden(column)) return;
    model_->setColumnWidth(column, newSize);
}

// Data rows are measured in the grid's font and the title row in the header's, so the two heights
// may differ.
void DataGrid::updateRowHeights() {
    rowHeight_ = rowHeightFor(font());
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(rowHeight_);
    horizontalHeader()->setFixedHeight(rowHeightFor(horizontalHeader()->font()));
}

// --- painting ----------------------------------------------------------------

void DataGrid::scrollContentsBy(int dx, int dy) {
    // The base class shifts the pixels already painted, and each row would carry its old stripe
    // along.
    QTableView::scrollContentsBy(dx, dy);
    // The rows moved but the stripes stay on their screen rows.
    if (zebra_ && dy != 0) viewport()->update();
}

void DataGrid::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    viewport()->update();
}

void DataGrid::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void DataGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    // The order counts: applyColumns() reads the widths that updateDefaultWidths() has just
    // measured.
    if (event->type() == QEvent::FontChange) {
        updateRowHeights();
        updateDefaultWidths();
        applyColumns();
    }
}

void DataGrid::updateGeometries() {
    // The base class sets the viewport margins for the headers alone each time, so the bar's share
    // has to be added again after it.
    QTableView::updateGeometries();
    layOutFilterBar(*this, [this](const QMargins& m) { setViewportMargins(m); });
}

}  // namespace grids
