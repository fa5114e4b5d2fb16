#include "inquiries/product.h"

#include "db/big5.h"
#include "db/query.h"

namespace inquiries {

namespace {

// Below the longest index entry of the smallest database page (about 1 000
// Big5 bytes for 4 KB pages), and far beyond any key the ERP keeps.
constexpr qsizetype kLongestSearchKey = 1000;

// A character Big5 cannot hold: a key made of it matches no stored text.
constexpr char16_t kMatchesNothing = 0xFFFF;

const QString kNameById = QStringLiteral(R"(
SELECT PROD_NAME
FROM PRODUCT
WHERE PROD_ID = :key)");

const QString kByIdOrBarcode = QStringLiteral(R"(
SELECT PROD_ID, PROD_NAME
FROM PRODUCT
WHERE PROD_ID = :key OR PROD_BARCODE = :key)");

// The widest column, in bytes, that a product key is compared with: ids,
// barcodes and temporary ids of every table, as the database declares them.
const QString kKeyWidth = QStringLiteral(R"(
SELECT MAX(F.RDB$FIELD_LENGTH)
FROM RDB$RELATION_FIELDS R
JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE
WHERE R.RDB$FIELD_NAME IN ('PROD_ID', 'D_PROD_ID', 'PROD_BARCODE', 'TEMPPRODID')
  AND F.RDB$FIELD_TYPE IN (14, 37))");

}  // namespace

int productKeyWidth(db::Session& session) {
    db::Query query(session);
    query.setSql(kKeyWidth);
    query.open();
    if (query.eof() || query.value(0).isNull()) return 0;
    return int(query.value(0).number());
}

QString searchKey(const QString& key) {
    if (db::big5Size(key) <= kLongestSearchKey) return key;
    QString trimmed = key;
    while (trimmed.endsWith(QLatin1Char(' '))) trimmed.chop(1);
    if (db::big5Size(trimmed) <= kLongestSearchKey) return trimmed;
    return QString(QChar(kMatchesNothing));
}

QString productNotFoundText(const QString& key) { return QStringLiteral("查無此商品：") + key; }

ProductNotFound::ProductNotFound(const QString& key) : db::Error(productNotFoundText(key)) {}

std::optional<QString> findProductName(db::Session& session, const QString& key) {
    db::Query query(session);
    query.setSql(kNameById);
    query.clearBindings();
    query.bind(QStringLiteral("key"), searchKey(key));
    query.open();
    if (query.eof()) return std::nullopt;
    return query.value(0).text();
}

QString productNameById(db::Session& session, const QString& key) {
    return findProductName(session, key).value_or(QString());
}

ProductMatch productByIdOrBarcode(db::Session& session, const QString& key) {
    db::Query query(session);
    query.setSql(kByIdOrBarcode);
    query.clearBindings();
    query.bind(QStringLiteral("key"), searchKey(key));
    query.open();
    return {query.value(0).text(), query.value(1).text()};
}

}  // namespace inquiries
