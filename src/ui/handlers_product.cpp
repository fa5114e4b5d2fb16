// Choosing the product and running the inquiry of the active tab.
#include "ui/form_orlimar.h"

#include "inquiries/documents.h"
#include "inquiries/product.h"
#include "inquiries/transfers.h"
#include "ui/grid_layout.h"

#include <QLineEdit>
#include <QTabWidget>

namespace ui {

namespace {
enum TabIndex { kReceiving = 0, kSales = 1, kStoreSales = 2, kRequests = 3, kPurchases = 6, kTransfers = 7 };
}  // namespace

void FormOrlimar::Edit1KeyDown(int key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;  // Enter, whatever the modifiers
    guarded([this] {
        Edit2->setText(inquiries::productNameById(*SQLQuery1, productKey()));
        SpeedButton1Click();
    });
}

void FormOrlimar::Edit1Exit() {
    guarded([this] {
        const inquiries::ProductMatch match = inquiries::productByIdOrBarcode(*SQLQuery1, productKey());
        Edit2->setText(match.name);
        Edit1->setText(match.id);
    });
}

void FormOrlimar::Edit1DblClick() {}

void FormOrlimar::PageControl1Change() { SpeedButton1Click(); }

void FormOrlimar::SpeedButton1Click() {
    inquiry([this] {
        const QString key = productKey();
        switch (PageControl1->currentIndex()) {
        case kReceiving:
            inquiries::openReceivingDocuments(*ClientDataSet1, *session_, key);
            applyColumnLayout(*zebdbgrid1, inquiries::receivingColumns(), flags_.costControl);
            break;
        case kSales:
            inquiries::openSalesDocuments(*ClientDataSet2, *session_, key);
            applyColumnLayout(*zebdbgrid2, inquiries::salesColumns(), std::nullopt);
            break;
        case kStoreSales:
            refreshStoreSales(std::nullopt);
            break;
        case kRequests:
            inquiries::openTransferRequests(*ClientDataSet4, *session_, key);
            applyColumnLayout(*zebdbgrid4, inquiries::transferRequestColumns(), std::nullopt);
            break;
        case kTransfers:
            inquiries::openWarehouseTransfers(*ClientDataSet5, *session_, key);
            applyColumnLayout(*zebdbgrid5, inquiries::warehouseTransferColumns(), std::nullopt);
            break;
        default:
            break;  // those tabs have their own buttons
        }
    }, [this] { return activeTableRows(); });
}

// The rows the product bar's inquiry showed on the active tab; -1 where it runs nothing.
int FormOrlimar::activeTableRows() const {
    switch (PageControl1->currentIndex()) {
    case kReceiving: return ClientDataSet1->rowCount();
    case kSales: return ClientDataSet2->rowCount();
    case kStoreSales: return ClientDataSet3->rowCount();
    case kRequests: return ClientDataSet4->rowCount();
    case kTransfers: return ClientDataSet5->rowCount();
    default: return -1;
    }
}

}  // namespace ui
