/*
 * Builds and runs the till sales statements on POS_SUB for one product: the sums of three periods
 * and today's single lines. Each statement is a fixed text plus an optional warehouse condition,
 * and :warehouse is bound just when that condition is there. allPeriodFigures fetches all periods
 * in one trip and answers nullopt on a database error, so that a caller can turn to periodFigures
 * for each period. Both get their average from averageUnitPrice.
 */
#include "inquiries/store_sales.h"

#include "db/error.h"
#include "db/format.h"
#include "inquiries/dates.h"
#include "inquiries/open_table.h"
#include "inquiries/product.h"

namespace inquiries {

namespace {

const QString kSumsSelect = QStringLiteral("SELECT SUM(SAL_QTY), SUM(AMT)\nFROM POS_SUB\n");
const QString kTodayFilter = QStringLiteral("WHERE SAL_DATE = :today AND PROD_ID = :key");
const QString kMonthFilter = QStringLiteral("WHERE SAL_DATE LIKE :month AND PROD_ID = :key");
// BETWEEN includes both ends: with :first 90 days back, 2026/12/15 reaches to 2026/09/16, which is
// 91 dates.
const QString kDaysFilter = QStringLiteral("WHERE SAL_DATE BETWEEN :first AND :today AND PROD_ID = :key");
// The leading blank lets this follow :key directly, both at the end of a filter and at the %1 of
// the longer statements.
const QString kWarehouseFilter = QStringLiteral(" AND STOCK_ID = :warehouse");

// The three periods' sums in one statement: each sum takes the lines of its
// own period's condition, the same condition the statement of that period
// alone has, so its type and value are that statement's.
const QString kAllPeriodSums = QStringLiteral(R"(
SELECT SUM(IIF(SAL_DATE = :today, SAL_QTY, NULL)), SUM(IIF(SAL_DATE = :today, AMT, NULL)),
       SUM(IIF(SAL_DATE LIKE :month, SAL_QTY, NULL)), SUM(IIF(SAL_DATE LIKE :month, AMT, NULL)),
       SUM(IIF(SAL_DATE BETWEEN :first AND :today, SAL_QTY, NULL)),
       SUM(IIF(SAL_DATE BETWEEN :first AND :today, AMT, NULL))
FROM POS_SUB
WHERE PROD_ID = :key%1
  AND (SAL_DATE = :today OR SAL_DATE LIKE :month OR SAL_DATE BETWEEN :first AND :today))");

// %1 takes kWarehouseFilter or nothing. The column names here are also the keys of
// tillLineExportTitles and tillLineTextFields, so a renamed column must change there too.
const QString kTillLines = QStringLiteral(R"(
SELECT SAL_DATE, SAL_NO, ORD_NO, CO_NAME, SAL_QTY, U_PRICE, AMT, SAL_CODE, BAR_CODE, V_BAR_CODE,
       PAK_QTY, ORG_PRICE
FROM POS_SUB
WHERE SAL_DATE = :today AND PROD_ID = :key%1
ORDER BY SAL_DATE, SAL_NO)");

const QString kWarehouses = QStringLiteral("select STOCK_ID, STOCK_NAME from STOCK_ITEM\norder by STOCK_ID");

// The product, the three periods' bounds and the warehouse, as both roads bind them.
void bindPeriods(db::Query& query, const QString& key, const QDate& today, const Warehouse& warehouse) {
    // The period bounds are bound whichever statement is set, though the filter of a single period
    // names just some of them. The warehouse alone is conditional, in step with kWarehouseFilter.
    // Callers set the SQL before this and open the query after it.
    query.clearBindings();
    query.bind(QStringLiteral("key"), searchKey(key));
    query.bind(QStringLiteral("today"), dateString(today));
    query.bind(QStringLiteral("month"), monthPrefix(today) + QLatin1Char('%'));
    query.bind(QStringLiteral("first"), dateString(today.addDays(-90)));
    if (warehouse) query.bind(QStringLiteral("warehouse"), searchKey(*warehouse));
}

}  // namespace

// A SUM without GROUP BY yields one row even when no line matches, so the values are read without
// an end test. The sums are then null: quantity and amount come out empty, while the average is
// "0".
PeriodFigures periodFigures(db::Session& session, const QString& key, Period period, const QDate& today,
                            const Warehouse& warehouse) {
    db::Query query(session);
    // Whatever is neither Today nor Month takes the 90 days' filter.
    const QString filter = period == Period::Today ? kTodayFilter : period == Period::Month ? kMonthFilter : kDaysFilter;
    query.setSql(kSumsSelect + filter + (warehouse ? kWarehouseFilter : QString()));
    bindPeriods(query, key, today, warehouse);
    query.open();
    const db::Value& qty = query.value(0);
    const db::Value& amt = query.value(1);
    return {qty.text(), amt.text(), averageUnitPrice(qty, amt)};
}

std::optional<AllPeriodFigures> allPeriodFigures(db::Session& session, const QString& key, const QDate& today,
                                                 const Warehouse& warehouse) {
    try {
        db::Query query(session);
        query.setSql(kAllPeriodSums.arg(warehouse ? kWarehouseFilter : QString()));
        bindPeriods(query, key, today, warehouse);
        query.open();
        // The select list holds a quantity and an amount per period, side by side, so `at` is the
        // quantity's column: 0 for today, 2 for the month, 4 for the 90 days.
        auto figures = [&](int at) {
            const db::Value& qty = query.value(at);
            const db::Value& amt = query.value(at + 1);
            return PeriodFigures{qty.text(), amt.text(), averageUnitPrice(qty, amt)};
        };
        return AllPeriodFigures{figures(0), figures(2), figures(4)};
    } catch (const db::Error&) {
        // A sum that overflows, say: the statements one by one fail, or not,
        // each where they always did.
        return std::nullopt;
    }
}

QString averageUnitPrice(const db::Value& quantity, const db::Value& amount) {
    const double qty = quantity.number();
    // Tested before the division, and before the amount is looked at, so a zero quantity gives "0"
    // and not "0.00".
    if (qty == 0) return QStringLiteral("0");
    // A null amount with a quantity of 4 gives 1 / 4, "0.25"; an amount of 100 for 3 pieces gives
    // "33.33".
    const double amt = amount.isNull() ? 1.0 : amount.number();
    return db::formatFixed(amt / qty, 2);
}

void openTillLines(db::ClientTable& table, db::Session& session, const QString& key, const QDate& today,
                   const Warehouse& warehouse) {
    // Built here and not through bindPeriods, since the till lines' statement names neither :month
    // nor :first.
    Params params = {{QStringLiteral("today"), dateString(today)}, {QStringLiteral("key"), searchKey(key)}};
    if (warehouse) params.emplace_back(QStringLiteral("warehouse"), searchKey(*warehouse));
    openTable(table, session, kTillLines.arg(warehouse ? kWarehouseFilter : QString()), params);
}

void openWarehouseList(db::ClientTable& table, db::Session& session) {
    openTable(table, session, kWarehouses, {});
}

const QHash<QString, QString>& tillLineExportTitles() {
    // Built at the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const QHash<QString, QString> titles = {
        {QStringLiteral("SAL_DATE"), QStringLiteral("銷售日期")},  {QStringLiteral("SAL_NO"), QStringLiteral("銷售單號")},
        {QStringLiteral("ORD_NO"), QStringLiteral("序號")},        {QStringLiteral("CO_NAME"), QStringLiteral("品名")},
        {QStringLiteral("SAL_QTY"), QStringLiteral("數量")},       {QStringLiteral("U_PRICE"), QStringLiteral("單價")},
        {QStringLiteral("AMT"), QStringLiteral("金額")},           {QStringLiteral("SAL_CODE"), QStringLiteral("銷售代碼")},
        {QStringLiteral("BAR_CODE"), QStringLiteral("條碼")},      {QStringLiteral("V_BAR_CODE"), QStringLiteral("變價條碼")},
        {QStringLiteral("PAK_QTY"), QStringLiteral("包裝數量")},   {QStringLiteral("ORG_PRICE"), QStringLiteral("原價")},
    };
    return titles;
}

const QSet<QString>& tillLineTextFields() {
    static const QSet<QString> fields = {QStringLiteral("SAL_NO")};
    return fields;
}

}  // namespace inquiries
