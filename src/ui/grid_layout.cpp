#include "ui/grid_layout.h"

#include "grids/data_grid.h"

namespace ui {

void applyColumnLayout(grids::DataGrid& grid, const inquiries::ColumnLayout& layout, int costControl) {
    const int n = std::min(grid.columnCount(), int(layout.size()));
    for (int i = 0; i < n; ++i) {
        const inquiries::ColumnLook& look = layout[size_t(i)];
        if (!look.field.isEmpty()) continue;  // the grid's own column keeps its title and width
        grid.setColumnTitle(i, look.title);
        grid.setColumnWidth(i, look.width == inquiries::kDefaultWidth ? grid.defaultColumnWidth(i) : look.width);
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
