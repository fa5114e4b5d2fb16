// Choosing the product: Enter looks the name up by id and runs the inquiry of
// the open tab, leaving the box turns a barcode into the id, a change of tab
// runs only the inquiries the product bar runs, and whatever the clerk types is
// matched as plain text.
#include "grids/data_grid.h"
#include "grids/string_grid.h"
#include "window_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

enum Tab { kReceiving = 0, kSales = 1, kStoreSales = 2, kRequests = 3, kSummary = 4, kLedger = 5, kPurchases = 6,
           kTransfers = 7, kOrders = 8, kYearly = 9 };

void showAndActivate(QWidget& window) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// The clerk picks a tab with the mouse.
void clickTab(ui::FormOrlimar& w, int index) {
    QTabBar* bar = w.PageControl1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    ASSERT_EQ(w.PageControl1->currentIndex(), index);
}

// Two products, and lines of the first in every table a tab reads.
void addTwoTeas(testsupport::FixtureDatabase& db) {
    db.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PROD_BARCODE) VALUES ('A0001', '紅茶', '4710001')");
    db.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PROD_BARCODE) VALUES ('B0002', '綠茶', '4710002')");
    db.exec("INSERT INTO PROVIDER VALUES ('P01', '大華')");
    db.exec("INSERT INTO INSTORAGE_MASTER (MASTERBILLID, AGREE) VALUES ('R001', 'Y')");
    // The first line carries the product's own barcode, the second an item barcode.
    db.exec("INSERT INTO INSTORAGE_SUB (MASTERBILLID, STOCK_ID, PROVIDER_ID, PROD_ID, PROD_BARCODE, V_QTY) "
            "VALUES ('R001', 'S01', 'P01', 'A0001', '4710001', 1)");
    db.exec("INSERT INTO INSTORAGE_SUB (MASTERBILLID, STOCK_ID, PROVIDER_ID, PROD_ID, PROD_BARCODE, V_QTY) "
            "VALUES ('R001', 'S02', 'P01', 'A0001', '4719999', 2)");
    db.exec("INSERT INTO INSTORAGE_SUB (MASTERBILLID, STOCK_ID, PROVIDER_ID, PROD_ID, PROD_BARCODE, V_QTY) "
            "VALUES ('R001', 'S03', 'P01', 'B0002', '4710002', 3)");
    db.exec("INSERT INTO CUSTOMER VALUES ('C01', '好市')");
    db.exec("INSERT INTO SAL_MASTER (MASTERBILLID, AGREE) VALUES ('S001', 'Y')");
    db.exec("INSERT INTO SAL_SUB (MASTERBILLID, CUST_ID, PROD_ID, V_QTY) VALUES ('S001', 'C01', 'A0001', 4)");
    db.exec("INSERT INTO POS_SUB (SAL_DATE, SAL_NO, STOCK_ID, PROD_ID, SAL_QTY, U_PRICE, AMT) "
            "VALUES ('2008/03/31', 1, 'S01', 'A0001', 2, 25, 50)");
    db.exec("INSERT INTO MOVE_MASTER_REDY (MASTERBILLID, CLOSED) VALUES ('Q001', 'N')");
    db.exec("INSERT INTO MOVE_SUB_REDY (MASTERBILLID, PROD_ID, V_QTY) VALUES ('Q001', 'A0001', 5)");
    db.exec("INSERT INTO MOVE_MASTER (MASTERBILLID) VALUES ('M001')");
    db.exec("INSERT INTO MOVE_SUB (MASTERBILLID, PROD_ID, V_QTY) VALUES ('M001', 'A0001', 6)");
    db.exec("INSERT INTO BUYBILL_MASTER (MASTERBILLID, PROVIDER_NAME) VALUES ('B001', '大華')");
    db.exec("INSERT INTO BUYBILL_SUB (MASTERBILLID, PROVIDER_ID, PROD_ID, V_QTY) VALUES ('B001', 'P01', 'A0001', 7)");
    db.exec("INSERT INTO ORDER_MASTER (MASTERBILLID, CUST_ID, CUST_NAME) VALUES ('D001', 'C01', '好市')");
    db.exec("INSERT INTO ORDER_SUB (MASTERBILLID, PROD_ID, V_QTY) VALUES ('D001', 'A0001', 8)");
}

