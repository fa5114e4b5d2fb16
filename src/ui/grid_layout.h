#pragma once
// Titles, widths and visibility of a data grid's columns from an inquiry's
// column layout.
#include "inquiries/presentation.h"

#include <vector>

namespace grids {
class DataGrid;
struct GridColumn;
}  // namespace grids

namespace ui {

// A grid whose columns are its table's fields gets titles and widths by
// position after every open (a column of the grid's own width as wide as
// its longest cell); in any grid the cost figures show only when
// the cost-control flag is 0.
void applyColumnLayout(grids::DataGrid& grid, const inquiries::ColumnLayout& layout, int costControl);
// The grid's own width for a column, widened to its longest cell (up to the
// width a grid measures at most): a document number "MV20260811001" is
// wider than 13 digits, and cut it would look like its neighbour.
int contentWidth(const grids::DataGrid& grid, int column);
// A layout width in this grid's font; whole-number columns never narrower
// than five digits.
int scaledWidth(const grids::DataGrid& grid, int column, int layoutWidth);
// The cost figures alone, shown or hidden by the flag.
void applyCostControl(grids::DataGrid& grid, const inquiries::ColumnLayout& layout, int costControl);

// The columns of a grid that keeps its own, one per look.
std::vector<grids::GridColumn> storedColumns(const inquiries::ColumnLayout& layout);

}  // namespace ui
