#pragma once
// Choosing the product: its name by id, and an id or barcode turned into the id.
#include "db/error.h"
#include "db/session.h"

#include <optional>

namespace inquiries {

// The product key as the queries bind it. The server refuses to look a key up
// in an index when it is longer than an index entry can be; no id, barcode or
// temporary id comes near that length, so such a key is bound as one that
// matches nothing (trailing spaces, which no comparison counts, left out first).
QString searchKey(const QString& key);

// The widest column a product key is compared with, in bytes as the database
// stores them (ids, barcodes and temporary ids of every table); 0 when the
// database declares none. A longer key can match nothing.
int productKeyWidth(db::Session& session);

// What a clerk is told when the key names no product; the inquiries that
// need the product's own row fail with it instead of a conversion error.
class ProductNotFound : public db::Error {
public:
    explicit ProductNotFound(const QString& key);
};
QString productNotFoundText(const QString& key);

// The product's name, or "" when no product has this id.
QString productNameById(db::Session& session, const QString& key);
// The same, nullopt when no product has this id.
std::optional<QString> findProductName(db::Session& session, const QString& key);

struct ProductMatch {
    QString id;    // "" when nothing matches
    QString name;
};
// The first product whose id or barcode is the key, as the server returns it.
ProductMatch productByIdOrBarcode(db::Session& session, const QString& key);

}  // namespace inquiries
