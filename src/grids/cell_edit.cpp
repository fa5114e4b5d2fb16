/*
 * Parses what was typed into a cell by the kind of its field; the date and time helpers take the
 * first pattern that fits. An empty optional refuses the text, while one holding a null value
 * clears the cell.
 */
#include "grids/cell_edit.h"

#include "db/format.h"

#include <cmath>

namespace grids {

namespace {

std::optional<QDate> parseDate(const QString& text) {
    for (const char* format : {"yyyy/MM/dd", "yyyy-MM-dd", "yyyy/M/d"}) {
        const QDate d = QDate::fromString(text, QLatin1String(format));
        if (d.isValid()) return d;
    }
    return std::nullopt;
}

std::optional<QTime> parseTime(const QString& text) {
    for (const char* format : {"hh:mm:ss", "h:mm:ss", "hh:mm", "h:mm"}) {
        const QTime t = QTime::fromString(text, QLatin1String(format));
        if (t.isValid()) return t;
    }
    return std::nullopt;
}

}  // namespace

std::optional<db::Value> valueFromEditText(const db::FieldDef& field, const QString& text) {
    const QString t = text.trimmed();
    using Kind = db::Value::Kind;
    // Tested on the untrimmed text: two spaces stay a text of two spaces here, but count as null
    // for the other kinds.
    if (field.kind == Kind::Text || field.kind == Kind::Null)
        return text.isEmpty() ? db::Value() : db::Value(text);
    if (t.isEmpty()) return db::Value();
    switch (field.kind) {
    case Kind::Integer: {
        double n = 0;
        // 12.5 differs from its floor 12 and is refused. The limit stays below 2^63, about
        // 9.223e18, so the cast to qint64 cannot overflow.
        if (!db::parseNumber(t, n) || n != std::floor(n) || std::fabs(n) > 9.2e18) return std::nullopt;
        return db::Value(qint64(n));
    }
    case Kind::Double: {
        double n = 0;
        if (!db::parseNumber(t, n)) return std::nullopt;
        return db::Value(n);
    }
    case Kind::Date: {
        const auto d = parseDate(t);
        if (!d) return std::nullopt;
        return db::Value(*d);
    }
    case Kind::Time: {
        const auto tm = parseTime(t);
        if (!tm) return std::nullopt;
        return db::Value(*tm);
    }
    case Kind::Timestamp: {
        const qsizetype space = t.indexOf(' ');
        const auto d = parseDate(space < 0 ? t : t.left(space));
        if (!d) return std::nullopt;
        QTime tm(0, 0);
        // Without a space the time stays midnight, so a timestamp that Value::text() shows as a
        // bare date reads back unchanged.
        if (space >= 0) {
            const auto parsed = parseTime(t.mid(space + 1).trimmed());
            if (!parsed) return std::nullopt;
            tm = *parsed;
        }
        return db::Value(QDateTime(*d, tm));
    }
    default: return db::Value(text);
    }
}

}  // namespace grids
