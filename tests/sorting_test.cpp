// Sorting a grid's rows by a click on a column title, through the real window:
// the receiving tab alternates and marks the sorted title, the other grids sort
// ascending only; the order outlives the next query; how values compare.
#include "db/client_table.h"
#include "grids/data_grid.h"
#include "window_fixture.h"

#include <QHeaderView>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <ostream>

void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

const QString kUp = QString::fromUtf8("▲");
const QString kDown = QString::fromUtf8("▼");

enum Tab { kReceiving = 0, kSales = 1, kRequests = 3, kLedger = 5, kPurchases = 6, kTransfers = 7 };

QString u8(const char* utf8) { return QString::fromUtf8(utf8); }

// The texts of one grid column, top to bottom.
QStringList cells(const grids::DataGrid& grid, int column) {
    QStringList out;
    for (int r = 0; r < grid.table()->rowCount(); ++r) out << grid.cellText(r, column);
    return out;
}

QStringList titles(const grids::DataGrid& grid) {
    QStringList out;
    for (int c = 0; c < grid.columnCount(); ++c) out << grid.columnTitle(c);
    return out;
}

// Left button pressed and released at the middle of the column's title.
void clickTitle(grids::DataGrid& grid, int column) {
    ASSERT_GE(column, 0);
    if (grid.model()->rowCount() > 0) grid.scrollTo(grid.model()->index(0, column));
    QHeaderView* header = grid.horizontalHeader();
    const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    ASSERT_TRUE(header->viewport()->rect().contains(centre)) << "title " << column << " is out of sight";
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
}

void clickTitle(grids::DataGrid& grid, const char* title) { clickTitle(grid, columnTitled(grid, title)); }

// The window on the tab, shown, with the tab's query run for product A0001.
ui::FormOrlimar& openOn(WindowFixture& f, int tab) {
    ui::FormOrlimar& w = f.open({"A0001"});
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    if (w.PageControl1->currentIndex() == tab) QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    else w.PageControl1->setCurrentIndex(tab);  // a change of tab runs its query
    return w;
}

// --- fixture rows ------------------------------------------------------------

// The product itself: a click into a grid takes the focus from the product
// box, which then looks the product up and keeps its id.
void product(WindowFixture& f) {
    f.database.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PSALE_PRICE, STD_COST) VALUES ('A0001', '紅茶', 50, 30)");
}

// Receipts of A0001 in four documents; the query lists them by warehouse and
// document: R02, R04, R01, R03. Big5 puts 一 (A440) before 乙 (A441) before 甲 (A5D2).
void receipts(WindowFixture& f) {
    product(f);
    f.database.exec("INSERT INTO PROVIDER VALUES ('P1', '甲廠')");
    f.database.exec("INSERT INTO PROVIDER VALUES ('P2', '乙廠')");
    f.database.exec("INSERT INTO PROVIDER VALUES ('P3', '一廠')");
    struct Line {
        const char *bill, *stock, *date, *provider, *qty;
    };
    for (const Line& l : {Line{"R01", "S2", "2008/03/03", "P2", "10"}, Line{"R02", "S1", "2008/03/01", "P1", "9"},
                          Line{"R03", "S3", "2008/03/02", "P3", "100"}, Line{"R04", "S1", "2008/03/04", "P2", "-1"}}) {
        f.database.exec(QStringLiteral("INSERT INTO INSTORAGE_MASTER (MASTERBILLID, AGREE) VALUES ('%1', 'Y')").arg(l.bill));
        f.database.exec(QStringLiteral("INSERT INTO INSTORAGE_SUB (MASTERBILLID, STOCK_ID, BILL_DATE, FLAG, PROVIDER_ID, "
                                       "PROD_ID, V_QTY) VALUES ('%1', '%2', '%3', '進貨', '%4', 'A0001', %5)")
                            .arg(l.bill, l.stock, l.date, l.provider, l.qty));
    }
}

