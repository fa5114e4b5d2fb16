/*
 * Keeps a table's rows in memory and shows them through a sort order that can change without
 * moving them. Rows stay in rows_ in the order written; order_ maps a view position to a storage
 * index, and typed_ holds storage indexes too, so a sort only rewrites order_. Opening, loading
 * and changing the index go through sortBy, which packs the sort keys once per row, while post
 * places a single row by binary search; both rank values alike. Writing a row takes append or edit
 * first, then setField on buffer_, then post. Signals are held back while disabled_ is above zero.
 */
#include "db/client_table.h"

#include "db/big5.h"
#include "db/datapacket.h"
#include "db/error.h"
#include "db/query.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

namespace db {

namespace {

// How a value sorts: empty values (null or empty text) first, then numbers,
// then dates and times, then texts by their Big5 bytes (the order a Big5
// database gives). Within a rank a 64-bit head decides most comparisons: a
// number's order as bits, or the first 8 bytes; the remaining bytes decide
// the rest.
enum Rank : quint8 { kEmpty, kNumber, kDateTime, kText };

// Integers and doubles share a rank, so 2 and 2.5 compare by value whichever kind they have. An
// empty text ranks with null and sorts as its equal, though locate still tells the two apart.
Rank sortRank(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Null: return kEmpty;
    case Value::Kind::Integer:
    case Value::Kind::Double: return kNumber;
    case Value::Kind::Date:
    case Value::Kind::Time:
    case Value::Kind::Timestamp: return kDateTime;
    case Value::Kind::Text: return v.text().isEmpty() ? kEmpty : kText;
    }
    return kEmpty;
}

// Room for a value's sort bytes: at most two per UTF-16 unit of a text.
size_t sortBytesRoom(const Value& v) {
    if (v.kind() == Value::Kind::Text) return size_t(v.text().size()) * 2;
    // Text is already handled above; this test relies on Value::Kind listing the date and time
    // kinds after Null, Integer and Double.
    if (v.kind() >= Value::Kind::Date) return 20;  // "yyyy/MM/dd hh:mm:ss"
    return 0;
}

// The bytes a date, time or text sorts by, written at out; returns their end.
char* writeSortBytes(const Value& v, char* out) {
    // No size is passed along, so the caller must have reserved sortBytesRoom(v) bytes at out.
    if (v.kind() == Value::Kind::Text) return writeBig5(v.text(), out);
    if (v.kind() >= Value::Kind::Date) {
        // The year comes first and the digits have fixed places, so comparing bytes compares
        // moments.
        const QByteArray text = v.text().toLatin1();
        return std::copy(text.begin(), text.end(), out);
    }
    return out;
}

// Doubles in an unsigned order: negatives reversed below positives.
quint64 numberHead(double d) {
    if (d == 0) d = 0;  // -0 sorts as 0
    // A set sign bit means negative, where a larger magnitude has larger bits, so all bits are
    // flipped; otherwise only the sign bit is set. Thus -2.0 (0xC000...) gives 0x3FFF..., -1.0
    // (0xBFF0...) gives 0x400F... and 1.0 (0x3FF0...) gives 0xBFF0..., which rise as unsigned
    // numbers.
    const quint64 bits = std::bit_cast<quint64>(d);
    return (bits & 0x8000000000000000ull) ? ~bits : bits | 0x8000000000000000ull;
}

// The first 8 bytes, big-endian, short ones padded with zeros.
quint64 bytesHead(const char* data, size_t size) {
    quint64 h = 0;
    // "AB" gives 0x4142000000000000. The cast to quint8 keeps bytes above 0x7F from being
    // sign-extended over the bytes already shifted in.
    for (size_t i = 0; i < 8; ++i) h = (h << 8) | (i < size ? quint64(quint8(data[i])) : 0);
    return h;
}

// Bytes of equal heads: the rest decides, then the length.
int compareBytes(const char* a, size_t la, const char* b, size_t lb) {
    // Callers have already found the heads equal, so the first 8 bytes need no second look. When
    // one side has no more than 8 bytes, only the length can still differ in a way that counts:
    // the shorter goes first.
    if (la > 8 && lb > 8) {
        const int c = std::memcmp(a + 8, b + 8, std::min(la, lb) - 8);
        if (c != 0) return c < 0 ? -1 : 1;
    }
    return la == lb ? 0 : (la < lb ? -1 : 1);
}

// One value's sort key, for placing a single row.
struct SortCell {
    Rank rank = kEmpty;
    quint64 head = 0;
    std::string bytes;
};

// Builds for one value the same rank, head and bytes that keyColumn packs for a whole column. The
// two must stay in step, or a posted row would land elsewhere than a full sort puts it.
SortCell sortCell(const Value& v) {
    SortCell c;
    c.rank = sortRank(v);
    if (c.rank == kNumber) {
        c.head = numberHead(v.number());
    } else if (c.rank != kEmpty) {
        c.bytes.resize(sortBytesRoom(v));
        // The room reserved is an upper bound; shrinking to what was written matters because
        // compareBytes uses the length as its last criterion.
        c.bytes.resize(size_t(writeSortBytes(v, c.bytes.data()) - c.bytes.data()));
        c.head = bytesHead(c.bytes.data(), c.bytes.size());
    }
    return c;
}

// Rank must be settled before head, since heads of different ranks are not comparable. Numbers
// carry no bytes, so two with equal heads come out equal.
int compareCells(const SortCell& a, const SortCell& b) {
    if (a.rank != b.rank) return a.rank < b.rank ? -1 : 1;
    if (a.head != b.head) return a.head < b.head ? -1 : 1;
    return compareBytes(a.bytes.data(), a.bytes.size(), b.bytes.data(), b.bytes.size());
}

// One sort key of every stored row, packed for sorting many rows at once.
struct KeyColumn {
    bool descending = false;
    std::vector<quint8> rank;
    std::vector<quint64> head;
    // One entry more than there are rows, so that the last row has an end as well.
    std::vector<quint32> offset;  // a row's bytes: [offset[r], offset[r + 1])
    std::vector<char> bytes;