// Warehouses of the receiving lines listed, in order.
QStringList listedWarehouses(const ui::FormOrlimar& w) {
    QStringList out;
    const db::ClientTable& t = *w.ClientDataSet1;
    if (!t.isActive()) return out;
    for (int r = 0; r < t.rowCount(); ++r) out << t.valueAt(r, t.requireField("STOCK_ID")).text();
    return out;
}

QStringList cellsOf(const grids::StringGrid& grid) {
    QStringList cells;
    cells << QString::number(grid.colCount()) << QString::number(grid.rowCountCells());
    for (int r = 0; r < grid.rowCountCells(); ++r)
        for (int c = 0; c < grid.colCount(); ++c) cells << grid.cell(c, r);
    return cells;
}

class ProductSelection : public ::testing::Test {
protected:
    void SetUp() override { addTwoTeas(f.database); }
    ui::FormOrlimar& openShown(const QStringList& arguments = {}) {
        ui::FormOrlimar& w = f.open(arguments);
        showAndActivate(w);
        w.Edit1->setFocus(Qt::MouseFocusReason);
        return w;
    }
    void type(ui::FormOrlimar& w, const QString& key) { w.Edit1->setText(key); }
    // The focus moves on to another control of the window.
    void leaveProductBox(ui::FormOrlimar& w) {
        ASSERT_TRUE(w.Edit1->hasFocus());
        w.zebdbgrid1->setFocus(Qt::TabFocusReason);
        ASSERT_FALSE(w.Edit1->hasFocus());
    }
    WindowFixture f;
};

TEST_F(ProductSelection, EnterWithAnyModifiersLooksUpTheNameThenRunsTheInquiry) {
    struct Case {
        const char* key;
        Qt::Key enter;
        Qt::KeyboardModifiers modifiers;
        const char* name;
        QStringList warehouses;
    };
    const Case cases[] = {
        {"A0001", Qt::Key_Return, Qt::NoModifier, "紅茶", {"S01", "S02"}},
        {"B0002", Qt::Key_Return, Qt::ShiftModifier, "綠茶", {"S03"}},
        {"A0001", Qt::Key_Return, Qt::ControlModifier, "紅茶", {"S01", "S02"}},
        {"B0002", Qt::Key_Enter, Qt::ShiftModifier | Qt::ControlModifier, "綠茶", {"S03"}},
        // Found or not, the inquiry runs.
        {"Z9999", Qt::Key_Return, Qt::NoModifier, "", {}},
    };
    ui::FormOrlimar& w = openShown();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        w.Edit2->setText(QStringLiteral("before"));
        w.ClientDataSet1->close();
        type(w, QString::fromUtf8(c.key));
        QTest::keyClick(w.Edit1, c.enter, c.modifiers);
        EXPECT_EQ(w.Edit2->text(), QString::fromUtf8(c.name));
        EXPECT_EQ(w.Edit1->text(), QString::fromUtf8(c.key));
        ASSERT_TRUE(w.ClientDataSet1->isActive());
        EXPECT_EQ(listedWarehouses(w), c.warehouses);
        EXPECT_EQ(w.zebdbgrid1->columnCount(), 18);  // titled even with no rows
        EXPECT_EQ(w.zebdbgrid1->columnTitle(0), QStringLiteral("倉別"));
    }
    EXPECT_TRUE(f.errors.empty());
}

TEST_F(ProductSelection, KeysOtherThanEnterRunNothing) {
    ui::FormOrlimar& w = openShown();
    type(w, QStringLiteral("A0001"));
    w.Edit2->setText(QStringLiteral("before"));
    for (Qt::Key key : {Qt::Key_F2, Qt::Key_Down, Qt::Key_Escape, Qt::Key_Space}) QTest::keyClick(w.Edit1, key);
    EXPECT_EQ(w.Edit2->text(), QStringLiteral("before"));
    EXPECT_FALSE(w.ClientDataSet1->isActive());
}

TEST_F(ProductSelection, BarcodeWithEnterListsItsLinesAndLeavingTurnsItIntoTheId) {
    ui::FormOrlimar& w = openShown({"B0002"});
    EXPECT_EQ(w.Edit2->text(), QStringLiteral("綠茶"));
    type(w, QStringLiteral("4710001"));
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    // The lookup on Enter matches ids only; the inquiry matches the barcode columns.
    EXPECT_EQ(w.Edit2->text(), QString());
    EXPECT_EQ(w.Edit1->text(), QStringLiteral("4710001"));
    EXPECT_EQ(listedWarehouses(w), QStringList({"S01"}));

    leaveProductBox(w);
    EXPECT_EQ(w.Edit1->text(), QStringLiteral("A0001"));
    EXPECT_EQ(w.Edit2->text(), QStringLiteral("紅茶"));
    // Leaving runs no inquiry: the barcode's lines are still listed.
    EXPECT_EQ(listedWarehouses(w), QStringList({"S01"}));
    EXPECT_TRUE(f.errors.empty());
}

