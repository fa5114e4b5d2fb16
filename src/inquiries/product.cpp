#include "inquiries/product.h"

namespace inquiries {

namespace {

const QString kNameById = QStringLiteral(R"(
SELECT PROD_NAME
FROM PRODUCT
WHERE PROD_ID = :key)");

const QString kByIdOrBarcode = QStringLiteral(R"(
SELECT PROD_ID, PROD_NAME
FROM PRODUCT
WHERE PROD_ID = :key OR PROD_BARCODE = :key)");

}  // namespace

QString productNameById(db::Query& query, const QString& key) {
    query.close();
    query.setSql(kNameById);
    query.clearBindings();
    query.bind(QStringLiteral("key"), key);
    query.open();
    return query.value(0).text();
}

ProductMatch productByIdOrBarcode(db::Query& query, const QString& key) {
    query.close();
    query.setSql(kByIdOrBarcode);
    query.clearBindings();
    query.bind(QStringLiteral("key"), key);
    query.open();
    return {query.value(0).text(), query.value(1).text()};
}

}  // namespace inquiries
