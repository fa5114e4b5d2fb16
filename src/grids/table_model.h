#pragma once
// The rows of a client table as a Qt item model: one model column per grid
// column, each mapped to a table field by name. Automatic columns follow the
// table's fields; stored columns stay whatever fields the table has.
#include "grids/data_grid.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <vector>

namespace grids {

class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TableModel(QObject* parent = nullptr);

    void setTable(db::ClientTable* table);
    db::ClientTable* table() const { return table_; }

    // Empty: automatic columns, one per field.
    void setStoredColumns(std::vector<GridColumn> columns);
    bool hasStoredColumns() const { return stored_; }
    const std::vector<GridColumn>& columns() const { return columns_; }
    void setColumnTitle(int column, const QString& title);
    void setColumnWidth(int column, int pixels);
    void setColumnVisible(int column, bool visible);
    // Index of the column's field in the table, -1 when it has none.
    int fieldIndex(int column) const;
    const db::FieldDef* field(int column) const;
    // Counts the resets that changed the columns or their fields (a new open,
    // not a sort or a posted row): default widths are measured again then.
    int layoutGeneration() const { return layoutGeneration_; }

    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool isReadOnly() const { return readOnly_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    void rebuild();
    void onRowChanged(int row);
    bool tableReadable() const;

    QPointer<db::ClientTable> table_;
    std::vector<QMetaObject::Connection> tableConnections_;
    std::vector<GridColumn> columns_;
    std::vector<int> fieldIndex_;
    bool stored_ = false;
    // The fields the automatic columns were made from: a reset that keeps
    // them (a sort, a posted row) keeps the titles and widths the owner set.
    std::vector<db::FieldDef> builtFrom_;
    int rowCount_ = 0;
    int layoutGeneration_ = 0;
    bool readOnly_ = false;
};

}  // namespace grids
