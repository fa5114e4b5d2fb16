#pragma once
// A copy in memory of one of the window's cell grids, for a run that fills
// it off the window's thread: it starts with the grid's cells, and
// copyInto writes the run's cells, and the widths it set, back whole.
#include "inquiries/presentation.h"

#include <utility>
#include <vector>

namespace ui {

class GridSnapshot : public inquiries::TextGrid {
public:
    explicit GridSnapshot(const inquiries::CellGrid& from) : TextGrid(from.colCount(), from.rowCount()) {
        for (int r = 0; r < from.rowCount(); ++r)
            for (int c = 0; c < from.colCount(); ++c) TextGrid::setCell(c, r, from.cell(c, r));
    }
    void setColWidth(int column, int pixels) override {
        TextGrid::setColWidth(column, pixels);
        widthsSet_.emplace_back(column, pixels);
    }
    void copyInto(inquiries::CellGrid& to) const {
        if (to.colCount() != colCount()) to.setColCount(colCount());
        if (to.rowCount() != rowCount()) to.setRowCount(rowCount());
        for (int r = 0; r < rowCount(); ++r)
            for (int c = 0; c < colCount(); ++c)
                if (to.cell(c, r) != cell(c, r)) to.setCell(c, r, cell(c, r));
        for (const auto& [column, pixels] : widthsSet_) to.setColWidth(column, pixels);
    }

private:
    std::vector<std::pair<int, int>> widthsSet_;
};

}  // namespace ui
