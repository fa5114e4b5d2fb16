/*
 * Puts a client table behind a Qt view. A new table, a new column set and a table reset all end in
 * rebuild(), which maps each column to a field index and notes the row count inside one model
 * reset. Reads go through fieldIndex(), which tests that mapping against the table as it is now,
 * so a table closed in silence gives empty cells. Edits run the other way: setData() parses the
 * text and writes it to the table, whose rowChanged signal comes back through onRowChanged().
 */
#include "grids/table_model.h"

#include "grids/cell_edit.h"

namespace grids {

namespace {

// Order counts, since automatic columns are built in field order: the same fields in another order
// are another layout.
bool sameFields(const std::vector<db::FieldDef>& a, const std::vector<db::FieldDef>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].kind != b[i].kind || a[i].size != b[i].size ||
            a[i].displayLabel != b[i].displayLabel)
            return false;
    }
    return true;
}

}  // namespace

TableModel::TableModel(QObject* parent) : QAbstractTableModel(parent) {}

void TableModel::setTable(db::ClientTable* table) {
    for (const auto& c : tableConnections_) disconnect(c);
    tableConnections_.clear();
    table_ = table;
    // Forgotten so that no comparison with the former table's fields can keep its titles and
    // widths.
    builtFrom_.clear();
    ++layoutGeneration_;
    if (!stored_) columns_.clear();
    if (table) {
        tableConnections_.push_back(connect(table, &db::ClientTable::reset, this, &TableModel::rebuild));
        tableConnections_.push_back(connect(table, &db::ClientTable::rowChanged, this, &TableModel::onRowChanged));
        // When destroyed is emitted the ClientTable part of the object is already gone, so the
        // pointer is cleared before rebuild() looks at it.
        tableConnections_.push_back(connect(table, &QObject::destroyed, this, [this] {
            table_ = nullptr;
            rebuild();
        }));
    }
    rebuild();
}

// An empty list goes back to automatic columns, which rebuild() then makes from the fields. The
// generation rises here because new widths or titles alone would leave the field indexes equal and
// go unnoticed there.
void TableModel::setStoredColumns(std::vector<GridColumn> columns) {
    stored_ = !columns.empty();
    columns_ = std::move(columns);
    builtFrom_.clear();
    fieldIndex_.clear();
    ++layoutGeneration_;
    rebuild();
}

bool TableModel::tableReadable() const { return table_ && table_->isActive(); }

void TableModel::rebuild() {
    beginResetModel();
    const bool active = tableReadable();
    bool changed = false;
    if (!stored_) {
        static const std::vector<db::FieldDef> kNone;
        const std::vector<db::FieldDef>& fields = active ? table_->fields() : kNone;
        if (!sameFields(fields, builtFrom_) || columns_.size() != fields.size()) {
            columns_.clear();
            for (const db::FieldDef& f : fields) columns_.push_back({f.name, f.label(), -1, true});
            builtFrom_ = fields;
            changed = true;
        }
    }
    std::vector<int> indexes;
    for (const GridColumn& c : columns_) indexes.push_back(active ? table_->fieldIndex(c.fieldName) : -1);
    // Stored columns stay, but their fields may move: one going from index 2 to 3 counts as a new
    // layout. After a sort nothing differs and the generation stays.
    if (indexes != fieldIndex_) changed = true;
    fieldIndex_ = std::move(indexes);
    if (changed) ++layoutGeneration_;
    // The view learns of a new count only through a reset, so this copy stays fixed until the next
    // one.
    rowCount_ = active ? table_->rowCount() : 0;
    endResetModel();
}

// Repaints one row if the counts still agree. With 5 rows noted and 6 in the table, the view's
// rows are out of date and a full rebuild is needed.
void TableModel::onRowChanged(int row) {
    if (row < 0) return;
    if (row >= rowCount_ || !tableReadable() || table_->rowCount() != rowCount_) {
        rebuild();
        return;
    }
    if (!columns_.empty()) emit dataChanged(index(row, 0), index(row, int(columns_.size()) - 1));
}

void TableModel::setColumnTitle(int column, const QString& title) {
    if (column < 0 || column >= int(columns_.size())) return;
    columns_[size_t(column)].title = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

// Only stored: no signal goes out, so the view's own section keeps its size until someone sets it.
void TableModel::setColumnWidth(int column, int pixels) {
    if (column < 0 || column >= int(columns_.size())) return;
    columns_[size_t(column)].width = pixels;
}

void TableModel::setColumnVisible(int column, bool visible) {
    if (column < 0 || column >= int(columns_.size())) return;
    columns_[size_t(column)].visible = visible;
}

int TableModel::fieldIndex(int column) const {
    if (column < 0 || column >= int(fieldIndex_.size())) return -1;
    const int f = fieldIndex_[size_t(column)];
    // The table may have closed without telling us (controls disabled).
    if (f < 0 || !tableReadable() || f >= int(table_->fields().size())) return -1;
    return f;
}

// Points into the table's own field list, so don't hold it across a reset.
const db::FieldDef* TableModel::field(int column) const {
    const int f = fieldIndex(column);
    return f < 0 ? nullptr : &table_->fields()[size_t(f)];
}

int TableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rowCount_; }

int TableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int f = fieldIndex(index.column());
    if (role == Qt::TextAlignmentRole) {
        const db::FieldDef* fd = field(index.column());
        const bool number = fd && (fd->kind == db::Value::Kind::Integer || fd->kind == db::Value::Kind::Double);
        return QVariant::fromValue(Qt::Alignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop));
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    // An index of 0 or more also proves the table is there and open. The row is checked against
    // the live count, as the table may have shrunk since the last reset.
    if (f < 0 || index.row() >= table_->rowCount()) return QString();
    return table_->valueAt(index.row(), f).text();
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) return {};  // the indicator column shows no numbers
    if (section < 0 || section >= int(columns_.size())) return {};
    if (role == Qt::DisplayRole) return columns_[size_t(section)].title;
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!readOnly_ && fieldIndex(index.column()) >= 0) f |= Qt::ItemIsEditable;
    return f;
}

bool TableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || readOnly_ || !index.isValid()) return false;
    const int f = fieldIndex(index.column());
    if (f < 0 || index.row() >= table_->rowCount()) return false;
    const auto v = valueFromEditText(table_->fields()[size_t(f)], value.toString());
    if (!v) return false;  // not a value of the field's kind: the cell keeps its old one
    // Marked first: the change signal of setValueAt finds it typed.
    if (table_->valueAt(index.row(), f).text() != v->text()) table_->markTyped(index.row(), f);
    // Written even when the text is the same; only the typed mark depends on a difference.
    table_->setValueAt(index.row(), f, *v);
    return true;
}

}  // namespace grids
