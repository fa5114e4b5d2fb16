#pragma once
// Dates as the ERP keeps them: "YYYY/MM/DD" texts.
#include <QDate>
#include <QString>

namespace inquiries {

inline QString dateString(const QDate& d) { return d.toString(QStringLiteral("yyyy/MM/dd")); }
inline QString monthPrefix(const QDate& d) { return d.toString(QStringLiteral("yyyy/MM")); }
// Two digits with a leading zero ("%.2d").
inline QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QChar('0')); }

}  // namespace inquiries
