// The product card: every figure is the figure of the tab it names, asked by
// the product's id, its barcode or a temporary id alike; under cost control
// the stock on hand is still there, as a quantity with no cost beside it.
#include "catalogue_fixture.h"
#include "every_table_rows.h"
#include "report_process.h"

#include "inquiries/key_resolution.h"
#include "inquiries/product.h"

#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// The card's rows by item: {value, tab}.
QMap<QString, QStringList> cardOf(const db::TextTable& card) {
    EXPECT_EQ(card.titles, (QStringList{"項目", "內容", "出處"}));
    QMap<QString, QStringList> items;
    for (const QStringList& row : card.rows) items.insert(row[0], {row[1], row[2]});
    return items;
}

class ProductCardTest : public ::testing::Test {
protected:
    void SetUp() override {
        plantOneOfEach(f.database, f.today);
        // An older receipt and a customer's return: the card takes the latest
        // receipt, and a return is no sale.
        f.database.exec(QStringLiteral(
            "INSERT INTO INSTORAGE_SUB (MASTERBILLID, STOCK_ID, BILL_DATE, FLAG, KEYINTIME, PROVIDER_ID, PROD_ID, "
            "QTY, GIVE_QTY, NET_COST) VALUES ('R001', 'S01', '2001/01/05', '進貨', '010105-080000 001', 'P01', "
            "'A0001', 40, 0, 8)"));
        f.database.exec(QStringLiteral(
            "INSERT INTO SALBK_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, CUST_ID, PROD_ID, QTY, AMT) "
            "VALUES ('K001', '%1', '銷貨退回', '999990-000000 001', 'C01', 'A0001', 1, 28)")
                            .arg(dateText(f.today.addDays(1))));
    }
    CatalogueFixture f;
};

TEST_F(ProductCardTest, EveryFigureIsTheFigureOfTheTabItNames) {
    const QMap<QString, QStringList> card = cardOf(f.table("card", "A0001"));
    EXPECT_EQ(card["單品編號"], (QStringList{"A0001", ""}));
    EXPECT_EQ(card["商品名稱"], (QStringList{"紅茶", ""}));
    EXPECT_EQ(card["品號條碼"], (QStringList{"4710001", ""}));
    EXPECT_EQ(card["售價"], (QStringList{"35", "存量明細"}));

    // The stock on hand: the summary's last closing stock.
    const db::TextTable summary = f.table("summary");
    ASSERT_FALSE(summary.rows.empty());
    const int stock = int(summary.titles.indexOf("期末庫存"));
    EXPECT_EQ(card["庫存"], (QStringList{summary.rows.back()[stock], "匯整資料"}));

    // The store figures of all stores, as the store-sales tab shows them.
    const db::TextTable figures = f.run("store-sales").front();
    ASSERT_EQ(figures.rows.size(), 3u);
    const char* periods[] = {"今日", "本月", "90天"};
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(periods[p]);
        EXPECT_EQ(card[QString::fromUtf8(periods[p]) + "銷售數量"], (QStringList{figures.rows[size_t(p)][1], "門市銷售"}));
        EXPECT_EQ(card[QString::fromUtf8(periods[p]) + "銷售金額"], (QStringList{figures.rows[size_t(p)][2], "門市銷售"}));
    }
    EXPECT_EQ(card["今日銷售數量"][0], "3");  // W01 2 and W02 1

    // The latest receipt (12 and 1 free) and the latest sale, the till's
    // today; the return after it is no sale.
    EXPECT_EQ(card["最近進貨日期"], (QStringList{dateText(f.today.addDays(-1)), "進項資料"}));
    EXPECT_EQ(card["最近進貨數量"], (QStringList{"13", "進項資料"}));
    EXPECT_EQ(card["最近銷售日期"], (QStringList{dateText(f.today), "存量明細"}));
}

TEST_F(ProductCardTest, ABarcodeOrTemporaryIdOfOneProductGivesItsCardSeveralAListNoneNotFound) {
    const db::TextTable byId = f.table("card", "A0001");
    EXPECT_EQ(f.table("card", "4710001"), byId);
    EXPECT_EQ(f.table("card", "T0001"), byId);

    f.database.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PROD_BARCODE) VALUES ('C0003', '烏龍', '4719999')");
    f.database.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PROD_BARCODE) VALUES ('D0004', '包種', '4719999')");
    EXPECT_THROW(f.run("card", "4719999"), inquiries::SeveralProducts);
    EXPECT_EQ(f.failure("card", "Z9999"), inquiries::productNotFoundText("Z9999"));
}

TEST_F(ProductCardTest, AProductWithoutOpeningValuesHasACardWithoutStock) {
    // A product just entered: no opening stock or cost, so the summary fails.
    f.database.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PROD_BARCODE, PSALE_PRICE) VALUES ('N0001', '新茶', '4710009', 60)");
    ASSERT_TRUE(f.failure("summary", "N0001").has_value());
    const QMap<QString, QStringList> card = cardOf(f.table("card", "4710009"));
    EXPECT_EQ(card["單品編號"][0], "N0001");
    EXPECT_EQ(card["售價"][0], "60");
    EXPECT_EQ(card["庫存"][0], "");
    EXPECT_EQ(card["今日銷售數量"][0], "");
}

TEST_F(ProductCardTest, UnderCostControlTheStockIsAQuantityWithNoCostBesideIt) {
    const db::TextTable summary = f.table("summary");
    const db::TextTable open = f.table("card");
    f.settings.writeHalvernIni(QStringLiteral("[privite]\nCOST_CTRL=1\n"));
    const QMap<QString, QStringList> controlled = cardOf(f.table("card"));
    // The same quantity, now opening the ledger: the summary is withheld.
    EXPECT_EQ(controlled["庫存"][0], cardOf(open)["庫存"][0]);
    EXPECT_EQ(controlled["庫存"][1], "存量明細");
    // No cost figure of the summary's is among the card's cells.
    QSet<QString> costs;
    for (const QStringList& row : summary.rows) costs << row[5] << row[7];
    costs.remove(QString());
    for (const QStringList& value : controlled)
        for (const QString& cell : value) EXPECT_FALSE(costs.contains(cell)) << cell.toStdString();
}

TEST_F(ProductCardTest, TheReportPrintsTheCardByAnyKeyOfTheProduct) {
    makeConnectionsPrivate(f.settings.path());
    const ReportRun byId = runReport({"--settings", f.settings.path(), "--format", "csv", "A0001", "card"});
    ASSERT_EQ(byId.exitCode, 0) << byId.err.toStdString();
    EXPECT_TRUE(byId.out.contains("庫存,")) << byId.out.toStdString();
    const ReportRun byBarcode = runReport({"--settings", f.settings.path(), "--format", "csv", "4710001", "card"});
    EXPECT_EQ(byBarcode.exitCode, 0);
    EXPECT_EQ(byBarcode.out, byId.out);
    EXPECT_EQ(byBarcode.err, "");
}

}  // namespace
