// The receiving and sales tabs: every line that names the product, from the
// documents and their returns together, in the columns, titles and order the
// clerks read, and the cost prices hidden under cost control. What the lines
// hold is tested through the catalogue; the grids' captions, widths and
// hidden columns, and a failed run, through the window.
#include "catalogue_fixture.h"
#include "grids/data_grid.h"
#include "ui/grid_layout.h"
#include "window_fixture.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

// Stands outside the unnamed namespace because gtest finds PrintTo through the namespace of its
// argument, and QString is in the global one. Without it a failed comparison would list the text
// character by character; the quotes make empty texts and trailing spaces visible.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

constexpr int kDefault = -1;  // the grid's own width for the column's data

// One list of these serves two checks: expectLine compares value and title with the catalogue's
// table, expectColumns compares field, title and width with the grid. The position in the list is
// the expected column position.
struct Column {
    const char* field;
    const char* value;  // as the cell shows it
    const char* title;
    int width;
};

// The one line as the catalogue shows it: every column, titled, in order.
void expectLine(const db::TextTable& shown, const std::vector<Column>& columns) {
    QStringList titles, values;
    for (const Column& c : columns) {
        titles << QString::fromUtf8(c.title);
        values << QString::fromUtf8(c.value);
    }
    EXPECT_EQ(shown.titles, titles);
    // An ASSERT in a helper leaves only the helper, so it guards rows[0] below, while the calling
    // test goes on.
    ASSERT_EQ(shown.rows.size(), 1u);
    EXPECT_EQ(shown.rows[0], values);
}

// The grid of a tab after the run: the fields in order under their captions
// and widths, every column shown.
void expectColumns(const grids::DataGrid& grid, const std::vector<Column>& columns) {
    // Checked before the loop, which uses the position in the list as an index into both the
    // fields and the grid.
    ASSERT_EQ(grid.columnCount(), int(columns.size()));
    const db::ClientTable& table = *grid.table();
    ASSERT_EQ(table.rowCount(), 1);
    for (int i = 0; i < int(columns.size()); ++i) {
        const Column& c = columns[size_t(i)];
        // Adds the field name to the failures below, which would otherwise not tell which column
        // of the list was wrong.
        SCOPED_TRACE(c.field);
        EXPECT_EQ(table.fields()[size_t(i)].name, QString::fromLatin1(c.field));
        EXPECT_EQ(grid.columnTitle(i), QString::fromUtf8(c.title));
        // The layout's pixels, widened alike when the window's font is wider;
        // the grid's own width, widened to a longer cell.
        const int width = c.width == kDefault ? ui::contentWidth(grid, i) : ui::scaledWidth(grid, i, c.width);
        // contentWidth may widen a column for a longer cell or title but must not fall below the
        // grid's default, so this checks the expected value itself before the grid is compared
        // with it.
        if (c.width == kDefault) {
            EXPECT_GE(width, grid.defaultColumnWidth(i));
        }
        EXPECT_EQ(grid.columnWidth(i), width);
        // The width is kept by the grid and by its Qt header; both are asked because they could
        // drift apart. The same goes for the two visibility checks below.
        EXPECT_EQ(grid.horizontalHeader()->sectionSize(i), width);
        EXPECT_TRUE(grid.isColumnVisible(i));
        EXPECT_FALSE(grid.isColumnHidden(i));
    }
}

// Runs the inquiry of a tab as the clerk does: the product typed, Enter.
void inquire(ui::FormOrlimar& w, int tab, const QString& key) {
    // The tab is switched before the key is typed because switching can run an inquiry by itself
    // with the key already in the field; FailedQueryLeavesTheGridEmptyAndTheWindowUsable depends
    // on that.
    w.PageControl1->setCurrentIndex(tab);
    w.Edit1->setText(key);
    QTest::keyClick(w.Edit1, Qt::Key_Return);
}

