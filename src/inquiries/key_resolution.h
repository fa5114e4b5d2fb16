#pragma once
// What a product key names. A clerk at the shelf scans a barcode, or types
// the temporary id written on a receipt; most tabs match on the product id
// alone, so such a key is turned into the id of the one product it names
// before they run. The tabs that match barcodes themselves (documents,
// transfers) keep the key as typed.
#include "inquiries/catalogue.h"

#include "db/error.h"
#include "db/session.h"

#include <QString>

#include <vector>

namespace inquiries {

struct KeyProduct {
    QString id;
    QString name;
    QString barcode;
    QString price;  // PSALE_PRICE as the data layer writes it
};

struct KeyResolution {
    enum class Kind {
        ProductId,  // the key is a product's id
        Barcode,    // the key is the barcode of the products listed (of no product's id)
        TempId,     // the key is a temporary id the document lines give the products listed
        None,       // the key names no product
    };
    Kind kind = Kind::None;
    std::vector<KeyProduct> products;  // ordered by id; one for a product id

    // The one product the key names; nullptr for none or several.
    const KeyProduct* one() const { return products.size() == 1 ? &products.front() : nullptr; }
    // "條碼" or "臨時編號": what the key is to the product; "" for an id or nothing.
    QString keyWord() const;
};

KeyResolution resolveKey(db::Session& session, const QString& key);

// Whether an inquiry compares the key with barcodes and temporary ids itself.
bool matchesBarcodes(const Inquiry& inquiry);

// The key an inquiry runs with: the one product's id for an inquiry that
// matches product ids alone, else the key as typed.
QString keyToRun(const Inquiry& inquiry, const KeyResolution& resolution, const QString& key);

// "4712345000015 是 A0001 高山烏龍茶 的條碼；本頁以商品編號查詢，請輸入 A0001": what
// the window and the report say when an inquiry that matches ids alone is
// asked by a barcode or temporary id of one product. "" when nothing to say.
QString askByIdText(const Inquiry& inquiry, const KeyResolution& resolution, const QString& key);

// A key that names several products, for an inquiry that needs one.
class SeveralProducts : public db::Error {
public:
    SeveralProducts(const QString& key, KeyResolution resolution);
    const KeyResolution& resolution() const { return resolution_; }

private:
    KeyResolution resolution_;
};

}  // namespace inquiries
