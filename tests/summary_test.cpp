// The stock movement summary: an opening row from the product record, then one
// row per group of movements with the moving average cost, the running stock
// and its value, written into the tab's string grid by "檢視資料". The rows
// are tested through the catalogue; the grid's shape and widths, the button
// and what a failed run leaves in the grid through the window.
#include "catalogue_fixture.h"
#include "grids/string_grid.h"
#include "window_fixture.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

// gtest finds this printer by argument-dependent lookup, so it must stand in QString's own
// namespace, the global one, and not in the anonymous namespace below. It also prints the elements
// of a Row when two rows differ.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

using Row = std::vector<QString>;

// The tests address cells by these positions: 0 is the flag, 3 the signed quantity, 5 the average,
// 6 the running stock. A change of column order here means changing those indexes too.
const Row kHeader = {"單別", "日期", "時間", "數量加減", "金額", "平均成本", "期末庫存", "期末成本"};

// cell() takes the column first, then the row. The result is as long as the grid is wide, so a
// comparison with Row(8) checks both eight columns and that each is blank: a default QString
// equals an empty one.
Row rowOf(const grids::StringGrid& grid, int row) {
    Row out;
    for (int c = 0; c < grid.colCount(); ++c) out.push_back(grid.cell(c, row));
    return out;
}

// The data rows between the header and the empty row at the end.
std::vector<Row> dataRows(const grids::StringGrid& grid) {
    // The bounds leave out row 0 and the last row: a grid of 5 rows gives rows 1 to 3. A grid of
    // header and blank row alone gives an empty vector.
    std::vector<Row> out;
    for (int r = 1; r < grid.rowCountCells() - 1; ++r) out.push_back(rowOf(grid, r));
    return out;
}

// The summary's filled rows as the catalogue shows them, under the header.
std::vector<Row> summaryRows(CatalogueFixture& f, const QString& key = QStringLiteral("A0001")) {
    // The titles are checked on each call, so a test that reads only rows still covers the header.
    // The check is an EXPECT: wrong titles fail the test, yet the rows are returned and compared.
    const db::TextTable shown = f.table(QStringLiteral("summary"), key);
    EXPECT_EQ(Row(shown.titles.begin(), shown.titles.end()), kHeader);
    std::vector<Row> out;
    for (const QStringList& row : shown.rows) out.push_back(Row(row.begin(), row.end()));
    return out;
}

// Columns 3 to 7 of a row: quantity, amount, average cost, stock, value.
Row figures(const Row& row) { return Row(row.begin() + 3, row.end()); }

// The two figures go into the SQL unquoted, which lets a test pass "NULL" to plant a product
// without an opening cost.
void product(testsupport::FixtureDatabase& db, const char* id, const char* beforeQty, const char* firstCost) {
    db.exec(QStringLiteral("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PSALE_PRICE, STD_COST, BEFORE_QTY, FIRST_COST) "
                           "VALUES ('%1', '紅茶', 50, 30, %2, %3)")
                .arg(id, beforeQty, firstCost));
}

// A receipt line: quantity, free quantity, net cost, cost with tax.
void receipt(testsupport::FixtureDatabase& db, const char* flag, const char* date, const char* keyIn,
             const char* qty, const char* give, const char* netCost, const char* stdCost = "0") {
    // The placeholders are numbered by the argument list below, date before flag, while the
    // function takes flag before date. The product is fixed to A0001; the figures are unquoted, so
    // "NULL" is possible here too.
    db.exec(QStringLiteral("INSERT INTO INSTORAGE_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, "
                           "GIVE_QTY, NET_COST, STD_COST) VALUES ('IN1', '%1', '%2', '%3', 'A0001', %4, %5, %6, %7)")
                .arg(date, flag, keyIn, qty, give, netCost, stdCost));
}

void supplierReturn(testsupport::FixtureDatabase& db, const char* flag, const char* date, const char* qty,
                    const char* netCost, const char* stdCost = "0") {
    // Quantities are planted positive; the summary is expected to turn them negative. The fixed
    // key-in time means that two returns are told apart only by date and flag.
    db.exec(QStringLiteral("INSERT INTO INSTORAGEBK_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, "
                           "GIVE_QTY, NET_COST, STD_COST) VALUES ('IB1', '%1', '%2', '080101-100000 000', 'A0001', "
                           "%3, 0, %4, %5)")
                .arg(date, flag, qty, netCost, stdCost));
}