// The provider and the header must exist, or the line is left out of the result. They also supply
// cells the line lacks: the provider's name from PROVIDER, AGREE and ACC_DATE from the header. The
// amount agrees with the line: 12 * 9.5 = 114.
void plantOneReceivingLine(testsupport::FixtureDatabase& db) {
    db.exec("INSERT INTO PROVIDER VALUES ('P01', '大華')");
    db.exec("INSERT INTO INSTORAGE_MASTER (MASTERBILLID, AGREE, ACC_DATE) VALUES ('R001', 'Y', '2008-03-10')");
    db.exec("INSERT INTO INSTORAGE_SUB (MASTERBILLID, STOCK_ID, BILL_DATE, FLAG, PROVIDER_ID, PROD_ID, PROD_BARCODE, "
            "TEMPPRODID, PROD_NAME, V_QTY, GIVE_QTY, B_PRICE, V_PRICE, AMT, REMARK) VALUES ('R001', 'S01', "
            "'2008/03/05', '進貨', 'P01', 'A0001', '4710001', 'T0001', '紅茶', 12, 1, 10.5, 9.5, 114, '急件')");
}

// Other tests here use these positions as plain numbers: 0 and 1 for warehouse and document, 8 and
// 9 for the two prices, 10 for the amount, 16 and 17 for the last two columns. Moving an entry
// means changing them too. ACC_DATE is planted as 2008-03-10 and must be shown with slashes.
const std::vector<Column> kReceivingColumns = {
    {"STOCK_ID", "S01", "倉別", kDefault},
    {"MASTERBILLID", "R001", "單號", kDefault},
    {"AGREE", "Y", "覆核", kDefault},
    {"BILL_DATE", "2008/03/05", "日期", kDefault},
    {"FLAG", "進貨", "單別", 60},
    {"PROVIDER_ID", "P01", "廠編", kDefault},
    {"PROVIDER_NAME", "大華", "廠商名稱", 160},
    {"V_QTY", "12", "數量", 50},
    {"B_PRICE", "10.5", "折前單價", 60},
    {"V_PRICE", "9.5", "單價", 60},
    {"AMT", "114", "金額", 60},
    {"GIVE_QTY", "1", "贈", 50},
    {"PROD_BARCODE", "4710001", "單品條碼", 100},
    {"PROD_ID", "A0001", "單品編號", 100},
    {"REMARK", "急件", "備註", kDefault},
    {"TEMPPRODID", "T0001", "品號條碼", 100},
    {"PROD_NAME", "紅茶", "商品名稱", 200},
    {"ACC_DATE", "2008/03/10", "帳款日期", kDefault},
};

// The sales counterpart of plantOneReceivingLine. AGREE is N here, so a document without a Y must
// still be listed, and the free quantity of 0.5 shows that fractions are kept. The amount is 3 *
// 28.25 = 84.75.
void plantOneSalesLine(testsupport::FixtureDatabase& db) {
    db.exec("INSERT INTO CUSTOMER VALUES ('C01', '好市')");
    db.exec("INSERT INTO SAL_MASTER (MASTERBILLID, AGREE) VALUES ('S001', 'N')");
    db.exec("INSERT INTO SAL_SUB (MASTERBILLID, BILL_DATE, FLAG, CUST_ID, PROD_ID, PROD_BARCODE, TEMPPRODID, "
            "PROD_NAME, V_QTY, GIVE_QTY, B_PRICE, V_PRICE, AMT, REMARK) VALUES ('S001', '2008/03/06', '銷貨', 'C01', "
            "'A0001', '4710001', 'T0001', '紅茶', 3, 0.5, 30, 28.25, 84.75, '月結')");
}

