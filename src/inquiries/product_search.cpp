/*
 * Reads the whole product table once and answers fragment searches from memory. Each product has
 * one folded search text at the same index as its entry, and a search walks both in step, so
 * results keep the order of the load.
 */
#include "inquiries/product_search.h"

#include "db/query.h"

#include <QStringMatcher>

namespace inquiries {

namespace {

const QString kEveryProduct = QStringLiteral(R"(
SELECT PROD_ID, PROD_NAME, PROD_BARCODE, PSALE_PRICE
FROM PRODUCT
ORDER BY PROD_ID)");

constexpr QChar kApart = QChar(0x0A);  // a line break: a one-line box cannot hold it

}  // namespace

// The loop reads entries_, since the parameter has been moved from.
ProductList::ProductList(std::vector<ProductEntry> entries) : entries_(std::move(entries)) {
    folded_.reserve(entries_.size());
    for (const ProductEntry& e : entries_)
        folded_.push_back((e.id + kApart + e.name + kApart + e.barcode).toCaseFolded());
}

ProductList ProductList::load(db::Session& session) {
    db::Query query(session);
    query.setSql(kEveryProduct);
    query.open();
    std::vector<ProductEntry> entries;
    for (; !query.eof(); query.next())
        entries.push_back({query.value(0).text(), query.value(1).text(), query.value(2).text(), query.value(3).text()});
    return ProductList(std::move(entries));
}

// The result points into entries_, so this list must outlive it unchanged.
ProductMatches ProductList::find(const QString& fragment, int limit) const {
    ProductMatches matches;
    const QString wanted = fragment.toCaseFolded();
    // Both sides are already case-folded, so an exact comparison is enough.
    const QStringMatcher matcher(wanted, Qt::CaseSensitive);
    for (size_t i = 0; i < entries_.size(); ++i) {
        // An empty fragment matches every product.
        if (!wanted.isEmpty() && matcher.indexIn(folded_[i]) < 0) continue;
        // Counting goes on past the limit: five matches with limit 2 give two shown and a total of
        // 5.
        if (matches.total < limit) matches.shown.push_back(&entries_[i]);
        ++matches.total;
    }
    return matches;
}

const QStringList& productListTitles() {
    static const QStringList titles = {"單品編號", "商品名稱", "品號條碼", "售價"};
    return titles;
}

db::TextTable matchesTable(const ProductMatches& matches) {
    db::TextTable table;
    table.titles = productListTitles();
    // Cells follow the order of productListTitles.
    for (const ProductEntry* e : matches.shown) table.rows.push_back({e->id, e->name, e->barcode, e->price});
    return table;
}

}  // namespace inquiries
