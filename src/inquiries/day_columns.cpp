#include "inquiries/day_columns.h"

#include "db/query.h"

#include <QRegularExpression>

namespace inquiries {

namespace {

// RDB$FIELD_TYPE 12 is a DATE, 35 a TIMESTAMP (and a dialect-1 DATE).
const QString kTimedDateColumns = QStringLiteral(R"(
SELECT TRIM(R.RDB$RELATION_NAME), TRIM(R.RDB$FIELD_NAME)
FROM RDB$RELATION_FIELDS R
JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE
WHERE R.RDB$FIELD_NAME IN ('BILL_DATE', 'SAL_DATE')
  AND F.RDB$FIELD_TYPE IN (12, 35))");

}  // namespace

// Read once per connection: every ledger and summary run asks, and far from
// the server each asking is a round trip.
DayColumns DayColumns::of(db::Session& session) {
    return session.perConnection<DayColumns>("timed date columns", [](db::Session& s) {
        DayColumns days;
        db::Query query(s);
        query.setSql(kTimedDateColumns);
        for (query.open(); !query.eof(); query.next())
            days.timed_.insert(query.value(0).text() + QLatin1Char('.') + query.value(1).text());
        return days;
    });
}

// EXTRACT and LPAD give the same text in both dialects; a cast to text would
// give "2009-03-01" in dialect 3 and "01-MAR-2009" in dialect 1.
QString DayColumns::dayOf(const QString& table, const QString& column, const QString& qualified) const {
    if (!timed_.contains(table + QLatin1Char('.') + column)) return qualified;
    return QStringLiteral("CAST(LPAD(EXTRACT(YEAR FROM %1), 4, '0') || '/' || LPAD(EXTRACT(MONTH FROM %1), 2, '0')"
                          " || '/' || LPAD(EXTRACT(DAY FROM %1), 2, '0') AS VARCHAR(10))")
        .arg(qualified);
}

QString DayColumns::inStatement(const QString& sql) const {
    static const QRegularExpression token(QStringLiteral(R"(\[\[(?:(\w+):)?(\w+)\.(\w+)\]\])"));
    QString out;
    qsizetype from = 0;
    for (auto it = token.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(sql).mid(from, m.capturedStart() - from);
        const QString alias = m.captured(1), column = m.captured(3);
        out += dayOf(m.captured(2), column, alias.isEmpty() ? column : alias + QLatin1Char('.') + column);
        from = m.capturedEnd();
    }
    out += QStringView(sql).mid(from);
    return out;
}

}  // namespace inquiries