// Sixteen columns against eighteen for receiving: there is no warehouse in front and no account
// date at the end, so the two prices stand at 7 and 8 instead of 8 and 9.
const std::vector<Column> kSalesColumns = {
    {"MASTERBILLID", "S001", "單號", kDefault},
    {"AGREE", "N", "覆核", kDefault},
    {"BILL_DATE", "2008/03/06", "日期", kDefault},
    {"FLAG", "銷貨", "單別", 60},
    {"CUST_ID", "C01", "客編", kDefault},
    {"CUST_NAME", "好市", "客戶名稱", 160},
    {"V_QTY", "3", "數量", 50},
    {"B_PRICE", "30", "折前單價", 60},
    {"V_PRICE", "28.25", "單價", 60},
    {"AMT", "84.75", "金額", 60},
    {"GIVE_QTY", "0.5", "贈", 50},
    {"PROD_BARCODE", "4710001", "單品條碼", 100},
    {"PROD_ID", "A0001", "單品編號", 100},
    {"REMARK", "月結", "備註", kDefault},
    {"TEMPPRODID", "T0001", "品號條碼", 100},
    {"PROD_NAME", "紅茶", "商品名稱", 200},
};

TEST(ReceivingDocuments, ShowEveryColumnInOrderWithItsTitleAndValue) {
    CatalogueFixture f;
    plantOneReceivingLine(f.database);
    // No key is passed, so the fixture's default key has to find the planted A0001.
    expectLine(f.table(QStringLiteral("receiving")), kReceivingColumns);
}

TEST(ReceivingDocuments, GridShowsEveryColumnInOrderWithItsCaptionAndWidth) {
    WindowFixture f;
    plantOneReceivingLine(f.database);
    // The window is opened after the line is planted; the inquiry itself runs only when inquire()
    // presses Enter.
    ui::FormOrlimar& w = f.open();
    inquire(w, 0, QStringLiteral("A0001"));
    expectColumns(*w.zebdbgrid1, kReceivingColumns);
    // Errors the window reports are gathered in f.errors, so a grid that looks right after a
    // reported failure still fails the test.
    EXPECT_TRUE(f.errors.empty());
}

TEST(SalesDocuments, ShowEveryColumnInOrderWithItsTitleAndValue) {
    CatalogueFixture f;
    plantOneSalesLine(f.database);
    expectLine(f.table(QStringLiteral("sales")), kSalesColumns);
}

TEST(SalesDocuments, GridShowsEveryColumnInOrderWithItsCaptionAndWidth) {
    WindowFixture f;
    plantOneSalesLine(f.database);
    ui::FormOrlimar& w = f.open();
    // Tab 1 belongs to zebdbgrid2, as tab 0 belongs to zebdbgrid1.
    inquire(w, 1, QStringLiteral("A0001"));
    expectColumns(*w.zebdbgrid2, kSalesColumns);
    EXPECT_TRUE(f.errors.empty());
}

TEST(ReceivingDocuments, KeyMatchingNoLineShowsTheTitledColumnsAndNoRows) {
    WindowFixture f;
    ui::FormOrlimar& w = f.open();
    inquire(w, 0, QStringLiteral("A0001"));
    // An inquiry that finds nothing still counts as a success: the data set is active and the 18
    // titled columns are there. A failed one leaves the data set inactive and the grid without
    // columns.
    ASSERT_TRUE(w.ClientDataSet1->isActive());
    EXPECT_EQ(w.ClientDataSet1->rowCount(), 0);
    EXPECT_EQ(w.zebdbgrid1->model()->rowCount(), 0);
    ASSERT_EQ(w.zebdbgrid1->columnCount(), 18);
    EXPECT_EQ(w.zebdbgrid1->columnTitle(17), QStringLiteral("帳款日期"));
    // Column 16 is PROD_NAME, with 200 in the layout; the widths must be applied even when there
    // is no row to measure.
    EXPECT_EQ(w.zebdbgrid1->columnWidth(16), ui::scaledWidth(*w.zebdbgrid1, 16, 200));
}

// The receiving and the sales tab read the same shapes of tables.
struct DocumentTables {
    // Used as the catalogue's name for the inquiry and as the suffix of the test names, so it must
    // keep to letters, digits and underscores.
    const char* name;
    int tab;
    const char* lines;
    const char* returnLines;
    const char* headers;
    const char* returnHeaders;
    const char* party;    // PROVIDER or CUSTOMER
    const char* partyId;  // its key, also a column of the lines
};

