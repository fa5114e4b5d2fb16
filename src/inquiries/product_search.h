#pragma once
// Finding a product by any fragment of its id, name or barcode. The products
// are read once (one statement) and matched in memory as Unicode text, so a
// fragment matches whole characters: "a" does not find 乙 although its Big5
// bytes are A4 41. Latin letters match regardless of case; "%" and "_" are
// plain characters.
#include "db/session.h"
#include "db/text_table.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace inquiries {

struct ProductEntry {
    QString id;
    QString name;
    QString barcode;
    QString price;  // PSALE_PRICE as the data layer writes it
};

struct ProductMatches {
    std::vector<const ProductEntry*> shown;  // at most the limit, ordered by id
    int total = 0;                           // every match
};

class ProductList {
public:
    ProductList() = default;
    explicit ProductList(std::vector<ProductEntry> entries);  // ordered by id already
    // Every product, ordered by id as the database orders it.
    static ProductList load(db::Session& session);

    int size() const { return int(entries_.size()); }
    // The products one of whose id, name or barcode contains the fragment.
    ProductMatches find(const QString& fragment, int limit) const;

private:
    std::vector<ProductEntry> entries_;
    // Per product: id, name and barcode case-folded, parted by a character
    // no fragment can hold, so a match never spans two of them.
    std::vector<QString> folded_;
};

// The titles of a match list: 單品編號, 商品名稱, 品號條碼, 售價.
const QStringList& productListTitles();
// Matches as a table of texts (the report's --find).
db::TextTable matchesTable(const ProductMatches& matches);

}  // namespace inquiries