void sale(testsupport::FixtureDatabase& db, const char* date, const char* keyIn, const char* qty, const char* amt) {
    // The flag is fixed, and as with returns the quantity is planted positive and expected
    // negative in the summary. A test that needs a sale of another product has to write its own
    // INSERT.
    db.exec(QStringLiteral("INSERT INTO SAL_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, AMT) "
                           "VALUES ('SA1', '%1', '銷貨', '%2', 'A0001', %3, %4)")
                .arg(date, keyIn, qty, amt));
}

// Shared by the catalogue test and the grid test, so that both expect the same three rows.
void plantOpeningReceiptAndSale(testsupport::FixtureDatabase& db) {
    product(db, "A0001", "10", "2");
    receipt(db, "進貨", "2008/03/01", "080301-090000 000", "10", "0", "4");
    sale(db, "2008/03/02", "080302-090000 000", "5", "250");
}

TEST(StockSummary, OpeningRowThenReceiptRecomputesTheAverageAndASaleKeepsIt) {
    CatalogueFixture f;
    plantOpeningReceiptAndSale(f.database);
    // Opening: 10 at 2 is 20. The receipt adds 10 at 4, so the average becomes (20 + 40) / 20 = 3.
    // The sale takes 5 out at that average: 15 * 3 = 45; its own amount of 250 is shown but has no
    // part in the value.
    const std::vector<Row> expected = {
        {"期初", "2000/01/01", "000000-000000 000", "10", "20", "2.000", "10", "20.000"},
        {"進貨", "2008/03/01", "080301-090000 000", "10", "40", "3.000", "20", "60.000"},
        {"銷貨", "2008/03/02", "080302-090000 000", "-5", "250", "3.000", "15", "45.000"},
    };
    EXPECT_EQ(summaryRows(f), expected);
}

TEST(StockSummary, GridHoldsTheHeaderTheRowsAndAnEmptyRowAtTheEnd) {
    WindowFixture f;
    plantOpeningReceiptAndSale(f.database);
    ui::FormOrlimar& w = f.open({QStringLiteral("A0001")});
    w.show();
    // The mouse click below goes to the real button, so its tab page must be in front and the
    // window exposed first; other tests call the click handler directly and skip this.
    w.PageControl1->setCurrentIndex(4);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);

    const grids::StringGrid& g = *w.StringGrid1;
    EXPECT_TRUE(f.errors.empty());
    EXPECT_EQ(g.colCount(), 8);
    // Header, opening row, two movements and the blank row at the end.
    EXPECT_EQ(g.rowCountCells(), 5);
    EXPECT_EQ(rowOf(g, 0), kHeader);
    EXPECT_EQ(rowOf(g, 1), (Row{"期初", "2000/01/01", "000000-000000 000", "10", "20", "2.000", "10", "20.000"}));
    EXPECT_EQ(rowOf(g, 3), (Row{"銷貨", "2008/03/02", "080302-090000 000", "-5", "250", "3.000", "15", "45.000"}));
    EXPECT_EQ(rowOf(g, 4), Row(8));
}

TEST(StockSummary, RunsOnlyFromItsOwnButton) {
    WindowFixture f;
    product(f.database, "A0001", "10", "2");
    ui::FormOrlimar& w = f.open();
    w.PageControl1->setCurrentIndex(4);
    w.Edit1->setText(QStringLiteral("A0001"));
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    w.SpeedButton1Click();
    // Five columns is the grid's width before a first summary, a finished run makes it eight.
    // Neither Return in the key field nor the other button may change that.
    EXPECT_EQ(w.StringGrid1->colCount(), 5);
    EXPECT_EQ(w.StringGrid1->cell(0, 1), "");
    EXPECT_TRUE(f.errors.empty());
}

// The kind picks the helper that plants the row. The flag is ignored for a sale, since sale()
// writes its own, and the free quantity is read for receipts only.
struct Movement {
    enum Kind { Receipt, Return, Sale } kind;
    const char* flag;
    const char* qty;
    const char* give;
    const char* cost;  // net cost of receipts and returns, amount of sales
};

// The expected rows leave out the opening row and the first three columns, so each has five
// figures and there is one for each movement, provided that no two movements fall into one group.
struct AverageCase {
    const char* name;
    const char* beforeQty;
    const char* firstCost;
    std::vector<Movement> movements;  // one a day from 2008/01/01
    std::vector<Row> expected;        // quantity, amount, average, stock, value of each movement row
};

