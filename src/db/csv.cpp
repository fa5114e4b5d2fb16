/*
 * Builds one CSV line: each field passes through csvField, which quotes it only when needed, and
 * the results are joined with commas.
 */
#include "db/csv.h"

namespace db {

namespace {

QString csvField(const QString& f) {
    if (!f.contains(QLatin1Char(',')) && !f.contains(QLatin1Char('"')) && !f.contains(QLatin1Char('\n')) &&
        !f.contains(QLatin1Char('\r')))
        return f;
    QString q = f;
    // Doubling comes before wrapping, or the outer quotes would be doubled too.
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

}  // namespace

QString csvRecord(const QStringList& fields) {
    QStringList out;
    for (const QString& f : fields) out << csvField(f);
    return out.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

}  // namespace db