TEST_F(ProductSelection, LeavingWithAnIdKeepsItAndShowsTheName) {
    ui::FormOrlimar& w = openShown();
    type(w, QStringLiteral("B0002"));
    leaveProductBox(w);
    EXPECT_EQ(w.Edit1->text(), QStringLiteral("B0002"));
    EXPECT_EQ(w.Edit2->text(), QStringLiteral("綠茶"));
    EXPECT_FALSE(w.ClientDataSet1->isActive());
}

TEST_F(ProductSelection, LeavingWithAKeyThatMatchesNothingEmptiesBothBoxes) {
    f.database.exec("INSERT INTO INSTORAGE_SUB (MASTERBILLID, STOCK_ID, PROVIDER_ID, TEMPPRODID) "
                    "VALUES ('R001', 'S09', 'P01', 'T-0001')");
    ui::FormOrlimar& w = openShown({"A0001"});
    ASSERT_EQ(w.Edit2->text(), QStringLiteral("紅茶"));
    type(w, QStringLiteral("T-0001"));  // a temporary id is no product's id or barcode
    leaveProductBox(w);
    EXPECT_EQ(w.Edit1->text(), QString());
    EXPECT_EQ(w.Edit2->text(), QString());
    EXPECT_TRUE(f.errors.empty());
}

TEST_F(ProductSelection, EnterInAnEmptyBoxRunsTheInquiryWithTheEmptyKey) {
    f.database.exec("INSERT INTO INSTORAGE_SUB (MASTERBILLID, STOCK_ID, PROVIDER_ID, PROD_ID, TEMPPRODID) "
                    "VALUES ('R001', 'S08', 'P01', 'X', '')");
    ui::FormOrlimar& w = openShown({"A0001"});
    ASSERT_EQ(w.Edit2->text(), QStringLiteral("紅茶"));
    type(w, QString());
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    EXPECT_EQ(w.Edit2->text(), QString());
    EXPECT_EQ(listedWarehouses(w), QStringList({"S08"}));  // only the line whose temporary id is empty
    EXPECT_TRUE(f.errors.empty());
}

// Which data a tab change fills, as the clerk sees it.
struct Filled {
    bool receiving = false, sales = false, storeSales = false, requests = false, purchases = false,
         transfers = false;
};

TEST_F(ProductSelection, ChangingTheTabRunsTheInquiryOfTheTabsTheProductBarServes) {
    const std::pair<int, Filled> cases[] = {
        {kReceiving, {.receiving = true}}, {kSales, {.sales = true}},         {kStoreSales, {.storeSales = true}},
        {kRequests, {.requests = true}},   {kSummary, {}},                    {kLedger, {}},
        {kPurchases, {.purchases = true}}, {kTransfers, {.transfers = true}}, {kOrders, {}},
        {kYearly, {}},
    };
    for (const auto& [tab, filled] : cases) {
        SCOPED_TRACE(tab);
        ui::FormOrlimar& w = openShown({"A0001"});
        const QStringList summary = cellsOf(*w.StringGrid1);
        const QStringList months = cellsOf(*w.AdvStringGrid1);
        const QStringList days = cellsOf(*w.AdvStringGrid2);
        const int ledgerRows = w.tempCDS->rowCount();
        if (tab == kReceiving) clickTab(w, kYearly);  // the first tab is open already
        clickTab(w, tab);

        EXPECT_EQ(w.ClientDataSet1->isActive(), filled.receiving);
        EXPECT_EQ(w.ClientDataSet2->isActive(), filled.sales);
        EXPECT_EQ(w.ClientDataSet3->isActive(), filled.storeSales);
        EXPECT_EQ(w.Edit3->text() != QStringLiteral("Edit3"), filled.storeSales);
        EXPECT_EQ(w.ClientDataSet4->isActive(), filled.requests);
        EXPECT_EQ(w.ClientDataSet5->isActive(), filled.transfers);
        EXPECT_EQ(w.CDS_BuyList->isActive(), filled.purchases);
        EXPECT_FALSE(w.CDS_OrdList->isActive());
        EXPECT_FALSE(w.CDS_Stock->isActive());
        EXPECT_EQ(cellsOf(*w.StringGrid1), summary);
        EXPECT_EQ(w.tempCDS->rowCount(), ledgerRows);
        EXPECT_EQ(cellsOf(*w.AdvStringGrid1), months);
        EXPECT_EQ(cellsOf(*w.AdvStringGrid2), days);
        // Each inquiry that ran found the product's one line there.
        for (auto [ran, table] : {std::pair{filled.sales, w.ClientDataSet2}, {filled.requests, w.ClientDataSet4},
                                  {filled.transfers, w.ClientDataSet5}, {filled.purchases, w.CDS_BuyList},
                                  {filled.storeSales, w.ClientDataSet3}})
            if (ran) {
                EXPECT_EQ(table->rowCount(), 1) << table->name().toStdString();
            }
        if (filled.receiving) {
            EXPECT_EQ(listedWarehouses(w), QStringList({"S01", "S02"}));
        }
        EXPECT_TRUE(f.errors.empty());
    }
}