// The values are matched to the fields by position and nearly all are plain strings, so swapping a
// lines table with a headers table would compile and show up only as failing inserts or missing
// rows.
const DocumentTables kReceiving = {"receiving", 0, "INSTORAGE_SUB", "INSTORAGEBK_SUB", "INSTORAGE_MASTER",
                                   "INSTORAGEBK_MASTER", "PROVIDER", "PROVIDER_ID"};
const DocumentTables kSales = {"sales", 1, "SAL_SUB", "SALBK_SUB", "SAL_MASTER", "SALBK_MASTER", "CUSTOMER",
                               "CUST_ID"};

// Lives in the unnamed namespace beside DocumentTables, where gtest looks for it; without it a
// failing case would be shown as the raw bytes of the struct.
void PrintTo(const DocumentTables& t, std::ostream* out) { *out << t.name; }

// A line of a document: its number, its supplier or customer, the product
// columns as given ("NULL" or a quoted text), and a quantity that tells the
// lines apart.
QString line(const DocumentTables& t, const char* table, const char* bill, const char* party, int qty,
             const char* prodId = "'A0001'", const char* barcode = "NULL", const char* tempId = "NULL") {
    // The template quotes the number and the party but not the three product columns, so a caller
    // can pass NULL or must bring its own quotes. For sales, line(t, t.lines, "D001", "E01", 1)
    // ends in VALUES ('D001', 'E01', 'A0001', NULL, NULL, 1). The seven texts go in with one arg
    // call, so a percent sign in one of them is not taken for a place mark.
    return QStringLiteral("INSERT INTO %1 (MASTERBILLID, %2, PROD_ID, PROD_BARCODE, TEMPPRODID, V_QTY) "
                          "VALUES ('%3', '%4', %5, %6, %7, %8)")
        .arg(table, t.partyId, bill, party, prodId, barcode, tempId)
        .arg(qty);
}

// A header needs no more than its number for its lines to be listed; AGREE is filled with Y and
// the other columns stay null.
QString header(const char* table, const char* bill) {
    return QStringLiteral("INSERT INTO %1 (MASTERBILLID, AGREE) VALUES ('%2', 'Y')").arg(table, bill);
}

// The cells of one column, by its title.
QStringList column(const db::TextTable& shown, const char* title) {
    const qsizetype c = shown.titles.indexOf(QString::fromUtf8(title));
    QStringList out;
    // An unknown title returns one telling cell instead of indexing with -1, so the caller's
    // comparison fails and names the missing column.
    if (c < 0) return {QStringLiteral("<no column %1>").arg(QString::fromUtf8(title))};
    for (const QStringList& row : shown.rows) out << row[c];
    return out;
}

// The quantity serves as the identity of a planted line, so a list of quantities tells which lines
// were found and in what order.
QStringList quantities(CatalogueFixture& f, const DocumentTables& t, const QString& key) {
    return column(f.table(QString::fromLatin1(t.name), key), "數量");
}

// Each test runs once for receiving and once for sales, each time with a new fixture and so a
// fresh database. SetUp plants the party E01 only; a line with E99 therefore has an unknown
// supplier or customer.
class BothDocumentTabs : public ::testing::TestWithParam<DocumentTables> {
protected:
    void SetUp() override {
        const DocumentTables& t = GetParam();
        f.database.exec(QStringLiteral("INSERT INTO %1 VALUES ('E01', 'E01')").arg(t.party));
    }
    CatalogueFixture f;
};