class AverageCost : public ::testing::TestWithParam<AverageCase> {};

// Plants the movements on successive days with the same key-in time, so the date alone sets their
// order. The opening row comes first, as its date lies years earlier.
TEST_P(AverageCost, FollowsTheReceivingRowsOnly) {
    const AverageCase& c = GetParam();
    CatalogueFixture f;
    product(f.database, "A0001", c.beforeQty, c.firstCost);
    for (size_t i = 0; i < c.movements.size(); ++i) {
        const Movement& m = c.movements[i];
        // Pads the day to two digits: index 0 gives 2008/01/01. The byte array has to stay a named
        // variable, because date points into it until the helper has run.
        const QByteArray day = QStringLiteral("2008/01/%1").arg(int(i) + 1, 2, 10, QChar('0')).toLatin1();
        const char* date = day.constData();
        if (m.kind == Movement::Receipt)
            receipt(f.database, m.flag, date, "080101-100000 000", m.qty, m.give, m.cost);
        else if (m.kind == Movement::Return)
            supplierReturn(f.database, m.flag, date, m.qty, m.cost);
        else
            sale(f.database, date, "080101-100000 000", m.qty, m.cost);
    }
    const std::vector<Row> rows = summaryRows(f);
    // One more than expected for the opening row. This must be an ASSERT, as the loop below
    // indexes rows up to that size; its message counts from 1 with the opening row as row 1.
    ASSERT_EQ(rows.size(), c.expected.size() + 1);
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(figures(rows[i + 1]), c.expected[i]) << "row " << i + 2;
}