TEST_F(ProductSelection, QueryButtonDoesNothingOnTheTabsWithTheirOwnButtons) {
    ui::FormOrlimar& w = openShown({"A0001"});
    clickTab(w, kPurchases);
    ASSERT_EQ(w.CDS_BuyList->rowCount(), 1);
    f.database.exec("INSERT INTO BUYBILL_SUB (MASTERBILLID, PROVIDER_ID, PROD_ID, V_QTY) VALUES ('B001', 'P01', 'A0001', 9)");
    for (int tab : {kSummary, kLedger, kPurchases, kOrders, kYearly}) {
        SCOPED_TRACE(tab);
        w.PageControl1->setCurrentIndex(tab);
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    }
    EXPECT_FALSE(w.ClientDataSet1->isActive());
    EXPECT_FALSE(w.CDS_OrdList->isActive());
    EXPECT_EQ(w.tempCDS->rowCount(), 0);
    // Tab 6 refills only when shown or by its own button.
    w.PageControl1->setCurrentIndex(kPurchases);
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(w.CDS_BuyList->rowCount(), 2);
}

TEST_F(ProductSelection, QueryButtonLeavesTheFocusAndTheBarcodeInTheProductBox) {
    ui::FormOrlimar& w = openShown({"A0001"});
    type(w, QStringLiteral("4710001"));
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    EXPECT_TRUE(w.Edit1->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), w.Edit1);
    // No lookup on leaving ran: the barcode stays and the name box is untouched.
    EXPECT_EQ(w.Edit1->text(), QStringLiteral("4710001"));
    EXPECT_EQ(w.Edit2->text(), QStringLiteral("紅茶"));
    EXPECT_EQ(listedWarehouses(w), QStringList({"S01"}));
    EXPECT_TRUE(f.errors.empty());
}

// The connection lets go of its prepared statements, and the product table goes.
void dropProducts(WindowFixture& f) {
    f.window().session().disconnect();
    f.database.exec("DROP TABLE PRODUCT");
}

TEST_F(ProductSelection, FailedLookupOnEnterKeepsTheNameAndRunsNoInquiry) {
    ui::FormOrlimar& w = openShown({"A0001"});
    dropProducts(f);
    type(w, QStringLiteral("B0002"));
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    ASSERT_EQ(f.errors.size(), 1u);
    EXPECT_EQ(f.errors[0].title, QStringLiteral("Orlimar"));
    EXPECT_TRUE(f.errors[0].message.contains(QStringLiteral("PRODUCT"))) << f.errors[0].message.toStdString();
    EXPECT_EQ(w.Edit2->text(), QStringLiteral("紅茶"));
    EXPECT_EQ(w.Edit1->text(), QStringLiteral("B0002"));
    EXPECT_FALSE(w.ClientDataSet1->isActive());
    // The window goes on: the query button still runs the inquiry.
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(listedWarehouses(w), QStringList({"S03"}));
    EXPECT_EQ(f.errors.size(), 1u);
}

