#include "db/client_table.h"

#include "db/big5.h"
#include "db/datapacket.h"
#include "db/error.h"
#include "db/query.h"

#include <algorithm>
#include <cmath>

namespace db {

namespace {

// How a value sorts: empty values first, then numbers, dates and times, then
// texts by their Big5 bytes (the order a Big5 database gives).
struct SortCell {
    int rank = 0;
    double number = 0;
    QByteArray bytes;
};

SortCell sortCell(const Value& v) {
    SortCell c;
    switch (v.kind()) {
    case Value::Kind::Null: c.rank = 0; break;
    case Value::Kind::Integer:
    case Value::Kind::Double: c.rank = 1; c.number = v.number(); break;
    case Value::Kind::Date:
    case Value::Kind::Time:
    case Value::Kind::Timestamp: c.rank = 2; c.bytes = v.text().toLatin1(); break;
    case Value::Kind::Text: {
        const QString t = v.text();
        c.rank = t.isEmpty() ? 0 : 3;
        c.bytes = toBig5(t);
        break;
    }
    }
    return c;
}

int compareCells(const SortCell& a, const SortCell& b) {
    if (a.rank != b.rank) return a.rank < b.rank ? -1 : 1;
    if (a.rank == 1) return a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
    const int c = a.bytes.compare(b.bytes);  // byte-wise, unsigned
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

const QString kClosedMessage = QStringLiteral("Cannot perform this operation on a closed dataset");

}  // namespace

ClientTable::ClientTable(const QString& name, QObject* parent) : QObject(parent), name_(name) {
    setObjectName(name);
}

void ClientTable::setCommandText(const QString& sql) { commandText_ = sql; }

void ClientTable::setParam(const QString& name, const QString& value) {
    for (auto& [n, v] : params_)
        if (n.compare(name, Qt::CaseInsensitive) == 0) { v = value; return; }
    params_.emplace_back(name, value);
}

void ClientTable::notifyReset() {
    if (disabled_ == 0) emit reset();
}

void ClientTable::enableControls() {
    if (disabled_ > 0 && --disabled_ == 0) {
        emit reset();
        emit currentChanged(current_);
    }
}

void ClientTable::close() {
    const bool was = active_;
    active_ = false;
    rows_.clear();
    order_.clear();
    current_ = -1;
    state_ = EditState::Browse;
    if (storedFields_.empty()) fields_.clear();
    if (was) notifyReset();
}

void ClientTable::open(Session& session) {
    close();
    Query q(session);
    q.setSql(commandText_);
    for (const auto& [n, v] : params_) q.bind(n, v);
    q.open();

    // Which query column feeds each field.
    std::vector<int> source;
    std::vector<FieldDef> fields;
    if (storedFields_.empty()) {
        for (int i = 0; i < q.columnCount(); ++i) {
            const ColumnInfo& c = q.columns()[size_t(i)];
            fields.push_back({c.name, c.kind, 0, {}});  // query texts are kept whole
            source.push_back(i);
        }
    } else {
        fields = storedFields_;
        for (const FieldDef& f : fields) {
            const int i = q.columnIndex(f.name);
            if (i < 0) throw TableError(QStringLiteral("%1: Field '%2' not found").arg(name_, f.name));
            source.push_back(i);
        }
    }
    fields_ = std::move(fields);
    const bool convert = !storedFields_.empty();
    std::vector<std::vector<Value>> rows;
    for (; !q.eof(); q.next()) {
        std::vector<Value> row;
        row.reserve(source.size());
        for (size_t f = 0; f < source.size(); ++f) {
            const Value& v = q.value(source[f]);
            row.push_back(convert ? fitted(int(f), v) : v);
        }
        rows.push_back(std::move(row));
    }
    rows_ = std::move(rows);
    order_.resize(rows_.size());
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = int(i);
    active_ = true;
    try {
        applySort();
    } catch (...) {
        close();
        throw;
    }
    current_ = rows_.empty() ? -1 : 0;
    notifyReset();
    if (disabled_ == 0) emit currentChanged(current_);
}

void ClientTable::createDataSet() {
    if (fieldDefs_.empty()) throw TableError(QStringLiteral("%1: Field definitions required").arg(name_));
    close();
    fields_ = fieldDefs_;
    active_ = true;
    notifyReset();
}

void ClientTable::emptyDataSet() {
    requireActive();
    rows_.clear();
    order_.clear();
    current_ = -1;
    state_ = EditState::Browse;
    notifyReset();
}

void ClientTable::loadFromFile(const QString& path) {
    const DataPacket packet = readDataPacketFile(path);
    close();
    std::vector<FieldDef> fields;
    for (const PacketField& f : packet.fields) fields.push_back({f.name, Value::Kind::Text, f.width, {}});
    fields_ = std::move(fields);
    for (const auto& r : packet.rows) {
        std::vector<Value> row;
        for (const auto& cell : r) row.push_back(cell ? Value(*cell) : Value());
        row.resize(fields_.size());
        rows_.push_back(std::move(row));
    }
    order_.resize(rows_.size());
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = int(i);
    active_ = true;
    current_ = rows_.empty() ? -1 : 0;
    notifyReset();
}

void ClientTable::requireActive() const {
    if (!active_) throw TableError(QStringLiteral("%1: %2").arg(name_, kClosedMessage));
}

int ClientTable::fieldIndex(const QString& name) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

int ClientTable::requireField(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0) throw TableError(QStringLiteral("%1: Field '%2' not found").arg(name_, name));
    return i;
}

const Value& ClientTable::valueAt(int row, int field) const {
    return rows_[size_t(order_[size_t(row)])][size_t(field)];
}

void ClientTable::setValueAt(int row, int field, const Value& value) {
    rows_[size_t(order_[size_t(row)])][size_t(field)] = fitted(field, value);
    if (disabled_ == 0) emit rowChanged(row);
}

Value ClientTable::fitted(int field, const Value& value) const {
    if (value.isNull()) return value;
    const FieldDef& f = fields_.empty() ? storedFields_[size_t(field)] : fields_[size_t(field)];
    switch (f.kind) {
    case Value::Kind::Text: {
        const QString t = value.text();
        return Value(f.size > 0 ? cutToBig5(t, f.size) : t);
    }
    case Value::Kind::Double: return Value(value.number());
    case Value::Kind::Integer: return Value(qint64(std::llround(value.number())));
    default: return value;
    }
}

void ClientTable::first() {
    requireActive();
    current_ = order_.empty() ? -1 : 0;
    if (disabled_ == 0) emit currentChanged(current_);
}

void ClientTable::last() {
    requireActive();
    current_ = int(order_.size()) - 1;
    if (disabled_ == 0) emit currentChanged(current_);
}

void ClientTable::moveTo(int row) {
    if (row < 0 || row >= rowCount()) return;
    current_ = row;
    if (disabled_ == 0) emit currentChanged(current_);
}

bool ClientTable::locate(const QStringList& fieldNames, const std::vector<Value>& values) {
    requireActive();
    std::vector<int> idx;
    for (const QString& n : fieldNames) idx.push_back(requireField(n));
    for (int r = 0; r < rowCount(); ++r) {
        bool match = true;
        for (size_t k = 0; k < idx.size() && match; ++k) {
            const Value& have = valueAt(r, idx[k]);
            const Value& want = k < values.size() ? values[k] : Value();
            match = have.isNull() == want.isNull() && have.text() == want.text();
        }
        if (match) {
            moveTo(r);
            return true;
        }
    }
    return false;
}

void ClientTable::append() {
    requireActive();
    buffer_.assign(fields_.size(), Value());
    state_ = EditState::Insert;
}

void ClientTable::edit() {
    requireActive();
    if (current_ < 0) throw TableError(QStringLiteral("%1: Cannot edit an empty dataset").arg(name_));
    buffer_ = rows_[size_t(order_[size_t(current_)])];
    state_ = EditState::Edit;
}

void ClientTable::setField(const QString& name, const Value& value) {
    if (state_ == EditState::Browse)
        throw TableError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(name_));
    const int f = requireField(name);
    buffer_[size_t(f)] = fitted(f, value);
}

