// Each grid's run record, kept when its inquiry finished.
#include "ui/run_label.h"

#include "db/client_table.h"
#include "db/error.h"
#include "grids/data_grid.h"
#include "grids/string_grid.h"
#include "inquiries/product.h"
#include "ui/form_orlimar.h"

#include <QLineEdit>
#include <QTabWidget>

namespace ui {

namespace {
enum TabIndex { kStoreSales = 2, kPurchases = 6, kOrders = 8, kYearly = 9 };
}  // namespace

QString RunLabel::product() const {
    const QString id = productId.isEmpty() ? key : productId;
    QString out = productName.isEmpty() ? id : id + QLatin1Char(' ') + productName;
    // A barcode or temporary id typed: the reader sees what was asked too.
    if (!key.isEmpty() && key != id) out += QStringLiteral("（%1）").arg(key);
    return out.trimmed();
}

QString RunLabel::optionsText() const {
    switch (tab) {
    case kStoreSales:
        if (!options.warehouse) return QStringLiteral("全部門市");
        return QStringLiteral("倉庫：%1").arg(QStringList{*options.warehouse, warehouseName}.join(QLatin1Char(' ')).trimmed());
    case kPurchases:
    case kOrders:
        return options.all ? QStringLiteral("所有資料") : QStringLiteral("最近資料");
    case kYearly:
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
    case kStoreSales:
        if (options.warehouse && !options.warehouse->trimmed().isEmpty()) return {options.warehouse->trimmed()};
        return {};
    case kPurchases:
    case kOrders:
        return options.all ? QStringList{QStringLiteral("所有")} : QStringList{QStringLiteral("最近")};
    case kYearly:
        if (options.month) return {QString(*options.month).remove(QLatin1Char('/'))};
        return {options.year.trimmed()};
    default:
        return {};
    }
}

void FormOrlimar::recordRun(int tab) {
    RunLabel label;
    label.tab = tab;
    label.caption = PageControl1->tabText(tab);
    label.key = productKey();
    label.options = lastOptions_;
    label.at = QDateTime(options_.clock(), QTime::currentTime());
    label.productId = label.key;
    label.productName = Edit2->text();
    // Enter looks the key up by id alone (that look-up is kept and serves
    // here); a barcode leaves the name box empty though the inquiries found
    // the product by it, so only then is the product looked up by barcode.
    try {
        if (const std::optional<QString>& name = productNameOf(label.key)) {
            label.productName = *name;
        } else {
            const QString key = label.key;
            const inquiries::ProductMatch match = offThreadValue<inquiries::ProductMatch>(
                QStringLiteral("查詢 商品名稱"), [key](db::Session& s) { return inquiries::productByIdOrBarcode(s, key); });
            if (!match.id.isEmpty()) {
                label.productId = match.id;
                label.productName = match.name;
            }
        }
    } catch (const db::Error&) {
        // The label keeps the key and the name box's text.
    }
    if (label.options.warehouse && CDS_Stock->isActive()) {
        const int id = CDS_Stock->fieldIndex(QStringLiteral("STOCK_ID"));
        const int name = CDS_Stock->fieldIndex(QStringLiteral("STOCK_NAME"));
        for (int r = 0; id >= 0 && name >= 0 && r < CDS_Stock->rowCount(); ++r)
            if (CDS_Stock->valueAt(r, id).text().trimmed() == label.options.warehouse->trimmed())
                label.warehouseName = CDS_Stock->valueAt(r, name).text().trimmed();
    }

    std::optional<TabRun>& run = lastRuns_[size_t(tab)];
    if (run) {
        // Rows found, or a product with the key as id or barcode: not unknown.
        if (run->rows > 0 || label.productId != label.key || !label.productName.isEmpty()) run->productFound = true;
        run->name = (label.productId != label.key ? label.productId + QLatin1Char(' ') : QString()) + label.productName;
        run->name = run->name.trimmed();
    }

    if (QWidget* grid = outputOfRun(tab, label.options)) runLabels_[grid] = label;
}

void FormOrlimar::forgetRun(int tab) {
    if (QWidget* grid = outputOfRun(tab, lastOptions_)) runLabels_.erase(grid);
}

QWidget* FormOrlimar::outputOfRun(int tab, const inquiries::Options& options) const {
    switch (tab) {
    case 0: return zebdbgrid1;
    case 1: return zebdbgrid2;
    case 2: return zebdbgrid3;
    case 3: return zebdbgrid4;
    case 4: return StringGrid1;
    case 5: return DBGrid1;
    case 6: return DBGrid2;
    case 7: return zebdbgrid5;
    case 8: return DBGrid3;
    case 9: return options.month ? AdvStringGrid2 : AdvStringGrid1;
    default: return nullptr;
    }
}

const RunLabel* FormOrlimar::runLabelOf(const QWidget* output) const {
    const auto it = runLabels_.find(output);
    return it == runLabels_.end() ? nullptr : &it->second;
}

}  // namespace ui
