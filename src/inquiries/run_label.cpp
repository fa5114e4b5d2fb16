/*
 * Turns the record of one run into the texts that label its output, and settles which product the
 * run's key stood for. An identifyProduct overload first fills id, name and key word, by querying
 * the database or from a resolution already made. The const text methods then read those fields,
 * and optionsText and fileTags switch on the tab to pick the options that matter.
 */
#include "inquiries/run_label.h"

#include "inquiries/catalogue.h"
#include "inquiries/key_resolution.h"
#include "inquiries/product.h"

namespace inquiries {

QString RunLabel::product() const {
    // Without an id the key stands in, which also makes the two equal below, so no bracket repeats
    // it.
    const QString id = productId.isEmpty() ? key : productId;
    QString out = productName.isEmpty() ? id : id + QLatin1Char(' ') + productName;
    // A barcode or temporary id typed: the reader sees what was asked too.
    if (!key.isEmpty() && key != id)
        out += keyWord.isEmpty() ? QStringLiteral("（%1）").arg(key) : QStringLiteral("（%1 %2）").arg(keyWord, key);
    return out.trimmed();
}

QString RunLabel::optionsText() const {
    switch (tab) {
    case kStoreSalesTab:
        if (!options.warehouse) return QStringLiteral("全部門市");
        // An empty warehouse name leaves "W01 ", whose trailing blank trimmed() drops.
        return QStringLiteral("倉庫：%1").arg(QStringList{*options.warehouse, warehouseName}.join(QLatin1Char(' ')).trimmed());
    case kPurchasesTab:
    case kOrdersTab:
        return options.all ? QStringLiteral("所有資料") : QStringLiteral("最近資料");
    case kYearlyTab:
        if (options.month) return QStringLiteral("%1 月份").arg(*options.month);
        return QStringLiteral("%1 年").arg(options.year);
    default:
        return {};
    }
}

QString RunLabel::timeText() const {
    return QStringLiteral("查詢：%1").arg(at.toString(QStringLiteral("yyyy/MM/dd hh:mm")));
}

QStringList RunLabel::fileTags() const {
    switch (tab) {
    case kStoreSalesTab:
        if (options.warehouse && !options.warehouse->trimmed().isEmpty()) return {options.warehouse->trimmed()};
        return {};
    case kPurchasesTab:
    case kOrdersTab:
        return options.all ? QStringList{QStringLiteral("所有")} : QStringList{QStringLiteral("最近")};
    case kYearlyTab:
        // The month is copied because remove() edits in place: "2026/06" gives the tag "202606",
        // with no path separator in a file name.
        if (options.month) return {QString(*options.month).remove(QLatin1Char('/'))};
        return {options.year.trimmed()};
    default:
        return {};
    }
}

void identifyProduct(db::Session& session, RunLabel& label) {
    label.productId = label.key;
    if (const std::optional<QString> name = findProductName(session, label.key)) {
        label.productName = *name;
        return;
    }
    const ProductMatch match = productByIdOrBarcode(session, label.key);
    // Nothing found: productId keeps the key set at the start.
    if (match.id.isEmpty()) return;
    label.productId = match.id;
    label.productName = match.name;
    if (match.id != label.key) label.keyWord = QStringLiteral("條碼");
}

void identifyProduct(const KeyResolution& resolution, RunLabel& label) {
    label.productId = label.key;
    // Cleared first, so a label filled before keeps no name or key word when the resolution names
    // no single product.
    label.productName.clear();
    label.keyWord.clear();
    const KeyProduct* one = resolution.one();
    if (!one) return;
    label.productId = one->id;
    label.productName = one->name;
    label.keyWord = resolution.keyWord();
}

}  // namespace inquiries