const Value& ClientTable::field(const QString& name) const {
    const int f = requireField(name);
    if (state_ != EditState::Browse) return buffer_[size_t(f)];
    static const Value kNull;
    if (current_ < 0) return kNull;
    return valueAt(current_, f);
}

void ClientTable::post() {
    if (state_ == EditState::Browse) return;
    int storage = 0;
    if (state_ == EditState::Insert) {
        rows_.push_back(buffer_);
        storage = int(rows_.size()) - 1;
    } else {
        storage = order_[size_t(current_)];
        rows_[size_t(storage)] = buffer_;
        state_ = EditState::Browse;
        if (sortKeys().empty()) {  // no order in force: the row keeps its place
            notifyReset();
            return;
        }
        order_.erase(order_.begin() + current_);
    }
    state_ = EditState::Browse;
    placeRow(storage);
    notifyReset();
    if (disabled_ == 0) emit currentChanged(current_);
}

void ClientTable::cancel() { state_ = EditState::Browse; }

// Puts a stored row at its place in the current order, after its equals.
void ClientTable::placeRow(int storage) {
    const std::vector<SortKey> keys = sortKeys();
    auto at = order_.end();
    if (!keys.empty()) {
        at = std::upper_bound(order_.begin(), order_.end(), storage,
                              [&](int a, int b) { return less(keys, a, b); });
    }
    current_ = int(order_.insert(at, storage) - order_.begin());
}

