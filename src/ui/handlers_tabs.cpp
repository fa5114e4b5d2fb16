// The handlers of the tabs' own buttons and grids.
#include "ui/form_orlimar.h"

#include "grids/data_grid.h"
#include "grids/lookup_combo.h"
#include "grids/string_grid.h"
#include "inquiries/catalogue.h"
#include "inquiries/store_sales.h"
#include "ui/figure_boxes.h"
#include "ui/grid_layout.h"
#include "ui/radio_group.h"
#include "ui/string_grid_cells.h"

#include <QLineEdit>

namespace ui {

namespace {

// Rows of a yearly grid under its titles, as the grid shows them: one a
// month or a day, each named in its first column.
int shownRows(const grids::StringGrid& grid) {
    int rows = 0;
    // Row 0 holds the titles. A blank row is skipped and does not end the count: names in rows 1
    // to 12 and an empty row 13 give 12.
    for (int r = 1; r < grid.rowCountCells(); ++r)
        if (!grid.cell(0, r).isEmpty()) ++rows;
    return rows;
}

// The radio group's choice; nullopt when none is checked (nothing runs).
std::optional<inquiries::Options> historyChoice(int itemIndex) {
    // Item 0 leaves options.all false and item 1 sets it; every other index, such as -1, gives
    // nullopt and the callers skip the run.
    if (itemIndex != 0 && itemIndex != 1) return std::nullopt;
    inquiries::Options options;
    options.all = itemIndex == 1;
    return options;
}
}  // namespace

// Shared by two buttons: SpeedButton1Click passes nullopt, SpeedButton6Click the text of the
// combo. One run is given both the table and the nine edit boxes, which go in as three groups of
// three.
void FormOrlimar::refreshStoreSales(const inquiries::Warehouse& warehouse) {
    FigureBoxes figures({{{Edit3, Edit4, Edit5}, {Edit6, Edit7, Edit8}, {Edit9, Edit10, Edit11}}});
    inquiries::Options options;
    options.warehouse = warehouse;
    runInquiryInto(*inquiries::inquiryOfTab(inquiries::kStoreSalesTab), options, ClientDataSet3, &figures);
}

void FormOrlimar::SpeedButton6Click() {
    inquiry(inquiries::kStoreSalesTab, [this] { refreshStoreSales(wwDBLookupCombo1->text()); },
            [this] { return ClientDataSet3->rowCount(); });
}

// Loads the list when the combo is about to open and CDS_Stock is not active yet; later openings
// return at once while it stays active.
void FormOrlimar::wwDBLookupCombo1BeforeDropDown() {
    guarded([this] {
        if (CDS_Stock->isActive()) return;
        auto fresh = std::make_shared<db::ClientTable>(CDS_Stock->name());
        CDS_Stock->copyInto(*fresh);
        // The work fills a separate table, so CDS_Stock is not touched from the other thread. The
        // shared_ptr is captured by value and keeps that table alive for as long as the work
        // exists.
        offThread(QStringLiteral("讀取 倉庫清單"), [fresh](db::Session& s) { inquiries::openWarehouseList(*fresh, s); });
        CDS_Stock->takeContentsFrom(*fresh);
    });
}

// The count given to inquiry leaves two of the grid's rows out: a grid of 14 rows reports 12.
void FormOrlimar::SpeedButton2Click() {
    inquiry(inquiries::kSummaryTab,
        [this] {
            StringGridCells cells(*StringGrid1);
            runInquiryInto(*inquiries::inquiryOfTab(inquiries::kSummaryTab), {}, nullptr, &cells);
            StringGrid1->widenColumnsToContents();  // the key-in times are wider than the layout's columns
        },
        [this] { return StringGrid1->rowCountCells() - 2; });
}

void FormOrlimar::SpeedButton3Click() {
    inquiry(inquiries::kLedgerTab, [this] { runIntoGrid(inquiries::kLedgerTab, *tempCDS, *DBGrid1); }, [this] { return tempCDS->rowCount(); });
}

// Showing the page runs the purchases inquiry at once, with whatever RadioGroup1 has checked.
void FormOrlimar::TabSheet7Show() { SpeedButton4Click(); }

void FormOrlimar::SpeedButton4Click() {
    inquiry(inquiries::kPurchasesTab,
        [this] {
            const inquiries::Inquiry& purchases = *inquiries::inquiryOfTab(inquiries::kPurchasesTab);
            if (const auto choice = historyChoice(RadioGroup1->itemIndex()))
                runInquiryInto(purchases, *choice, CDS_BuyList, nullptr);
            // Stands outside the if, so the cost columns follow flags_.costControl even when no
            // radio button is checked and nothing ran.
            applyCostControl(*DBGrid2, purchases.columns, flags_.costControl);
        },
        [this] { return CDS_BuyList->rowCount(); });
}

// With nothing checked in RadioGroup2 the table is left as it was, and the count is that of the
// rows it already holds.
void FormOrlimar::SpeedButton5Click() {
    inquiry(inquiries::kOrdersTab,
        [this] {
            if (const auto choice = historyChoice(RadioGroup2->itemIndex()))
                runInquiryInto(*inquiries::inquiryOfTab(inquiries::kOrdersTab), *choice, CDS_OrdList, nullptr);
        },
        [this] { return CDS_OrdList->rowCount(); });
}

// The year goes in as the text typed. The first column of the grid filled here is where
// AdvStringGrid1ClickCell takes its month from.
void FormOrlimar::SpeedButton7Click() {
    inquiry(inquiries::kYearlyTab,
        [this] {
            StringGridCells cells(*AdvStringGrid1);
            inquiries::Options options;
            options.year = Edit_Year->text();
            runInquiryInto(*inquiries::inquiryOfTab(inquiries::kYearlyTab), options, nullptr, &cells);
        },
        [this] { return shownRows(*AdvStringGrid1); });
}

void FormOrlimar::AdvStringGrid1Click() {}

// Runs the inquiry of SpeedButton7Click with a month in place of the year, into the second grid.
// The month is the first cell of the clicked row, whichever column was clicked.
void FormOrlimar::AdvStringGrid1ClickCell(int row, int) {
    inquiry(inquiries::kYearlyTab,
        [this, row] {
            StringGridCells cells(*AdvStringGrid2);
            inquiries::Options options;
            options.month = AdvStringGrid1->cell(0, row);
            runInquiryInto(*inquiries::inquiryOfTab(inquiries::kYearlyTab), options, nullptr, &cells);
        },
        [this] { return shownRows(*AdvStringGrid2); });
}

}  // namespace ui
