#pragma once
// A plain string grid: cells addressed (column, row) with fixed rows and
// columns at the top and left painted as headers, widths per column.
#include <QFont>
#include <QTableWidget>

namespace grids {

class StringGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit StringGrid(int columns, int rows, QWidget* parent = nullptr);
    ~StringGrid() override;

    int colCount() const { return columnCount(); }
    void setColCount(int n);
    int rowCountCells() const { return rowCount(); }
    void setRowCountCells(int n);
    QString cell(int column, int row) const;
    void setCell(int column, int row, const QString& text);
    int colWidth(int column) const { return columnWidth(column); }
    void setColWidth(int column, int pixels) { setColumnWidth(column, pixels); }
    void setDefaultColWidth(int pixels);
    // Columns narrower than their widest text are widened to show it whole.
    void widenColumnsToContents();
    void setDefaultRowHeight(int pixels);
    void setFixedRows(int n);
    void setFixedCols(int n);
    void setFixedFont(const QFont& font);
    // Right-aligned cells for numbers, as the window shows them.
    void setNumberAlignment(bool right) { numbersRight_ = right; }
    // Columns whose cells are numbers: an export writes them as numbers, every
    // other column as the text it shows.
    void setNumericColumns(QList<int> columns) { numericColumns_ = std::move(columns); }
    bool isColumnNumeric(int column) const { return numericColumns_.contains(column); }

    int fixedRows() const { return fixedRows_; }
    int fixedCols() const { return fixedCols_; }
    bool isFixedCell(int row, int column) const { return row < fixedRows_ || column < fixedCols_; }
    // The font of the fixed cells: the one set, else the grid's own.
    QFont fixedFont() const { return fixedFontSet_ ? fixedFont_ : font(); }

protected:
    void updateGeometries() override;

signals:
    // A cell clicked: row and column as the grid counts them (fixed ones included).
    void cellClickedAt(int row, int column);

private:
    void styleCell(QTableWidgetItem* item, int column, int row) const;
    void restyleCells();
    int fixedRows_ = 1;
    int fixedCols_ = 1;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    QFont fixedFont_;
    bool fixedFontSet_ = false;
    bool numbersRight_ = false;
    QList<int> numericColumns_;
};

}  // namespace grids