// With free goods, 60 / 22 shows as 2.727, yet the value is 60.000 and not 59.994: it comes from
// the unrounded average. After a sale to -5, a receipt of 10 at 4 would give (-10 + 40) / 5 = 6,
// but the average stays 2. It also stays when the stock ends at -3, or when the total is 20 - 50 =
// -30. The return flagged as receiving gives (20 - 5) / 5 = 3; the same return under another flag
// changes the stock alone.
INSTANTIATE_TEST_SUITE_P(
    StockSummary, AverageCost,
    ::testing::Values(
        AverageCase{"FreeQuantityCountsInStockNotInAmount", "10", "2",
                    {{Movement::Receipt, "進貨", "10", "2", "4"}},
                    {{"12", "40", "2.727", "22", "60.000"}}},
        AverageCase{"ReceiptWhileStockIsNegativeKeepsTheAverage", "0", "2",
                    {{Movement::Sale, "", "5", "", "250"}, {Movement::Receipt, "進貨", "10", "0", "4"}},
                    {{"-5", "250", "2.000", "-5", "-10.000"}, {"10", "40", "2.000", "5", "10.000"}}},
        AverageCase{"ReceiptLeavingNoStockKeepsTheAverage", "5", "2",
                    {{Movement::Receipt, "進貨", "-8", "0", "1"}},
                    {{"-8", "-8", "2.000", "-3", "-6.000"}}},
        AverageCase{"ReceiptWithNegativeAmountTotalKeepsTheAverage", "10", "2",
                    {{Movement::Receipt, "進貨", "10", "0", "-5"}},
                    {{"10", "-50", "2.000", "20", "40.000"}}},
        AverageCase{"SupplierReturnFlaggedAsReceivingRecomputes", "10", "2",
                    {{Movement::Return, "進貨退出", "5", "", "1"}},
                    {{"-5", "-5", "3.000", "5", "15.000"}}},
        AverageCase{"OtherFlagsLeaveTheAverage", "10", "2",
                    {{Movement::Return, "退出", "5", "", "1"}, {Movement::Receipt, "入庫", "10", "0", "9"}},
                    {{"-5", "-5", "2.000", "5", "10.000"}, {"10", "90", "2.000", "15", "30.000"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows go by date, then key-in time; the opening's zeros put it ahead of a receipt on the same
// day. The 1999 receipt starts from nothing: 15 / 5 = 3. The opening then adds its 10 to the stock
// but does not recompute the average, so its value is 15 * 3 = 45 although its amount shows 20.
TEST(StockSummary, MovementBeforeTheOpeningDateComesFirstAndStartsTheStock) {
    CatalogueFixture f;
    product(f.database, "A0001", "10", "2");
    receipt(f.database, "進貨", "1999/12/31", "991231-100000 000", "5", "0", "3");
    receipt(f.database, "進貨", "2000/01/01", "000101-080000 000", "5", "0", "3");
    const std::vector<Row> rows = summaryRows(f);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (Row{"進貨", "1999/12/31", "991231-100000 000", "5", "15", "3.000", "5", "15.000"}));
    EXPECT_EQ(rows[1], (Row{"期初", "2000/01/01", "000000-000000 000", "10", "20", "3.000", "15", "45.000"}));
    EXPECT_EQ(rows[2], (Row{"進貨", "2000/01/01", "000101-080000 000", "5", "15", "3.000", "20", "60.000"}));
}

// The two tickets of 03/05 merge into 2 + 3 = 5 for 250, the detail lines into 1 + 3 = 4 with
// amount 0. The ordinary sale, keyed in at the last second of the day, still comes before them
// because till rows carry a key-in time starting with 999999.
TEST(StockSummary, TillSalesOfADayAreOneRowAndTheirDetailLinesAnother) {
    CatalogueFixture f;
    product(f.database, "A0001", "20", "2");
    f.database.exec("INSERT INTO POS_SUB (SAL_DATE, SAL_NO, PROD_ID, SAL_QTY, AMT) VALUES ('2008/03/05', 1, 'A0001', 2, 100)");
    f.database.exec("INSERT INTO POS_SUB (SAL_DATE, SAL_NO, PROD_ID, SAL_QTY, AMT) VALUES ('2008/03/05', 2, 'A0001', 3, 150)");
    f.database.exec("INSERT INTO POS_SUB (SAL_DATE, SAL_NO, PROD_ID, SAL_QTY, AMT) VALUES ('2008/03/06', 3, 'A0001', 1, 50)");
    f.database.exec("INSERT INTO POS_SUB_DET (D_PROD_ID, SAL_DATE, SAL_NO, T_SALQTY) VALUES ('A0001', '2008/03/05', 4, 1)");
    f.database.exec("INSERT INTO POS_SUB_DET (D_PROD_ID, SAL_DATE, SAL_NO, T_SALQTY) VALUES ('A0001', '2008/03/05', 5, 3)");
    sale(f.database, "2008/03/05", "080305-235959 999", "1", "50");
    std::vector<Row> rows = summaryRows(f);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[1][0], "銷貨");
    // The two till rows of the day tie on date, key-in time and flag.
    std::vector<Row> tills = {Row(rows[2].begin(), rows[2].begin() + 5), Row(rows[3].begin(), rows[3].begin() + 5)};
    // Sorting makes the check independent of which tied row came first. Only five columns are
    // compared, since stock and value in the first of the two depend on that order. As text "-4"
    // sorts before "-5", so the detail row leads.
    std::sort(tills.begin(), tills.end());
    EXPECT_EQ(tills[0], (Row{"銷門市", "2008/03/05", "999999-000000 000", "-4", "0"}));
    EXPECT_EQ(tills[1], (Row{"銷門市", "2008/03/05", "999999-000000 000", "-5", "250"}));
    // After both till rows the stock is the same in either order: 20 - 1 - 4 - 5 = 10.
    EXPECT_EQ(rows[3][6], "10");
    EXPECT_EQ(rows[4], (Row{"銷門市", "2008/03/06", "999999-000000 000", "-1", "50", "2.000", "9", "18.000"}));
}

// Rounding is done on the group's sum: two receipts of 0.5 with the same date, time and flag show
// as 1, where rounding each line up would give 2. The running stock adds the rounded quantities,
// 10 + 1 - 3 = 8; the exact ones would come to 8.8.
TEST(StockSummary, QuantitiesAreWholeNumbersOfEachGroup) {
    CatalogueFixture f;
    product(f.database, "A0001", "10.4", "2");
    receipt(f.database, "進貨", "2008/03/01", "080301-090000 000", "0.5", "0", "4");
    receipt(f.database, "進貨", "2008/03/01", "080301-090000 000", "0.5", "0", "4");
    sale(f.database, "2008/03/02", "080302-090000 000", "2.6", "130");
    const std::vector<Row> rows = summaryRows(f);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][3], "10");
    EXPECT_EQ(rows[0][4], "20.8");  // the amount is not rounded
    EXPECT_EQ(rows[1][3], "1");
    EXPECT_EQ(rows[2][3], "-3");
    EXPECT_EQ(rows[2][6], "8");
}

// One value of the cost setting with the figures it must give for the same receipt and return.
struct TaxCostCase {
    const char* costTax;
    Row receiptRow;  // quantity, amount, average, stock, value
    Row returnRow;
};

class TaxCostFlag : public ::testing::TestWithParam<TaxCostCase> {};

TEST_P(TaxCostFlag, ValuesReceiptsAndReturnsAtNetOrStandardCost) {
    CatalogueFixture f;
    // Written before the summary runs, since the setting decides which cost column the amounts are
    // taken from.
    f.settings.writeCostTaxDat(QString::fromLatin1(GetParam().costTax));
    product(f.database, "A0001", "10", "2");
    receipt(f.database, "進貨", "2008/03/01", "080301-090000 000", "10", "0", "4", "4.2");
    supplierReturn(f.database, "進貨退出", "2008/03/02", "2", "4", "4.2");
    sale(f.database, "2008/03/03", "080303-090000 000", "1", "50");
    const std::vector<Row> rows = summaryRows(f);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(figures(rows[1]), GetParam().receiptRow);
    EXPECT_EQ(figures(rows[2]), GetParam().returnRow);
    EXPECT_EQ(rows[3][4], "50");  // a sale's amount is its own
}

// With "0" the net cost 4 counts: (20 + 40) / 20 = 3, then (60 - 8) / 18 = 2.889. With "1" the
// cost 4.2 counts: (20 + 42) / 20 = 3.1, then (62 - 8.4) / 18 = 2.978. The return is flagged as
// receiving, so it recomputes the average as well.
INSTANTIATE_TEST_SUITE_P(StockSummary, TaxCostFlag,
                         ::testing::Values(TaxCostCase{"0", {"10", "40", "3.000", "20", "60.000"},
                                                       {"-2", "-8", "2.889", "18", "52.000"}},
                                           TaxCostCase{"1", {"10", "42", "3.100", "20", "62.000"},
                                                       {"-2", "-8.4", "2.978", "18", "53.600"}}));

// The product itself is complete, so the setting "2" is the only reason for the failure. The
// ASSERT guards the dereference of the optional below it.
TEST(StockSummary, TaxCostFlagWithoutAQueryFails) {
    CatalogueFixture f;
    f.settings.writeCostTaxDat(QStringLiteral("2"));
    product(f.database, "A0001", "10", "2");
    const std::optional<QString> failure = f.failure(QStringLiteral("summary"));
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->contains(QStringLiteral("statement"), Qt::CaseInsensitive)) << failure->toStdString();
}

