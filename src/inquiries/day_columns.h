#pragma once
// The date columns of the movement tables as days. The ERP keeps its dates as
// "YYYY/MM/DD" texts, but some shops' tables keep a DATE or a TIMESTAMP (in
// dialect 1 every DATE is one): a union with text columns would turn such a
// value into "2009-03-01 10:11:12.0000" or "01-MAR-2009", and a group by it
// would split a day by the time of each line. Such a column is read as the
// day's text instead, built on the server, so that it merges, groups and
// sorts as the stored texts do.
#include "db/session.h"

#include <QSet>
#include <QString>

namespace inquiries {

class DayColumns {
public:
    DayColumns() = default;  // every date column a text
    // The date columns (BILL_DATE, SAL_DATE) the database declares as a DATE
    // or TIMESTAMP, read once per connection of the session.
    static DayColumns of(db::Session& session);

    // The day of `column` of `table` as "YYYY/MM/DD" text; a text column as
    // it stands. `qualified` is how the statement names the column ("a.SAL_DATE").
    QString dayOf(const QString& table, const QString& column, const QString& qualified) const;
    // A statement with each "[[TABLE.COLUMN]]" (or "[[alias:TABLE.COLUMN]]")
    // replaced by the day of that column.
    QString inStatement(const QString& sql) const;

private:
    QSet<QString> timed_;  // "TABLE.COLUMN"
};

}  // namespace inquiries
