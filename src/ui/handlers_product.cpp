// Choosing the product and running the inquiry of the active tab.
#include "ui/form_orlimar.h"

#include "grids/data_grid.h"
#include "inquiries/catalogue.h"
#include "inquiries/product.h"
#include "inquiries/product_search.h"
#include "ui/grid_layout.h"
#include "ui/product_search_box.h"

#include <QLineEdit>
#include <QTabWidget>

namespace ui {

void FormOrlimar::Edit1KeyDown(int key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;  // Enter, whatever the modifiers
    guarded([this] {
        const QString key = productKey();
        const std::optional<QString> name = offThreadValue<std::optional<QString>>(
            QStringLiteral("查詢 商品名稱"), [key](db::Session& s) { return inquiries::findProductName(s, key); });
        rememberLookup(key, name);
        Edit2->setText(name.value_or(QString()));
        SpeedButton1Click();
    });
}

void FormOrlimar::Edit1Exit() {
    guarded([this] {
        const QString key = productKey();
        const inquiries::ProductMatch match = offThreadValue<inquiries::ProductMatch>(
            QStringLiteral("查詢 商品名稱"), [key](db::Session& s) { return inquiries::productByIdOrBarcode(s, key); });
        Edit2->setText(match.name);
        Edit1->setText(match.id);
        if (!match.id.isEmpty()) rememberLookup(match.id, match.name);
    });
}

void FormOrlimar::Edit1DblClick() {}

void FormOrlimar::SearchButtonClick() {
    if (!guarded([this] {
            SearchBox->setProducts(offThreadValue<inquiries::ProductList>(
                QStringLiteral("讀取 商品清單"), [](db::Session& s) { return inquiries::ProductList::load(s); }));
        }))
        return;
    SearchBox->start();
}

void FormOrlimar::ProductPicked(const QString& id, const QString& name) {
    Edit1->setText(id);
    Edit2->setText(name);
    // Back to this window before the run: its events are handled while the
    // run waits, the search box's own activation among them.
    activateWindow();
    Edit1->setFocus(Qt::OtherFocusReason);
    Edit1KeyDown(Qt::Key_Return, Qt::NoModifier);
}

void FormOrlimar::PageControl1Change() { SpeedButton1Click(); }

void FormOrlimar::SpeedButton1Click() {
    const int tab = PageControl1->currentIndex();
    inquiry(tab, [this, tab] {
        switch (tab) {
        case inquiries::kReceivingTab: runIntoGrid(tab, *ClientDataSet1, *zebdbgrid1); break;
        case inquiries::kSalesTab: runIntoGrid(tab, *ClientDataSet2, *zebdbgrid2); break;
        case inquiries::kStoreSalesTab: refreshStoreSales(std::nullopt); break;
        case inquiries::kRequestsTab: runIntoGrid(tab, *ClientDataSet4, *zebdbgrid4); break;
        case inquiries::kTransfersTab: runIntoGrid(tab, *ClientDataSet5, *zebdbgrid5); break;
        default: break;  // those tabs have their own buttons
        }
    }, [this] { return activeTableRows(); });
}

void FormOrlimar::runIntoGrid(int tab, db::ClientTable& table, grids::DataGrid& grid, inquiries::Options options) {
    const inquiries::Inquiry& in = *inquiries::inquiryOfTab(tab);
    // The grid's titles, widths and hidden cost columns are the layout's
    // however the run ended: a failed one leaves no field names as titles.
    try {
        runInquiryInto(in, std::move(options), &table, nullptr);
    } catch (...) {
        applyColumnLayout(grid, in.columns, flags_.costControl);
        throw;
    }
    applyColumnLayout(grid, in.columns, flags_.costControl);
}

// The rows the product bar's inquiry showed on the active tab; -1 where it runs nothing.
int FormOrlimar::activeTableRows() const {
    switch (PageControl1->currentIndex()) {
    case inquiries::kReceivingTab: return ClientDataSet1->rowCount();
    case inquiries::kSalesTab: return ClientDataSet2->rowCount();
    case inquiries::kStoreSalesTab: return ClientDataSet3->rowCount();
    case inquiries::kRequestsTab: return ClientDataSet4->rowCount();
    case inquiries::kTransfersTab: return ClientDataSet5->rowCount();
    default: return -1;
    }
}

}  // namespace ui
