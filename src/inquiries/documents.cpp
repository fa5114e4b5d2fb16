#include "inquiries/documents.h"

#include "db/error.h"
#include "inquiries/open_table.h"
#include "inquiries/product.h"

namespace inquiries {

namespace {

const QString kReceiving = QStringLiteral(R"(
SELECT A.STOCK_ID, A.MASTERBILLID, C.AGREE, A.BILL_DATE, A.FLAG, A.PROVIDER_ID, B.PROVIDER_NAME,
       A.V_QTY, A.B_PRICE, A.V_PRICE, A.AMT, A.GIVE_QTY, A.PROD_BARCODE, A.PROD_ID, A.REMARK,
       A.TEMPPRODID, A.PROD_NAME, C.ACC_DATE
FROM INSTORAGE_SUB A
  INNER JOIN PROVIDER B ON A.PROVIDER_ID = B.PROVIDER_ID
  INNER JOIN INSTORAGE_MASTER C ON C.MASTERBILLID = A.MASTERBILLID
WHERE A.TEMPPRODID = :key OR A.PROD_ID = :key OR A.PROD_BARCODE = :key
UNION ALL
SELECT A.STOCK_ID, A.MASTERBILLID, C.AGREE, A.BILL_DATE, A.FLAG, A.PROVIDER_ID, B.PROVIDER_NAME,
       A.V_QTY, A.B_PRICE, A.V_PRICE, A.AMT, A.GIVE_QTY, A.PROD_BARCODE, A.PROD_ID, A.REMARK,
       A.TEMPPRODID, A.PROD_NAME, C.ACC_DATE
FROM INSTORAGEBK_SUB A
  INNER JOIN PROVIDER B ON A.PROVIDER_ID = B.PROVIDER_ID
  INNER JOIN INSTORAGEBK_MASTER C ON C.MASTERBILLID = A.MASTERBILLID
WHERE A.TEMPPRODID = :key OR A.PROD_ID = :key OR A.PROD_BARCODE = :key
ORDER BY 1, 2)");

// The same with the remark BLOBs read with their rows, as texts: a BLOB costs
// a round trip of its own. A remark longer than the text fails the cast, and
// the statement with the BLOBs then runs.
constexpr int kRemarkWithTheRow = 1000;
const QString kReceivingWithRemarkTexts = [] {
    QString sql = kReceiving;
    return sql.replace(QStringLiteral("A.REMARK,"),
                       QStringLiteral("CAST(A.REMARK AS VARCHAR(%1)) AS REMARK,").arg(kRemarkWithTheRow));
}();

const QString kSales = QStringLiteral(R"(
SELECT A.MASTERBILLID, C.AGREE, A.BILL_DATE, A.FLAG, A.CUST_ID, B.CUST_NAME,
       A.V_QTY, A.B_PRICE, A.V_PRICE, A.AMT, A.GIVE_QTY, A.PROD_BARCODE, A.PROD_ID, A.REMARK,
       A.TEMPPRODID, A.PROD_NAME
FROM SAL_SUB A
  INNER JOIN CUSTOMER B ON A.CUST_ID = B.CUST_ID
  INNER JOIN SAL_MASTER C ON C.MASTERBILLID = A.MASTERBILLID
WHERE A.TEMPPRODID = :key OR A.PROD_ID = :key OR A.PROD_BARCODE = :key
UNION ALL
SELECT A.MASTERBILLID, C.AGREE, A.BILL_DATE, A.FLAG, A.CUST_ID, B.CUST_NAME,
       A.V_QTY, A.B_PRICE, A.V_PRICE, A.AMT, A.GIVE_QTY, A.PROD_BARCODE, A.PROD_ID, A.REMARK,
       A.TEMPPRODID, A.PROD_NAME
FROM SALBK_SUB A
  INNER JOIN CUSTOMER B ON A.CUST_ID = B.CUST_ID
  INNER JOIN SALBK_MASTER C ON C.MASTERBILLID = A.MASTERBILLID
WHERE A.TEMPPRODID = :key OR A.PROD_ID = :key OR A.PROD_BARCODE = :key
ORDER BY 1 DESC)");

}  // namespace

void openReceivingDocuments(db::ClientTable& table, db::Session& session, const QString& key) {
    try {
        openTable(table, session, kReceivingWithRemarkTexts, {{QStringLiteral("key"), searchKey(key)}});
        return;
    } catch (const db::Error&) {
        // A remark too long for the text, or any failure: the statement with
        // the BLOBs gives the rows, or the error, as it always did.
    }
    openTable(table, session, kReceiving, {{QStringLiteral("key"), searchKey(key)}});
}

void openSalesDocuments(db::ClientTable& table, db::Session& session, const QString& key) {
    openTable(table, session, kSales, {{QStringLiteral("key"), searchKey(key)}});
}

const ColumnLayout& receivingColumns() {
    static const ColumnLayout layout = {
        {"倉別"}, {"單號"}, {"覆核"}, {"日期"}, {"單別", 60}, {"廠編"}, {"廠商名稱", 160}, {"數量", 50},
        {"折前單價", 60, true}, {"單價", 60, true},
        {.title = "金額", .width = 60, .revealsCost = true},  // with 數量, the unit cost
        {"贈", 50}, {"單品條碼", 100}, {"單品編號", 100}, {"備註"}, {"品號條碼", 100}, {"商品名稱", 200}, {"帳款日期"},
    };
    return layout;
}

const ColumnLayout& salesColumns() {
    static const ColumnLayout layout = {
        {"單號"}, {"覆核"}, {"日期"}, {"單別", 60}, {"客編"}, {"客戶名稱", 160}, {"數量", 50},
        {"折前單價", 60}, {"單價", 60}, {"金額", 60}, {"贈", 50}, {"單品條碼", 100}, {"單品編號", 100},
        {"備註"}, {"品號條碼", 100}, {"商品名稱", 200},
    };
    return layout;
}

}  // namespace inquiries
