#pragma once
// The data grid of the window: a table view over a client table whose columns
// are rebuilt from the table's fields on every open (unless stored columns are
// set), with titles, widths and visibility set by position, a title click
// signal and the optional stripes of every second visible row.
#include "db/client_table.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QSet>
#include <QTableView>

#include <functional>
#include <vector>

namespace grids {

class TableModel;

struct GridColumn {
    QString fieldName;
    QString title;
    int width = -1;  // -1: the grid's default width for the field
    bool visible = true;
};

class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setTable(db::ClientTable* table);  // the data source; nullptr: none
    db::ClientTable* table() const;

    // Stored columns stay whatever the table returns; without them the grid
    // shows one column per field, titled with the field's display label.
    void setStoredColumns(std::vector<GridColumn> columns);
    int columnCount() const;
    QString columnTitle(int column) const;
    void setColumnTitle(int column, const QString& title);
    int columnWidth(int column) const;  // pixels
    void setColumnWidth(int column, int pixels);
    bool isColumnVisible(int column) const;
    void setColumnVisible(int column, bool visible);
    QString columnFieldName(int column) const;
    // The title a column leaves the program with: one set for its field, else
    // the grid's own title without a sort mark.
    void setExportTitles(QHash<QString, QString> byFieldName) { exportTitles_ = std::move(byFieldName); }
    QString exportTitle(int column) const;
    // Fields whose numbers are names (a sale's number): they leave the
    // program as text, not as figures.
    void setTextFields(QSet<QString> fieldNames) { textFields_ = std::move(fieldNames); }
    bool isTextField(int column) const { return textFields_.contains(columnFieldName(column)); }
    int defaultColumnWidth(int column) const;

    void setShowTitles(bool show);        // the title row
    bool showTitles() const;
    void setShowIndicator(bool show);     // the indicator column left of the data
    void setReadOnlyGrid(bool readOnly);  // editing cells in memory or not
    bool isReadOnlyGrid() const;
    void setTitleFont(const QFont& font);

    // Stripes: colours are the toolkit's 32-bit values (red in the lowest
    // byte; top byte 0xFF: a system colour, 8 window text, 13 highlight, 14 highlight text).
    bool zebra() const;
    void setZebra(bool on);
    quint32 zebraColor() const;
    void setZebraColor(quint32 color);
    quint32 zebraFontColor() const;
    void setZebraFontColor(quint32 color);
    using CellColorHook = std::function<void(DataGrid* grid, const db::FieldDef& field, QColor& background,
                                             QFont& font, int dataRow)>;
    void setCellColorHook(CellColorHook hook);

    // Text a cell shows (row in the table's order, column by position).
    QString cellText(int row, int column) const;
    // Whether the user typed over the cell's value (kept in memory only), and
    // how many such cells the table holds.
    bool isCellTyped(int row, int column) const;
    int typedCellCount() const;

    // The highlight of the current cell also while the grid has no focus.
    void setAlwaysShowSelection(bool on);
    bool alwaysShowSelection() const { return alwaysShowSelection_; }
    const CellColorHook& cellColorHook() const { return cellColorHook_; }
    // The field a column shows; nullptr when the column has none.
    const db::FieldDef* columnField(int column) const;
    // The table row at the top of the data area (-1 without rows); stripes
    // count visible rows from it.
    int firstVisibleRow() const;
    int defaultRowHeight() const { return rowHeight_; }

signals:
    // The left button released over a title cell (not at the end of a resize,
    // not over the indicator cell).
    void titleClicked(int column);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void updateGeometries() override;

private:
    void onModelAboutToBeReset();
    void onModelReset();
    void onTableCurrentChanged(int row);
    void onIndicatorPressed(int row);
    void onSectionResized(int column, int oldSize, int newSize);
    void applyColumns();
    void updateDefaultWidths();
    void updateRowHeights();
    void moveViewTo(int row);
    void repaintData();

    TableModel* model_ = nullptr;
    QMetaObject::Connection tableCurrentConnection_;
    std::vector<int> defaultWidths_;
    bool zebra_ = false;
    quint32 zebraColor_ = 16776960;        // aqua
    quint32 zebraFontColor_ = 0xFF000008;  // window text
    bool alwaysShowSelection_ = false;
    CellColorHook cellColorHook_;
    QHash<QString, QString> exportTitles_;
    QSet<QString> textFields_;
    int rowHeight_ = 18;
    int restoreColumn_ = 0;
    int measuredGeneration_ = -1;  // the model layout the default widths were measured for
    bool applying_ = false;   // header sizes being set by the grid, not the user
    bool following_ = false;  // the view following the table's current row
    bool choosing_ = false;   // the table following the cell the user chose
};

// The tint under a typed-over cell, in grids and in exported sheets.
QColor typedCellColor();

// The toolkit's 32-bit colour value to a colour of this platform.
QColor colorFromValue(quint32 value);

}  // namespace grids
