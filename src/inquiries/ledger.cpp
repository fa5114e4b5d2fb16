#include "inquiries/ledger.h"

#include "db/error.h"
#include "db/query.h"
#include "inquiries/product.h"

#include <QHash>

namespace inquiries {

namespace {

const QString kLedger = QStringLiteral(R"(
SELECT 1 AS TP_CLASS, FLAG, BILL_DATE, MASTERBILLID, KEYINTIME,
       CAST(QTY + GIVE_QTY AS DOUBLE PRECISION) AS QTY, V_PRICE
FROM INSTORAGE_SUB
WHERE PROD_ID = :key
UNION ALL
SELECT 2, FLAG, BILL_DATE, MASTERBILLID, KEYINTIME, CAST(-(QTY + GIVE_QTY) AS DOUBLE PRECISION), V_PRICE
FROM INSTORAGEBK_SUB
WHERE PROD_ID = :key
UNION ALL
SELECT 3, FLAG, BILL_DATE, MASTERBILLID, KEYINTIME, CAST(-QTY AS DOUBLE PRECISION), V_PRICE
FROM SAL_SUB
WHERE PROD_ID = :key
UNION ALL
SELECT 4, FLAG, BILL_DATE, MASTERBILLID, KEYINTIME, CAST(QTY AS DOUBLE PRECISION), V_PRICE
FROM SALBK_SUB
WHERE PROD_ID = :key
UNION ALL
SELECT 5, CAST('調整' AS VARCHAR(10)), BILL_DATE, MASTERBILLID, KEYINTIME,
       CAST(E_QTY AS DOUBLE PRECISION), STD_COST
FROM CHGQTY_SUB
WHERE PROD_ID = :key
UNION ALL
SELECT 6, CAST('銷門市' AS VARCHAR(10)), a.SAL_DATE, CAST(a.SAL_NO AS VARCHAR(20)),
       CAST('999999-000000 000' AS VARCHAR(20)), CAST(-a.T_SALQTY AS DOUBLE PRECISION), b.STD_COST
FROM POS_SUB_DET a
  INNER JOIN PRODUCT b ON a.D_PROD_ID = b.PROD_ID
WHERE a.D_PROD_ID = :key
UNION ALL
SELECT 7, CAST('銷門市' AS VARCHAR(10)), a.SAL_DATE, CAST(a.SAL_NO AS VARCHAR(20)),
       CAST('999999-000000 000' AS VARCHAR(20)), CAST(-a.SAL_QTY AS DOUBLE PRECISION), a.U_PRICE
FROM POS_SUB a
  INNER JOIN PRODUCT b ON a.PROD_ID = b.PROD_ID
WHERE a.PROD_ID = :key
UNION ALL
SELECT 8, CAST('撥入' AS VARCHAR(10)), BILL_DATE, MASTERBILLID, KEYINTIME,
       CAST(QTY AS DOUBLE PRECISION), STD_COST
FROM TRNIN_SUB
WHERE PROD_ID = :key
UNION ALL
SELECT 9, CAST('撥出' AS VARCHAR(10)), BILL_DATE, MASTERBILLID, KEYINTIME,
       CAST(-QTY AS DOUBLE PRECISION), V_PRICE
FROM TRNOUT_SUB
WHERE PROD_ID = :key
UNION ALL
SELECT 10, a.FLAG, a.BILL_DATE, a.MASTERBILLID, a.KEYINTIME, CAST(-a.T_SALQTY AS DOUBLE PRECISION), b.STD_COST
FROM SAL_SUB_DET a
  INNER JOIN PRODUCT b ON a.D_PROD_ID = b.PROD_ID
WHERE a.D_PROD_ID = :key
UNION ALL
SELECT 11, a.FLAG, a.BILL_DATE, a.MASTERBILLID, a.KEYINTIME, CAST(a.T_SALQTY AS DOUBLE PRECISION), b.STD_COST
FROM SALBK_SUB_DET a
  INNER JOIN PRODUCT b ON a.D_PROD_ID = b.PROD_ID
WHERE a.D_PROD_ID = :key
UNION ALL
SELECT 12, FLAG, BILL_DATE, MASTERBILLID, KEYINTIME, CAST(-RU_QTY AS DOUBLE PRECISION), STD_COST
FROM ASMPROD_SRCSUB
WHERE PROD_ID = :key
UNION ALL
SELECT 13, CAST('拆解入庫' AS VARCHAR(10)), BILL_DATE, MASTERBILLID, KEYINTIME,
       CAST(QTY AS DOUBLE PRECISION), STD_COST
FROM ASMPROD_TARSUB
WHERE PROD_ID = :key
ORDER BY 3, 4)");

const QString kPrices = QStringLiteral(R"(
SELECT PSALE_PRICE, STD_COST
FROM PRODUCT
WHERE PROD_ID = :key)");

// The supplier or customer of a document, by movement class 1 to 4.
const QString kRemarks[4] = {
    QStringLiteral("SELECT PROVIDER_ID, PROVIDER_NAME\nFROM INSTORAGE_MASTER\nWHERE MASTERBILLID = :bill"),
    QStringLiteral("SELECT PROVIDER_ID, PROVIDER_NAME\nFROM INSTORAGEBK_MASTER\nWHERE MASTERBILLID = :bill"),
    QStringLiteral("SELECT CUST_ID, CUST_NAME\nFROM SAL_MASTER\nWHERE MASTERBILLID = :bill"),
    QStringLiteral("SELECT CUST_ID, CUST_NAME\nFROM SALBK_MASTER\nWHERE MASTERBILLID = :bill"),
};

enum Column { kClass, kFlag, kDate, kBill, kKeyInTime, kQty, kPrice };
constexpr int kTillLine = 7;

// The classes whose V_PRICE is a purchase price (receipts and supplier
// returns) or the standard cost (adjustments, till details, transfers in,
// sales details): under cost control their prices do not show.
bool carriesCost(int movementClass) {
    switch (movementClass) {
    case 1: case 2: case 5: case 6: case 8: case 10: case 11: return true;
    default: return false;
    }
}

const QString kSno = QStringLiteral("sno");
const QString kFlagField = QStringLiteral("FLAG");
const QString kDateField = QStringLiteral("BILL_DATE");
const QString kBillField = QStringLiteral("MASTERBILLID");
const QString kQtyField = QStringLiteral("QTY");
const QString kSalePriceField = QStringLiteral("PSALE_PRICE");
const QString kCostPriceField = QStringLiteral("B_PRICE");
const QString kRemarkField = QStringLiteral("REMARK");

// One look-up per document and run: a document's lines all name the same
// supplier or customer, and the statement is prepared once.
class RemarkLookup {
public:
    explicit RemarkLookup(db::Query& query) : query_(query) {}
    QString remark(int movementClass, const QString& bill) {
        const QString cacheKey = QString::number(movementClass) + QLatin1Char('\n') + bill;
        auto it = cache_.constFind(cacheKey);
        if (it != cache_.constEnd()) return *it;
        query_.close();
        query_.setSql(kRemarks[movementClass - 1]);
        query_.clearBindings();
        query_.bind(QStringLiteral("bill"), bill);
        query_.open();
        const QString text = query_.value(0).text() + QLatin1Char('-') + query_.value(1).text();
        cache_.insert(cacheKey, text);
        return text;
    }

private:
    db::Query& query_;
    QHash<QString, QString> cache_;
};

// Finds the line a till sale merges into: the first line, in the table's
// order, of the same flag and date. Without a sort in force that is the
// first such line written, which a hash answers at once.
class MergeTarget {
public:
    explicit MergeTarget(db::ClientTable& table) : table_(table) {}
    bool find(const QString& flag, const QString& date) {
        if (!table_.indexFieldNames().isEmpty() || !table_.indexName().isEmpty())
            return table_.locate({kFlagField, kDateField}, {db::Value(flag), db::Value(date)});
        auto it = firstRow_.constFind(flag + QLatin1Char('\n') + date);
        if (it == firstRow_.constEnd()) return false;
        table_.moveTo(*it);
        return true;
    }
    void written(int row) {
        const int f = table_.requireField(kFlagField);
        const int d = table_.requireField(kDateField);
        const QString k = table_.valueAt(row, f).text() + QLatin1Char('\n') + table_.valueAt(row, d).text();
        if (!firstRow_.contains(k)) firstRow_.insert(k, row);
    }

private:
    db::ClientTable& table_;
    QHash<QString, int> firstRow_;
};

// Holds the table's signals back during a fill and drops an unfinished line.
class FillGuard {
public:
    explicit FillGuard(db::ClientTable& table) : table_(table) { table_.disableControls(); }
    ~FillGuard() {
        table_.cancel();
        table_.enableControls();
    }

private:
    db::ClientTable& table_;
};

}  // namespace

void defineLedgerTable(db::ClientTable& table) {
    using K = db::Value::Kind;
    table.setFieldDefs({{kSno, K::Integer, 0, {}},
                        {kFlagField, K::Text, 10, {}},
                        {kDateField, K::Text, 10, {}},
                        {kBillField, K::Text, 20, {}},
                        {kQtyField, K::Double, 0, {}},
                        {kSalePriceField, K::Double, 0, {}},
                        {kCostPriceField, K::Double, 0, {}},
                        {kRemarkField, K::Text, 100, {}}});
    table.clearIndexDefs();
    table.addIndexDef({QStringLiteral("IntIndex"), {kSno}, {}, false});
    table.createDataSet();
}

const ColumnLayout& ledgerColumns() {
    static const ColumnLayout layout = {
        {"序", 20}, {"單別", 50}, {"日期", 80}, {"單號", 100}, {"數量", 50}, {"售價", 50}, {"進/銷價", 50, true}, {"備註"},
    };
    return layout;
}

const QString& stockLedgerQueryText() { return kLedger; }

void runStockLedger(db::Session& session, db::ClientTable& table, const QString& key, int costControl) {
    db::Query ledgerQuery(session);
    db::Query priceQuery(session);
    db::Query remarkQuery(session);
    ledgerQuery.setSql(kLedger);
    ledgerQuery.clearBindings();
    ledgerQuery.bind(QStringLiteral("key"), searchKey(key));
    ledgerQuery.open();

    priceQuery.setSql(kPrices);
    priceQuery.clearBindings();
    priceQuery.bind(QStringLiteral("key"), searchKey(key));
    priceQuery.open();
    if (priceQuery.eof()) throw ProductNotFound(key);
    const db::Value salePrice(priceQuery.value(0).toDouble());
    const db::Value standardCost(priceQuery.value(1).toDouble());

    FillGuard guard(table);
    table.emptyDataSet();
    int counter = 0;
    RemarkLookup remarks(remarkQuery);
    MergeTarget merge(table);

    for (; !ledgerQuery.eof(); ledgerQuery.next()) {
        const int movementClass = int(ledgerQuery.value(kClass).number());
        const QString flag = ledgerQuery.value(kFlag).text();
        const QString date = ledgerQuery.value(kDate).text();
        const db::Value& qty = ledgerQuery.value(kQty);
        QString remark;

        bool merged = false;
        if (movementClass == kTillLine) {
            remark = QStringLiteral("門市");
            merged = merge.find(flag, date);
            if (merged) {
                table.edit();
                table.setField(kQtyField, db::Value(table.field(kQtyField).number() + qty.number()));
            }
        }
        if (!merged) {
            ++counter;
            table.append();
            table.setField(kQtyField, qty);
        }
        table.setField(kSno, db::Value(qint64(counter)));
        table.setField(kFlagField, db::Value(flag));
        table.setField(kDateField, db::Value(date));
        table.setField(kBillField, db::Value(ledgerQuery.value(kBill).text()));
        table.setField(kSalePriceField, ledgerQuery.value(kPrice));
        table.setField(kCostPriceField, ledgerQuery.value(kPrice));
        if (movementClass >= 1 && movementClass <= 4) {
            remark = remarks.remark(movementClass, ledgerQuery.value(kBill).text());
        } else if (movementClass == 12 || movementClass == 13) {
            table.setField(kSalePriceField, salePrice);
            table.setField(kCostPriceField, standardCost);
        }
        if (costControl != 0 && carriesCost(movementClass)) {
            table.setField(kSalePriceField, db::Value());
            table.setField(kCostPriceField, db::Value());
        }
        table.setField(kRemarkField, db::Value(remark));
        table.post();
        merge.written(table.recNo());
    }
}

}  // namespace inquiries