    // Ascending comparison of two stored rows of equal rank and head.
    int compareTails(size_t a, size_t b) const {
        return compareBytes(bytes.data() + offset[a], offset[a + 1] - offset[a], bytes.data() + offset[b],
                                offset[b + 1] - offset[b]);
    }
    // Indexes are storage indexes, not view positions, and the result is ascending: the caller
    // applies descending itself.
    int compare(size_t a, size_t b) const {
        if (rank[a] != rank[b]) return rank[a] < rank[b] ? -1 : 1;
        if (head[a] != head[b]) return head[a] < head[b] ? -1 : 1;
        return compareTails(a, b);
    }
};

// Makes two passes: the first adds up the room needed, the second writes the bytes of the rows one
// after another. Entry r of the result belongs to rows[r], whatever the view order is.
KeyColumn keyColumn(const std::vector<std::vector<Value>>& rows, int field, bool descending) {
    KeyColumn k;
    k.descending = descending;
    const size_t n = rows.size();
    k.rank.resize(n);
    k.head.resize(n);
    k.offset.resize(n + 1);
    size_t room = 0;
    for (const auto& row : rows) room += sortBytesRoom(row[size_t(field)]);
    // Sized once before writing, because out points into this array and a later growth would leave
    // it dangling.
    k.bytes.resize(room);
    char* out = k.bytes.data();
    for (size_t r = 0; r < n; ++r) {
        const Value& v = rows[r][size_t(field)];
        const Rank rank = sortRank(v);
        k.rank[r] = rank;
        if (rank == kNumber) {
            k.head[r] = numberHead(v.number());
        } else if (rank != kEmpty) {
            char* const start = out;
            out = writeSortBytes(v, out);
            k.head[r] = bytesHead(start, size_t(out - start));
        }
        // Set for numbers and empty values too, which write nothing and so get an empty range.
        // offset[0] is already zero from the resize.
        k.offset[r + 1] = quint32(out - k.bytes.data());
    }
    return k;
}

const QString kClosedMessage = QStringLiteral("Cannot perform this operation on a closed dataset");

}  // namespace

ClientTable::ClientTable(const QString& name, QObject* parent) : QObject(parent), name_(name) {
    setObjectName(name);
}

void ClientTable::setCommandText(const QString& sql) { commandText_ = sql; }

// Names match without regard to case; a repeated name replaces the value and keeps the first
// spelling and position.
void ClientTable::setParam(const QString& name, const QString& value) {
    for (auto& [n, v] : params_)
        if (n.compare(name, Qt::CaseInsensitive) == 0) { v = value; return; }
    params_.emplace_back(name, value);
}

void ClientTable::notifyReset() {
    if (disabled_ == 0) emit reset();
}

void ClientTable::enableControls() {
    // Calls nest: after two disableControls only the second enableControls sends signals. A
    // surplus call does nothing, so the count never drops below zero.
    if (disabled_ > 0 && --disabled_ == 0) {
        emit reset();
        emit currentChanged(current_);
    }
}