TEST_P(BothDocumentTabs, DuplicatesStayAndLinesWithoutPartyOrHeaderAreLeftOut) {
    const DocumentTables& t = GetParam();
    testsupport::FixtureDatabase& db = f.database;
    db.exec(header(t.headers, "D001"));
    db.exec(header(t.returnHeaders, "D001"));  // a return filed under the same number
    db.exec(header(t.returnHeaders, "B001"));
    db.exec(line(t, t.lines, "D001", "E01", 1));
    db.exec(line(t, t.lines, "D001", "E01", 1));        // the same line twice
    db.exec(line(t, t.returnLines, "D001", "E01", 1));  // and once more among the returns
    db.exec(line(t, t.returnLines, "B001", "E01", 4));
    db.exec(line(t, t.lines, "D001", "E99", 2));        // supplier or customer unknown
    db.exec(line(t, t.returnLines, "B001", "E99", 5));
    db.exec(line(t, t.lines, "D404", "E01", 3));        // header missing
    db.exec(line(t, t.returnLines, "B404", "E01", 6));
    // Four lines have both a party and a header: three with quantity 1 under D001 and one with 4
    // under B001. Receiving sorts by number upwards, so B001 comes first; sales sorts downwards,
    // so D001 does. Dropping duplicates would leave a single 1, and joining D001 to both header
    // tables would give more than three.
    const QStringList expected = t.tab == 0 ? QStringList{"4", "1", "1", "1"} : QStringList{"1", "1", "1", "4"};
    EXPECT_EQ(quantities(f, t, QStringLiteral("A0001")), expected);
}

TEST_P(BothDocumentTabs, KeyThatIsOneProductsIdAndAnothersBarcodeOrTemporaryIdListsAll) {
    const DocumentTables& t = GetParam();
    testsupport::FixtureDatabase& db = f.database;
    db.exec(header(t.headers, "D001"));
    db.exec(header(t.returnHeaders, "B001"));
    db.exec(line(t, t.lines, "D001", "E01", 1, "'X1'"));
    db.exec(line(t, t.lines, "D001", "E01", 2, "'Y2'", "'X1'"));
    db.exec(line(t, t.returnLines, "B001", "E01", 3, "'Z3'", "NULL", "'X1'"));
    db.exec(line(t, t.returnLines, "B001", "E01", 4, "'Y2'", "'4710002'", "'T-Y2'"));  // another product only
    db.exec(line(t, t.lines, "D001", "E01", 5, "'X10'", "'X1 0'", "'x1'"));           // near misses
    QStringList found = quantities(f, t, QStringLiteral("X1"));
    // The two tabs list documents in opposite orders, so the quantities are sorted before one
    // expected list can serve both.
    found.sort();
    EXPECT_EQ(found, QStringList({"1", "2", "3"}));
}

// Names the cases by their tab, so a failure reads as receiving or sales instead of 0 or 1.
INSTANTIATE_TEST_SUITE_P(Documents, BothDocumentTabs, ::testing::Values(kReceiving, kSales),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReceivingDocuments, OrderedByWarehouseThenDocumentNumberOverReceiptsAndReturns) {
    CatalogueFixture f;
    testsupport::FixtureDatabase& db = f.database;
    db.exec("INSERT INTO PROVIDER VALUES ('P01', '大華')");
    for (const char* bill : {"R001", "R003"}) db.exec(header("INSTORAGE_MASTER", bill));
    for (const char* bill : {"R000", "R002"}) db.exec(header("INSTORAGEBK_MASTER", bill));
    // The receipts and returns below are inserted out of order, so the expected list cannot come
    // from the order of insertion.
    const char* insert = "INSERT INTO %1 (MASTERBILLID, STOCK_ID, PROVIDER_ID, PROD_ID) VALUES ('%2', '%3', 'P01', 'A0001')";
    db.exec(QString::fromLatin1(insert).arg("INSTORAGE_SUB", "R001", "S02"));
    db.exec(QString::fromLatin1(insert).arg("INSTORAGE_SUB", "R003", "S01"));
    db.exec(QString::fromLatin1(insert).arg("INSTORAGEBK_SUB", "R002", "S01"));
    db.exec(QString::fromLatin1(insert).arg("INSTORAGEBK_SUB", "R000", "S02"));
    db.exec(QString::fromLatin1(insert).arg("INSTORAGE_SUB", "R001", "S01"));
    QStringList rows;
    for (const QStringList& row : f.table(QStringLiteral("receiving")).rows) rows << row[0] + QLatin1Char(' ') + row[1];
    // R002 is a return and stands between two receipts, so the sort runs over both tables together
    // and not over one after the other. R000 has the lowest number but comes fourth, because
    // warehouse S02 sorts after S01.
    EXPECT_EQ(rows, QStringList({"S01 R001", "S01 R002", "S01 R003", "S02 R000", "S02 R001"}));
}

