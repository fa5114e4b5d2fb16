#include "ui/grid_layout.h"

#include "db/client_table.h"
#include "grids/column_width.h"
#include "grids/data_grid.h"

#include <QFontMetrics>

namespace ui {

namespace {
// The layouts' widths are pixels for a 13-pixel 細明體, whose digits are 7
// pixels wide: a wider font widens every column alike.
constexpr double kLayoutDigitWidth = 7.0;
constexpr int kCellPadding = 8;  // both sides of a cell's text
}  // namespace

int scaledWidth(const grids::DataGrid& grid, int column, int layoutWidth) {
    const QFontMetrics metrics = grid.fontMetrics();
    const double scale = std::max(1.0, metrics.horizontalAdvance(QLatin1Char('0')) / kLayoutDigitWidth);
    int width = qRound(layoutWidth * scale);
    // A whole number (the ledger's 序, past 10 000 lines for a busy product)
    // shows five digits whole, however narrow its layout.
    const db::ClientTable* table = grid.table();
    if (table && column < int(table->fields().size()) &&
        table->fields()[size_t(column)].kind == db::Value::Kind::Integer)
        width = std::max(width, metrics.horizontalAdvance(QStringLiteral("99999")) + kCellPadding);
    return width;
}

int contentWidth(const grids::DataGrid& grid, int column) {
    const int usual = grid.defaultColumnWidth(column);
    if (usual >= grids::kMaxMeasuredWidth) return usual;  // wide enough for any id; a long remark keeps its width
    const QFontMetrics metrics = grid.fontMetrics();
    const int rows = grid.model()->rowCount();
    int widest = 0;
    for (int r = 0; r < rows && widest < grids::kMaxMeasuredWidth; ++r)
        widest = std::max(widest, metrics.horizontalAdvance(grid.cellText(r, column)) + kCellPadding);
    return std::max(usual, std::min(widest, grids::kMaxMeasuredWidth));
}

void applyColumnLayout(grids::DataGrid& grid, const inquiries::ColumnLayout& layout, int costControl) {
    const int n = std::min(grid.columnCount(), int(layout.size()));
    for (int i = 0; i < n; ++i) {
        const inquiries::ColumnLook& look = layout[size_t(i)];
        if (!look.field.isEmpty()) continue;  // the grid's own column keeps its title and width
        grid.setColumnTitle(i, look.title);
        grid.setColumnWidth(i, look.width == inquiries::kDefaultWidth || look.width == 0
                                   ? (look.width == 0 ? 0 : contentWidth(grid, i))
                                   : scaledWidth(grid, i, look.width));
    }
    applyCostControl(grid, layout, costControl);
}

void applyCostControl(grids::DataGrid& grid, const inquiries::ColumnLayout& layout, int costControl) {
    const int n = std::min(grid.columnCount(), int(layout.size()));
    for (int i = 0; i < n; ++i)
        if (layout[size_t(i)].costFigure) grid.setColumnVisible(i, costControl == 0);
}

std::vector<grids::GridColumn> storedColumns(const inquiries::ColumnLayout& layout) {
    std::vector<grids::GridColumn> columns;
    for (const inquiries::ColumnLook& look : layout) columns.push_back({look.field, look.title, look.width, true});
    return columns;
}

}  // namespace ui
