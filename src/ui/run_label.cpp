// Each grid's run record, kept when its inquiry finished.
#include "ui/run_label.h"

#include "db/client_table.h"
#include "db/error.h"
#include "grids/data_grid.h"
#include "grids/string_grid.h"
#include "inquiries/key_resolution.h"
#include "inquiries/product.h"
#include "ui/form_orlimar.h"

#include <QLineEdit>
#include <QTabWidget>

namespace ui {

void FormOrlimar::recordRun(int tab) {
    RunLabel label;
    label.tab = tab;
    label.caption = PageControl1->tabText(tab);
    label.key = productKey();
    label.options = lastOptions_;
    label.at = QDateTime(options_.clock(), QTime::currentTime());
    label.productId = label.key;
    label.productName = Edit2->text();
    QString askById;
    // Enter looks the key up by id alone (that look-up is kept and serves
    // here); a barcode leaves the name box empty though the inquiries found
    // the product by it, so only then is the product looked up by barcode.
    try {
        if (const std::optional<QString>& name = productNameOf(label.key)) {
            label.productName = *name;
        } else {
            const QString key = label.key;
            const inquiries::KeyResolution resolution = offThreadValue<inquiries::KeyResolution>(
                QStringLiteral("查詢 商品名稱"), [key](db::Session& s) { return inquiries::resolveKey(s, key); });
            // A barcode of several products names the first, as leaving the box does.
            const inquiries::KeyProduct* product = resolution.one();
            if (!product && resolution.kind == inquiries::KeyResolution::Kind::Barcode) product = &resolution.products.front();
            if (product) {
                label.productId = product->id;
                label.productName = product->name;
                label.keyWord = resolution.keyWord();
            }
            // The tab matched ids alone: the strip says whose key it was.
            if (const inquiries::Inquiry* inquiry = inquiries::inquiryOfTab(tab))
                askById = inquiries::askByIdText(*inquiry, resolution, key);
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
        run->askById = askById;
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