void ClientTable::close() {
    const bool was = active_;
    // Parameters, field definitions and the sort setting are kept for the next open. The typed
    // marks go with the rows, since they refer to storage indexes that the next rows will reuse.
    active_ = false;
    rows_.clear();
    order_.clear();
    typed_.clear();
    current_ = -1;
    state_ = EditState::Browse;
    // With stored fields the list stays, so field names can still be looked up while closed.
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
            // Thrown before fields_ or any row is set, so the table remains closed.
            if (i < 0) throw TableError(QStringLiteral("%1: Field '%2' not found").arg(name_, f.name));
            source.push_back(i);
        }
    }
    // Must come before the rows are read, because fitted looks up the kind and size of its field
    // here.
    fields_ = std::move(fields);
    const bool convert = !storedFields_.empty();
    // Rows gather in a local list; a failure while fetching leaves rows_ empty and the table
    // closed.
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
    // Set before sorting because sortBy does nothing on a closed table. If the sort setting names
    // a field this result lacks, the catch below closes the table again.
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

// The name, the edit state with its buffer and the disable count are not copied, so a row being
// written stays behind. No signal is sent.
void ClientTable::copyInto(ClientTable& fresh) const {
    fresh.commandText_ = commandText_;
    fresh.params_ = params_;
    fresh.storedFields_ = storedFields_;
    fresh.fieldDefs_ = fieldDefs_;
    fresh.indexDefs_ = indexDefs_;
    fresh.indexFieldNames_ = indexFieldNames_;
    fresh.indexName_ = indexName_;
    fresh.fields_ = fields_;
    fresh.rows_ = rows_;
    fresh.order_ = order_;
    fresh.typed_ = typed_;
    fresh.current_ = current_;
    fresh.active_ = active_;
}

// Rows, order and typed marks move together, as the last two hold indexes into the first. This
// table keeps its own stored fields, field definitions and sort setting; an edit in progress is
// dropped, and filled ends up closed.
void ClientTable::takeContentsFrom(ClientTable& filled) {
    commandText_ = filled.commandText_;
    params_ = filled.params_;
    fields_ = std::move(filled.fields_);
    rows_ = std::move(filled.rows_);
    order_ = std::move(filled.order_);
    typed_ = std::move(filled.typed_);  // what the run left typed: none once it refilled the rows
    filled.typed_.clear();
    active_ = filled.active_;
    current_ = filled.current_;
    state_ = EditState::Browse;
    buffer_.clear();
    filled.active_ = false;
    filled.current_ = -1;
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
    // Unlike close, this leaves the table open with its fields, ready for append.
    requireActive();
    rows_.clear();
    order_.clear();
    typed_.clear();
    current_ = -1;
    state_ = EditState::Browse;
    notifyReset();
}

void ClientTable::loadFromFile(const QString& path) {
    // Read before close, so an exception from reading leaves the present contents untouched.
    const DataPacket packet = readDataPacketFile(path);
    close();
    std::vector<FieldDef> fields;
    for (const PacketField& f : packet.fields) fields.push_back({f.name, Value::Kind::Text, f.width, {}});
    fields_ = std::move(fields);
    for (const auto& r : packet.rows) {
        std::vector<Value> row;
        for (const auto& cell : r) row.push_back(cell ? Value(*cell) : Value());
        // A short row is filled up with nulls and a long one cut, because valueAt expects a value
        // for every field.
        row.resize(fields_.size());
        rows_.push_back(std::move(row));
    }
    order_.resize(rows_.size());
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = int(i);
    active_ = true;
    try {
        applySort();  // the order in force holds for a loaded table too
    } catch (...) {
        close();
        throw;
    }
    current_ = rows_.empty() ? -1 : 0;
    notifyReset();
}

void ClientTable::requireActive() const {
    if (!active_) throw TableError(QStringLiteral("%1: %2").arg(name_, kClosedMessage));
}

// When two fields share a name, the first one wins.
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

// Does no range check: row must be from 0 to rowCount() - 1 and field a valid index.
const Value& ClientTable::valueAt(int row, int field) const {
    return rows_[size_t(order_[size_t(row)])][size_t(field)];
}

void ClientTable::markTyped(int row, int field) {
    // Stored under the storage index, so the mark stays with its row when the view order changes.
    // A row out of range is ignored.
    if (row >= 0 && row < rowCount()) typed_.insert({order_[size_t(row)], field});
}

bool ClientTable::isTyped(int row, int field) const {
    return !typed_.empty() && row >= 0 && row < rowCount() && typed_.count({order_[size_t(row)], field}) > 0;
}

