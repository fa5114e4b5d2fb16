#include "inquiries/product_card.h"

#include "inquiries/key_resolution.h"
#include "inquiries/product.h"
#include "inquiries/summary.h"

#include "db/error.h"

namespace inquiries {

namespace {

// Columns of the summary's grid.
constexpr int kFlagColumn = 0, kDateColumn = 1, kQuantityColumn = 3, kStockColumn = 6;

struct Movements {
    QString stock;  // the last closing stock; "" when the summary has no row
    QString receiptDate, receiptQuantity;
    QString saleDate;
};

// A receipt brings stock in from a supplier ("進貨", not its return); a sale
// takes it out to a customer ("銷貨", "銷門市", not a customer's return).
Movements movementsOf(const CellGrid& summary, int rows) {
    Movements m;
    for (int r = 1; r <= rows; ++r) {
        const QString flag = summary.cell(kFlagColumn, r);
        const double quantity = summary.cell(kQuantityColumn, r).toDouble();
        if (flag.startsWith(QStringLiteral("進貨")) && quantity > 0) {
            m.receiptDate = summary.cell(kDateColumn, r);
            m.receiptQuantity = summary.cell(kQuantityColumn, r);
        }
        if (flag.startsWith(QStringLiteral("銷")) && quantity < 0) m.saleDate = summary.cell(kDateColumn, r);
    }
    if (rows > 0) m.stock = summary.cell(kStockColumn, rows);
    return m;
}

}  // namespace

const QStringList& productCardTitles() {
    static const QStringList titles = {QStringLiteral("項目"), QStringLiteral("內容"), QStringLiteral("出處")};
    return titles;
}

void runProductCard(const Request& rq, Output& out) {
    const KeyResolution resolution = resolveKey(rq.session, rq.key);
    const KeyProduct* product = resolution.one();
    if (!product && resolution.products.size() > 1) throw SeveralProducts(rq.key, resolution);
    if (!product) throw ProductNotFound(rq.key);

    // The summary's closing stock does not depend on how receipts are
    // valued, so the card reads it whatever the tax-cost flag, and under cost
    // control too: only the quantity leaves this function.
    TextGrid summary;
    Movements moved;
    try {
        moved = movementsOf(summary, runStockSummary(rq.session, product->id, 0, summary));
    } catch (const db::ConversionError&) {
        // No opening cost or an empty quantity: the summary has no running
        // stock to give (its tab fails with this error), and the card shows
        // the rest without the stock and movements.
    }

    // The store figures of all stores, as the store-sales tab shows them.
    const Inquiry& storeSales = inquiryNamed(QStringLiteral("store-sales"));
    db::ClientTable tillLines(QStringLiteral("ClientDataSet"));
    TextGrid figures;
    Output storeOut{&tillLines, &figures};
    runInquiry(storeSales, {rq.session, product->id, {}, rq.flags, rq.today}, storeOut);

    const QString summaryTab = tabCaption(rq.flags.costControl ? kLedgerTab : kSummaryTab);
    const QString storeTab = tabCaption(kStoreSalesTab);
    const QString ledgerTab = tabCaption(kLedgerTab);
    struct Row {
        QString item, value, from;
    };
    std::vector<Row> rows = {
        {QStringLiteral("單品編號"), product->id, {}},
        {QStringLiteral("商品名稱"), product->name, {}},
        {QStringLiteral("品號條碼"), product->barcode, {}},
        {QStringLiteral("售價"), product->price, ledgerTab},
        {QStringLiteral("庫存"), moved.stock, summaryTab},
    };
    // Rows 1 to 3 of the store figures: today, this month, the last 90 days;
    // columns 1 and 2: quantity and amount.
    const QString periods[] = {QStringLiteral("今日"), QStringLiteral("本月"), QStringLiteral("90天")};
    for (int p = 0; p < 3; ++p) {
        rows.push_back({periods[p] + QStringLiteral("銷售數量"), figures.cell(1, p + 1), storeTab});
        rows.push_back({periods[p] + QStringLiteral("銷售金額"), figures.cell(2, p + 1), storeTab});
    }
    rows.push_back({QStringLiteral("最近進貨日期"), moved.receiptDate, tabCaption(kReceivingTab)});
    rows.push_back({QStringLiteral("最近進貨數量"), moved.receiptQuantity, tabCaption(kReceivingTab)});
    rows.push_back({QStringLiteral("最近銷售日期"), moved.saleDate, ledgerTab});

    CellGrid& grid = *out.grid;
    const QStringList& titles = productCardTitles();
    grid.setColCount(int(titles.size()));
    grid.setRowCount(int(rows.size()) + 1);
    for (int c = 0; c < titles.size(); ++c) grid.setCell(c, 0, titles[c]);
    for (int r = 0; r < int(rows.size()); ++r) {
        grid.setCell(0, r + 1, rows[size_t(r)].item);
        grid.setCell(1, r + 1, rows[size_t(r)].value);
        grid.setCell(2, r + 1, rows[size_t(r)].from);
    }
    out.gridRows = int(rows.size());
}

}  // namespace inquiries