TEST(StockSummary, TaxCostFlagWithoutAQueryEndsInTheErrorBoxAndKeepsTheGrid) {
    WindowFixture f;
    f.settings.writeCostTaxDat(QStringLiteral("2"));
    product(f.database, "A0001", "10", "2");
    ui::FormOrlimar& w = f.openWithKey();
    w.SpeedButton2Click();
    ASSERT_EQ(f.errors.size(), 1u);
    EXPECT_TRUE(f.errors[0].message.contains(QStringLiteral("statement"), Qt::CaseInsensitive)) << f.errors[0].message.toStdString();
    EXPECT_EQ(f.errors[0].title, "Orlimar");
    // Still the size of a grid that was never filled: the run fails before it touches the grid.
    EXPECT_EQ(w.StringGrid1->colCount(), 5);
    EXPECT_EQ(w.StringGrid1->rowCountCells(), 2);
    EXPECT_EQ(w.StringGrid1->cell(0, 0), "");
}

// The first call is the control and must succeed. The other two lack an opening cost in different
// ways: A0002 has a record with a null cost, NOSUCH has no record at all.
TEST(StockSummary, NoProductOrNoOpeningCostFails) {
    CatalogueFixture f;
    product(f.database, "A0001", "10", "2");
    product(f.database, "A0002", "10", "NULL");
    EXPECT_EQ(f.failure(QStringLiteral("summary")), std::nullopt);
    for (const char* key : {"A0002", "NOSUCH"})
        EXPECT_TRUE(f.failure(QStringLiteral("summary"), QString::fromLatin1(key)).has_value()) << key;
}

