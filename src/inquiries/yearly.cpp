#include "inquiries/yearly.h"

#include "db/big5.h"
#include "db/format.h"
#include "inquiries/dates.h"

#include <QHash>

#include <array>

namespace inquiries {

namespace {

// The four figures of a month or day, in grid column order.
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

const QStringList kMonthTitles = {"月份", "門市銷售", "後台銷售", "後台退貨", "進貨數"};
const QStringList kDayTitles = {"日期", "門市銷售", "後台銷售", "後台退貨", "進貨數", "門市售價"};
const std::array<int, 5> kMonthWidths = {60, 70, 70, 70, 70};
const std::array<int, 6> kDayWidths = {80, 70, 70, 70, 70, 70};

QString wholeNumber(double v) { return db::formatFixed(v, 0); }

// A date text as SQL compares it: trailing spaces do not count.
QString comparable(QString s) {
    while (s.endsWith(QLatin1Char(' '))) s.chop(1);
    return s;
}

void shape(CellGrid& grid, const QStringList& titles, const int* widths, int rows) {
    grid.setColCount(int(titles.size()));
    for (int c = 0; c < titles.size(); ++c) grid.setColWidth(c, widths[c]);
    for (int c = 0; c < titles.size(); ++c) grid.setCell(c, 0, titles[c]);
    grid.setRowCount(rows);
}

void open(db::Query& q, const QString& sql, const QString& key, const QString& pattern) {
    q.close();
    q.setSql(sql);
    q.clearBindings();
    q.bind(QStringLiteral("key"), key);
    q.bind(QStringLiteral("pattern"), pattern);
    q.open();
}

// Sums of one source per date group: one query instead of one per cell.
using Sums = QHash<QString, db::Value>;
Sums groupedSums(db::Query& q, const Source& s, const QString& groupExpr, const QString& key,
                 const QString& prefix) {
    const QString sql = QStringLiteral("SELECT %1, SUM(%2)\nFROM %3\nWHERE PROD_ID = :key AND %4 STARTING WITH :pattern\n"
                                       "GROUP BY %1")
                            .arg(groupExpr, QLatin1String(s.summed), QLatin1String(s.table), QLatin1String(s.dateColumn));
    open(q, sql, key, prefix);
    Sums sums;
    for (; !q.eof(); q.next()) sums.insert(comparable(q.value(0).text()), q.value(1));
    return sums;
}

// Writes what the one-query-per-cell road would have written before the
// source `failed` broke: the first row's key and its earlier columns.
void writeBeforeFailure(CellGrid& grid, const QString& firstKey, const std::vector<Sums>& done) {
    grid.setCell(0, 1, firstKey);
    for (size_t c = 0; c < done.size(); ++c)
        grid.setCell(int(c) + 1, 1, wholeNumber(done[c].value(comparable(firstKey)).number()));
}

bool hasWildcards(const QString& text) { return text.contains(QLatin1Char('%')) || text.contains(QLatin1Char('_')); }

QString monthKey(const QString& yearText, int month) { return yearText + QLatin1Char('/') + twoDigits(month); }

// The Part of the road where the year text holds LIKE wildcards: one query per
// cell keeps their meaning exactly.
void fillMonthsCellByCell(db::Query& q, CellGrid& grid, const QString& yearText, const QString& key) {
    for (int m = 1; m <= 12; ++m) {
        const QString k = monthKey(yearText, m);
        grid.setCell(0, m, k);
        for (size_t c = 0; c < kSources.size(); ++c) {
            const Source& s = kSources[c];
            open(q,
                 QStringLiteral("SELECT SUM(%1)\nFROM %2\nWHERE %3 LIKE :pattern AND PROD_ID = :key")
                     .arg(QLatin1String(s.summed), QLatin1String(s.table), QLatin1String(s.dateColumn)),
                 key, k + QLatin1Char('%'));
            grid.setCell(int(c) + 1, m, wholeNumber(q.value(0).number()));
        }
    }
}

}  // namespace

void fillMonthGrid(db::Query& query, CellGrid& grid, const QString& yearText, const QString& key) {
    shape(grid, kMonthTitles, kMonthWidths.data(), 13);
    if (hasWildcards(yearText)) {
        fillMonthsCellByCell(query, grid, yearText, key);
        return;
    }
    // Group by the month key's length of the date: "LIKE key%" is a prefix test here.
    const qsizetype keyBytes = db::big5Size(monthKey(yearText, 1));
    std::vector<Sums> sums;
    for (const Source& s : kSources) {
        try {
            const QString group = QStringLiteral("SUBSTRING(%1 FROM 1 FOR %2)").arg(QLatin1String(s.dateColumn)).arg(keyBytes);
            sums.push_back(groupedSums(query, s, group, key, yearText + QLatin1Char('/')));
        } catch (...) {
            writeBeforeFailure(grid, monthKey(yearText, 1), sums);
            throw;
        }
    }
    for (int m = 1; m <= 12; ++m) {
        const QString k = monthKey(yearText, m);
        grid.setCell(0, m, k);
        for (size_t c = 0; c < sums.size(); ++c) grid.setCell(int(c) + 1, m, wholeNumber(sums[c].value(k).number()));
    }
}

void fillDayGrid(db::Query& query, CellGrid& grid, const QString& monthKeyText, const QString& key) {
    shape(grid, kDayTitles, kDayWidths.data(), 32);
    const QString prefix = monthKeyText + QLatin1Char('/');
    auto dayKey = [&](int d) { return prefix + twoDigits(d); };

    std::vector<Sums> sums;
    for (const Source& s : kSources) {
        try {
            sums.push_back(groupedSums(query, s, QLatin1String(s.dateColumn), key, prefix));
        } catch (...) {
            writeBeforeFailure(grid, dayKey(1), sums);
            throw;
        }
    }
    // The lowest till price of a day; a line without a price sorts first and shows 0.
    QHash<QString, db::Value> lowest;
    try {
        open(query,
             QStringLiteral("SELECT SAL_DATE, MIN(U_PRICE), COUNT(*) - COUNT(U_PRICE)\nFROM POS_SUB\n"
                            "WHERE PROD_ID = :key AND SAL_DATE STARTING WITH :pattern\nGROUP BY SAL_DATE"),
             key, prefix);
        for (; !query.eof(); query.next())
            lowest.insert(comparable(query.value(0).text()),
                          query.value(2).number() > 0 ? db::Value() : query.value(1));
    } catch (...) {
        writeBeforeFailure(grid, dayKey(1), sums);
        throw;
    }
    for (int d = 1; d <= 31; ++d) {
        const QString k = dayKey(d);
        grid.setCell(0, d, k);
        for (size_t c = 0; c < sums.size(); ++c) grid.setCell(int(c) + 1, d, wholeNumber(sums[c].value(comparable(k)).number()));
        grid.setCell(5, d, wholeNumber(lowest.value(comparable(k)).number()));
    }
}

}  // namespace inquiries
