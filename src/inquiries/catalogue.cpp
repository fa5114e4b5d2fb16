/*
 * Lists the inquiries and runs them. An entry says whether it fills a table, a grid or both, how
 * its columns look, how it treats costs and which function does the work. A caller finds an entry
 * by name or tab, lets defineTable prepare the table where there is one, and calls runInquiry();
 * shownTables() then turns the output into text, leaving out the columns the cost level hides.
 * runToTables() takes that path from defineTable on in one call.
 */
#include "inquiries/catalogue.h"

#include "inquiries/documents.h"
#include "inquiries/ledger.h"
#include "inquiries/order_history.h"
#include "inquiries/product.h"
#include "inquiries/product_card.h"
#include "inquiries/store_sales.h"
#include "inquiries/summary.h"
#include "inquiries/transfers.h"
#include "inquiries/yearly.h"

namespace inquiries {

namespace {

const QString kWithheldSummary = QStringLiteral("成本管制中：不提供匯整資料");

// Cells are addressed column first, then row. Row 0 holds the titles and gridRows counts only the
// rows below it, hence 1 here with a row count of 2.
void productName(const Request& rq, Output& out) {
    CellGrid& grid = *out.grid;
    grid.setColCount(1);
    grid.setRowCount(2);
    grid.setCell(0, 0, QStringLiteral("商品名稱"));
    grid.setCell(0, 1, productNameById(rq.session, rq.key));
    out.gridRows = 1;
}

// The figures go into a grid of three periods by quantity, amount and average
// price; today's till lines into the table, read between today's figures
// and the month's as the window always did.
void storeSales(const Request& rq, Output& out) {
    CellGrid& grid = *out.grid;
    grid.setColCount(4);
    grid.setRowCount(4);
    const QStringList titles = {QString(), "數量", "金額", "均單價"};
    for (int c = 0; c < titles.size(); ++c) grid.setCell(c, 0, titles[c]);
    // With a combined result all three rows come from it. Without one, each period() call below
    // runs its own query, so the order of the calls is then the order of the reads.
    const std::optional<AllPeriodFigures> all = allPeriodFigures(rq.session, rq.key, rq.today, rq.options.warehouse);
    auto period = [&](Period p, int row, const char* label) {
        const PeriodFigures f = !all                  ? periodFigures(rq.session, rq.key, p, rq.today, rq.options.warehouse)
                                : p == Period::Today ? all->today
                                : p == Period::Month ? all->month
                                                     : all->last90Days;
        grid.setCell(0, row, QString::fromUtf8(label));
        grid.setCell(1, row, f.quantity);
        grid.setCell(2, row, f.amount);
        grid.setCell(3, row, f.average);
    };
    period(Period::Today, 1, "今日銷售");
    openTillLines(*out.table, rq.session, rq.key, rq.today, rq.options.warehouse);
    period(Period::Month, 2, "本月銷售");
    period(Period::Last90Days, 3, "90天銷售");
    out.gridRows = 3;
}

void stockSummary(const Request& rq, Output& out) {
    // The flags carry this error instead of raising it when they are made; it comes out here,
    // before taxCost is used.
    if (rq.flags.taxCostError) throw db::FileError(*rq.flags.taxCostError);
    out.gridRows = runStockSummary(rq.session, rq.key, rq.flags.taxCost, *out.grid);
}

// A chosen month takes precedence and the year is then ignored. The day grid reports 31 rows
// whatever the month's length.
void yearlySales(const Request& rq, Output& out) {
    if (rq.options.month) {
        fillDayGrid(rq.session, *out.grid, *rq.options.month, rq.key);
        out.gridRows = 31;
    } else {
        fillMonthGrid(rq.session, *out.grid, rq.options.year, rq.key);
        out.gridRows = 12;
    }
}

HistoryChoice historyChoice(const Request& rq) { return rq.options.all ? HistoryChoice::All : HistoryChoice::Recent; }

using TableOpener = void (*)(db::ClientTable&, db::Session&, const QString&);
// Fits an opener that needs only the table, session and key to the run signature. It dereferences
// out.table, so an entry using it must be marked as producing a table.
std::function<void(const Request&, Output&)> opens(TableOpener open) {
    return [open](const Request& rq, Output& out) { open(*out.table, rq.session, rq.key); };
}

// The table and grid flags must match what the run function writes to: runToTables() passes a null
// pointer for a part the entry does not claim, and the functions here dereference theirs without a
// check.
std::vector<Inquiry> makeCatalogue() {
    const bool table = true, grid = true;
    return {
        {"name", kNameTab, !table, grid, {}, CostRule::Open, {}, productName},
        {"receiving", kReceivingTab, table, !grid, receivingColumns(), CostRule::Hidden, {}, opens(openReceivingDocuments)},
        {"sales", kSalesTab, table, !grid, salesColumns(), CostRule::Open, {}, opens(openSalesDocuments)},
        {"store-sales", kStoreSalesTab, table, grid, {}, CostRule::Open, {}, storeSales},
        {"requests", kRequestsTab, table, !grid, transferRequestColumns(), CostRule::Open, {}, opens(openTransferRequests)},
        {"summary", kSummaryTab, !table, grid, {}, CostRule::Withheld, {}, stockSummary},
        {"ledger", kLedgerTab, table, !grid, ledgerColumns(), CostRule::Hidden, defineLedgerTable,
         [](const Request& rq, Output& out) { runStockLedger(rq.session, *out.table, rq.key, rq.flags.costControl); }},
        {"purchases", kPurchasesTab, table, !grid, purchaseListColumns(), CostRule::Hidden,
         [](db::ClientTable& t) { t.setStoredFields(purchaseListFields()); },
         [](const Request& rq, Output& out) { openPurchaseList(*out.table, rq.session, rq.key, historyChoice(rq)); }},
        {"transfers", kTransfersTab, table, !grid, warehouseTransferColumns(), CostRule::Open, {},
         opens(openWarehouseTransfers)},
        {"orders", kOrdersTab, table, !grid, orderListColumns(), CostRule::Open,
         [](db::ClientTable& t) { t.setStoredFields(orderListFields()); },
         [](const Request& rq, Output& out) { openOrderList(*out.table, rq.session, rq.key, historyChoice(rq)); }},
        {"yearly", kYearlyTab, !table, grid, {}, CostRule::Open, {}, yearlySales},
        {"card", kCardTab, !table, grid, {}, CostRule::Open, {}, runProductCard},
    };
}

}  // namespace

// Built on the first call and never changed, so the pointers and references the lookups below
// return stay good while the program runs.
const std::vector<Inquiry>& catalogue() {
    static const std::vector<Inquiry> entries = makeCatalogue();  // immutable once built
    return entries;
}

// The position in the array is the tab number, so the order of the captions matters. The card tab
// is tested first, and any other number outside 0 to 9 gets the product name caption.
QString tabCaption(int tab) {
    static const char* const captions[] = {"進項資料", "銷項資料", "門市銷售", "調撥需求", "匯整資料",
                                           "存量明細", "採購記錄", "分倉調撥", "銷售訂單", "年度銷售"};
    if (tab == kCardTab) return QStringLiteral("商品卡");
    if (tab < 0 || tab >= int(std::size(captions))) return QStringLiteral("商品名稱");
    return QString::fromUtf8(captions[tab]);
}

const Inquiry* findInquiry(const QString& name) {
    for (const Inquiry& in : catalogue())
        if (in.name == name) return &in;
    return nullptr;
}

// A negative tab finds nothing, even if an entry carries that same number; such an entry is
// reached by name.
const Inquiry* inquiryOfTab(int tab) {
    for (const Inquiry& in : catalogue())
        if (in.tab == tab && tab >= 0) return &in;
    return nullptr;
}

// For callers that cannot go on without the entry: an unknown name throws, where findInquiry()
// returns null.
const Inquiry& inquiryNamed(const QString& name) {
    if (const Inquiry* in = findInquiry(name)) return *in;
    throw db::Error(QStringLiteral("unknown inquiry %1").arg(name));
}

void runInquiry(const Inquiry& inquiry, const Request& request, Output& output) {
    // Refused before the output is touched or anything is read. Entries marked Hidden do run;
    // their cost columns are dropped later, in shownFields().
    if (inquiry.costRule == CostRule::Withheld && request.flags.costControl != 0) throw CostWithheld(kWithheldSummary);
    // Cleared so that a reused Output does not keep the row count of an earlier run when this one
    // fills only a table or throws.
    output.gridRows = 0;
    inquiry.run(request, output);
}

// costStrict has a say only while cost control is on; with costControl 0 the level is Open
// whatever it holds.
CostLevel costLevel(const settings::Flags& flags) {
    if (flags.costControl == 0) return CostLevel::Open;
    return flags.costStrict ? CostLevel::Strict : CostLevel::Figures;
}

// Width 0 hides a column at every level. A costFigure column shows at Open alone; one that merely
// revealsCost also shows at Figures and goes only at Strict.
bool columnShows(const ColumnLook& look, CostLevel level) {
    if (look.width == 0) return false;
    if (look.costFigure && level != CostLevel::Open) return false;
    return !(look.revealsCost && level == CostLevel::Strict);
}

// The first column's field name decides for the whole layout. If it is set, columns are found by
// name and shown in layout order; if not, look n describes field n. With 3 looks and 5 fields,
// fields 3 and 4 take a default look and their own labels.
ShownFields shownFields(const Inquiry& inquiry, const db::ClientTable& table, CostLevel level) {
    ShownFields shown;
    const bool ownColumns = !inquiry.columns.empty() && !inquiry.columns.front().field.isEmpty();
    if (ownColumns) {
        for (const ColumnLook& look : inquiry.columns) {
            // Tested before the lookup, so a hidden column's field is not required of the table.
            if (!columnShows(look, level)) continue;
            shown.fields.push_back(table.requireField(look.field));
            shown.titles << look.title;
            shown.widths.push_back(look.width);
        }
        return shown;
    }
    for (int f = 0; f < int(table.fields().size()); ++f) {
        ColumnLook look;  // a field past the layout shows under its own label
        if (size_t(f) < inquiry.columns.size()) look = inquiry.columns[size_t(f)];
        else look.title = table.fields()[size_t(f)].label();
        if (!columnShows(look, level)) continue;
        shown.fields.push_back(f);
        shown.titles << look.title;
        shown.widths.push_back(look.width);
    }
    return shown;
}

// The grid comes first, then the table; the naming at the end relies on that order. The level
// filters table columns only, and grid cells are copied as the run wrote them.
std::vector<db::TextTable> shownTables(const Inquiry& inquiry, const Output& output, CostLevel level) {
    std::vector<db::TextTable> tables;
    if (inquiry.producesGrid && output.grid) {
        const CellGrid& grid = *output.grid;
        db::TextTable t;
        for (int c = 0; c < grid.colCount(); ++c) t.titles << grid.cell(c, 0);
        // Row 0 went into the titles. Both limits hold: store sales with gridRows 3 in a grid of 4
        // rows gives rows 1 to 3, and a gridRows beyond the grid stops at its last row.
        for (int r = 1; r <= output.gridRows && r < grid.rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < grid.colCount(); ++c) row << grid.cell(c, r);
            t.rows.push_back(row);
        }
        tables.push_back(t);
    }
    if (inquiry.producesTable && output.table) {
        const db::ClientTable& table = *output.table;
        const ShownFields shown = shownFields(inquiry, table, level);
        db::TextTable t;
        t.titles = shown.titles;
        for (int r = 0; r < table.rowCount(); ++r) {
            QStringList row;
            for (int f : shown.fields) row << table.valueAt(r, f).text();
            t.rows.push_back(row);
        }
        tables.push_back(t);
    }
    if (tables.size() == 2) {  // store sales: the figures, then the till lines
        tables[0].name = QStringLiteral("figures");
        tables[1].name = QStringLiteral("lines");
    }
    return tables;
}

std::vector<db::TextTable> runToTables(const Inquiry& inquiry, const Request& request) {
    db::ClientTable table(QStringLiteral("ClientDataSet"));
    TextGrid grid;
    // The stored fields must be in place before the run fills the table.
    if (inquiry.defineTable) inquiry.defineTable(table);
    Output output{inquiry.producesTable ? &table : nullptr, inquiry.producesGrid ? &grid : nullptr};
    runInquiry(inquiry, request, output);
    // The result is text copied out of the local table and grid, so nothing in it refers to them
    // after the return.
    return shownTables(inquiry, output, costLevel(request.flags));
}

}  // namespace inquiries
