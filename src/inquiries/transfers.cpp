/*
 * Lists the transfer lines that name a product, from the request tables or from the transfer
 * tables, and describes the grid columns for both. The two statements return the same columns in
 * the same order, so transferColumns can build both layouts, which differ just in the width given
 * to CLOSED.
 */
#include "inquiries/transfers.h"

#include "inquiries/open_table.h"
#include "inquiries/product.h"

namespace inquiries {

namespace {

// A line that matches the key in several of the three columns still comes once. ORDER BY counts
// select positions, so moving a column changes the sorting; DESC applies to FLAG alone.
const QString kRequests = QStringLiteral(R"(
SELECT A.MASTERBILLID, B.CLOSED, A.BILL_DATE, A.FLAG, A.S_STOCKID, B.S_STOCKNAME, A.T_STOCKID,
       B.T_STOCKNAME, A.V_QTY, A.B_PRICE, A.V_PRICE, A.AMT, A.A_PRICE, A.A_AMT, A.PROD_BARCODE,
       A.PROD_ID, A.REMARK, A.TEMPPRODID, A.PROD_NAME
FROM MOVE_SUB_REDY A
  INNER JOIN MOVE_MASTER_REDY B ON A.MASTERBILLID = B.MASTERBILLID
WHERE A.TEMPPRODID = :key OR A.PROD_ID = :key OR A.PROD_BARCODE = :key
ORDER BY 1, 2, 3, 4 DESC)");

// The constant 'N' keeps CLOSED in second place, so later positions agree with kRequests.
const QString kTransfers = QStringLiteral(R"(
SELECT A.MASTERBILLID, 'N' AS CLOSED, A.BILL_DATE, A.FLAG, A.S_STOCKID, B.S_STOCKNAME, A.T_STOCKID,
       B.T_STOCKNAME, A.V_QTY, A.B_PRICE, A.V_PRICE, A.AMT, A.A_PRICE, A.A_AMT, A.PROD_BARCODE,
       A.PROD_ID, A.REMARK, A.TEMPPRODID, A.PROD_NAME
FROM MOVE_SUB A
  INNER JOIN MOVE_MASTER B ON A.MASTERBILLID = B.MASTERBILLID
WHERE A.TEMPPRODID = :key OR A.PROD_ID = :key OR A.PROD_BARCODE = :key
ORDER BY 1, 2, 3, 4 DESC)");

// A transfer is priced at cost: its prices and amounts show a cost at the
// stricter level of cost control.
ColumnLook transferPrice(const char* title) { return {.title = title, .width = 60, .revealsCost = true}; }

// The entries carry no field names and follow the select lists' order; the doubled warehouse
// titles are id, then name.
ColumnLayout transferColumns(int closedWidth) {
    return {
        {"單號"}, {"覆核", closedWidth}, {"日期"}, {"單別", 60}, {"出庫倉", 60}, {"出庫倉", 60},
        {"入庫倉", 60}, {"入庫倉", 60}, {"數量", 50}, transferPrice("折前單價"), transferPrice("單價"),
        transferPrice("金額"), transferPrice("撥出單價"), transferPrice("撥出金額"), {"單品條碼", 100},
        {"單品編號", 100}, {"備註"}, {"品號條碼", 100}, {"商品名稱", 200},
    };
}

}  // namespace

void openTransferRequests(db::ClientTable& table, db::Session& session, const QString& key) {
    openTable(table, session, kRequests, {{QStringLiteral("key"), searchKey(key)}});
    // With the rows sorted by MASTERBILLID first, this is the highest bill number.
    table.last();
}

void openWarehouseTransfers(db::ClientTable& table, db::Session& session, const QString& key) {
    openTable(table, session, kTransfers, {{QStringLiteral("key"), searchKey(key)}});
    table.last();
}

const ColumnLayout& transferRequestColumns() {
    static const ColumnLayout layout = transferColumns(kDefaultWidth);
    return layout;
}

const ColumnLayout& warehouseTransferColumns() {
    static const ColumnLayout layout = transferColumns(0);
    return layout;
}

}  // namespace inquiries