void sale(WindowFixture& f, const char* bill, const char* date, const char* customer, const char* name, const char* qty) {
    f.database.exec(QStringLiteral("INSERT INTO CUSTOMER VALUES ('%1', %2)").arg(customer, name));
    f.database.exec(QStringLiteral("INSERT INTO SAL_MASTER (MASTERBILLID, AGREE, CUST_ID) VALUES ('%1', 'Y', '%2')")
                        .arg(bill, customer));
    f.database.exec(QStringLiteral("INSERT INTO SAL_SUB (MASTERBILLID, BILL_DATE, FLAG, CUST_ID, PROD_ID, V_QTY) "
                                   "VALUES ('%1', '%2', '銷貨', '%3', 'A0001', %4)")
                        .arg(bill, date, customer, qty));
}

// Sales of A0001, listed by document, last first: S06 to S01. Customer names:
// none, ASCII, and 一 A440, 乙 A441, 人 A448, 世 A540 (Unicode has 世 before 人).
void sales(WindowFixture& f) {
    product(f);
    sale(f, "S01", "2008/03/05", "C1", "'乙商行'", "10");
    sale(f, "S02", "2008/03/01", "C2", "'一商行'", "9");
    sale(f, "S03", "2008/03/03", "C3", "'Zebra'", "100");
    sale(f, "S04", "2008/03/02", "C4", "'世界'", "-1");
    sale(f, "S05", "2008/03/04", "C5", "NULL", "9");
    sale(f, "S06", "2008/03/06", "C6", "'人人'", "10");
}

// A ledger movement of A0001: a receipt (into stock) or a sale (out of it).
void movement(WindowFixture& f, const char* table, const char* bill, const char* date, int qty) {
    f.database.exec(QStringLiteral("INSERT INTO %1 (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, GIVE_QTY, "
                                   "V_PRICE) VALUES ('%2', '%3', 'X', '000000-000000 000', 'A0001', %4, 0, 1)")
                        .arg(table, bill, date)
                        .arg(qty));
}

void ledgerLines(WindowFixture& f) {
    product(f);
    movement(f, "INSTORAGE_SUB", "R1", "2008/03/01", 5);
    movement(f, "SAL_SUB", "S1", "2008/03/02", 2);
    movement(f, "INSTORAGE_SUB", "R2", "2008/03/03", 1);
    movement(f, "SAL_SUB", "S2", "2008/03/04", 7);
}

// --- the receiving tab: alternating, marked ----------------------------------

TEST(ReceivingTitleClick, OneTitleAlternatesUpDownAndShowsTheFirstRow) {
    WindowFixture f;
    receipts(f);
    ui::FormOrlimar& w = openOn(f, kReceiving);
    grids::DataGrid& grid = *w.zebdbgrid1;
    ASSERT_EQ(cells(grid, 1), QStringList({"R02", "R04", "R01", "R03"}));
    const int name = columnTitled(grid, "廠商名稱");

    const QStringList up = {"R03", "R04", "R01", "R02"};    // 一廠, 乙廠 (two, in query order), 甲廠
    const QStringList down = {"R02", "R04", "R01", "R03"};  // equal names stay in query order
    const struct {
        QString title;
        QStringList bills;
    } clicks[] = {{kUp + u8("廠商名稱"), up}, {kDown + u8("廠商名稱"), down}, {kUp + u8("廠商名稱"), up},
                  {kDown + u8("廠商名稱"), down}};
    for (const auto& expected : clicks) {
        SCOPED_TRACE(expected.title.toStdString());
        w.ClientDataSet1->last();
        clickTitle(grid, name);
        EXPECT_EQ(grid.columnTitle(name), expected.title);
        EXPECT_EQ(cells(grid, 1), expected.bills);
        EXPECT_EQ(w.ClientDataSet1->recNo(), 0);
        EXPECT_EQ(grid.currentIndex().row(), 0);
    }
    // The descending definition was added once and reused.
    const auto& defs = w.ClientDataSet1->indexDefs();
    ASSERT_EQ(defs.size(), 1u);
    EXPECT_EQ(defs[0].name, "iPROVIDER_NAME");
    EXPECT_EQ(defs[0].fields, QStringList{"PROVIDER_NAME"});
    EXPECT_EQ(defs[0].descFields, QStringList{"PROVIDER_NAME"});
    EXPECT_TRUE(f.errors.empty());
}

