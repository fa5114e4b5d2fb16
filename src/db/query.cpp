/*
 * Runs one SQL text and decodes its rows into Value objects, one row at a time. open() rewrites
 * each ":name" as a cast "?" parameter, has the session prepare the result, fills the input
 * message, records the columns, opens the cursor and fetches the first row; next() fetches those
 * after it. Cursor keeps the statement, the result set and the raw row buffer together, and both
 * open() and fetch() work from the offsets in the statement's metadata. An opened cursor ends in
 * releaseCursor(), which also marks its statement free again.
 */
#include "db/query.h"

#include "db/big5.h"
#include "db/column_text.h"
#include "db/error.h"
#include "db/firebird_api.h"
#include "db/prepared_statement.h"
#include "db/session.h"

#include <ibase.h>

#include <cmath>
#include <cstring>

namespace db {

using namespace Firebird;

namespace {

// The widest text a parameter can carry.
constexpr int kMaxParamBytes = 32765;

// Parameter widths come in a few steps so that the same statement is reused
// for keys of similar length.
int paramWidth(qsizetype bytes) {
    // Doubles from 32: 5 bytes give 32, 33 give 64, and 20000 would give 32768, which is capped at
    // 32765. open() refuses longer values first, so the width is never less than the bytes.
    int n = 32;
    while (n < bytes) n *= 2;
    return std::min(n, kMaxParamBytes);
}

// The position and length take in the colon, the name does not: in "a = :id" at is 4, length is 3
// and name is "id".
struct Placeholder {
    qsizetype at;
    qsizetype length;
    QString name;
};

// ":name" outside quoted literals and identifiers.
std::vector<Placeholder> findPlaceholders(const QString& sql) {
    std::vector<Placeholder> out;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            // A doubled quote inside a literal closes it and opens it again at once, so 'it''s :x'
            // is passed over whole.
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ':' && i + 1 < sql.size() && (sql.at(i + 1).isLetter() || sql.at(i + 1) == '_')) {
            qsizetype j = i + 1;
            while (j < sql.size() && (sql.at(j).isLetterOrNumber() || sql.at(j) == '_')) ++j;
            out.push_back({i, j - i, sql.mid(i + 1, j - i - 1)});
            // One short of the end, because the loop's own step moves on to the character after
            // the name.
            i = j - 1;
        }
    }
    return out;
}

// Must agree with the Value that fetch() builds for the same type. An integer type with a scale is
// a Double because its value is multiplied out there, and a type not listed reads as null in both
// places.
Value::Kind kindOf(unsigned type, int scale) {
    switch (type) {
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_BLOB:
    case SQL_BOOLEAN: return Value::Kind::Text;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: return scale == 0 ? Value::Kind::Integer : Value::Kind::Double;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return Value::Kind::Double;
    case SQL_TYPE_DATE: return Value::Kind::Date;
    case SQL_TYPE_TIME: return Value::Kind::Time;
    case SQL_TIMESTAMP: return Value::Kind::Timestamp;
    default: return Value::Kind::Null;
    }
}

QTime decodeTime(ISC_TIME t) {
    unsigned h = 0, m = 0, s = 0, frac = 0;
    fb::util()->decodeTime(t, &h, &m, &s, &frac);
    // Firebird counts ten-thousandths of a second and QTime thousandths: 1234 becomes 123 ms, the
    // last digit dropped.
    return QTime(int(h), int(m), int(s), int(frac / 10));
}

QDate decodeDate(ISC_DATE d) {
    unsigned y = 0, m = 0, day = 0;
    fb::util()->decodeDate(d, &y, &m, &day);
    return QDate(int(y), int(m), int(day));
}

}  // namespace

// Members are destroyed in reverse order, so the result set is released before the statement it
// came from.
struct Query::Cursor {
    std::shared_ptr<PreparedStatement> statement;
    fb::Ref<IResultSet> resultSet;
    std::vector<unsigned char> buffer;
    std::vector<unsigned> characterSets;  // of each column
    quint64 generation = 0;
};

Query::Query(Session& session) : session_(session) {}