TEST_F(ProductSelection, FailedLookupOnLeavingKeepsBothBoxes) {
    ui::FormOrlimar& w = openShown({"A0001"});
    dropProducts(f);
    type(w, QStringLiteral("4710002"));
    leaveProductBox(w);
    ASSERT_EQ(f.errors.size(), 1u);
    EXPECT_TRUE(f.errors[0].message.contains(QStringLiteral("PRODUCT"))) << f.errors[0].message.toStdString();
    EXPECT_EQ(w.Edit1->text(), QStringLiteral("4710002"));
    EXPECT_EQ(w.Edit2->text(), QStringLiteral("紅茶"));
}

// --- whatever is typed is plain text ------------------------------------------

// The product ids of the rows of a table, in order.
QStringList productIds(const db::ClientTable& table) {
    QStringList out;
    if (!table.isActive()) return {QStringLiteral("<closed>")};
    for (int r = 0; r < table.rowCount(); ++r) out << table.valueAt(r, table.requireField("PROD_ID")).text();
    return out;
}

// One line of the product in each table the receiving, sales, requests and
// purchases tabs read.
void addLinesOf(testsupport::FixtureDatabase& db, const QString& id) {
    QString quoted = id;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QString v = QLatin1Char('\'') + quoted + QLatin1Char('\'');
    db.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME) VALUES (" + v + ", " + v + ")");
    db.exec("INSERT INTO INSTORAGE_SUB (MASTERBILLID, STOCK_ID, PROVIDER_ID, PROD_ID) VALUES ('R001', 'S01', 'P01', " +
            v + ")");
    db.exec("INSERT INTO SAL_SUB (MASTERBILLID, CUST_ID, PROD_ID) VALUES ('S001', 'C01', " + v + ")");
    db.exec("INSERT INTO MOVE_SUB_REDY (MASTERBILLID, PROD_ID) VALUES ('Q001', " + v + ")");
    db.exec("INSERT INTO BUYBILL_SUB (MASTERBILLID, PROVIDER_ID, PROD_ID) VALUES ('B001', 'P01', " + v + ")");
}

// Enough documents, and index statistics, for the server to look keys up in
// the indexes of the product columns as it does on a working database.
void fillLikeAWorkingDatabase(testsupport::FixtureDatabase& db) {
    db.exec(R"(EXECUTE BLOCK AS DECLARE I INT = 0; BEGIN WHILE (I < 300) DO BEGIN
      INSERT INTO PROVIDER (PROVIDER_ID) VALUES ('P' || :I);
      INSERT INTO CUSTOMER (CUST_ID) VALUES ('C' || :I);
      INSERT INTO PRODUCT (PROD_ID, PROD_BARCODE) VALUES ('X' || :I, 'B' || :I);
      INSERT INTO INSTORAGE_MASTER (MASTERBILLID) VALUES ('R' || :I);
      INSERT INTO INSTORAGE_SUB (MASTERBILLID, PROVIDER_ID, PROD_ID, TEMPPRODID, PROD_BARCODE)
        VALUES ('R' || :I, 'P' || :I, 'X' || :I, 'T' || :I, 'B' || :I);
      INSERT INTO INSTORAGEBK_MASTER (MASTERBILLID) VALUES ('R' || :I);
      INSERT INTO INSTORAGEBK_SUB (MASTERBILLID, PROVIDER_ID, PROD_ID, TEMPPRODID, PROD_BARCODE)
        VALUES ('R' || :I, 'P' || :I, 'X' || :I, 'T' || :I, 'B' || :I);
      INSERT INTO SAL_MASTER (MASTERBILLID) VALUES ('S' || :I);
      INSERT INTO SAL_SUB (MASTERBILLID, CUST_ID, PROD_ID, TEMPPRODID, PROD_BARCODE)
        VALUES ('S' || :I, 'C' || :I, 'X' || :I, 'T' || :I, 'B' || :I);
      INSERT INTO SALBK_MASTER (MASTERBILLID) VALUES ('S' || :I);
      INSERT INTO SALBK_SUB (MASTERBILLID, CUST_ID, PROD_ID, TEMPPRODID, PROD_BARCODE)
        VALUES ('S' || :I, 'C' || :I, 'X' || :I, 'T' || :I, 'B' || :I);
      INSERT INTO MOVE_MASTER_REDY (MASTERBILLID) VALUES ('Q' || :I);
      INSERT INTO MOVE_SUB_REDY (MASTERBILLID, PROD_ID, TEMPPRODID, PROD_BARCODE)
        VALUES ('Q' || :I, 'X' || :I, 'T' || :I, 'B' || :I);
      INSERT INTO BUYBILL_MASTER (MASTERBILLID) VALUES ('B' || :I);
      INSERT INTO BUYBILL_SUB (MASTERBILLID, PROD_ID) VALUES ('B' || :I, 'X' || :I);
      I = I + 1; END END)");
    db.exec(R"(EXECUTE BLOCK AS DECLARE N VARCHAR(63); BEGIN
      FOR SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$SYSTEM_FLAG = 0 INTO :N DO
        EXECUTE STATEMENT 'SET STATISTICS INDEX ' || :N; END)");
}