TEST(ReceivingTitleClick, TheNextTitleSortsTheOtherWayAndAloneCarriesTheMark) {
    WindowFixture f;
    receipts(f);
    ui::FormOrlimar& w = openOn(f, kReceiving);
    grids::DataGrid& grid = *w.zebdbgrid1;
    const QStringList plain = titles(grid);
    const int qty = columnTitled(grid, "數量");
    const int name = columnTitled(grid, "廠商名稱");

    clickTitle(grid, qty);
    EXPECT_EQ(cells(grid, 1), QStringList({"R04", "R02", "R01", "R03"}));  // -1, 9, 10, 100
    clickTitle(grid, name);
    EXPECT_EQ(cells(grid, 1), QStringList({"R02", "R04", "R01", "R03"}));  // by name, descending
    QStringList expected = plain;
    expected[name] = kDown + expected[name];
    EXPECT_EQ(titles(grid), expected);

    clickTitle(grid, qty);  // and back up on the first
    EXPECT_EQ(cells(grid, 1), QStringList({"R04", "R02", "R01", "R03"}));
    expected = plain;
    expected[qty] = kUp + expected[qty];
    EXPECT_EQ(titles(grid), expected);
}

TEST(ReceivingTitleClick, ANewQueryKeepsTheOrderDropsTheMarkAndTheAlternationGoesOn) {
    WindowFixture f;
    receipts(f);
    ui::FormOrlimar& w = openOn(f, kReceiving);
    grids::DataGrid& grid = *w.zebdbgrid1;
    const QStringList plain = titles(grid);

    clickTitle(grid, "數量");
    f.database.exec("INSERT INTO INSTORAGE_MASTER (MASTERBILLID, AGREE) VALUES ('R05', 'Y')");
    f.database.exec("INSERT INTO INSTORAGE_SUB (MASTERBILLID, STOCK_ID, BILL_DATE, FLAG, PROVIDER_ID, PROD_ID, V_QTY) "
                    "VALUES ('R05', 'S1', '2008/03/05', '進貨', 'P1', 'A0001', 50)");
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(titles(grid), plain);
    EXPECT_EQ(cells(grid, 1), QStringList({"R04", "R02", "R01", "R05", "R03"}));  // the new line in its place

    // The kept order is ascending, so the next click, on any title, goes down.
    clickTitle(grid, "倉別");
    EXPECT_EQ(grid.columnTitle(0), kDown + u8("倉別"));
    EXPECT_EQ(cells(grid, 0), QStringList({"S3", "S2", "S1", "S1", "S1"}));
    EXPECT_EQ(cells(grid, 1), QStringList({"R03", "R01", "R02", "R04", "R05"}));
    EXPECT_TRUE(f.errors.empty());
}

TEST(ReceivingTitleClick, TheIndicatorCellAndAColumnResizeSortNothing) {
    WindowFixture f;
    receipts(f);
    ui::FormOrlimar& w = openOn(f, kReceiving);
    grids::DataGrid& grid = *w.zebdbgrid1;
    const QStringList plain = titles(grid);

    // The cell left of the titles, above the indicator column.
    const QPoint corner(grid.verticalHeader()->width() / 2, grid.horizontalHeader()->height() / 2);
    QWidget* cornerWidget = grid.childAt(corner + QPoint(grid.frameWidth(), grid.frameWidth()));
    ASSERT_NE(cornerWidget, nullptr);
    ASSERT_STREQ(cornerWidget->metaObject()->className(), "QTableCornerButton");
    QTest::mouseClick(cornerWidget, Qt::LeftButton, {}, cornerWidget->rect().center());

    // Dragging the border of the first title.
    QHeaderView* header = grid.horizontalHeader();
    const QPoint border(header->sectionViewportPosition(0) + header->sectionSize(0) - 1, header->height() / 2);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, border);
    QTest::mouseMove(header->viewport(), border + QPoint(10, 0));
    QTest::mouseMove(header->viewport(), border + QPoint(25, 0));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, border + QPoint(25, 0));

    EXPECT_EQ(titles(grid), plain);
    EXPECT_EQ(cells(grid, 1), QStringList({"R02", "R04", "R01", "R03"}));
    EXPECT_EQ(w.ClientDataSet1->indexFieldNames(), "");
    EXPECT_EQ(w.ClientDataSet1->indexName(), "");
    EXPECT_TRUE(f.errors.empty());
}

