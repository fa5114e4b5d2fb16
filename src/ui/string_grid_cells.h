/*
 * Passes every call of the inquiries' grid interface straight to one string grid, keeping no cells
 * here.
 */
#pragma once
// A string grid of the window seen as the cell grid the inquiries fill.
#include "grids/string_grid.h"
#include "inquiries/presentation.h"

namespace ui {

class StringGridCells : public inquiries::CellGrid {
public:
    explicit StringGridCells(grids::StringGrid& grid) : grid_(grid) {}
    int colCount() const override { return grid_.colCount(); }
    void setColCount(int n) override { grid_.setColCount(n); }
    // Counts the heading row too: titles sit in row 0, data starts at 1.
    int rowCount() const override { return grid_.rowCountCells(); }
    void setRowCount(int n) override { grid_.setRowCountCells(n); }
    QString cell(int column, int row) const override { return grid_.cell(column, row); }
    void setCell(int column, int row, const QString& text) override { grid_.setCell(column, row, text); }
    void setColWidth(int column, int pixels) override { grid_.setColWidth(column, pixels); }

private:
    // Borrowed, not owned: the grid must outlive this adapter.
    grids::StringGrid& grid_;
};

}  // namespace ui