TEST(StockSummary, NoOpeningCostEndsInTheErrorBoxAndKeepsTheGrid) {
    WindowFixture f;
    product(f.database, "A0001", "10", "2");
    product(f.database, "A0002", "10", "NULL");
    ui::FormOrlimar& w = f.openWithKey();
    w.SpeedButton2Click();
    // A good run first, so that there is something to keep: A0001 has no movements and shows its
    // opening row alone.
    const std::vector<Row> before = dataRows(*w.StringGrid1);
    ASSERT_EQ(before.size(), 1u);
    for (const char* key : {"A0002", "NOSUCH"}) {
        SCOPED_TRACE(key);
        // Cleared for each key, so that the count below means one box per press.
        f.errors.clear();
        w.Edit1->setText(QString::fromLatin1(key));
        w.SpeedButton2Click();
        EXPECT_EQ(f.errors.size(), 1u);
        EXPECT_EQ(dataRows(*w.StringGrid1), before);
        EXPECT_EQ(rowOf(*w.StringGrid1, 0), kHeader);
    }
}

// Rows are written as they are worked out, so a failure halfway leaves the finished ones in place.
// Contrast this with a missing opening cost, which fails before the first row and leaves the old
// content and header alone.
TEST(StockSummary, NullQuantityEndsTheRunAfterTheRowsBeforeIt) {
    WindowFixture f;
    product(f.database, "A0001", "10", "2");
    receipt(f.database, "進貨", "2008/03/01", "080301-090000 000", "10", "0", "4");
    sale(f.database, "2008/03/02", "080302-090000 000", "NULL", "10");
    sale(f.database, "2008/03/03", "080303-090000 000", "1", "10");
    ui::FormOrlimar& w = f.openWithKey();
    w.SpeedButton2Click();
    const grids::StringGrid& g = *w.StringGrid1;
    EXPECT_EQ(f.errors.size(), 1u);
    EXPECT_EQ(rowOf(g, 1)[0], "期初");
    EXPECT_EQ(rowOf(g, 2), (Row{"進貨", "2008/03/01", "080301-090000 000", "10", "40", "3.000", "20", "60.000"}));
    EXPECT_EQ(g.cell(0, 3), "銷貨");  // written up to its arithmetic
    EXPECT_EQ(g.cell(6, 3), "");
    // A full run would have six rows: header, opening, three movements and the blank one. Five
    // shows that the sale of 03/03 was not reached.
    EXPECT_EQ(g.rowCountCells(), 5);
    EXPECT_EQ(rowOf(g, 0), Row(8));  // no header
}

// The sale with a null amount goes through, with a blank amount cell, as only quantity and average
// enter its stock and value: 9 * 2 = 18. The receipt needs its amount for the new average, so
// there the run stops, with the amount and average cells blank and no header.
TEST(StockSummary, NullAmountFailsOnlyInAReceivingRow) {
    WindowFixture f;
    product(f.database, "A0001", "10", "2");
    sale(f.database, "2008/03/01", "080301-090000 000", "1", "NULL");
    receipt(f.database, "進貨", "2008/03/02", "080302-090000 000", "10", "0", "NULL");
    ui::FormOrlimar& w = f.openWithKey();
    w.SpeedButton2Click();
    const grids::StringGrid& g = *w.StringGrid1;
    EXPECT_EQ(f.errors.size(), 1u);
    EXPECT_EQ(rowOf(g, 2), (Row{"銷貨", "2008/03/01", "080301-090000 000", "-1", "", "2.000", "9", "18.000"}));
    EXPECT_EQ(g.cell(4, 3), "");
    EXPECT_EQ(g.cell(5, 3), "");
    EXPECT_EQ(g.cell(0, 0), "");
}

// The receipt is planted without flag, date or key-in time. The run then counts as successful but
// gives no rows, not even the opening one; summaryRows still checks that the titles are there.
TEST(StockSummary, NullFlagInTheFirstRowWritesNoRows) {
    CatalogueFixture f;
    product(f.database, "A0001", "10", "2");
    f.database.exec("INSERT INTO INSTORAGE_SUB (MASTERBILLID, PROD_ID, QTY, GIVE_QTY, NET_COST) "
                    "VALUES ('IN1', 'A0001', 1, 0, 1)");
    EXPECT_EQ(f.failure(QStringLiteral("summary")), std::nullopt);
    EXPECT_EQ(summaryRows(f), std::vector<Row>());
}