// --- the ascending grids -------------------------------------------------------

TEST(AscendingTitleClick, SalesTabSortsUpTwiceAndChangesNoTitle) {
    WindowFixture f;
    sales(f);
    ui::FormOrlimar& w = openOn(f, kSales);
    grids::DataGrid& grid = *w.zebdbgrid2;
    const QStringList plain = titles(grid);
    ASSERT_EQ(cells(grid, 0), QStringList({"S06", "S05", "S04", "S03", "S02", "S01"}));
    w.ClientDataSet2->moveTo(2);  // S04

    for (int click = 0; click < 2; ++click) {
        SCOPED_TRACE(click);
        clickTitle(grid, "客戶名稱");
        EXPECT_EQ(cells(grid, 0), QStringList({"S05", "S03", "S02", "S01", "S06", "S04"}));
        EXPECT_EQ(titles(grid), plain);
        // No move to the first row: the current line stays current.
        EXPECT_EQ(w.ClientDataSet2->field("MASTERBILLID").text(), "S04");
        EXPECT_EQ(grid.currentIndex().row(), 5);
    }
    const auto& defs = w.ClientDataSet2->indexDefs();
    ASSERT_EQ(defs.size(), 1u);
    EXPECT_EQ(defs[0].name, "idIndex");
    EXPECT_EQ(defs[0].fields, QStringList{"CUST_NAME"});
    EXPECT_TRUE(defs[0].descFields.isEmpty());
    EXPECT_TRUE(defs[0].nonMaintained);
    EXPECT_EQ(w.ClientDataSet2->indexFieldNames(), "CUST_NAME");
    EXPECT_EQ(w.ClientDataSet2->indexName(), "");
}