std::vector<ClientTable::SortKey> ClientTable::sortKeys() const {
    std::vector<SortKey> keys;
    if (!indexFieldNames_.isEmpty()) {
        for (const QString& n : indexFieldNames_.split(';', Qt::SkipEmptyParts))
            keys.push_back({requireField(n.trimmed()), false});
    } else if (!indexName_.isEmpty()) {
        const int d = findIndexDef(indexName_);
        if (d < 0) throw TableError(QStringLiteral("%1: Index '%2' not found").arg(name_, indexName_));
        const IndexDef& def = indexDefs_[size_t(d)];
        for (const QString& n : def.fields) {
            bool desc = false;
            for (const QString& dn : def.descFields) desc = desc || dn.compare(n, Qt::CaseInsensitive) == 0;
            keys.push_back({requireField(n.trimmed()), desc});
        }
    }
    return keys;
}

bool ClientTable::less(const std::vector<SortKey>& keys, int a, int b) const {
    for (const SortKey& k : keys) {
        int c = compareCells(sortCell(rows_[size_t(a)][size_t(k.field)]), sortCell(rows_[size_t(b)][size_t(k.field)]));
        if (k.descending) c = -c;
        if (c != 0) return c < 0;
    }
    return false;
}

void ClientTable::applySort() {
    if (!active_) return;
    const std::vector<SortKey> keys = sortKeys();
    if (keys.empty()) {
        // No order in force: the order in which the rows were first written.
        for (size_t i = 0; i < order_.size(); ++i) order_[i] = int(i);
        return;
    }
    // The sort cells once per row, then a stable sort of the present order.
    std::vector<std::vector<SortCell>> cells(rows_.size());
    for (size_t r = 0; r < rows_.size(); ++r)
        for (const SortKey& k : keys) cells[r].push_back(sortCell(rows_[r][size_t(k.field)]));
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        for (size_t i = 0; i < keys.size(); ++i) {
            int c = compareCells(cells[size_t(a)][i], cells[size_t(b)][i]);
            if (keys[i].descending) c = -c;
            if (c != 0) return c < 0;
        }
        return false;
    });
}

void ClientTable::setIndexFieldNames(const QString& fieldNames) {
    indexFieldNames_ = fieldNames;
    indexName_.clear();
    if (!active_) return;
    applySort();
    notifyReset();
}

void ClientTable::setIndexName(const QString& name) {
    indexName_ = name;
    indexFieldNames_.clear();
    if (!active_) return;
    applySort();
    notifyReset();
}

void ClientTable::addIndexDef(const IndexDef& def) { indexDefs_.push_back(def); }

void ClientTable::clearIndexDefs() { indexDefs_.clear(); }

int ClientTable::findIndexDef(const QString& name) const {
    for (size_t i = 0; i < indexDefs_.size(); ++i)
        if (indexDefs_[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

}  // namespace db
