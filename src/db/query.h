#pragma once
// A forward-only query: one SQL text, read from its first row forward.
// Parameters are written ":name" in the text and always bound as texts; the
// value a user typed never becomes part of the SQL.
#include "db/value.h"

#include <QString>

#include <memory>
#include <vector>

namespace db {

class Session;
class PreparedStatement;

// What the server says about one result column.
struct ColumnInfo {
    QString name;
    Value::Kind kind = Value::Kind::Text;
    // Declared length of a text column in characters (bytes of a NONE one),
    // 0 otherwise.
    int size = 0;
    // A whole or fixed-point number (SMALLINT, INTEGER, BIGINT, NUMERIC,
    // DECIMAL stored as one), its decimal places and its bytes: 4 or fewer
    // hold no more than an INTEGER does.
    bool exact = false;
    int decimals = 0;
    int bytes = 0;
};

class Query {
public:
    explicit Query(Session& session);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void close();
    bool isOpen() const;
    void setSql(const QString& sql);
    const QString& sql() const { return sql_; }
    // Binds every ":name" of the text; unbound names run with the empty text.
    void bind(const QString& name, const QString& value);
    void clearBindings();

    // Runs the text and stands on the first row. With no text it fails with
    // the data layer's "no statement" error.
    void open();
    bool eof() const { return eof_; }
    void next();

    int columnCount() const { return int(columns_.size()); }
    const std::vector<ColumnInfo>& columns() const { return columns_; }
    int columnIndex(const QString& name) const;  // -1 when absent

    // The current row; a null value, or any column of an empty result, reads
    // as the null value ("" as text, 0 as a number).
    const Value& value(int column) const;
    const Value& value(const QString& name) const;
    const std::vector<Value>& row() const { return row_; }

private:
    void fetch();
    void releaseCursor();

    struct Cursor;
    Session& session_;
    QString sql_;
    std::vector<std::pair<QString, QString>> bindings_;
    std::unique_ptr<Cursor> cursor_;
    std::vector<ColumnInfo> columns_;
    std::vector<Value> row_;
    bool eof_ = true;
};

}  // namespace db
