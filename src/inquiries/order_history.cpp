/*
 * Builds and opens two lists of a product's order lines, one of purchases and one of customer
 * orders, and describes their fields and grid columns. Opening a list fills the row limit into its
 * statement, passes the key through searchKey and hands both to openTable. The column layouts take
 * their titles from the field lists, so a label changed there changes the grid heading too. Each
 * layout is built on first use and shared afterwards.
 */
#include "inquiries/order_history.h"

#include "inquiries/open_table.h"
#include "inquiries/product.h"

namespace inquiries {

namespace {

// "FIRST 10" applies after the ordering.
const QString kPurchases = QStringLiteral(R"(
SELECT %1A.MASTERBILLID, A.KEYINTIME, A.PROD_ID, A.PROD_NAME, A.PROD_SCALE, A.V_QTY, A.V_UNIT,
       A.V_PRICE, A.PROVIDER_ID, B.PROVIDER_NAME, A.V_GIVE_QTY
FROM BUYBILL_SUB A
  INNER JOIN BUYBILL_MASTER B ON A.MASTERBILLID = B.MASTERBILLID
WHERE A.PROD_ID = :key
ORDER BY A.MASTERBILLID DESC)");

// The inner join leaves out a line whose MASTERBILLID has no ORDER_MASTER row.
const QString kOrders = QStringLiteral(R"(
SELECT %1A.MASTERBILLID, A.KEYINTIME, A.PROD_ID, A.PROD_NAME, A.PROD_SCALE, A.V_QTY, A.V_UNIT,
       A.V_PRICE, A.V_GIVE_QTY, B.CUST_ID, B.CUST_NAME
FROM ORDER_SUB A
  INNER JOIN ORDER_MASTER B ON A.MASTERBILLID = B.MASTERBILLID
WHERE A.PROD_ID = :key
ORDER BY A.MASTERBILLID DESC)");

// Fills the %1 right after SELECT. The trailing space in "FIRST 10 " keeps the number apart from
// "A.MASTERBILLID"; for All the marker is replaced by nothing, so every line comes back.
QString limited(const QString& sql, HistoryChoice choice) {
    return sql.arg(choice == HistoryChoice::Recent ? QStringLiteral("FIRST 10 ") : QString());
}

// Labels hold Chinese text and are decoded as UTF-8, while field names are plain ASCII.
db::FieldDef text(const char* name, int size, const char* label) {
    return {QString::fromLatin1(name), db::Value::Kind::Text, size, QString::fromUtf8(label)};
}
db::FieldDef number(const char* name, const char* label) {
    return {QString::fromLatin1(name), db::Value::Kind::Double, 0, QString::fromUtf8(label)};
}

}  // namespace

// KEYINTIME is selected by the query but not kept here.
std::vector<db::FieldDef> purchaseListFields() {
    return {text("MASTERBILLID", 20, "單號"), text("PROD_ID", 20, "商品編號"), text("PROD_NAME", 50, "商品名稱"),
            text("PROD_SCALE", 30, "規格"),   number("V_QTY", "數量"),          text("V_UNIT", 10, "單位"),
            number("V_PRICE", "單價"),        text("PROVIDER_ID", 10, "廠商"),  text("PROVIDER_NAME", 50, "廠商名稱"),
            number("V_GIVE_QTY", "贈量")};
}

// KEYINTIME is kept here, though orderListColumns shows no column for it.
std::vector<db::FieldDef> orderListFields() {
    return {text("MASTERBILLID", 20, "單據編號"), text("KEYINTIME", 20, "輸入時間"), text("PROD_ID", 20, "商品代號"),
            text("PROD_NAME", 50, "商品名稱"),    text("PROD_SCALE", 30, "商品規格"), number("V_QTY", "數量"),
            text("V_UNIT", 10, "單位"),           number("V_PRICE", "單價"),          number("V_GIVE_QTY", "贈量"),
            text("CUST_ID", 10, "客戶代號"),      text("CUST_NAME", 50, "客戶名稱")};
}

namespace {

// Columns titled by their fields' labels; both lists share the widths.
ColumnLayout storedColumns(const std::vector<db::FieldDef>& fields, const QStringList& names,
                           const QString& costField) {
    // Matched to names by position, so a layout may name at most ten columns. Index 6 (the
    // supplier or customer id) and index 9 (PROD_SCALE) take the grid's own width.
    static const int widths[] = {115, 103, 191, 49, 31, 59, kDefaultWidth, 113, 49, kDefaultWidth};
    ColumnLayout layout;
    for (int i = 0; i < names.size(); ++i) {
        // A name that matches no field stays as its own title.
        QString title = names[i];
        for (const db::FieldDef& f : fields)
            if (f.name == names[i]) title = f.label();
        layout.push_back({title, widths[i], names[i] == costField, names[i]});
    }
    return layout;
}

}  // namespace

const ColumnLayout& purchaseListColumns() {
    static const ColumnLayout layout =
        storedColumns(purchaseListFields(),
                      {"MASTERBILLID", "PROD_ID", "PROD_NAME", "V_QTY", "V_UNIT", "V_PRICE", "PROVIDER_ID",
                       "PROVIDER_NAME", "V_GIVE_QTY", "PROD_SCALE"},
                      QStringLiteral("V_PRICE"));
    return layout;
}

const ColumnLayout& orderListColumns() {
    // The empty cost field equals none of the names, so no column is marked as a cost figure.
    static const ColumnLayout layout =
        storedColumns(orderListFields(),
                      {"MASTERBILLID", "PROD_ID", "PROD_NAME", "V_QTY", "V_UNIT", "V_PRICE", "CUST_ID", "CUST_NAME",
                       "V_GIVE_QTY", "PROD_SCALE"},
                      QString());
    return layout;
}

void openPurchaseList(db::ClientTable& table, db::Session& session, const QString& key, HistoryChoice choice) {
    openTable(table, session, limited(kPurchases, choice), {{QStringLiteral("key"), searchKey(key)}});
}

void openOrderList(db::ClientTable& table, db::Session& session, const QString& key, HistoryChoice choice) {
    openTable(table, session, limited(kOrders, choice), {{QStringLiteral("key"), searchKey(key)}});
}

}  // namespace inquiries
