#pragma once
// Titles, widths and visibility of a data grid's columns, set by position
// after every open.
#include "inquiries/presentation.h"

#include <optional>

namespace grids {
class DataGrid;
}

namespace ui {

// costControl: the flag when the columns marked for it are to follow it now,
// nullopt to leave their visibility alone.
void applyColumnLayout(grids::DataGrid& grid, const inquiries::ColumnLayout& layout, std::optional<int> costControl);

}  // namespace ui