// Guards against a second run appending to the first: header, two rows and the blank row make four
// both times.
TEST(StockSummary, PressingTwiceShowsTheRowsOnce) {
    WindowFixture f;
    product(f.database, "A0001", "10", "2");
    receipt(f.database, "進貨", "2008/03/01", "080301-090000 000", "10", "0", "4");
    ui::FormOrlimar& w = f.openWithKey();
    w.SpeedButton2Click();
    const std::vector<Row> first = dataRows(*w.StringGrid1);
    w.SpeedButton2Click();
    EXPECT_EQ(w.StringGrid1->rowCountCells(), 4);
    EXPECT_EQ(dataRows(*w.StringGrid1), first);
    EXPECT_EQ(rowOf(*w.StringGrid1, 3), Row(8));
}

// The first run fills rows 1 to 3. A0002 has an opening row only, so the grid must shrink to three
// rows, and row 2, which held the receipt of A0001, must be blank.
TEST(StockSummary, ShorterRunClearsTheRowsOfTheLongerOne) {
    WindowFixture f;
    product(f.database, "A0001", "10", "2");
    product(f.database, "A0002", "1", "3");
    receipt(f.database, "進貨", "2008/03/01", "080301-090000 000", "10", "0", "4");
    sale(f.database, "2008/03/02", "080302-090000 000", "1", "10");
    ui::FormOrlimar& w = f.openWithKey();
    w.SpeedButton2Click();
    w.Edit1->setText(QStringLiteral("A0002"));
    w.SpeedButton2Click();
    EXPECT_EQ(w.StringGrid1->rowCountCells(), 3);
    EXPECT_EQ(rowOf(*w.StringGrid1, 1), (Row{"期初", "2000/01/01", "000000-000000 000", "1", "3", "3.000", "1", "3.000"}));
    EXPECT_EQ(rowOf(*w.StringGrid1, 2), Row(8));
}

// 0.0625 is exact in binary and so a true tie at three decimals; rounding half to even would show
// 0.062. The stock of -1 checks the negative side, -0.063. For A0002 the value is -1 * 0.0004,
// which rounds to zero and must lose its sign. The large sale amount checks that it is written out
// in full, without an exponent.
TEST(StockSummary, FixedDecimalsRoundHalfAwayFromZeroAndNeverShowMinusZero) {
    CatalogueFixture f;
    product(f.database, "A0001", "1", "0.0625");
    sale(f.database, "2008/03/01", "080301-090000 000", "2", "1234567.5");
    product(f.database, "A0002", "0", "0.0004");
    // Written out because sale() plants for A0001 only.
    f.database.exec("INSERT INTO SAL_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, AMT) "
                    "VALUES ('SA2', '2008/03/01', '銷貨', '080301-090000 000', 'A0002', 1, 1)");
    std::vector<Row> rows = summaryRows(f);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(figures(rows[0]), (Row{"1", "0.0625", "0.063", "1", "0.063"}));
    EXPECT_EQ(figures(rows[1]), (Row{"-2", "1234567.5", "0.063", "-1", "-0.063"}));

    rows = summaryRows(f, QStringLiteral("A0002"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(figures(rows[0]), (Row{"0", "0", "0.000", "0", "0.000"}));
    EXPECT_EQ(figures(rows[1]), (Row{"-1", "1", "0.000", "-1", "0.000"}));
}

TEST(StockSummary, ColumnsAreAHundredPixelsButTheStockColumn) {
    WindowFixture f;
    product(f.database, "A0001", "10", "2");
    ui::FormOrlimar& w = f.openWithKey();
    w.SpeedButton2Click();
    grids::StringGrid& grid = *w.StringGrid1;
    for (int c = 0; c < 8; ++c) {
        // Column 2 depends on the font and is checked by lower bounds after the loop.
        if (c == 2) continue;
        EXPECT_EQ(grid.colWidth(c), c == 6 ? 64 : 100) << "column " << c;
    }
    // 時間: a hundred pixels, or what its key-in times need to show whole.
    ASSERT_EQ(grid.cell(2, 1), QStringLiteral("000000-000000 000"));
    EXPECT_GE(grid.colWidth(2), 100);
    EXPECT_GE(grid.colWidth(2), grid.fontMetrics().horizontalAdvance(grid.cell(2, 1)));
}

}  // namespace