TEST(ProductKey, EveryKeyIsMatchedAsPlainTextInEveryInquiry) {
    WindowFixture f;
    testsupport::FixtureDatabase& db = f.database;
    fillLikeAWorkingDatabase(db);
    db.exec("INSERT INTO PROVIDER VALUES ('P01', '大華')");
    db.exec("INSERT INTO CUSTOMER VALUES ('C01', '好市')");
    db.exec("INSERT INTO INSTORAGE_MASTER (MASTERBILLID) VALUES ('R001')");
    db.exec("INSERT INTO SAL_MASTER (MASTERBILLID) VALUES ('S001')");
    db.exec("INSERT INTO MOVE_MASTER_REDY (MASTERBILLID) VALUES ('Q001')");
    db.exec("INSERT INTO BUYBILL_MASTER (MASTERBILLID) VALUES ('B001')");
    const QString longKey(10000, QLatin1Char('A'));
    // Keys with a line of their own, and lines a key read as a pattern, a
    // quoted literal or a statement would wrongly find.
    const QStringList stored = {"O'Neil", "''", "\"Q\"", "50%", "5_0", "A;B", "';--", "", "500", "5X0", "50",
                                "X", "?", "AAAAAAAAAAAAAAAAAAAA", "紅茶"};
    for (const QString& id : stored) addLinesOf(db, id);

    struct Case {
        QString key;
        QStringList matches;  // the one product id every inquiry lists
    };
    const Case cases[] = {
        {"O'Neil", {"O'Neil"}},
        {"''", {"''"}},
        {"\"Q\"", {"\"Q\""}},
        {"50%", {"50%"}},
        {"%", {}},
        {"5_0", {"5_0"}},
        {"_", {}},
        {"A;B", {"A;B"}},
        {"';--", {"';--"}},
        {"' OR ''='", {}},
        {"", {""}},
        {longKey, {}},
        {"O'Neil" + QString(3000, QLatin1Char(' ')), {"O'Neil"}},  // trailing spaces never count
        {QStringLiteral("😀"), {}},
        {QStringLiteral("紅茶😀"), {}},
        {QStringLiteral("紅茶"), {"紅茶"}},
    };
    ui::FormOrlimar& w = f.open();
    showAndActivate(w);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.left(20).toStdString());
        w.Edit1->setFocus(Qt::MouseFocusReason);
        w.Edit1->setText(c.key);
        for (int tab : {kReceiving, kSales, kRequests}) {
            w.PageControl1->setCurrentIndex(tab);
            QTest::keyClick(w.Edit1, Qt::Key_Return);
        }
        EXPECT_EQ(w.Edit2->text(), c.matches.value(0));  // each product is named after its id
        w.PageControl1->setCurrentIndex(kPurchases);  // showing the tab fills it
        EXPECT_EQ(productIds(*w.ClientDataSet1), c.matches);
        EXPECT_EQ(productIds(*w.ClientDataSet2), c.matches);
        EXPECT_EQ(productIds(*w.ClientDataSet4), c.matches);
        EXPECT_EQ(productIds(*w.CDS_BuyList), c.matches);
        EXPECT_EQ(w.Edit1->text(), c.key);
        // The inquiries with buttons of their own take the same key.
        w.PageControl1->setCurrentIndex(kStoreSales);
        w.SpeedButton1Click();
        w.SpeedButton6Click();
        w.SpeedButton2Click();
        w.SpeedButton3Click();
        w.SpeedButton5Click();
        w.Edit_Year->setText(QStringLiteral("2008"));
        w.SpeedButton7Click();
        // The figures may fail as the inquiries say (a product with no price
        // or first cost, a bare line with a null quantity), the key never:
        // no SQL error.
        for (const RecordedError& e : f.errors) {
            if (e.message.contains(QStringLiteral("SQL")) || e.message.contains(QStringLiteral("key size")))
                ADD_FAILURE() << e.message.toStdString();
        }
        f.errors.clear();
    }
}

}  // namespace