// Defined here, where Cursor is complete, as the unique_ptr needs the full type to delete it.
Query::~Query() { releaseCursor(); }

bool Query::isOpen() const { return bool(cursor_); }

void Query::releaseCursor() {
    if (!cursor_) return;
    cursor_->statement->setBusy(false);
    // A result set from an earlier session generation is not closed by a call to the engine; its
    // Ref merely releases it when the cursor is destroyed.
    if (cursor_->resultSet && cursor_->generation == session_.generation()) {
        try {
            fb::ThrowStatus st;
            cursor_->resultSet->close(&st);
            // A successful close has already released the interface, so the pointer is given up to
            // avoid a second release. When close throws, this line is skipped and the Ref releases
            // it instead. The error is swallowed because this also runs in the destructor.
            cursor_->resultSet.take();
        } catch (const FbException&) {
        }
    }
    cursor_.reset();
}

// The SQL text and the bindings stay, so open() can run the same query again.
void Query::close() {
    releaseCursor();
    columns_.clear();
    row_.clear();
    eof_ = true;
}

void Query::setSql(const QString& sql) {
    close();
    sql_ = sql;
}

void Query::bind(const QString& name, const QString& value) {
    // Names compare without regard to case, so binding "ID" after "id" replaces the value and a
    // name is held once.
    for (auto& [n, v] : bindings_) {
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    }
    bindings_.emplace_back(name, value);
}

void Query::clearBindings() { bindings_.clear(); }

int Query::columnIndex(const QString& name) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

void Query::open() {
    close();
    if (sql_.trimmed().isEmpty()) throw DatabaseError(QStringLiteral("No SQL statement available"));

    // A character Big5 cannot hold is bound as 0xFF, which matches no text.
    // A database that declares its texts in BIG_5 refuses that byte in a
    // pattern ("Cannot transliterate character between character sets");
    // there it is bound as FE FE, the last user-defined code, which this
    // program could only show as U+FFFD.
    const QByteArray unencodable = session_.textsDeclaredInBig5() ? QByteArray("\xFE\xFE") : QByteArray();

    // Expand the placeholders and collect the bytes of their values.
    std::vector<QByteArray> params;
    QString text;
    qsizetype from = 0;
    // Each placeholder adds one "?" and one entry to params, in the same order, so params[i]
    // belongs to input field i. A name used twice is sent twice.
    for (const Placeholder& p : findPlaceholders(sql_)) {
        QString value;
        for (const auto& [n, v] : bindings_)
            if (n.compare(p.name, Qt::CaseInsensitive) == 0) value = v;
        QByteArray bytes = toBig5(value);
        if (!unencodable.isEmpty()) bytes.replace('\xFF', unencodable);
        // Measured after the replacement above, which turns one byte into two and can push a text
        // over the limit.
        if (bytes.size() > kMaxParamBytes)
            throw Error(QStringLiteral("A search text of %1 bytes is longer than the %2 bytes a query can take")
                            .arg(bytes.size())
                            .arg(kMaxParamBytes));
        text += sql_.mid(from, p.at - from);
        // Bytes, whatever the database's character set: a BIG_5 parameter
        // would be sized in characters and refused beyond 16 KB.
        text += QStringLiteral("CAST(? AS VARCHAR(%1) CHARACTER SET NONE)").arg(paramWidth(bytes.size()));
        from = p.at + p.length;
        params.push_back(std::move(bytes));
    }
    // The rest after the last placeholder, or the whole text when there is none.
    text += sql_.mid(from);

    auto cursor = std::make_unique<Cursor>();
    cursor->statement = session_.prepare(text);
    cursor->generation = session_.generation();
    IMessageMetadata* in = cursor->statement->input();
    IMessageMetadata* out = cursor->statement->output();
    try {
        fb::ThrowStatus st;
        std::vector<unsigned char> input(in->getMessageLength(&st));
        for (unsigned i = 0; i < in->getCount(&st) && i < params.size(); ++i) {
            const QByteArray& b = params[i];
            // A VARCHAR field is a two-byte length followed by the bytes. The width in the cast is
            // at least the byte count, so the copy fits the field. A null indicator of 0 marks the
            // value as present, even for the empty text.
            unsigned char* field = input.data() + in->getOffset(&st, i);
            const auto len = static_cast<ISC_USHORT>(b.size());
            std::memcpy(field, &len, sizeof len);
            std::memcpy(field + sizeof len, b.constData(), size_t(b.size()));
            *reinterpret_cast<short*>(input.data() + in->getNullOffset(&st, i)) = 0;
        }
        const unsigned count = out->getCount(&st);
        for (unsigned i = 0; i < count; ++i) {
            ColumnInfo c;
            c.name = fromBig5(QByteArray(out->getAlias(&st, i)));
            const unsigned type = out->getType(&st, i);
            c.kind = kindOf(type, out->getScale(&st, i));
            c.exact = type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64;
            // The scale is a negative power of ten: NUMERIC(9,2) reports -2, shown as 2 decimals.
            c.decimals = c.exact ? -out->getScale(&st, i) : 0;
            c.bytes = int(out->getLength(&st, i));
            const unsigned characterSet = out->getCharSet(&st, i);
            if (type == SQL_TEXT || type == SQL_VARYING)
                c.size = declaredCharacters(characterSet, out->getLength(&st, i));
            columns_.push_back(c);
            cursor->characterSets.push_back(characterSet);
        }
        cursor->buffer.resize(out->getMessageLength(&st));
        // Passing the same output metadata makes the rows arrive in the layout that the buffer was
        // sized for and fetch() reads.
        cursor->resultSet = fb::Ref<IResultSet>(cursor->statement->statement()->openCursor(
            &st, session_.transaction(), in, input.data(), out, 0));
        session_.noteAnswer();
    } catch (const FbException& e) {
        // Columns may have been recorded before the failure; without this a query that never
        // opened would still report them.
        columns_.clear();
        session_.raise(e);
    }
    // Set only once the cursor is open, so a failed open leaves the statement free. From here
    // releaseCursor() must run to clear it.
    cursor->statement->setBusy(true);
    cursor_ = std::move(cursor);
    eof_ = false;
    fetch();
}

