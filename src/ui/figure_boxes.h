#pragma once
// The store-sales figures (today, this month, the last 90 days by quantity,
// amount and average price) seen as the cell grid the inquiry fills: cell
// (column, row) of the grid is one text box, titles and labels stay on the
// form's own labels.
#include "inquiries/presentation.h"

#include <QLineEdit>

#include <array>

namespace ui {

class FigureBoxes : public inquiries::CellGrid {
public:
    // Rows today, month, 90 days; columns quantity, amount, average.
    using Boxes = std::array<std::array<QLineEdit*, 3>, 3>;
    explicit FigureBoxes(Boxes boxes) : boxes_(boxes) {}
    int colCount() const override { return 4; }
    void setColCount(int) override {}
    int rowCount() const override { return 4; }
    void setRowCount(int) override {}
    QString cell(int column, int row) const override {
        QLineEdit* box = at(column, row);
        return box ? box->text() : QString();
    }
    void setCell(int column, int row, const QString& text) override {
        if (QLineEdit* box = at(column, row)) box->setText(text);
    }
    void setColWidth(int, int) override {}

private:
    QLineEdit* at(int column, int row) const {
        if (column < 1 || column > 3 || row < 1 || row > 3) return nullptr;
        return boxes_[size_t(row - 1)][size_t(column - 1)];
    }
    Boxes boxes_;
};

}  // namespace ui
