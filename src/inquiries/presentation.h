#pragma once
// How an inquiry's rows are presented: titles and widths by column position,
// and a string grid that inquiries fill without knowing any widget.
#include <QString>

#include <vector>

namespace inquiries {

inline constexpr int kDefaultWidth = -1;  // the grid's own width for the column's data

// One column of a grid. A grid whose columns are its table's fields in
// order is laid out by position; a grid with columns of its own names the
// field of each.
struct ColumnLook {
    QString title;
    int width = kDefaultWidth;  // 0: the column does not show
    bool costFigure = false;    // a purchase price or cost: hidden under cost control
    QString field{};            // empty: the field at the column's position
    // An amount or price a cost can be worked out from (a receipt's amount
    // beside its quantity, a transfer's price): hidden at the stricter level.
    bool revealsCost = false;
};
using ColumnLayout = std::vector<ColumnLook>;

// A grid of texts addressed (column, row), row 0 the titles.
class CellGrid {
public:
    virtual ~CellGrid() = default;
    virtual int colCount() const = 0;
    virtual void setColCount(int n) = 0;
    virtual int rowCount() const = 0;
    virtual void setRowCount(int n) = 0;
    virtual QString cell(int column, int row) const = 0;
    virtual void setCell(int column, int row, const QString& text) = 0;
    virtual void setColWidth(int column, int pixels) = 0;
};

// A CellGrid in memory (the report command, tests).
class TextGrid : public CellGrid {
public:
    TextGrid(int columns = 5, int rows = 2) { resize(columns, rows); }
    int colCount() const override { return cols_; }
    void setColCount(int n) override { resize(n, rows_); }
    int rowCount() const override { return rows_; }
    void setRowCount(int n) override { resize(cols_, n); }
    QString cell(int column, int row) const override {
        return column < cols_ && row < rows_ && column >= 0 && row >= 0 ? cells_[size_t(row)][size_t(column)] : QString();
    }
    void setCell(int column, int row, const QString& text) override {
        if (column < cols_ && row < rows_ && column >= 0 && row >= 0) cells_[size_t(row)][size_t(column)] = text;
    }
    void setColWidth(int column, int pixels) override {
        if (column >= 0 && column < cols_) widths_[size_t(column)] = pixels;
    }
    int colWidth(int column) const { return widths_[size_t(column)]; }

private:
    // Rows are filled one by one: only a change of width touches every row.
    void resize(int cols, int rows) {
        if (cols != cols_)
            for (auto& r : cells_) r.resize(size_t(cols));
        cells_.resize(size_t(rows), std::vector<QString>(size_t(cols)));
        widths_.resize(size_t(cols), 64);
        cols_ = cols;
        rows_ = rows;
    }
    int cols_ = 0;
    int rows_ = 0;
    std::vector<std::vector<QString>> cells_;
    std::vector<int> widths_;
};

}  // namespace inquiries
