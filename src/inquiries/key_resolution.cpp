/*
 * Looks a key up as a product id, then as a barcode, then as a temporary id, stopping at the first
 * statement that returns rows. The result goes to keyToRun, which gives the key to query with or
 * throws, and to askByIdText, which words the advice for the same case. Both start with the same
 * test and must keep it alike, or the advice and the run would disagree.
 */
#include "inquiries/key_resolution.h"

#include "inquiries/product.h"

#include "db/query.h"

#include <QStringList>

namespace inquiries {

namespace {

const QString kById = QStringLiteral(R"(
SELECT PROD_ID, PROD_NAME, PROD_BARCODE, PSALE_PRICE
FROM PRODUCT
WHERE PROD_ID = :key)");

const QString kByBarcode = QStringLiteral(R"(
SELECT PROD_ID, PROD_NAME, PROD_BARCODE, PSALE_PRICE
FROM PRODUCT
WHERE PROD_BARCODE = :key
ORDER BY PROD_ID)");

// The products the document lines give a temporary id: the lines the
// document and transfer tabs find by it.
const QString kByTempId = QStringLiteral(R"(
SELECT P.PROD_ID, P.PROD_NAME, P.PROD_BARCODE, P.PSALE_PRICE
FROM PRODUCT P
  INNER JOIN (SELECT PROD_ID FROM INSTORAGE_SUB WHERE TEMPPRODID = :key
              UNION SELECT PROD_ID FROM INSTORAGEBK_SUB WHERE TEMPPRODID = :key
              UNION SELECT PROD_ID FROM SAL_SUB WHERE TEMPPRODID = :key
              UNION SELECT PROD_ID FROM SALBK_SUB WHERE TEMPPRODID = :key
              UNION SELECT PROD_ID FROM MOVE_SUB_REDY WHERE TEMPPRODID = :key
              UNION SELECT PROD_ID FROM MOVE_SUB WHERE TEMPPRODID = :key) T ON T.PROD_ID = P.PROD_ID
ORDER BY P.PROD_ID)");

// Rows are read by position into KeyProduct, so each statement must select id, name, barcode and
// price in that order. No rows give an empty vector, which resolveKey takes as a miss.
std::vector<KeyProduct> productsOf(db::Session& session, const QString& sql, const QString& key) {
    db::Query query(session);
    query.setSql(sql);
    query.clearBindings();
    query.bind(QStringLiteral("key"), searchKey(key));
    query.open();
    std::vector<KeyProduct> products;
    for (; !query.eof(); query.next())
        products.push_back({query.value(0).text(), query.value(1).text(), query.value(2).text(), query.value(3).text()});
    return products;
}

QString namesOf(const KeyResolution& r) {
    QStringList names;
    for (const KeyProduct& p : r.products) names << QStringList{p.id, p.name}.join(QLatin1Char(' ')).trimmed();
    return names.join(QStringLiteral("、"));
}

}  // namespace

QString KeyResolution::keyWord() const {
    switch (kind) {
    case Kind::Barcode: return QStringLiteral("條碼");
    case Kind::TempId: return QStringLiteral("臨時編號");
    default: return {};
    }
}

KeyResolution resolveKey(db::Session& session, const QString& key) {
    KeyResolution r;
    // An empty key would find every product without a barcode.
    if (key.trimmed().isEmpty()) return r;
    // The order settles ties: a key that is one product's id and another's barcode resolves to the
    // id, and the later statements do not run.
    if (r.products = productsOf(session, kById, key); !r.products.empty()) {
        r.kind = KeyResolution::Kind::ProductId;
        return r;
    }
    if (r.products = productsOf(session, kByBarcode, key); !r.products.empty()) {
        r.kind = KeyResolution::Kind::Barcode;
        return r;
    }
    // The UNION in this statement drops repeated ids, so a product found on many lines is listed
    // once and one() can still return it. Without rows, kind stays None.
    if (r.products = productsOf(session, kByTempId, key); !r.products.empty()) r.kind = KeyResolution::Kind::TempId;
    return r;
}

bool matchesBarcodes(const Inquiry& inquiry) {
    switch (inquiry.tab) {
    case kReceivingTab:
    case kSalesTab:
    case kRequestsTab:
    case kTransfersTab: return true;
    default: return false;
    }
}

QString keyToRun(const Inquiry& inquiry, const KeyResolution& resolution, const QString& key) {
    using Kind = KeyResolution::Kind;
    // An id passes through unchanged, and so does a key that names nothing, which the inquiry then
    // meets itself.
    if (matchesBarcodes(inquiry) || (resolution.kind != Kind::Barcode && resolution.kind != Kind::TempId)) return key;
    if (const KeyProduct* one = resolution.one()) return one->id;
    // A barcode shared by A1 and A2 ends here, as one() is null for two products.
    throw SeveralProducts(key, resolution);
}

QString askByIdText(const Inquiry& inquiry, const KeyResolution& resolution, const QString& key) {
    using Kind = KeyResolution::Kind;
    if (matchesBarcodes(inquiry) || (resolution.kind != Kind::Barcode && resolution.kind != Kind::TempId)) return {};
    const QString whose = QStringLiteral("%1 是 %2 的%3").arg(key, namesOf(resolution), resolution.keyWord());
    if (const KeyProduct* one = resolution.one())
        return whose + QStringLiteral("；%1只以商品編號查詢，請以 %2 查詢").arg(tabCaption(inquiry.tab), one->id);
    return whose + QStringLiteral("；%1只以商品編號查詢，請以其中一個商品編號查詢").arg(tabCaption(inquiry.tab));
}

// The base is built before resolution_, so the message reads the products before they are moved
// away.
SeveralProducts::SeveralProducts(const QString& key, KeyResolution resolution)
    : db::Error(QStringLiteral("%1 是 %2 的%3，請選一個商品").arg(key, namesOf(resolution), resolution.keyWord())),
      resolution_(std::move(resolution)) {}

}  // namespace inquiries