void ClientTable::setValueAt(int row, int field, const Value& value) {
    // The row is not moved even if this field is a sort key; it keeps its place until the next
    // sort. Marking the cell as typed is a separate call.
    rows_[size_t(order_[size_t(row)])][size_t(field)] = fitted(field, value);
    if (disabled_ == 0) emit rowChanged(row);
}

Value ClientTable::fitted(int field, const Value& value) const {
    // Null stays null for any field kind instead of turning into zero or an empty text.
    if (value.isNull()) return value;
    const FieldDef& f = fields_.empty() ? storedFields_[size_t(field)] : fields_[size_t(field)];
    switch (f.kind) {
    case Value::Kind::Text: {
        const QString t = value.text();
        return Value(f.size > 0 ? cutToBig5(t, f.size) : t);
    }
    case Value::Kind::Double: return Value(value.number());
    // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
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
    // Gives -1 for an empty table, the same value first() sets.
    current_ = int(order_.size()) - 1;
    if (disabled_ == 0) emit currentChanged(current_);
}

void ClientTable::moveTo(int row) {
    // A closed table has no rows, so the call is ignored there as well.
    if (row < 0 || row >= rowCount()) return;
    current_ = row;
    if (disabled_ == 0) emit currentChanged(current_);
}

// Scans in view order and stops at the first match; without one the current row stays where it
// was. An unknown field name throws before any row is looked at.
bool ClientTable::locate(const QStringList& fieldNames, const std::vector<Value>& values) {
    requireActive();
    std::vector<int> idx;
    for (const QString& n : fieldNames) idx.push_back(requireField(n));
    for (int r = 0; r < rowCount(); ++r) {
        bool match = true;
        for (size_t k = 0; k < idx.size() && match; ++k) {
            const Value& have = valueAt(r, idx[k]);
            // A field with no value given for it is searched for as null. The comparison below is
            // by text, and null does not match an empty text.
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
    // Nothing enters rows_ until post, so cancel has no row to remove.
    buffer_.assign(fields_.size(), Value());
    state_ = EditState::Insert;
}

void ClientTable::edit() {
    requireActive();
    if (current_ < 0) throw TableError(QStringLiteral("%1: Cannot edit an empty dataset").arg(name_));
    // A copy, so the stored row keeps its old values until post.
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
    // During append or edit the unposted values are returned, not those of the current row.
    if (state_ != EditState::Browse) return buffer_[size_t(f)];
    // Static because the method returns a reference, which must outlive the call.
    static const Value kNull;
    if (current_ < 0) return kNull;
    return valueAt(current_, f);
}

void ClientTable::post() {
    if (state_ == EditState::Browse) return;
    int storage = 0;
    if (state_ == EditState::Insert) {
        // New rows go to the end of storage, so existing indexes in order_ and typed_ stay valid.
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
        // The row leaves the view before it is placed again: its key may have changed, and the
        // binary search in placeRow needs the remaining rows in order. Its storage index stays the
        // same.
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
    // With no sort keys a new row goes to the end of the view.
    auto at = order_.end();
    if (!keys.empty()) {
        std::vector<SortCell> cells;
        for (const SortKey& k : keys) cells.push_back(sortCell(rows_[size_t(storage)][size_t(k.field)]));
        // The cells of the new row are computed once, so the first lambda parameter is unused.
        // Returning false on a tie sends the search past equals: placing 20 among 10, 20, 20, 30
        // gives position 3.
        at = std::upper_bound(order_.begin(), order_.end(), storage, [&](int, int other) {
            for (size_t i = 0; i < keys.size(); ++i) {
                int c = compareCells(cells[i], sortCell(rows_[size_t(other)][size_t(keys[i].field)]));
                if (keys[i].descending) c = -c;
                if (c != 0) return c < 0;
            }
            return false;
        });
    }
    // Insert first: it may move the array that begin() points into.
    const auto placed = order_.insert(at, storage);
    current_ = int(placed - order_.begin());
}

// Field names take precedence over an index name; with neither, the list is empty and means no
// order. Resolving touches no member, so callers can try a setting and let it throw before they
// store it.
std::vector<ClientTable::SortKey> ClientTable::sortKeysFor(const QString& fieldNames, const QString& indexName) const {
    std::vector<SortKey> keys;
    if (!fieldNames.isEmpty()) {
        for (const QString& n : fieldNames.split(';', Qt::SkipEmptyParts))
            keys.push_back({requireField(n.trimmed()), false});
    } else if (!indexName.isEmpty()) {
        const int d = findIndexDef(indexName);
        if (d < 0) throw TableError(QStringLiteral("%1: Index '%2' not found").arg(name_, indexName));
        const IndexDef& def = indexDefs_[size_t(d)];
        for (const QString& n : def.fields) {
            bool desc = false;
            for (const QString& dn : def.descFields) desc = desc || dn.compare(n, Qt::CaseInsensitive) == 0;
            keys.push_back({requireField(n.trimmed()), desc});
        }
    }
    return keys;
}

std::vector<ClientTable::SortKey> ClientTable::sortKeys() const { return sortKeysFor(indexFieldNames_, indexName_); }

void ClientTable::applySort() { sortBy(sortKeys()); }

void ClientTable::sortBy(const std::vector<SortKey>& keys) {
    if (!active_) return;
    if (keys.empty()) {
        // No order in force: the order in which the rows were first written.
        for (size_t i = 0; i < order_.size(); ++i) order_[i] = int(i);
        return;
    }
    // Every key once per row, packed; the present position breaks ties, which
    // makes the result that of a stable sort of the present order.
    std::vector<KeyColumn> columns;
    columns.reserve(keys.size());
    // Columns are built over rows_, so they are indexed by storage index; entries carry that index
    // to reach them.
    for (const SortKey& k : keys) columns.push_back(keyColumn(rows_, k.field, k.descending));
    const KeyColumn& lead = columns.front();
    struct Entry {
        quint64 head;      // of the first key
        quint32 storage;   // the row
        quint32 position;  // in the present order: the last tie-break
    };
    std::vector<Entry> entries(order_.size());
    for (size_t i = 0; i < order_.size(); ++i) {
        const size_t r = size_t(order_[i]);
        entries[i] = {lead.head[r], quint32(r), quint32(i)};
    }
    // Comparing with != descending flips the result, which is valid only because equality was
    // ruled out first: heads 5 and 7 give true ascending and false descending. Empty values
    // therefore come last in descending order. The position is never flipped, so ties keep their
    // present order either way and no two entries compare equal.
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        const quint8 ra = lead.rank[a.storage];
        const quint8 rb = lead.rank[b.storage];
        if (ra != rb) return (ra < rb) != lead.descending;
        if (a.head != b.head) return (a.head < b.head) != lead.descending;
        if (const int c = lead.compareTails(a.storage, b.storage); c != 0) return lead.descending ? c > 0 : c < 0;
        for (size_t i = 1; i < columns.size(); ++i) {
            const int c = columns[i].compare(a.storage, b.storage);
            if (c != 0) return columns[i].descending ? c > 0 : c < 0;
        }
        return a.position < b.position;
    });
    for (size_t i = 0; i < entries.size(); ++i) order_[i] = int(entries[i].storage);
}

// A new order keeps the current record current, at its new place.
void ClientTable::changeOrder(const std::vector<SortKey>& keys) {
    // Remembers the storage index, which sorting does not change; the view position does. Without
    // a current row, current_ stays as it is.
    const int record = current_ >= 0 && current_ < rowCount() ? order_[size_t(current_)] : -1;
    sortBy(keys);
    if (record >= 0) current_ = int(std::find(order_.begin(), order_.end(), record) - order_.begin());
    notifyReset();
    if (disabled_ == 0) emit currentChanged(current_);
}

void ClientTable::setIndexFieldNames(const QString& fieldNames) {
    // While closed there may be no fields to check against, so the names are only stored and get
    // resolved at the next open.
    if (!active_) {
        indexFieldNames_ = fieldNames;
        indexName_.clear();
        return;
    }
    // On an open table an empty setting yields no keys and brings back the order in which the rows
    // were written.
    const std::vector<SortKey> keys = sortKeysFor(fieldNames, {});  // a field it lacks changes nothing
    indexFieldNames_ = fieldNames;
    indexName_.clear();
    changeOrder(keys);
}

void ClientTable::setIndexName(const QString& name) {
    if (!active_) {
        indexName_ = name;
        indexFieldNames_.clear();
        return;
    }
    // Resolved first, so an unknown index, or one naming a field the table lacks, throws with the
    // old setting still in force. The two settings exclude each other: storing one clears the
    // other.
    const std::vector<SortKey> keys = sortKeysFor({}, name);
    indexName_ = name;
    indexFieldNames_.clear();
    changeOrder(keys);
}

// Does not sort again. If a name is added twice, findIndexDef returns the earlier definition.
void ClientTable::addIndexDef(const IndexDef& def) { indexDefs_.push_back(def); }

void ClientTable::clearIndexDefs() { indexDefs_.clear(); }

int ClientTable::findIndexDef(const QString& name) const {
    for (size_t i = 0; i < indexDefs_.size(); ++i)
        if (indexDefs_[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

}  // namespace db
