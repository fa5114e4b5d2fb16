/*
 * Keeps a table of texts whose header rows and columns are ordinary cells told apart only by their
 * position. setCell creates an item the first time a cell gets a text, and styleCell stores flags
 * and alignment in that item. Because the style is stored, changing the number of fixed rows or
 * columns has to go over the existing items again.
 */
#include "grids/string_grid.h"

#include "db/format.h"
#include "grids/fixed_cell_delegate.h"
#include "grids/filter_bar.h"
#include "grids/grid_export.h"
#include "grids/grid_filter.h"

#include <QFontMetrics>
#include <QHeaderView>

namespace grids {

StringGrid::StringGrid(int columns, int rows, QWidget* parent) : QTableWidget(rows, columns, parent) {
    // The fixed row and column are cells of the grid itself, not Qt headers.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setDefaultSectionSize(defaultColWidth_);
    verticalHeader()->setDefaultSectionSize(defaultRowHeight_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    // The view does not own its delegate; the parent given here deletes it.
    setItemDelegate(new FixedCellDelegate(this));
    // Both signals pass row before column, the reverse of cell() and setCell().
    connect(this, &QTableWidget::cellClicked, this, &StringGrid::cellClickedAt);
    installExportMenu(this);
    installFilter(this);
}

// The filter goes first: the model, dying before it, would reset under it.
StringGrid::~StringGrid() { delete filterOf(this); }

void StringGrid::setColCount(int n) {
    // Cells that still fit keep their texts; new columns take the default width.
    setColumnCount(std::max(0, n));
}

void StringGrid::setRowCountCells(int n) { setRowCount(std::max(0, n)); }

QString StringGrid::cell(int column, int row) const {
    // A cell never written, or one outside the table, has no item and reads as empty.
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

void StringGrid::setCell(int column, int row, const QString& text) {
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return;
    QTableWidgetItem* it = item(row, column);
    if (!it) {
        it = new QTableWidgetItem(text);
        // Styled before setItem, while the item belongs to no table, so the styling sends no
        // change signals. After setItem the table owns it.
        styleCell(it, column, row);
        setItem(row, column, it);
        return;
    }
    it->setText(text);
    // The new text may change the alignment: with numbers to the right, "12" replaced by "n/a"
    // moves left.
    styleCell(it, column, row);
}

void StringGrid::setDefaultColWidth(int pixels) {
    defaultColWidth_ = std::max(1, pixels);
    horizontalHeader()->setDefaultSectionSize(defaultColWidth_);
    // Overwrites widths set column by column, so those have to be set afterwards.
    for (int c = 0; c < columnCount(); ++c) setColumnWidth(c, defaultColWidth_);
}

void StringGrid::widenColumnsToContents() {
    const QFontMetrics cellMetrics(font());
    const QFontMetrics fixedMetrics(fixedFont());
    constexpr int kPadding = 8;  // both sides of a cell's text, and its line
    for (int c = 0; c < columnCount(); ++c) {
        if (columnWidth(c) <= 0 || isColumnHidden(c)) continue;  // hidden on purpose
        int needed = 0;
        for (int r = 0; r < rowCount(); ++r) {
            const QString text = cell(c, r);
            if (text.isEmpty()) continue;
            // Fixed cells are measured in their own font. A widest text of 90 pixels needs 98, so
            // a column of 64 grows to 98 and one of 120 stays.
            needed = std::max(needed, (isFixedCell(r, c) ? fixedMetrics : cellMetrics).horizontalAdvance(text) + kPadding);
        }
        if (needed > columnWidth(c)) setColumnWidth(c, needed);
    }
}

void StringGrid::setDefaultRowHeight(int pixels) {
    defaultRowHeight_ = std::max(1, pixels);
    verticalHeader()->setDefaultSectionSize(defaultRowHeight_);
    for (int r = 0; r < rowCount(); ++r) setRowHeight(r, defaultRowHeight_);
}

void StringGrid::setFixedRows(int n) {
    fixedRows_ = std::max(0, n);
    restyleCells();
}

void StringGrid::setFixedCols(int n) {
    fixedCols_ = std::max(0, n);
    restyleCells();
}

void StringGrid::setFixedFont(const QFont& font) {
    fixedFont_ = font;
    // The flag tells a font that was set from the default QFont; until then fixedFont() follows
    // the grid's own font.
    fixedFontSet_ = true;
    viewport()->update();
}

void StringGrid::restyleCells() {
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (QTableWidgetItem* it = item(r, c)) styleCell(it, c, r);
    viewport()->update();
}

void StringGrid::styleCell(QTableWidgetItem* item, int column, int row) const {
    // Cells are shown, never typed into; fixed cells cannot be selected.
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (!isFixedCell(row, column)) flags |= Qt::ItemIsSelectable;
    item->setFlags(flags);
    double number = 0;
    // Reads the item's text, so the text must be set before styling. Fixed cells stay left even
    // when they hold a number, and the parsed value itself is not used.
    const bool right = numbersRight_ && !isFixedCell(row, column) && db::parseNumber(item->text(), number);
    item->setTextAlignment(Qt::Alignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
}

void StringGrid::updateGeometries() {
    QTableWidget::updateGeometries();
    // Runs after the base class, which sets the viewport margins itself and would overwrite these.
    // setViewportMargins is protected, so the free function reaches it through the lambda.
    layOutFilterBar(*this, [this](const QMargins& m) { setViewportMargins(m); });
}

}  // namespace grids
