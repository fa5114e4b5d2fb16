#include "report/inquiry_report.h"

#include "db/client_table.h"
#include "db/error.h"
#include "db/query.h"
#include "inquiries/documents.h"
#include "inquiries/ledger.h"
#include "inquiries/order_history.h"
#include "inquiries/product.h"
#include "inquiries/store_sales.h"
#include "inquiries/summary.h"
#include "inquiries/transfers.h"
#include "inquiries/yearly.h"

namespace report {

namespace {

// A grid without stored columns: one column per field, titled by position.
TextTable tableOf(const db::ClientTable& table, const inquiries::ColumnLayout& layout, int costControl) {
    std::vector<int> shown;
    TextTable t;
    for (int f = 0; f < int(table.fields().size()); ++f) {
        const bool laidOut = size_t(f) < layout.size();
        const inquiries::ColumnLook look = laidOut ? layout[size_t(f)] : inquiries::ColumnLook{table.fields()[size_t(f)].label()};
        if ((look.hiddenUnderCostControl && costControl != 0) || look.width == 0) continue;
        shown.push_back(f);
        t.titles << look.title;
    }
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList row;
        for (int f : shown) row << table.valueAt(r, f).text();
        t.rows.push_back(row);
    }
    return t;
}

// A grid with stored columns: the named fields in column order, titled by their labels.
TextTable storedColumnsOf(const db::ClientTable& table, const QStringList& columns, int hiddenColumn) {
    TextTable t;
    std::vector<int> shown;
    for (int c = 0; c < columns.size(); ++c) {
        if (c == hiddenColumn) continue;
        const int f = table.requireField(columns[c]);
        shown.push_back(f);
        t.titles << table.fields()[size_t(f)].label();
    }
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList row;
        for (int f : shown) row << table.valueAt(r, f).text();
        t.rows.push_back(row);
    }
    return t;
}

TextTable tableOf(const inquiries::TextGrid& grid, int lastRow) {
    TextTable t;
    for (int c = 0; c < grid.colCount(); ++c) t.titles << grid.cell(c, 0);
    for (int r = 1; r <= lastRow && r < grid.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < grid.colCount(); ++c) row << grid.cell(c, r);
        t.rows.push_back(row);
    }
    return t;
}

std::vector<TextTable> storeSales(db::Session& session, const Request& rq, const QDate& today) {
    db::Query query(session);
    TextTable figures{QStringLiteral("figures"), {QString(), "數量", "金額", "均單價"}, {}};
    auto period = [&](inquiries::Period p, const char* label) {
        const inquiries::PeriodFigures f = inquiries::periodFigures(query, rq.product, p, today, rq.warehouse);
        figures.rows.push_back({QString::fromUtf8(label), f.quantity, f.amount, f.average});
    };
    period(inquiries::Period::Today, "今日銷售");
    db::ClientTable lines(QStringLiteral("ClientDataSet3"));
    inquiries::openTillLines(lines, session, rq.product, today, rq.warehouse);
    period(inquiries::Period::Month, "本月銷售");
    period(inquiries::Period::Last90Days, "90天銷售");
    TextTable till = tableOf(lines, {}, 0);
    till.name = QStringLiteral("lines");
    return {figures, till};
}

}  // namespace

const QStringList& inquiryNames() {
    static const QStringList names = {"name",    "receiving", "sales",     "store-sales", "requests", "summary",
                                      "ledger",  "purchases", "transfers", "orders",      "yearly"};
    return names;
}

std::vector<TextTable> runInquiry(db::Session& session, const app::Flags& flags, const Request& rq, const QDate& today) {
    const QString& in = rq.inquiry;
    const QString& key = rq.product;
    if (in == "name") {
        db::Query query(session);
        return {{{}, {"商品名稱"}, {{inquiries::productNameById(query, key)}}}};
    }
    if (in == "store-sales") return storeSales(session, rq, today);
    if (in == "summary" || in == "yearly") {
        db::Query first(session);
        db::Query second(session);
        inquiries::TextGrid grid;
        if (in == "summary") {
            inquiries::runStockSummary(first, second, key, flags.taxCost, grid);
            return {tableOf(grid, grid.rowCount() - 2)};  // without the trailing empty row
        }
        if (rq.month) inquiries::fillDayGrid(first, grid, *rq.month, key);
        else inquiries::fillMonthGrid(first, grid, rq.year, key);
        return {tableOf(grid, grid.rowCount() - 1)};
    }
    db::ClientTable table(QStringLiteral("ClientDataSet"));
    const auto choice = rq.all ? inquiries::HistoryChoice::All : inquiries::HistoryChoice::Recent;
    if (in == "receiving") {
        inquiries::openReceivingDocuments(table, session, key);
        return {tableOf(table, inquiries::receivingColumns(), flags.costControl)};
    }
    if (in == "sales") {
        inquiries::openSalesDocuments(table, session, key);
        return {tableOf(table, inquiries::salesColumns(), flags.costControl)};
    }
    if (in == "requests") {
        inquiries::openTransferRequests(table, session, key);
        return {tableOf(table, inquiries::transferRequestColumns(), flags.costControl)};
    }
    if (in == "transfers") {
        inquiries::openWarehouseTransfers(table, session, key);
        return {tableOf(table, inquiries::warehouseTransferColumns(), flags.costControl)};
    }
    if (in == "ledger") {
        db::Query ledger(session), prices(session), remarks(session);
        inquiries::defineLedgerTable(table);
        inquiries::runStockLedger(ledger, prices, remarks, table, key);
        return {tableOf(table, inquiries::ledgerColumns(), flags.costControl)};
    }
    if (in == "purchases") {
        table.setStoredFields(inquiries::purchaseListFields());
        inquiries::openPurchaseList(table, session, key, choice);
        return {storedColumnsOf(table, inquiries::purchaseListColumns(),
                                flags.costControl != 0 ? inquiries::kPurchasePriceColumn : -1)};
    }
    if (in == "orders") {
        table.setStoredFields(inquiries::orderListFields());
        inquiries::openOrderList(table, session, key, choice);
        return {storedColumnsOf(table, inquiries::orderListColumns(), -1)};
    }
    throw db::Error(QStringLiteral("unknown inquiry %1").arg(in));
}

}  // namespace report
