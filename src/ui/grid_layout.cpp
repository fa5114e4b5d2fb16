#include "ui/grid_layout.h"

#include "grids/data_grid.h"

namespace ui {

void applyColumnLayout(grids::DataGrid& grid, const inquiries::ColumnLayout& layout, std::optional<int> costControl) {
    const int n = std::min(grid.columnCount(), int(layout.size()));
    for (int i = 0; i < n; ++i) {
        const inquiries::ColumnLook& look = layout[size_t(i)];
        grid.setColumnTitle(i, look.title);
        grid.setColumnWidth(i, look.width == inquiries::kDefaultWidth ? grid.defaultColumnWidth(i) : look.width);
        if (look.hiddenUnderCostControl && costControl) grid.setColumnVisible(i, *costControl == 0);
    }
}

}  // namespace ui