TEST(SalesDocuments, OrderedByDocumentNumberDescendingOverSalesAndReturns) {
    CatalogueFixture f;
    testsupport::FixtureDatabase& db = f.database;
    db.exec("INSERT INTO CUSTOMER VALUES ('C01', '好市')");
    for (const char* bill : {"S001", "S003"}) db.exec(header("SAL_MASTER", bill));
    for (const char* bill : {"S002", "S010"}) db.exec(header("SALBK_MASTER", bill));
    const char* insert = "INSERT INTO %1 (MASTERBILLID, CUST_ID, PROD_ID) VALUES ('%2', 'C01', 'A0001')";
    db.exec(QString::fromLatin1(insert).arg("SAL_SUB", "S001"));
    db.exec(QString::fromLatin1(insert).arg("SALBK_SUB", "S010"));
    db.exec(QString::fromLatin1(insert).arg("SAL_SUB", "S003"));
    db.exec(QString::fromLatin1(insert).arg("SALBK_SUB", "S002"));
    // Returns S010 and S002 alternate with sales S003 and S001, which only a sort over the joined
    // result gives.
    EXPECT_EQ(column(f.table(QStringLiteral("sales")), "單號"), QStringList({"S010", "S003", "S002", "S001"}));
}

// Both tabs get one priced line, because both grids have price columns and only the receiving grid
// may lose them. The cases show that 1 and -1 hide the prices, while 0 and a missing settings file
// leave them visible.
TEST(ReceivingDocuments, CostControlHidesBothPricesOfTheReceivingGridOnly) {
    struct Case {
        const char* ini;  // nullptr: no Halvern.ini
        bool hidden;
    };
    const Case cases[] = {
        {nullptr, false},
        {"[privite]\nCOST_CTRL=0\n", false},
        {"[privite]\nCOST_CTRL=1\n", true},
        {"[privite]\nCOST_CTRL=-1\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini ? c.ini : "no settings file");
        // A new window and database for each case, so neither the settings nor the column state of
        // one case reaches the next.
        WindowFixture f;
        f.database.exec("INSERT INTO PROVIDER VALUES ('P01', '大華')");
        f.database.exec("INSERT INTO CUSTOMER VALUES ('C01', '好市')");
        f.database.exec(header("INSTORAGE_MASTER", "R001"));
        f.database.exec(header("SAL_MASTER", "S001"));
        f.database.exec("INSERT INTO INSTORAGE_SUB (MASTERBILLID, PROVIDER_ID, PROD_ID, B_PRICE, V_PRICE, AMT) "
                        "VALUES ('R001', 'P01', 'A0001', 10, 9, 90)");
        f.database.exec("INSERT INTO SAL_SUB (MASTERBILLID, CUST_ID, PROD_ID, B_PRICE, V_PRICE, AMT) "
                        "VALUES ('S001', 'C01', 'A0001', 20, 18, 36)");
        // Written before open(), so the window finds the setting from its start.
        if (c.ini) f.settings.writeHalvernIni(QString::fromLatin1(c.ini));
        ui::FormOrlimar& w = f.open();
        // A new result could set up the columns afresh and bring the prices back, hence the second
        // round.
        for (int run = 0; run < 2; ++run) {  // and again after the next query
            inquire(w, 0, QStringLiteral("A0001"));
            inquire(w, 1, QStringLiteral("A0001"));
            ASSERT_EQ(w.zebdbgrid1->columnCount(), 18);
            for (int col = 0; col < 18; ++col) {
                SCOPED_TRACE(col);
                // Columns 8 and 9 are B_PRICE and V_PRICE.
                const bool hidden = c.hidden && (col == 8 || col == 9);
                EXPECT_EQ(w.zebdbgrid1->isColumnVisible(col), !hidden);
                EXPECT_EQ(w.zebdbgrid1->isColumnHidden(col), hidden);
            }
            // The amount right after the hidden prices keeps its position, title and value: hiding
            // must not renumber the columns.
            EXPECT_EQ(w.zebdbgrid1->columnTitle(10), QStringLiteral("金額"));
            EXPECT_EQ(w.zebdbgrid1->cellText(0, 10), QStringLiteral("90"));
            ASSERT_EQ(w.zebdbgrid2->columnCount(), 16);
            for (int col = 0; col < 16; ++col) {
                SCOPED_TRACE(col);
                EXPECT_TRUE(w.zebdbgrid2->isColumnVisible(col));
                EXPECT_FALSE(w.zebdbgrid2->isColumnHidden(col));
            }
        }
        EXPECT_TRUE(f.errors.empty());
    }
}

TEST(ReceivingDocuments, FailedQueryLeavesTheGridEmptyAndTheWindowUsable) {
    WindowFixture f;
    testsupport::FixtureDatabase& db = f.database;
    db.exec("INSERT INTO PROVIDER VALUES ('P01', '大華')");
    db.exec("INSERT INTO CUSTOMER VALUES ('C01', '好市')");
    db.exec(header("INSTORAGE_MASTER", "R001"));
    db.exec(header("SAL_MASTER", "S001"));
    db.exec("INSERT INTO INSTORAGE_SUB (MASTERBILLID, PROVIDER_ID, PROD_ID) VALUES ('R001', 'P01', 'A0001')");
    db.exec("INSERT INTO SAL_SUB (MASTERBILLID, CUST_ID, PROD_ID) VALUES ('S001', 'C01', 'A0001')");
    // Nothing is typed in this test; the key comes from the argument given to open().
    ui::FormOrlimar& w = f.open({"A0001"});
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    // One row is shown first, so the zero further down proves that the failed run cleared the
    // grid.
    ASSERT_EQ(w.zebdbgrid1->model()->rowCount(), 1);

    // The connection lets go of its prepared statements, and a table the query reads goes.
    w.session().disconnect();
    // The receiving inquiry reads the returns as well, so losing this table breaks it, while the
    // sales inquiry does not need it.
    db.exec("DROP TABLE INSTORAGEBK_SUB");
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    ASSERT_EQ(f.errors.size(), 1u);
    EXPECT_EQ(f.errors[0].title, QStringLiteral("Orlimar"));
    EXPECT_TRUE(f.errors[0].message.contains(QStringLiteral("INSTORAGEBK_SUB"))) << f.errors[0].message.toStdString();
    EXPECT_FALSE(w.ClientDataSet1->isActive());
    EXPECT_EQ(w.zebdbgrid1->model()->rowCount(), 0);
    // Zero columns, against the 18 of an inquiry that merely finds nothing.
    EXPECT_EQ(w.zebdbgrid1->columnCount(), 0);  // no titles set

    // The next inquiry, on another tab, works.
    w.PageControl1->setCurrentIndex(1);
    EXPECT_EQ(f.errors.size(), 1u);
    // No button was pressed: switching the tab ran the sales inquiry with the key still in place.
    // The error count of 1 above is the earlier failure, so this run added none.
    ASSERT_TRUE(w.ClientDataSet2->isActive());
    EXPECT_EQ(w.zebdbgrid2->model()->rowCount(), 1);
    EXPECT_EQ(w.zebdbgrid2->columnTitle(0), QStringLiteral("單號"));
}

}  // namespace