void Query::next() {
    if (!eof_) fetch();
}

void Query::fetch() {
    IMessageMetadata* out = cursor_->statement->output();
    try {
        fb::ThrowStatus st;
        const int fetched = cursor_->resultSet->fetchNext(&st, cursor_->buffer.data());
        session_.noteAnswer();
        if (fetched != IStatus::RESULT_OK) {
            eof_ = true;
            // Past the last row, and for an empty result, each column reads as null instead of
            // keeping the old row. The cursor stays open and its statement busy until
            // releaseCursor() runs.
            row_.assign(columns_.size(), Value());
            return;
        }
        row_.clear();
        const unsigned char* buf = cursor_->buffer.data();
        for (unsigned i = 0; i < columns_.size(); ++i) {
            // A nonzero indicator means null, and the field's bytes are then not read. A value is
            // still added, since row_ and columns_ share their indexes.
            if (*reinterpret_cast<const short*>(buf + out->getNullOffset(&st, i))) {
                row_.emplace_back();
                continue;
            }
            const unsigned char* p = buf + out->getOffset(&st, i);
            const int scale = out->getScale(&st, i);
            // Fixed-point numbers arrive as whole ones: 1234 with scale -2 gives 12.34. With scale
            // 0 the integer cases below bypass this and keep the value as a qint64.
            auto scaled = [scale](double v) { return scale == 0 ? v : v * std::pow(10.0, scale); };
            switch (out->getType(&st, i)) {
            case SQL_TEXT: {
                // A CHAR field has no length prefix and fills its declared length, so that one
                // number serves as both lengths.
                const unsigned length = out->getLength(&st, i);
                row_.emplace_back(columnText(reinterpret_cast<const char*>(p), length, cursor_->characterSets[i], length));
                break;
            }
            case SQL_VARYING: {
                // The prefix gives the bytes in use; those after them in the field are not part of
                // the value. The declared length is passed along as well.
                ISC_USHORT len;
                std::memcpy(&len, p, sizeof len);
                row_.emplace_back(columnText(reinterpret_cast<const char*>(p + sizeof len), len,
                                             cursor_->characterSets[i], out->getLength(&st, i)));
                break;
            }
            case SQL_SHORT: {
                ISC_SHORT v; std::memcpy(&v, p, sizeof v);
                row_.push_back(scale == 0 ? Value(qint64(v)) : Value(scaled(v)));
                break;
            }
            case SQL_LONG: {
                ISC_LONG v; std::memcpy(&v, p, sizeof v);
                row_.push_back(scale == 0 ? Value(qint64(v)) : Value(scaled(v)));
                break;
            }
            case SQL_INT64: {
                ISC_INT64 v; std::memcpy(&v, p, sizeof v);
                row_.push_back(scale == 0 ? Value(qint64(v)) : Value(scaled(double(v))));
                break;
            }
            case SQL_FLOAT: {
                float v; std::memcpy(&v, p, sizeof v);
                row_.emplace_back(double(v));
                break;
            }
            case SQL_DOUBLE:
            case SQL_D_FLOAT: {
                double v; std::memcpy(&v, p, sizeof v);
                row_.emplace_back(v);
                break;
            }
            case SQL_TYPE_DATE: {
                ISC_DATE v; std::memcpy(&v, p, sizeof v);
                row_.emplace_back(decodeDate(v));
                break;
            }
            case SQL_TYPE_TIME: {
                ISC_TIME v; std::memcpy(&v, p, sizeof v);
                row_.emplace_back(decodeTime(v));
                break;
            }
            case SQL_TIMESTAMP: {
                ISC_TIMESTAMP v; std::memcpy(&v, p, sizeof v);
                // Marked as UTC so that no daylight-saving change of the local zone can shift the
                // stored time or make it invalid.
                row_.emplace_back(QDateTime(decodeDate(v.timestamp_date), decodeTime(v.timestamp_time), Qt::UTC));
                break;
            }
            case SQL_BOOLEAN:
                row_.emplace_back(QString(*p ? QStringLiteral("True") : QStringLiteral("False")));
                break;
            case SQL_BLOB: {
                // The row holds only the blob's id; the contents are read here, while the
                // transaction that fetched the row is at hand.
                ISC_QUAD id; std::memcpy(&id, p, sizeof id);
                fb::Ref<IBlob> blob(session_.attachment()->openBlob(&st, session_.transaction(), &id, 0, nullptr));
                QByteArray bytes;
                char chunk[16384];
                for (;;) {
                    unsigned got = 0;
                    const int r = blob->getSegment(&st, sizeof chunk, chunk, &got);
                    // RESULT_SEGMENT means the segment was larger than the chunk and its remainder
                    // comes with the next call, so both results carry data.
                    if (r != IStatus::RESULT_OK && r != IStatus::RESULT_SEGMENT) break;
                    bytes.append(chunk, got);
                }
                blob->close(&st);
                // As with the result set, a successful close has released the blob already.
                blob.take();
                row_.emplace_back(fromBig5(bytes));
                break;
            }
            default:
                row_.emplace_back();
                break;
            }
        }
    } catch (const FbException& e) {
        // The cursor is dropped and eof_ set before the error is raised, so a later next() does
        // nothing instead of using a cursor that is gone.
        releaseCursor();
        eof_ = true;
        session_.raise(e);
    }
}

const Value& Query::value(int column) const {
    // Shared by all queries, so a reference to it stays valid. One into row_ lasts only until the
    // next fetch or close.
    static const Value kNull;
    if (column < 0 || size_t(column) >= row_.size()) return kNull;
    return row_[size_t(column)];
}

const Value& Query::value(const QString& name) const {
    const int i = columnIndex(name);
    // A wrong name is an error even when the result is empty, whereas a column number out of range
    // quietly reads as null.
    if (i < 0) throw TableError(QStringLiteral("Field '%1' not found").arg(name));
    return value(i);
}

}  // namespace db