TEST(AscendingTitleClick, TransferGridSortsItsOwnRowsAndLeavesTheRequestsAlone) {
    WindowFixture f;
    product(f);
    f.database.exec("INSERT INTO MOVE_MASTER_REDY (MASTERBILLID, CLOSED) VALUES ('Q01', 'N')");
    f.database.exec("INSERT INTO MOVE_MASTER_REDY (MASTERBILLID, CLOSED) VALUES ('Q02', 'N')");
    f.database.exec("INSERT INTO MOVE_SUB_REDY (MASTERBILLID, BILL_DATE, FLAG, PROD_ID, V_QTY) "
                    "VALUES ('Q01', '2008/03/02', '需求', 'A0001', 5)");
    f.database.exec("INSERT INTO MOVE_SUB_REDY (MASTERBILLID, BILL_DATE, FLAG, PROD_ID, V_QTY) "
                    "VALUES ('Q02', '2008/03/01', '需求', 'A0001', 1)");
    for (const char* bill : {"T01", "T02", "T03"})
        f.database.exec(QStringLiteral("INSERT INTO MOVE_MASTER (MASTERBILLID) VALUES ('%1')").arg(bill));
    f.database.exec("INSERT INTO MOVE_SUB (MASTERBILLID, BILL_DATE, FLAG, PROD_ID, V_QTY) "
                    "VALUES ('T01', '2008/03/02', '調撥', 'A0001', 30)");
    f.database.exec("INSERT INTO MOVE_SUB (MASTERBILLID, BILL_DATE, FLAG, PROD_ID, V_QTY) "
                    "VALUES ('T02', '2008/03/01', '調撥', 'A0001', 20)");
    f.database.exec("INSERT INTO MOVE_SUB (MASTERBILLID, BILL_DATE, FLAG, PROD_ID, V_QTY) "
                    "VALUES ('T03', '2008/03/03', '調撥', 'A0001', 10)");
    ui::FormOrlimar& w = openOn(f, kRequests);
    w.PageControl1->setCurrentIndex(kTransfers);
    ASSERT_EQ(cells(*w.zebdbgrid4, 0), QStringList({"Q01", "Q02"}));
    ASSERT_EQ(cells(*w.zebdbgrid5, 0), QStringList({"T01", "T02", "T03"}));
    const QStringList plain = titles(*w.zebdbgrid5);

    clickTitle(*w.zebdbgrid5, "數量");
    EXPECT_EQ(cells(*w.zebdbgrid5, 0), QStringList({"T03", "T02", "T01"}));
    EXPECT_EQ(titles(*w.zebdbgrid5), plain);
    EXPECT_EQ(w.ClientDataSet5->indexFieldNames(), "V_QTY");
    EXPECT_EQ(cells(*w.zebdbgrid4, 0), QStringList({"Q01", "Q02"}));
    EXPECT_EQ(w.ClientDataSet4->indexFieldNames(), "");
    EXPECT_TRUE(w.ClientDataSet4->indexDefs().empty());

    // And the other way round: the request grid sorts only its own rows.
    w.PageControl1->setCurrentIndex(kRequests);
    clickTitle(*w.zebdbgrid4, "日期");
    EXPECT_EQ(cells(*w.zebdbgrid4, 0), QStringList({"Q02", "Q01"}));
    EXPECT_EQ(cells(*w.zebdbgrid5, 0), QStringList({"T03", "T02", "T01"}));
    EXPECT_EQ(w.ClientDataSet5->indexFieldNames(), "V_QTY");
    EXPECT_TRUE(f.errors.empty());
}

TEST(AscendingTitleClick, LedgerSequenceTitleRestoresTheOrderTheLinesWereAdded) {
    WindowFixture f;
    ledgerLines(f);
    ui::FormOrlimar& w = openOn(f, kReceiving);
    w.PageControl1->setCurrentIndex(kLedger);
    QTest::mouseClick(w.SpeedButton3, Qt::LeftButton);
    grids::DataGrid& grid = *w.DBGrid1;
    const QStringList added = {"R1", "S1", "R2", "S2"};
    ASSERT_EQ(cells(grid, 3), added);

    clickTitle(grid, "數量");
    EXPECT_EQ(cells(grid, 4), QStringList({"-7", "-2", "1", "5"}));
    clickTitle(grid, "序");
    EXPECT_EQ(cells(grid, 3), added);
    EXPECT_EQ(cells(grid, 0), QStringList({"1", "2", "3", "4"}));
    // The ledger's own definition made way for the click's.
    ASSERT_EQ(w.tempCDS->indexDefs().size(), 1u);
    EXPECT_EQ(w.tempCDS->indexDefs()[0].name, "idIndex");
    EXPECT_EQ(w.tempCDS->indexFieldNames(), "sno");
    EXPECT_TRUE(f.errors.empty());
}

TEST(AscendingTitleClick, LedgerLinesOfANewRunTakeTheirPlacesInTheKeptOrder) {
    WindowFixture f;
    ledgerLines(f);
    ui::FormOrlimar& w = openOn(f, kReceiving);
    w.PageControl1->setCurrentIndex(kLedger);
    QTest::mouseClick(w.SpeedButton3, Qt::LeftButton);
    clickTitle(*w.DBGrid1, "數量");

    movement(f, "INSTORAGE_SUB", "R3", "2008/03/05", 3);
    movement(f, "SAL_SUB", "S3", "2008/03/06", 10);
    QTest::mouseClick(w.SpeedButton3, Qt::LeftButton);
    EXPECT_EQ(cells(*w.DBGrid1, 4), QStringList({"-10", "-7", "-2", "1", "3", "5"}));
    EXPECT_EQ(cells(*w.DBGrid1, 3), QStringList({"S3", "S2", "S1", "R2", "R3", "R1"}));
    EXPECT_EQ(cells(*w.DBGrid1, 0), QStringList({"6", "4", "2", "3", "5", "1"}));  // numbered as added
    EXPECT_TRUE(f.errors.empty());
}

