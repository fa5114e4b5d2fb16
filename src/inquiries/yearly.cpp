#include "inquiries/yearly.h"

#include "db/big5.h"
#include "db/error.h"
#include "db/format.h"
#include "db/query.h"
#include "inquiries/dates.h"
#include "inquiries/product.h"

#include <QHash>
#include <QRegularExpression>

#include <array>
#include <vector>

namespace inquiries {

namespace {

// The four sums of a month or day, in grid column order.
struct Source {
    const char* table;
    const char* dateColumn;
    const char* summed;
};
const std::array<Source, 4> kSources = {{
    {"POS_SUB", "SAL_DATE", "SAL_QTY"},
    {"SAL_SUB", "BILL_DATE", "QTY + GIVE_QTY"},
    {"SALBK_SUB", "BILL_DATE", "QTY + GIVE_QTY"},
    {"INSTORAGE_SUB", "BILL_DATE", "QTY + GIVE_QTY"},
}};
constexpr int kPriceColumn = 5;  // day grid: the day's lowest till price

const QStringList kMonthTitles = {"月份", "門市銷售", "後台銷售", "後台退貨", "進貨數"};
const QStringList kDayTitles = {"日期", "門市銷售", "後台銷售", "後台退貨", "進貨數", "門市售價"};
const std::array<int, 5> kMonthWidths = {60, 70, 70, 70, 70};
const std::array<int, 6> kDayWidths = {80, 70, 70, 70, 70, 70};

// Longer prefixes go cell by cell: near the longest text a query parameter
// can carry, only the per-cell keys (a few bytes longer) are refused, and
// the per-cell road fails exactly there. No real year comes near this.
constexpr qsizetype kGroupedPrefixMaxBytes = 1024;

QString wholeNumber(double v) { return db::formatFixed(v, 0); }

void shape(CellGrid& grid, const QStringList& titles, const int* widths, int rows) {
    grid.setColCount(int(titles.size()));
    for (int c = 0; c < titles.size(); ++c) grid.setColWidth(c, widths[c]);
    for (int c = 0; c < titles.size(); ++c) grid.setCell(c, 0, titles[c]);
    grid.setRowCount(rows);
}

void open(db::Query& q, const QString& sql, const QString& date, const QString& key) {
    q.close();
    q.setSql(sql);
    q.clearBindings();
    q.bind(QStringLiteral("date"), date);
    q.bind(QStringLiteral("key"), searchKey(key));
    q.open();
}

QString monthKey(const QString& yearText, int month) { return yearText + QLatin1Char('/') + twoDigits(month); }

// --- one query per cell -------------------------------------------------------
// Each value cell is its own query and is written as soon as it is read.

QString cellSumSql(const Source& s, const char* dateTest) {
    return QStringLiteral("SELECT SUM(%1)\nFROM %2\nWHERE %3 %4 :date AND PROD_ID = :key")
        .arg(QLatin1String(s.summed), QLatin1String(s.table), QLatin1String(s.dateColumn), QLatin1String(dateTest));
}

const QString kLowestPriceOfDay = QStringLiteral(
    "SELECT FIRST 1 U_PRICE\n"
    "FROM POS_SUB\n"
    "WHERE SAL_DATE = :date AND PROD_ID = :key\n"
    "ORDER BY U_PRICE");

QString cellText(db::Query& q, const QString& sql, const QString& date, const QString& key) {
    open(q, sql, date, key);
    return wholeNumber(q.value(0).number());  // no row or an empty sum: 0
}

void monthsCellByCell(db::Query& q, CellGrid& grid, const QString& yearText, const QString& key) {
    for (int m = 1; m <= 12; ++m) {
        const QString month = monthKey(yearText, m);
        grid.setCell(0, m, month);
        for (size_t c = 0; c < kSources.size(); ++c)
            grid.setCell(int(c) + 1, m, cellText(q, cellSumSql(kSources[c], "LIKE"), month + QLatin1Char('%'), key));
    }
}

void daysCellByCell(db::Query& q, CellGrid& grid, const QString& monthKeyText, const QString& key) {
    for (int d = 1; d <= 31; ++d) {
        const QString day = monthKeyText + QLatin1Char('/') + twoDigits(d);
        grid.setCell(0, d, day);
        for (size_t c = 0; c < kSources.size(); ++c)
            grid.setCell(int(c) + 1, d, cellText(q, cellSumSql(kSources[c], "="), day, key));
        grid.setCell(kPriceColumn, d, cellText(q, kLowestPriceOfDay, day, key));
    }
}

// --- grouped ------------------------------------------------------------------
// One query per table over every date that begins with the common prefix
// ("2008/" for the months, "2008/02/" for the days), grouped by what follows
// the prefix. STARTING WITH compares the bytes of the prefix exactly, so only
// that tail is matched here, and it is plain digits for every listed key.

// Values by the tail of their dates.
using ByTail = QHash<QString, db::Value>;

// The two characters after the prefix: "2008/01%" holds exactly the dates
// whose tail is "01".
QString monthTail(const char* dateColumn, qsizetype prefixBytes) {
    return QStringLiteral("SUBSTRING(%1 FROM %2 FOR 2)").arg(QLatin1String(dateColumn)).arg(prefixBytes + 1);
}
// All after the prefix, trailing blanks dropped, as "=" ignores them.
QString dayTail(const char* dateColumn, qsizetype prefixBytes) {
    return QStringLiteral("TRIM(TRAILING FROM SUBSTRING(%1 FROM %2))").arg(QLatin1String(dateColumn)).arg(prefixBytes + 1);
}

// One branch per value column, all in one statement: a far server answers
// it in one round trip instead of one per column. Each branch is the sum its
// column would be on its own; SOURCE tells the column (1..4 the sums, 5 the
// lowest till price), and UNPRICED how many of a day's till lines have no
// price (such a line sorts first in ascending order, so its day shows 0).
QString groupedSumBranch(int source, const Source& s, const QString& tail) {
    return QStringLiteral("SELECT %1 AS SOURCE, %2 AS TAIL, SUM(%3) AS AMOUNT, 0 AS UNPRICED\nFROM %4\n"
                          "WHERE PROD_ID = :key AND %5 STARTING WITH :date\nGROUP BY %2")
        .arg(source)
        .arg(tail, QLatin1String(s.summed), QLatin1String(s.table), QLatin1String(s.dateColumn));
}

QString lowestPricesBranch(int source, const QString& tail) {
    return QStringLiteral("SELECT %1, %2, MIN(U_PRICE), COUNT(*) - COUNT(U_PRICE)\nFROM POS_SUB\n"
                          "WHERE PROD_ID = :key AND SAL_DATE STARTING WITH :date\nGROUP BY %2")
        .arg(source)
        .arg(tail);
}

// Values by the tail of their dates, one table per value column.
std::vector<ByTail> groupedValues(db::Query& q, const QString& sql, const QString& prefix, const QString& key,
                                  int columns) {
    open(q, sql, prefix, key);
    std::vector<ByTail> values(columns);
    for (; !q.eof(); q.next()) {
        const int column = int(q.value(0).number()) - 1;
        if (column < 0 || column >= columns) continue;
        values[column].insert(q.value(1).text(), q.value(3).number() > 0 ? db::Value() : q.value(2));
    }
    return values;
}

// Whether the grouped queries give what one query per cell gives. A month
// key is a LIKE pattern there: "%" and "_" (also as the second byte of a
// Big5 character) keep their meaning only cell by cell.
bool groupable(const QByteArray& prefix, bool patterns) {
    if (prefix.size() > kGroupedPrefixMaxBytes) return false;
    return !patterns || (!prefix.contains('%') && !prefix.contains('_'));
}

// Runs the grouped road; if any of its queries fails, the per-cell road
// runs instead and writes, and fails, exactly where it would. (A grouped
// query can fail where no cell does, e.g. a sum that overflows on a date
// that no cell asks for; and it fails before writing any cell.) A lost
// connection is no failure of the road: it ends the run, with no second one.
template <class Grouped, class CellByCell>
void groupedOrCellByCell(db::Session& session, Grouped grouped, CellByCell cellByCell) {
    bool done = false;
    try {
        done = grouped();
    } catch (const db::Error&) {
        if (!session.isConnected()) throw;
        done = false;
    }
    if (!done) cellByCell();
}

}  // namespace

namespace {

// The grouped statement of a grid: a branch per sum, and with the day grid
// the lowest till prices; the dates' tails taken after the key and "/".
QString groupedQuery(const QString& key, QString (*tail)(const char*, qsizetype), bool withPrices) {
    const qsizetype prefixBytes = db::toBig5(key + QLatin1Char('/')).size();
    QStringList branches;
    for (size_t c = 0; c < kSources.size(); ++c)
        branches << groupedSumBranch(int(c) + 1, kSources[c], tail(kSources[c].dateColumn, prefixBytes));
    if (withPrices) branches << lowestPricesBranch(kPriceColumn, tail("SAL_DATE", prefixBytes));
    return branches.join(QStringLiteral("\nUNION ALL\n"));
}

}  // namespace

QString monthGridQuery(const QString& yearText) { return groupedQuery(yearText, monthTail, false); }

QString dayGridQuery(const QString& monthKeyText) { return groupedQuery(monthKeyText, dayTail, true); }

void fillMonthGrid(db::Session& session, CellGrid& grid, const QString& yearText, const QString& key) {
    db::Query query(session);
    shape(grid, kMonthTitles, kMonthWidths.data(), 13);
    const QString prefix = yearText + QLatin1Char('/');
    groupedOrCellByCell(
        session,
        [&] {
            if (!groupable(db::toBig5(prefix), true)) return false;
            const std::vector<ByTail> sums =
                groupedValues(query, monthGridQuery(yearText), prefix, key, int(kSources.size()));
            for (int m = 1; m <= 12; ++m) {
                grid.setCell(0, m, monthKey(yearText, m));
                for (size_t c = 0; c < sums.size(); ++c)
                    grid.setCell(int(c) + 1, m, wholeNumber(sums[c].value(twoDigits(m)).number()));
            }
            return true;
        },
        [&] { monthsCellByCell(query, grid, yearText, key); });
}

void fillDayGrid(db::Session& session, CellGrid& grid, const QString& monthKeyText, const QString& key) {
    db::Query query(session);
    shape(grid, kDayTitles, kDayWidths.data(), 32);
    const QString prefix = monthKeyText + QLatin1Char('/');
    groupedOrCellByCell(
        session,
        [&] {
            if (!groupable(db::toBig5(prefix), false)) return false;
            const std::vector<ByTail> values = groupedValues(query, dayGridQuery(monthKeyText), prefix, key, kPriceColumn);
            for (int d = 1; d <= 31; ++d) {
                grid.setCell(0, d, prefix + twoDigits(d));
                for (size_t c = 0; c < values.size(); ++c)
                    grid.setCell(int(c) + 1, d, wholeNumber(values[c].value(twoDigits(d)).number()));
            }
            return true;
        },
        [&] { daysCellByCell(query, grid, monthKeyText, key); });
}

std::optional<QString> typedMonthProblem(const QString& month) {
    static const QRegularExpression shape(QStringLiteral("^[0-9]{4}/([0-9]{2})$"));
    const QRegularExpressionMatch m = shape.match(month);
    if (!m.hasMatch()) return QStringLiteral("月份須寫成 YYYY/MM，例如 2026/06：%1").arg(month);
    const int number = m.captured(1).toInt();
    if (number < 1 || number > 12) return QStringLiteral("沒有 %1 這個月份：月份是 01 到 12").arg(month);
    return std::nullopt;
}

}  // namespace inquiries
