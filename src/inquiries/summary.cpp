/*
 * Lists one product's stock movements through a UNION ALL over the opening figures and the
 * movement tables, then walks the rows once to work out average cost, running stock and stock
 * value. summaryQueryText chooses the cost column and has DayColumns put in the dates;
 * runStockSummary runs that text and a small query for the opening cost, then fills the grid. Cost
 * and stock carry over from row to row, so the order by day, time and flag decides the figures.
 * Branches that take goods out deliver negated quantities, hence the loop simply adds.
 */
#include "inquiries/summary.h"

#include "db/format.h"
#include "db/query.h"
#include "inquiries/product.h"

namespace inquiries {

namespace {

// %1 is the receipts' unit cost column; [[TABLE.COLUMN]] a date, read as its day.
const QString kSummary = QStringLiteral(R"(
SELECT CAST('期初' AS VARCHAR(10)) AS FLAG, CAST('2000/01/01' AS VARCHAR(10)) AS BILL_DATE,
       CAST('000000-000000 000' AS VARCHAR(20)) AS KEYINTIME, CAST(BEFORE_QTY AS INTEGER) AS QTY,
       BEFORE_QTY * FIRST_COST AS AMT
FROM PRODUCT
WHERE PROD_ID = :key
UNION ALL
SELECT FLAG, [[INSTORAGE_SUB.BILL_DATE]], KEYINTIME, CAST(SUM(QTY + GIVE_QTY) AS INTEGER), SUM(QTY * %1)
FROM INSTORAGE_SUB
WHERE PROD_ID = :key
GROUP BY FLAG, [[INSTORAGE_SUB.BILL_DATE]], KEYINTIME
UNION ALL
SELECT FLAG, [[INSTORAGEBK_SUB.BILL_DATE]], KEYINTIME, CAST(-SUM(QTY + GIVE_QTY) AS INTEGER), SUM(-QTY * %1)
FROM INSTORAGEBK_SUB
WHERE PROD_ID = :key
GROUP BY FLAG, [[INSTORAGEBK_SUB.BILL_DATE]], KEYINTIME
UNION ALL
SELECT FLAG, [[SAL_SUB.BILL_DATE]], KEYINTIME, CAST(-SUM(QTY) AS INTEGER), SUM(AMT)
FROM SAL_SUB
WHERE PROD_ID = :key
GROUP BY FLAG, [[SAL_SUB.BILL_DATE]], KEYINTIME
UNION ALL
SELECT FLAG, [[SALBK_SUB.BILL_DATE]], KEYINTIME, CAST(SUM(QTY) AS INTEGER), SUM(AMT)
FROM SALBK_SUB
WHERE PROD_ID = :key
GROUP BY FLAG, [[SALBK_SUB.BILL_DATE]], KEYINTIME
UNION ALL
SELECT CAST('調整' AS VARCHAR(10)), [[CHGQTY_SUB.BILL_DATE]], KEYINTIME, CAST(SUM(E_QTY) AS INTEGER),
       CAST(0 AS DOUBLE PRECISION)
FROM CHGQTY_SUB
WHERE PROD_ID = :key
GROUP BY [[CHGQTY_SUB.BILL_DATE]], KEYINTIME
UNION ALL
SELECT CAST('銷門市' AS VARCHAR(10)), [[POS_SUB_DET.SAL_DATE]], CAST('999999-000000 000' AS VARCHAR(20)),
       CAST(-SUM(T_SALQTY) AS INTEGER), CAST(0 AS DOUBLE PRECISION)
FROM POS_SUB_DET
WHERE D_PROD_ID = :key
GROUP BY [[POS_SUB_DET.SAL_DATE]]
UNION ALL
SELECT CAST('銷門市' AS VARCHAR(10)), [[POS_SUB.SAL_DATE]], CAST('999999-000000 000' AS VARCHAR(20)),
       CAST(-SUM(SAL_QTY) AS INTEGER), SUM(AMT)
FROM POS_SUB
WHERE PROD_ID = :key
GROUP BY [[POS_SUB.SAL_DATE]]
UNION ALL
SELECT CAST('撥入' AS VARCHAR(10)), [[TRNIN_SUB.BILL_DATE]], KEYINTIME, CAST(SUM(QTY) AS INTEGER), SUM(AMT)
FROM TRNIN_SUB
WHERE PROD_ID = :key
GROUP BY [[TRNIN_SUB.BILL_DATE]], KEYINTIME
UNION ALL
SELECT CAST('撥出' AS VARCHAR(10)), [[TRNOUT_SUB.BILL_DATE]], KEYINTIME, CAST(-SUM(QTY) AS INTEGER), SUM(AMT)
FROM TRNOUT_SUB
WHERE PROD_ID = :key
GROUP BY [[TRNOUT_SUB.BILL_DATE]], KEYINTIME
UNION ALL
SELECT FLAG, [[SAL_SUB_DET.BILL_DATE]], KEYINTIME, CAST(-SUM(T_SALQTY) AS INTEGER), CAST(0 AS DOUBLE PRECISION)
FROM SAL_SUB_DET
WHERE D_PROD_ID = :key
GROUP BY FLAG, [[SAL_SUB_DET.BILL_DATE]], KEYINTIME
UNION ALL
SELECT FLAG, [[SALBK_SUB_DET.BILL_DATE]], KEYINTIME, CAST(SUM(T_SALQTY) AS INTEGER), CAST(0 AS DOUBLE PRECISION)
FROM SALBK_SUB_DET
WHERE D_PROD_ID = :key
GROUP BY FLAG, [[SALBK_SUB_DET.BILL_DATE]], KEYINTIME
UNION ALL
SELECT FLAG, [[ASMPROD_SRCSUB.BILL_DATE]], KEYINTIME, CAST(-SUM(RU_QTY) AS INTEGER), CAST(0 AS DOUBLE PRECISION)
FROM ASMPROD_SRCSUB
WHERE PROD_ID = :key
GROUP BY FLAG, [[ASMPROD_SRCSUB.BILL_DATE]], KEYINTIME
ORDER BY 2, 3, 1)");

const QString kOpening = QStringLiteral(R"(
SELECT BEFORE_QTY, FIRST_COST
FROM PRODUCT
WHERE PROD_ID = :key)");

// The first five titles belong to the query's columns in select order, the last three to the
// figures computed in the loop.
const QStringList kHeaders = {"單別", "日期", "時間", "數量加減", "金額", "平均成本", "期末庫存", "期末成本"};
constexpr int kWidth = 100;
// The test is on the beginning of FLAG, so a longer flag that starts with this text counts as a
// receipt too, whichever branch it comes from.
const QString kReceivingPrefix = QStringLiteral("進貨");

}  // namespace

QString summaryQueryText(int taxCost, const DayColumns& days) {
    // %1 stands in two branches, receipts and returned receipts; the one arg() call fills both, so
    // they are valued by the same cost column.
    if (taxCost == 0) return days.inStatement(kSummary.arg(QStringLiteral("NET_COST")));
    if (taxCost == 1) return days.inStatement(kSummary.arg(QStringLiteral("STD_COST")));
    return {};
}

// Both queries are opened before the grid is touched, so a failing statement or an unknown product
// leaves the grid as it was.
int runStockSummary(db::Session& session, const QString& key, int taxCost, CellGrid& grid) {
    db::Query summaryQuery(session);
    db::Query openingQuery(session);
    summaryQuery.setSql(summaryQueryText(taxCost, DayColumns::of(session)));
    summaryQuery.clearBindings();
    summaryQuery.bind(QStringLiteral("key"), searchKey(key));
    summaryQuery.open();

    openingQuery.setSql(kOpening);
    openingQuery.clearBindings();
    openingQuery.bind(QStringLiteral("key"), searchKey(key));
    openingQuery.open();
    // The movement tables may hold rows for a key that PRODUCT lacks; without the PRODUCT row
    // there is no cost to start from, so the run stops.
    if (openingQuery.eof()) throw ProductNotFound(key);
    double averageCost = openingQuery.value(1).toDouble();
    // Starts at zero because BEFORE_QTY arrives as the opening row of the summary and is added in
    // the loop like a movement. Starting from BEFORE_QTY would count it twice.
    double stock = 0;

    grid.setColCount(8);
    // One row for the titles and one empty row, which is blanked below so that nothing of an
    // earlier run stays in it.
    grid.setRowCount(2);
    for (int r = 1; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.colCount(); ++c) grid.setCell(c, r, QString());

    // Only the first row's FLAG is tested; if it is null, no row is filled and the function
    // returns 0.
    if (!summaryQuery.value(0).isNull()) {
        for (int row = 1; !summaryQuery.eof(); summaryQuery.next(), ++row) {
            // Growing by one before each row is written keeps an empty row below the last: three
            // movements end with five rows, and 5 - 2 gives 3.
            grid.setRowCount(grid.rowCount() + 1);
            grid.setColCount(summaryQuery.columnCount() + 3);
            for (int c = 0; c < 5; ++c) {
                grid.setCell(c, row, summaryQuery.value(c).text());
                grid.setColWidth(c, kWidth);
            }
            const db::Value& qty = summaryQuery.value(3);
            // Only receipts move the average. With 10 in stock at 20 and a receipt of 5 for 130,
            // it becomes (200 + 130) / 15 = 22. In the INSTORAGE_SUB branch the quantity includes
            // GIVE_QTY but the amount does not, so free goods lower the average.
            if (summaryQuery.value(0).text().startsWith(kReceivingPrefix)) {
                const double amountTotal = stock * averageCost + summaryQuery.value(4).toDouble();
                const double stockAfter = stock + qty.toDouble();
                // Negative stock, a negative total or nothing left afterwards would give a
                // meaningless average or a division by zero; the previous cost then stays.
                if (stock >= 0 && amountTotal >= 0 && stockAfter > 0) averageCost = amountTotal / stockAfter;
            }
            grid.setCell(5, row, db::formatFixed(averageCost, 3));
            grid.setColWidth(5, kWidth);
            // Added after the average is worked out, which needs the stock before this row, and
            // ahead of the two cells below, which show the stock after it.
            stock += qty.toDouble();
            grid.setCell(6, row, db::formatNumber(stock));
            grid.setCell(7, row, db::formatFixed(stock * averageCost, 3));
        }
    }
    grid.setColWidth(7, kWidth);
    for (int c = 0; c < kHeaders.size(); ++c) grid.setCell(c, 0, kHeaders[c]);
    return grid.rowCount() - 2;  // the grid keeps an empty row at its end
}

}  // namespace inquiries
