// The handlers of the tabs' own buttons and grids.
#include "ui/form_orlimar.h"

#include "grids/data_grid.h"
#include "grids/lookup_combo.h"
#include "grids/string_grid.h"
#include "inquiries/ledger.h"
#include "inquiries/order_history.h"
#include "inquiries/summary.h"
#include "inquiries/yearly.h"
#include "ui/grid_layout.h"
#include "ui/radio_group.h"
#include "ui/string_grid_cells.h"

#include <QLineEdit>

namespace ui {

namespace {
std::optional<inquiries::HistoryChoice> historyChoice(int itemIndex) {
    if (itemIndex == 0) return inquiries::HistoryChoice::Recent;
    if (itemIndex == 1) return inquiries::HistoryChoice::All;
    return std::nullopt;
}
}  // namespace

void FormOrlimar::refreshStoreSales(const inquiries::Warehouse& warehouse) {
    const QString key = productKey();
    const QDate today = options_.clock();
    auto show = [&](inquiries::Period period, QLineEdit* qty, QLineEdit* amount, QLineEdit* average) {
        const inquiries::PeriodFigures f = inquiries::periodFigures(*SQLQuery1, key, period, today, warehouse);
        qty->setText(f.quantity);
        amount->setText(f.amount);
        average->setText(f.average);
    };
    show(inquiries::Period::Today, Edit3, Edit4, Edit5);
    inquiries::openTillLines(*ClientDataSet3, *session_, key, today, warehouse);
    show(inquiries::Period::Month, Edit6, Edit7, Edit8);
    show(inquiries::Period::Last90Days, Edit9, Edit10, Edit11);
}

void FormOrlimar::SpeedButton6Click() {
    inquiry([this] { refreshStoreSales(wwDBLookupCombo1->text()); }, [this] { return ClientDataSet3->rowCount(); });
}

void FormOrlimar::wwDBLookupCombo1BeforeDropDown() {
    guarded([this] {
        if (!CDS_Stock->isActive()) inquiries::openWarehouseList(*CDS_Stock, *session_);
    });
}

void FormOrlimar::SpeedButton2Click() {
    inquiry(
        [this] {
            StringGridCells cells(*StringGrid1);
            inquiries::runStockSummary(*SQLQueryT, *SQLQuery1, productKey(), flags_.taxCost, cells);
        },
        [this] { return StringGrid1->rowCountCells() - 2; });
}

void FormOrlimar::SpeedButton3Click() {
    inquiry(
        [this] {
            inquiries::runStockLedger(*SQLQueryT, *SQLQuery2, *SQLQuery1, *tempCDS, productKey());
            applyColumnLayout(*DBGrid1, inquiries::ledgerColumns(), flags_.costControl);
        },
        [this] { return tempCDS->rowCount(); });
}

void FormOrlimar::TabSheet7Show() { SpeedButton4Click(); }

void FormOrlimar::SpeedButton4Click() {
    inquiry(
        [this] {
            if (const auto choice = historyChoice(RadioGroup1->itemIndex()))
                inquiries::openPurchaseList(*CDS_BuyList, *session_, productKey(), *choice);
            DBGrid2->setColumnVisible(inquiries::kPurchasePriceColumn, flags_.costControl == 0);
        },
        [this] { return CDS_BuyList->rowCount(); });
}

void FormOrlimar::SpeedButton5Click() {
    inquiry(
        [this] {
            if (const auto choice = historyChoice(RadioGroup2->itemIndex()))
                inquiries::openOrderList(*CDS_OrdList, *session_, productKey(), *choice);
        },
        [this] { return CDS_OrdList->rowCount(); });
}

void FormOrlimar::SpeedButton7Click() {
    inquiry(
        [this] {
            StringGridCells cells(*AdvStringGrid1);
            inquiries::fillMonthGrid(*SQLQuery2, cells, Edit_Year->text(), productKey());
        },
        [] { return 12; });
}

void FormOrlimar::AdvStringGrid1Click() {}

void FormOrlimar::AdvStringGrid1ClickCell(int row, int) {
    inquiry(
        [this, row] {
            StringGridCells cells(*AdvStringGrid2);
            inquiries::fillDayGrid(*SQLQuery2, cells, AdvStringGrid1->cell(0, row), productKey());
        },
        [] { return 31; });
}

}  // namespace ui