TEST(TitleClick, PurchaseAndOrderListsNeverSort) {
    WindowFixture f;
    product(f);
    f.database.exec("INSERT INTO BUYBILL_MASTER (MASTERBILLID, PROVIDER_NAME) VALUES ('B1', '甲')");
    f.database.exec("INSERT INTO BUYBILL_MASTER (MASTERBILLID, PROVIDER_NAME) VALUES ('B2', '乙')");
    f.database.exec("INSERT INTO BUYBILL_SUB (MASTERBILLID, PROD_ID, V_QTY) VALUES ('B1', 'A0001', 1)");
    f.database.exec("INSERT INTO BUYBILL_SUB (MASTERBILLID, PROD_ID, V_QTY) VALUES ('B2', 'A0001', 2)");
    ui::FormOrlimar& w = openOn(f, kPurchases);
    ASSERT_EQ(cells(*w.DBGrid2, 0), QStringList({"B2", "B1"}));
    clickTitle(*w.DBGrid2, 3);  // 數量
    clickTitle(*w.DBGrid2, 0);
    EXPECT_EQ(cells(*w.DBGrid2, 0), QStringList({"B2", "B1"}));
    EXPECT_EQ(w.CDS_BuyList->indexFieldNames(), "");
    EXPECT_TRUE(w.CDS_BuyList->indexDefs().empty());

    w.PageControl1->setCurrentIndex(8);
    clickTitle(*w.DBGrid3, 0);
    EXPECT_EQ(w.CDS_OrdList->indexFieldNames(), "");
    EXPECT_TRUE(w.CDS_OrdList->indexDefs().empty());
    EXPECT_TRUE(f.errors.empty());
}

// --- how values compare --------------------------------------------------------

struct CompareCase {
    const char* name;
    std::vector<const char*> titlesClicked;
    QStringList bills;
};

class SalesOrder : public ::testing::TestWithParam<CompareCase> {};

TEST_P(SalesOrder, FollowsTheClickedColumns) {
    WindowFixture f;
    sales(f);
    ui::FormOrlimar& w = openOn(f, kSales);
    for (const char* title : GetParam().titlesClicked) clickTitle(*w.zebdbgrid2, title);
    EXPECT_EQ(cells(*w.zebdbgrid2, 0), GetParam().bills);
    EXPECT_TRUE(f.errors.empty());
}

// The query lists S06 to S01; equal keys keep the order they had before the click.
INSTANTIATE_TEST_SUITE_P(
    TitleClick, SalesOrder,
    ::testing::Values(
        // empty first, ASCII before Chinese, Chinese by Big5 code
        CompareCase{"TextsByBig5Bytes", {"客戶名稱"}, {"S05", "S03", "S02", "S01", "S06", "S04"}},
        // -1, 9, 9, 10, 10, 100: 9 before 10, the nines and tens in query order
        CompareCase{"NumbersNumerically", {"數量"}, {"S04", "S05", "S02", "S06", "S01", "S03"}},
        // the nines and tens now in customer-name order
        CompareCase{"TiesKeepThePreviousOrder", {"客戶名稱", "數量"}, {"S04", "S05", "S02", "S01", "S06", "S03"}},
        CompareCase{"DateTexts", {"日期"}, {"S02", "S04", "S03", "S05", "S01", "S06"}}),
    [](const ::testing::TestParamInfo<CompareCase>& info) { return std::string(info.param.name); });

}  // namespace
