// The stock ledger: every movement of the product in date order, till sales
// merged per day, the supplier or customer of each document. What the lines
// hold is tested through the catalogue; how "展示" fills the window's ledger
// table and grid, through the window.
#include "catalogue_fixture.h"
#include "grids/data_grid.h"
#include "ui/grid_layout.h"
#include "window_fixture.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

// Declared in the global namespace, where QString lives, so that GoogleTest finds it by
// argument-dependent lookup; moved into the unnamed namespace below it would not be found that
// way. Failures then show cells as quoted text, and an empty cell is visible as "".
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// sno, FLAG, BILL_DATE, MASTERBILLID, QTY, PSALE_PRICE, B_PRICE, REMARK as the grid shows them.
using Line = std::vector<QString>;

// Reads the cells by column index, so a hidden column is read as well: under cost control a line
// still has eight entries, with an empty one at index 6. The rows come in the grid's current
// order, which a chosen sort changes.
std::vector<Line> lines(const grids::DataGrid& grid) {
    std::vector<Line> out;
    for (int r = 0; r < grid.table()->rowCount(); ++r) {
        Line line;
        for (int c = 0; c < grid.columnCount(); ++c) line.push_back(grid.cellText(r, c));
        out.push_back(line);
    }
    return out;
}

// Turns a catalogue row into the vector type that the expected values are written in, so that both
// sides compare cell by cell with ==.
Line lineOf(const QStringList& cells) { return Line(cells.begin(), cells.end()); }

// The ledger as the catalogue shows it.
std::vector<Line> ledger(CatalogueFixture& f, const QString& key = QStringLiteral("A0001")) {
    std::vector<Line> out;
    // Each call runs the inquiry anew. Under cost control the catalogue's rows have seven cells,
    // the remark moving from index 7 to 6, so tests that read got[i][7] rely on cost control being
    // off.
    for (const QStringList& row : f.table(QStringLiteral("ledger"), key).rows) out.push_back(lineOf(row));
    return out;
}

// A ledger table kept across runs, as the window keeps tempCDS.
struct KeptLedger {
    // The fields must be defined before the first run, since a run into an undefined table ends in
    // an error. The member declared below is already constructed when this body runs, because
    // members are initialised before the constructor body whatever their place in the struct.
    KeptLedger() { inquiries::inquiryNamed(QStringLiteral("ledger")).defineTable(table); }
    db::ClientTable table{QStringLiteral("tempCDS")};
    // Looks the index up by field name, so that a test can check a single value for null without
    // counting columns.
    int field(const char* name) const { return table.fieldIndex(QString::fromLatin1(name)); }
    std::vector<Line> lines() const {
        std::vector<Line> out;
        for (int r = 0; r < table.rowCount(); ++r) {
            Line line;
            // Walks every field of the table, also those a grid would hide. A null value comes out
            // as empty text here, so a test that has to tell null from an empty string asks
            // valueAt() itself.
            for (int c = 0; c < int(table.fields().size()); ++c) line.push_back(table.valueAt(r, c).text());
            out.push_back(line);
        }
        return out;
    }
};

// Only the fields a test is about: FLAG, BILL_DATE, MASTERBILLID, QTY.
Line movement(const Line& line) { return Line(line.begin() + 1, line.begin() + 5); }

// The prices go into the statement unquoted, so passing "NULL" stores a real null. The defaults 50
// and 30.5 differ from the prices the other helpers plant, so an expected line shows whether its
// price came from the product or from the movement.
void product(testsupport::FixtureDatabase& db, const char* id = "A0001", const char* salePrice = "50",
             const char* stdCost = "30.5") {
    db.exec(QStringLiteral("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PSALE_PRICE, STD_COST, BEFORE_QTY, FIRST_COST) "
                           "VALUES ('%1', '紅茶', %2, %3, 0, 1)")
                .arg(id, salePrice, stdCost));
}

// The gift quantity is 0, so the ledger shows exactly the quantity passed, and "NULL" may be
// passed too because it is not quoted. No master row is written: unless the test adds one, the
// remark of the line is a bare "-".
void receipt(testsupport::FixtureDatabase& db, const char* bill, const char* date, const char* qty,
             const char* price = "20") {
    db.exec(QStringLiteral("INSERT INTO INSTORAGE_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, "
                           "GIVE_QTY, V_PRICE) VALUES ('%1', '%2', '進貨', '080101-100000 000', 'A0001', %3, 0, %4)")
                .arg(bill, date, qty, price));
}

// The quantity is given as a positive number and the ledger turns it negative. The flag can be
// replaced, which lets a test plant a sales document that looks like a till line and so attracts
// the till rows of its day.
void sale(testsupport::FixtureDatabase& db, const char* bill, const char* date, const char* qty,
          const char* flag = "銷貨") {
    db.exec(QStringLiteral("INSERT INTO SAL_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, V_PRICE) "
                           "VALUES ('%1', '%2', '%3', '080101-100000 000', 'A0001', %4, 45)")
                .arg(bill, date, flag, qty));
}

// The sale number is stored as a number, while the ledger sorts and shows it as text, so that 10
// comes before 9. The tests on merging and on order depend on this.
void till(testsupport::FixtureDatabase& db, const char* date, int saleNo, const char* qty, const char* price = "48") {
    db.exec(QStringLiteral("INSERT INTO POS_SUB (SAL_DATE, SAL_NO, PROD_ID, SAL_QTY, U_PRICE) "
                           "VALUES ('%1', %2, 'A0001', %3, %4)")
                .arg(date, QString::number(saleNo), qty, price));
}

// A detail row carries no price, so its line falls back on the product's standard cost, 30.5 with
// the defaults, and its remark stays empty until a till row merges into it.
void tillDetail(testsupport::FixtureDatabase& db, const char* date, int saleNo, const char* qty) {
    db.exec(QStringLiteral("INSERT INTO POS_SUB_DET (D_PROD_ID, SAL_DATE, SAL_NO, T_SALQTY) VALUES ('A0001', '%1', %2, %3)")
                .arg(date, QString::number(saleNo), qty));
}

// One line of every movement class, each on its own day, with the masters
// of classes 1 to 4.
void plantEveryClass(testsupport::FixtureDatabase& db) {
    // The ledger needs the product's selling price and standard cost for any line at all, and
    // classes 6 and 10 to 13 take prices from this row.
    product(db);
    // Each master gets its own id and name, so a remark read from the wrong master table would
    // show up in the expected lines.
    db.exec("INSERT INTO INSTORAGE_MASTER (MASTERBILLID, PROVIDER_ID, PROVIDER_NAME) VALUES ('IN001', 'P01', '大華')");
    db.exec("INSERT INTO INSTORAGEBK_MASTER (MASTERBILLID, PROVIDER_ID, PROVIDER_NAME) VALUES ('IB001', 'P02', '小華')");
    db.exec("INSERT INTO SAL_MASTER (MASTERBILLID, CUST_ID, CUST_NAME) VALUES ('SA001', 'C01', '好市')");
    db.exec("INSERT INTO SALBK_MASTER (MASTERBILLID, CUST_ID, CUST_NAME) VALUES ('SB001', 'C02', '許記')");
    // Details of documents whose masters exist: no remark all the same.
    db.exec("INSERT INTO SAL_MASTER (MASTERBILLID, CUST_ID, CUST_NAME) VALUES ('SA002', 'C01', '好市')");
    db.exec("INSERT INTO SALBK_MASTER (MASTERBILLID, CUST_ID, CUST_NAME) VALUES ('SB002', 'C02', '許記')");
    // For a receipt the gift quantity counts: 10 + 2 gives the 12 of the expected line.
    db.exec("INSERT INTO INSTORAGE_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, GIVE_QTY, V_PRICE) "
            "VALUES ('IN001', '2008/01/01', '進貨', 'k', 'A0001', 10, 2, 20)");
    // A return to the supplier also counts the gift, with the sign turned: -(3 + 1) = -4.
    db.exec("INSERT INTO INSTORAGEBK_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, GIVE_QTY, V_PRICE) "
            "VALUES ('IB001', '2008/01/02', '進貨退出', 'k', 'A0001', 3, 1, 21)");
    // For a sale the gift is left out: the line shows -5, not -6.
    db.exec("INSERT INTO SAL_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, GIVE_QTY, V_PRICE) "
            "VALUES ('SA001', '2008/01/03', '銷貨', 'k', 'A0001', 5, 1, 45)");
    // A customer's return brings goods back, so the quantity stays positive. The gift is left out
    // here as well: 2, not 3.
    db.exec("INSERT INTO SALBK_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, GIVE_QTY, V_PRICE) "
            "VALUES ('SB001', '2008/01/04', '銷貨退回', 'k', 'A0001', 2, 1, 44)");
    // The adjusted quantity keeps the sign it is stored with, so -1 stays -1. The row has no flag
    // column filled; the "調整" of the expected line comes from the ledger.
    db.exec("INSERT INTO CHGQTY_SUB (MASTERBILLID, BILL_DATE, KEYINTIME, PROD_ID, E_QTY, STD_COST) "
            "VALUES ('CQ001', '2008/01/05', 'k', 'A0001', -1, 29)");
    // On a day without till rows this line stays as it is: -2 at the standard cost 30.5, with no
    // remark. The cost control test adds a till row to the same day on purpose.
    tillDetail(db, "2008/01/06", 7001, "2");
    till(db, "2008/01/07", 7002, "3", "48");
    db.exec("INSERT INTO TRNIN_SUB (MASTERBILLID, BILL_DATE, KEYINTIME, PROD_ID, QTY, STD_COST) "
            "VALUES ('TI001', '2008/01/08', 'k', 'A0001', 6, 28)");
    db.exec("INSERT INTO TRNOUT_SUB (MASTERBILLID, BILL_DATE, KEYINTIME, PROD_ID, QTY, V_PRICE) "
            "VALUES ('TO001', '2008/01/09', 'k', 'A0001', 4, 27)");
    db.exec("INSERT INTO SAL_SUB_DET (D_PROD_ID, MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, T_SALQTY) "
            "VALUES ('A0001', 'SA002', '2008/01/10', '銷貨', 'k', 2)");
    db.exec("INSERT INTO SALBK_SUB_DET (D_PROD_ID, MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, T_SALQTY) "
            "VALUES ('A0001', 'SB002', '2008/01/11', '銷貨退回', 'k', 1)");
    // The line shows -2 from RU_QTY. Its own STD_COST of 25 appears nowhere: the product's 50 and
    // 30.5 stand in the two price columns.
    db.exec("INSERT INTO ASMPROD_SRCSUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, RU_QTY, STD_COST) "
            "VALUES ('AS001', '2008/01/12', '組合', 'k', 'A0001', 2, 25)");
    // Again the row's own cost, 26, must not appear. The "拆解入庫" of the expected line is the
    // ledger's own text, as no flag is planted.
    db.exec("INSERT INTO ASMPROD_TARSUB (MASTERBILLID, BILL_DATE, KEYINTIME, PROD_ID, QTY, STD_COST) "
            "VALUES ('AS002', '2008/01/13', 'k', 'A0001', 1, 26)");
    // Lines of another product stay out.
    db.exec("INSERT INTO SAL_SUB (MASTERBILLID, BILL_DATE, FLAG, PROD_ID, QTY, V_PRICE) "
            "VALUES ('SA009', '2008/01/03', '銷貨', 'A0002', 5, 45)");
}

TEST(StockLedger, EveryMovementClassWithItsSignFlagPricesAndRemark) {
    CatalogueFixture f;
    plantEveryClass(f.database);
    const std::vector<Line> expected = {
        {"1", "進貨", "2008/01/01", "IN001", "12", "20", "20", "P01-大華"},
        {"2", "進貨退出", "2008/01/02", "IB001", "-4", "21", "21", "P02-小華"},
        {"3", "銷貨", "2008/01/03", "SA001", "-5", "45", "45", "C01-好市"},
        {"4", "銷貨退回", "2008/01/04", "SB001", "2", "44", "44", "C02-許記"},
        {"5", "調整", "2008/01/05", "CQ001", "-1", "29", "29", ""},
        {"6", "銷門市", "2008/01/06", "7001", "-2", "30.5", "30.5", ""},
        {"7", "銷門市", "2008/01/07", "7002", "-3", "48", "48", "門市"},
        {"8", "撥入", "2008/01/08", "TI001", "6", "28", "28", ""},
        {"9", "撥出", "2008/01/09", "TO001", "-4", "27", "27", ""},
        {"10", "銷貨", "2008/01/10", "SA002", "-2", "30.5", "30.5", ""},
        {"11", "銷貨退回", "2008/01/11", "SB002", "1", "30.5", "30.5", ""},
        {"12", "組合", "2008/01/12", "AS001", "-2", "50", "30.5", ""},
        {"13", "拆解入庫", "2008/01/13", "AS002", "1", "50", "30.5", ""},
    };
    EXPECT_EQ(ledger(f), expected);
    // The last line written stays the current one.
    KeptLedger kept;
    f.runInto(QStringLiteral("ledger"), kept.table);
    // The record number counts from zero, so 12 is the last of the thirteen lines.
    EXPECT_EQ(kept.table.recNo(), 12);
}

TEST(StockLedger, UnderCostControlNoPurchasePriceOrStandardCostShows) {
    CatalogueFixture f;
    plantEveryClass(f.database);
    // A till row merged into the day's till-detail line brings its till price.
    till(f.database, "2008/01/06", 7003, "1", "49");
    // Written after the fixture is built and before the first run, so the setting has to take
    // effect in the run itself.
    f.settings.writeHalvernIni(QStringLiteral("[privite]\r\nCOST_CTRL=1\r\n"));
    const db::TextTable shown = f.table(QStringLiteral("ledger"));
    // The "進/銷價" column is missing here altogether, yet "售價" keeps index 5, which the loop below
    // reads.
    EXPECT_EQ(shown.titles, (QStringList{"序", "單別", "日期", "單號", "數量", "售價", "備註"}));
    // sno, class, 售價: empty where it would be a purchase price (1, 2), the
    // standard cost (5, 6, 8, 10, 11) or the transfer-out price (9), set at cost.
    const std::vector<std::pair<int, QString>> salePrices = {
        {1, ""}, {2, ""}, {3, "45"}, {4, "44"}, {5, ""}, {6, "49"}, {7, "48"},
        {8, ""}, {9, ""}, {10, ""}, {11, ""}, {12, "50"}, {13, "50"},
    };
    ASSERT_EQ(shown.rows.size(), salePrices.size());
    for (size_t i = 0; i < salePrices.size(); ++i) {
        SCOPED_TRACE(salePrices[i].first);
        EXPECT_EQ(shown.rows[i][5], salePrices[i].second);
    }
    // The table itself holds no cost either: the hidden column is empty too.
    KeptLedger kept;
    f.runInto(QStringLiteral("ledger"), kept.table);
    // This holds for sales lines too, although their value in this field would be a selling price:
    // under cost control the field is null in every line.
    for (int r = 0; r < kept.table.rowCount(); ++r) EXPECT_TRUE(kept.table.valueAt(r, kept.field("B_PRICE")).isNull()) << r;
    // Nor does a filter find a line by typing a cost: 27 was the transfer-out price.
    for (const QStringList& row : shown.rows) EXPECT_FALSE(row.contains(QStringLiteral("27"))) << row.join(',').toStdString();
}

TEST(StockLedger, RunsOnlyFromItsOwnButton) {
    WindowFixture f;
    product(f.database);
    // Gives the product one movement, so that an empty table below means that no ledger run took
    // place and not that there was nothing to list.
    receipt(f.database, "IN1", "2008/01/01", "1");
    ui::FormOrlimar& w = f.open();
    w.PageControl1->setCurrentIndex(5);
    w.Edit1->setText(QStringLiteral("A0001"));
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    w.SpeedButton1Click();
    EXPECT_EQ(w.tempCDS->rowCount(), 0);
    // Without this check a run that failed before its first line would pass as no run.
    EXPECT_TRUE(f.errors.empty());
}

TEST(StockLedger, OrderedByDateThenDocumentNumberAsText) {
    CatalogueFixture f;
    product(f.database);
    // The movements are planted out of order and through different tables, so neither the order of
    // insertion nor the order of the classes can give the expected result by chance.
    receipt(f.database, "B2", "2008/02/01", "1");
    sale(f.database, "A9", "2008/02/01", "1");
    till(f.database, "2008/02/01", 10, "1");
    receipt(f.database, "Z1", "2008/01/31", "1");
    sale(f.database, "A1", "2008/02/02", "1");
    const std::vector<Line> got = ledger(f);
    ASSERT_EQ(got.size(), 5u);
    // Z1 comes first because the date ranks before the number. Within 2008/02/01 the numbers
    // compare as text: "10", "A9", "B2", digits before letters.
    const std::vector<Line> expected = {
        {"進貨", "2008/01/31", "Z1", "1"}, {"銷門市", "2008/02/01", "10", "-1"}, {"銷貨", "2008/02/01", "A9", "-1"},
        {"進貨", "2008/02/01", "B2", "1"}, {"銷貨", "2008/02/02", "A1", "-1"},
    };
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(movement(got[i]), expected[i]) << "line " << i + 1;
        EXPECT_EQ(got[i][0], QString::number(i + 1));
    }
}

TEST(StockLedger, TillSalesOfADayMergeIntoOneLine) {
    CatalogueFixture f;
    product(f.database);
    // As text "10" comes before "9": the 9 is the later row.
    till(f.database, "2008/03/01", 9, "2", "40");
    till(f.database, "2008/03/01", 10, "3", "45");
    till(f.database, "2008/03/02", 11, "1", "48");
    const std::vector<Line> expected = {
        {"1", "銷門市", "2008/03/01", "9", "-5", "40", "40", "門市"},
        {"2", "銷門市", "2008/03/02", "11", "-1", "48", "48", "門市"},
    };
    EXPECT_EQ(ledger(f), expected);
}

TEST(StockLedger, TillSaleMergesIntoALineOfTheSameFlagAndDay) {
    CatalogueFixture f;
    product(f.database);
    // "50" sorts before "60", so the detail line is there when the till row arrives: -4 - 1 = -5,
    // and the line takes the till row's number, price and remark.
    tillDetail(f.database, "2008/03/01", 50, "4");
    till(f.database, "2008/03/01", 60, "1", "48");
    // A till row before the detail line of its day starts its own line; the
    // detail line never merges.
    till(f.database, "2008/03/02", 40, "1", "48");
    tillDetail(f.database, "2008/03/02", 50, "2");
    // A sales document flagged like the tills takes the till rows of its day.
    sale(f.database, "0001", "2008/03/03", "5", "銷門市");
    till(f.database, "2008/03/03", 70, "2", "47");
    // On the second day the till row 40 comes first, so the detail row 50 is appended after it and
    // keeps its own price and empty remark. On the third, "0001" sorts before "70", and -5 - 2 =
    // -7 stands under the number and price of the till row.
    const std::vector<Line> expected = {
        {"1", "銷門市", "2008/03/01", "60", "-5", "48", "48", "門市"},
        {"2", "銷門市", "2008/03/02", "40", "-1", "48", "48", "門市"},
        {"3", "銷門市", "2008/03/02", "50", "-2", "30.5", "30.5", ""},
        {"4", "銷門市", "2008/03/03", "70", "-7", "47", "47", "門市"},
    };
    EXPECT_EQ(ledger(f), expected);
}

TEST(StockLedger, MergedLineTakesTheNumberOfTheLastAppendedLine) {
    CatalogueFixture f;
    product(f.database);
    till(f.database, "2008/03/01", 1, "1");
    receipt(f.database, "15", "2008/03/01", "10");
    till(f.database, "2008/03/01", 2, "2");
    const std::vector<Line> got = ledger(f);
    ASSERT_EQ(got.size(), 2u);
    // The merge renumbers the line with the count of lines appended so far, which is 2 after the
    // receipt. Both lines therefore carry the number 2: the running number does not identify a
    // line.
    EXPECT_EQ(got[0], (Line{"2", "銷門市", "2008/03/01", "2", "-3", "48", "48", "門市"}));
    EXPECT_EQ(got[1][0], "2");
    EXPECT_EQ(movement(got[1]), (Line{"進貨", "2008/03/01", "15", "10"}));
}

TEST(StockLedger, NullQuantityStaysEmptyAndCountsAsZeroInAMerge) {
    CatalogueFixture f;
    product(f.database);
    // A null planted before a real quantity, and on the next day after one, covers both sides of
    // the addition: 0 - 2 = -2 and -3 - 0 = -3.
    till(f.database, "2008/03/01", 1, "NULL");
    till(f.database, "2008/03/01", 2, "2");
    till(f.database, "2008/03/02", 3, "3");
    till(f.database, "2008/03/02", 4, "NULL");
    // Alone on its day this row never merges, so its null is not turned into 0.
    till(f.database, "2008/03/03", 5, "NULL");
    receipt(f.database, "IN1", "2008/03/04", "NULL");
    // A kept table is used instead of ledger() because the text of a cell cannot tell a null from
    // an empty string; the last check below needs the value itself.
    KeptLedger kept;
    f.runInto(QStringLiteral("ledger"), kept.table);
    const std::vector<Line> got = kept.lines();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0][4], "-2");
    EXPECT_EQ(got[1][4], "-3");
    EXPECT_EQ(got[2][4], "");
    EXPECT_EQ(got[3][4], "");
    EXPECT_TRUE(kept.table.valueAt(3, kept.field("QTY")).isNull());
}

// One document with its single ledger line. The name becomes part of the test's name, so it must
// be unique within the suite and hold only letters and digits, or underscores.
struct RemarkCase {
    const char* name;
    const char* masterInsert;  // nullptr: no master row
    const char* lineInsert;
    const char* remark;
};

class Remarks : public ::testing::TestWithParam<RemarkCase> {};

TEST_P(Remarks, NameTheSupplierOrCustomerOfTheDocument) {
    const RemarkCase& c = GetParam();
    CatalogueFixture f;
    product(f.database);
    // Only a case with a master has a statement to run here; the others go straight to the line
    // and check what a missing master gives.
    if (c.masterInsert) f.database.exec(QString::fromUtf8(c.masterInsert));
    f.database.exec(QString::fromUtf8(c.lineInsert));
    const std::vector<Line> got = ledger(f);
    // Stops before got[0] is read, in case the line did not reach the ledger.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0][7], QString::fromUtf8(c.remark));
}

// The remark is id, "-" and name, with a missing or null part left empty, so the dash remains even
// when there is no master at all. In the last case a sales master has the same number D1, but the
// line is a customer's return and must not take its remark from there.
INSTANTIATE_TEST_SUITE_P(
    StockLedger, Remarks,
    ::testing::Values(
        RemarkCase{"Receipt", "INSERT INTO INSTORAGE_MASTER (MASTERBILLID, PROVIDER_ID, PROVIDER_NAME) VALUES ('D1', 'P01', '大華')",
                   "INSERT INTO INSTORAGE_SUB (MASTERBILLID, BILL_DATE, FLAG, PROD_ID, QTY, GIVE_QTY) VALUES ('D1', '2008/01/01', '進貨', 'A0001', 1, 0)",
                   "P01-大華"},
        RemarkCase{"ReceiptWithoutMaster", nullptr,
                   "INSERT INTO INSTORAGE_SUB (MASTERBILLID, BILL_DATE, FLAG, PROD_ID, QTY, GIVE_QTY) VALUES ('D1', '2008/01/01', '進貨', 'A0001', 1, 0)",
                   "-"},
        RemarkCase{"SupplierReturnWithNullName", "INSERT INTO INSTORAGEBK_MASTER (MASTERBILLID, PROVIDER_ID) VALUES ('D1', 'P02')",
                   "INSERT INTO INSTORAGEBK_SUB (MASTERBILLID, BILL_DATE, FLAG, PROD_ID, QTY, GIVE_QTY) VALUES ('D1', '2008/01/01', '進貨退出', 'A0001', 1, 0)",
                   "P02-"},
        RemarkCase{"SaleWithNullId", "INSERT INTO SAL_MASTER (MASTERBILLID, CUST_NAME) VALUES ('D1', '好市')",
                   "INSERT INTO SAL_SUB (MASTERBILLID, BILL_DATE, FLAG, PROD_ID, QTY) VALUES ('D1', '2008/01/01', '銷貨', 'A0001', 1)",
                   "-好市"},
        RemarkCase{"CustomerReturn", "INSERT INTO SALBK_MASTER (MASTERBILLID, CUST_ID, CUST_NAME) VALUES ('D1', 'C02', '許記')",
                   "INSERT INTO SALBK_SUB (MASTERBILLID, BILL_DATE, FLAG, PROD_ID, QTY) VALUES ('D1', '2008/01/01', '銷貨退回', 'A0001', 1)",
                   "C02-許記"},
        RemarkCase{"CustomerReturnWithoutMaster", "INSERT INTO SAL_MASTER (MASTERBILLID, CUST_ID, CUST_NAME) VALUES ('D1', 'C01', '好市')",
                   "INSERT INTO SALBK_SUB (MASTERBILLID, BILL_DATE, FLAG, PROD_ID, QTY) VALUES ('D1', '2008/01/01', '銷貨退回', 'A0001', 1)",
                   "-"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StockLedger, RemarksOfOneRunFollowEachDocumentAndClass) {
    CatalogueFixture f;
    auto& db = f.database;
    product(db);
    // One document number in two master tables: each class reads its own.
    db.exec("INSERT INTO INSTORAGE_MASTER (MASTERBILLID, PROVIDER_ID, PROVIDER_NAME) VALUES ('D1', 'P01', '大華')");
    db.exec("INSERT INTO SAL_MASTER (MASTERBILLID, CUST_ID, CUST_NAME) VALUES ('D1', 'C01', '好市')");
    db.exec("INSERT INTO INSTORAGE_MASTER (MASTERBILLID, PROVIDER_ID, PROVIDER_NAME) VALUES ('D2', 'P02', '小華')");
    // The document D1 comes back after D2 on a later day, and a sale D1 stands beside the receipt
    // D1. A remark carried over from the line before, or looked up by number alone, would be wrong
    // in one of these places.
    receipt(db, "D1", "2008/01/01", "1");
    sale(db, "D1", "2008/01/01", "1");
    receipt(db, "D1", "2008/01/02", "2");
    receipt(db, "D2", "2008/01/02", "3");
    receipt(db, "D1", "2008/01/03", "4");
    std::vector<Line> got = ledger(f);
    ASSERT_EQ(got.size(), 5u);
    std::vector<QString> remarks;
    for (const Line& l : got) remarks.push_back(l[7]);
    // The two lines of 2008/01/01 tie on date and number.
    std::sort(remarks.begin(), remarks.begin() + 2);
    // After sorting, the first two entries are in a fixed order, "C01" before "P01", whichever
    // line the run put first. The other three are compared in ledger order.
    EXPECT_EQ(remarks, (std::vector<QString>{"C01-好市", "P01-大華", "P01-大華", "P02-小華", "P01-大華"}));

    // A master changed between runs shows its new name in the next run.
    db.exec("UPDATE INSTORAGE_MASTER SET PROVIDER_NAME = '新大華' WHERE MASTERBILLID = 'D1'");
    // Together with the changed name this shows that remarks are read afresh in each run: the line
    // of D2 falls back to "-" although the run before had found its supplier.
    db.exec("DELETE FROM INSTORAGE_MASTER WHERE MASTERBILLID = 'D2'");
    got = ledger(f);
    ASSERT_EQ(got.size(), 5u);
    // Indexes 2 and 4 are the later receipts of D1 and index 3 is that of D2. The first two lines
    // are left out because their order is not fixed.
    EXPECT_EQ(got[2][7], "P01-新大華");
    EXPECT_EQ(got[3][7], "-");
    EXPECT_EQ(got[4][7], "P01-新大華");
}

TEST(StockLedger, TextsAreCutToTheirBig5Sizes) {
    CatalogueFixture f;
    auto& db = f.database;
    product(db);
    // An ERP whose columns are wider than the ledger's fields.
    db.exec("ALTER TABLE INSTORAGE_SUB ALTER COLUMN FLAG TYPE VARCHAR(30)");
    // The columns are widened before any row is inserted, so the long texts are stored whole and
    // only the ledger can shorten them.
    db.exec("ALTER TABLE INSTORAGE_SUB ALTER COLUMN MASTERBILLID TYPE VARCHAR(40)");
    db.exec("ALTER TABLE INSTORAGE_MASTER ALTER COLUMN PROVIDER_NAME TYPE VARCHAR(200)");
    const QString name = QString(60, QChar(0x5927));  // 大 x 60: 120 bytes
    db.exec(QStringLiteral("INSERT INTO INSTORAGE_MASTER (MASTERBILLID, PROVIDER_ID, PROVIDER_NAME) VALUES ('D1', 'P01', '%1')").arg(name));
    // The flag takes 1 byte for the "A" and 2 for each of the five other characters, 11 in all,
    // one more than the field holds.
    db.exec("INSERT INTO INSTORAGE_SUB (MASTERBILLID, BILL_DATE, FLAG, PROD_ID, QTY, GIVE_QTY) "
            "VALUES ('D1', '2008/01/01', 'A進貨測試單', 'A0001', 1, 0)");
    db.exec("INSERT INTO INSTORAGE_SUB (MASTERBILLID, BILL_DATE, FLAG, PROD_ID, QTY, GIVE_QTY) "
            "VALUES ('IN20080102000000012345', '2008/01/02', '進貨', 'A0001', 1, 0)");
    const std::vector<Line> got = ledger(f);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0][1], "A進貨測試");  // 9 bytes: the next character would not fit
    // The prefix takes 4 bytes and 48 characters take 96, which makes 100; a 49th would need 102.
    // The cut applies to the whole remark and not to the name alone.
    EXPECT_EQ(got[0][7], "P01-" + QString(48, QChar(0x5927)));
    // The number has 22 characters and loses its last two, as the field holds 20.
    EXPECT_EQ(got[1][3], "IN200801020000000123");
}

TEST(StockLedger, PressingTwiceNumbersFromOneAgain) {
    CatalogueFixture f;
    product(f.database);
    receipt(f.database, "IN1", "2008/01/01", "1");
    sale(f.database, "SA1", "2008/01/02", "1");
    KeptLedger kept;
    f.runInto(QStringLiteral("ledger"), kept.table);
    const std::vector<Line> first = kept.lines();
    ASSERT_EQ(first.size(), 2u);
    // The same table is filled a second time without being cleared by the test. A run that
    // appended to the old lines would give four lines, or go on counting at 3.
    f.runInto(QStringLiteral("ledger"), kept.table);
    EXPECT_EQ(kept.lines(), first);
    EXPECT_EQ(first[0][0], "1");
    EXPECT_EQ(first[1][0], "2");
}

struct CostControlCase {
    // Goes into the settings file as text, as the value of COST_CTRL.
    const char* costCtrl;
    bool costShown;
};

class LedgerColumns : public ::testing::TestWithParam<CostControlCase> {};

TEST_P(LedgerColumns, CaptionsAndWidthsAfterARunAndTheCostColumnFollowsCostControl) {
    WindowFixture f;
    // Must be written before the window opens, because the visibility of the cost column is
    // checked before any run.
    f.settings.writeHalvernIni(QStringLiteral("[privite]\r\nCOST_CTRL=%1\r\n").arg(GetParam().costCtrl));
    product(f.database);
    receipt(f.database, "IN1", "2008/01/01", "1");
    sale(f.database, "SA1", "2008/01/02", "1");
    ui::FormOrlimar& w = f.openWithKey();
    grids::DataGrid& g = *w.DBGrid1;
    // Hidden under cost control before any run, not only after a whole one.
    EXPECT_EQ(g.isColumnVisible(6), GetParam().costShown);

    w.SpeedButton3Click();
    const char* titles[] = {"序", "單別", "日期", "單號", "數量", "售價", "進/銷價", "備註"};
    // The widths are unscaled; -1 marks the remark column, for which the ledger sets no width and
    // the grid's default is expected.
    const int widths[] = {20, 50, 80, 100, 50, 50, 50, -1};
    // Keeps the loop below within both arrays and within the grid's columns.
    ASSERT_EQ(g.columnCount(), 8);
    for (int c = 0; c < 8; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(g.columnTitle(c), QString::fromUtf8(titles[c]));
        EXPECT_EQ(g.columnWidth(c), widths[c] > 0 ? ui::scaledWidth(g, c, widths[c]) : g.defaultColumnWidth(c));
        EXPECT_EQ(g.isColumnVisible(c), c != 6 || GetParam().costShown);
    }
    // "售價" shows; a receipt's there is its purchase price, empty under cost control.
    EXPECT_EQ(g.cellText(0, 5), GetParam().costShown ? "20" : "");
    // A sale's price is not a cost, so it shows with either setting.
    EXPECT_EQ(g.cellText(1, 5), "45");
    // 序 shows four digits whole in the window's font.
    EXPECT_GE(g.columnWidth(0), g.fontMetrics().horizontalAdvance(QStringLiteral("9999")));
}

// The two cases run the same checks, so cost control may change nothing about captions and widths,
// only the visibility of column 6 and the prices that are costs.
INSTANTIATE_TEST_SUITE_P(StockLedger, LedgerColumns,
                         ::testing::Values(CostControlCase{"0", true}, CostControlCase{"1", false}));

TEST(StockLedger, NoPricesEndInTheErrorBoxAndKeepThePreviousLines) {
    WindowFixture f;
    product(f.database);
    // One product lacks the selling price and the next the standard cost; the key "NOSUCH" has no
    // product row at all. Each must stop the run before the old lines are cleared.
    product(f.database, "A0002", "NULL", "30");
    product(f.database, "A0003", "50", "NULL");
    receipt(f.database, "IN1", "2008/01/01", "1");
    // Gives A0002 a movement, so its ledger would have a line if the missing price did not end the
    // run.
    f.database.exec("INSERT INTO SAL_SUB (MASTERBILLID, BILL_DATE, FLAG, PROD_ID, QTY) "
                    "VALUES ('SA1', '2008/01/01', '銷貨', 'A0002', 1)");
    ui::FormOrlimar& w = f.openWithKey();
    w.SpeedButton3Click();
    const std::vector<Line> before = lines(*w.DBGrid1);
    ASSERT_EQ(before.size(), 1u);
    for (const char* key : {"A0002", "A0003", "NOSUCH"}) {
        SCOPED_TRACE(key);
        // Cleared for each key, so the count below belongs to one press of the button.
        f.errors.clear();
        w.Edit1->setText(QString::fromLatin1(key));
        w.SpeedButton3Click();
        EXPECT_EQ(f.errors.size(), 1u);
        // The table still holds the lines of A0001 although the key box already shows another
        // product.
        EXPECT_EQ(lines(*w.DBGrid1), before);
    }
}

TEST(StockLedger, FailingRemarkLookUpEndsTheRunWithTheSavedLinesKept) {
    WindowFixture f;
    f.settings.writeHalvernIni(QStringLiteral("[privite]\r\nCOST_CTRL=1\r\n"));
    product(f.database);
    receipt(f.database, "IN1", "2008/01/01", "1");
    sale(f.database, "SA1", "2008/01/02", "2");
    // A third movement after the failing one: if the run only skipped the sale, this receipt would
    // appear as a second line.
    receipt(f.database, "IN2", "2008/01/03", "3");
    ui::FormOrlimar& w = f.openWithKey();
    // Dropped after the window has opened, so only the remark look-up of the sale can fail. The
    // receipt before it reads another master table and is saved.
    f.database.exec("DROP TABLE SAL_MASTER");
    w.SpeedButton3Click();
    ASSERT_EQ(f.errors.size(), 1u);
    EXPECT_TRUE(f.errors[0].message.contains(QStringLiteral("SAL_MASTER"))) << f.errors[0].message.toStdString();
    const std::vector<Line> got = lines(*w.DBGrid1);
    ASSERT_EQ(got.size(), 1u);
    // The line of the sale itself is not kept, as its remark could not be read. Both prices are
    // empty because a receipt's price is a cost.
    EXPECT_EQ(got[0], (Line{"1", "進貨", "2008/01/01", "IN1", "1", "", "", "-"}));
    // The grid set-up at the end did not run, yet the cost column never showed.
    EXPECT_FALSE(w.DBGrid1->isColumnVisible(6));
}

TEST(StockLedger, SortChosenByATitleClickStaysAcrossRuns) {
    WindowFixture f;
    product(f.database);
    receipt(f.database, "IN1", "2008/01/01", "12");
    sale(f.database, "SA1", "2008/01/02", "5");
    till(f.database, "2008/01/03", 1, "1");
    ui::FormOrlimar& w = f.openWithKey();
    w.SpeedButton3Click();
    // Column 4 maps to the field QTY, in ascending order: the most negative quantity comes first.
    w.DBGrid1TitleClick(4);  // 數量
    EXPECT_EQ(w.tempCDS->indexFieldNames(), "QTY");

    // New lines, and a till row that merges and moves its line.
    till(f.database, "2008/01/03", 2, "9");
    sale(f.database, "SA2", "2008/01/04", "7");
    w.SpeedButton3Click();
    EXPECT_TRUE(f.errors.empty());
    EXPECT_EQ(w.tempCDS->indexFieldNames(), "QTY");
    const std::vector<Line> got = lines(*w.DBGrid1);
    ASSERT_EQ(got.size(), 4u);
    // The merge makes -1 - 9 = -10 and moves the line to the top while the run is still going on.
    // The running numbers were given in date order, so in the order of quantity they read 3, 4, 2,
    // 1.
    EXPECT_EQ(got[0], (Line{"3", "銷門市", "2008/01/03", "2", "-10", "48", "48", "門市"}));
    EXPECT_EQ(got[1], (Line{"4", "銷貨", "2008/01/04", "SA2", "-7", "45", "45", "-"}));
    EXPECT_EQ(got[2], (Line{"2", "銷貨", "2008/01/02", "SA1", "-5", "45", "45", "-"}));
    EXPECT_EQ(got[3], (Line{"1", "進貨", "2008/01/01", "IN1", "12", "20", "20", "-"}));
}

TEST(StockLedger, SortedTableMergesIntoTheFirstLineOfTheDayInItsOrder) {
    WindowFixture f;
    product(f.database);
    // Two lines flagged like the tills on one day, then a till row.
    sale(f.database, "0001", "2008/01/01", "1", "銷門市");
    sale(f.database, "0002", "2008/01/01", "5", "銷門市");
    till(f.database, "2008/01/01", 3, "2", "47");
    ui::FormOrlimar& w = f.openWithKey();
    // The title is clicked before the first run, so the sort already applies while the lines are
    // being written.
    w.DBGrid1TitleClick(4);  // 數量: the -5 line comes first
    w.SpeedButton3Click();
    const std::vector<Line> got = lines(*w.DBGrid1);
    ASSERT_EQ(got.size(), 2u);
    // When the till row arrives the table reads -5, -1, and the merge takes the first line of that
    // day and flag: -5 - 2 = -7. Its running number becomes 2, the count of appended lines.
    EXPECT_EQ(got[0], (Line{"2", "銷門市", "2008/01/01", "3", "-7", "47", "47", "門市"}));
    // The other line of the same day and flag stays untouched, with its own number, price and the
    // "-" of a sale without master.
    EXPECT_EQ(got[1], (Line{"1", "銷門市", "2008/01/01", "0001", "-1", "45", "45", "-"}));
}

TEST(StockLedger, WithoutTheTableDefinedEveryRunEndsInTheErrorBox) {
    WindowFixture f;
    f.settings.removeFile(QStringLiteral("Halvern.Dat"));  // start-up stops before the ledger table
    product(f.database);
    receipt(f.database, "IN1", "2008/01/01", "1");
    ui::FormOrlimar& w = f.openWithKey();
    // Opening the window has already reported one error; the run must add exactly one of its own.
    ASSERT_EQ(f.errors.size(), 1u);
    w.SpeedButton3Click();
    ASSERT_EQ(f.errors.size(), 2u);
    EXPECT_TRUE(f.errors[1].message.contains(QStringLiteral("closed dataset"))) << f.errors[1].message.toStdString();
    // The receipt is there to be listed, so the empty table shows that the run wrote nothing.
    EXPECT_EQ(w.tempCDS->rowCount(), 0);
}

TEST(StockLedger, EmptyLedgerEmptiesTheTableAndStillSetsTheGrid) {
    WindowFixture f;
    f.settings.writeHalvernIni(QStringLiteral("[privite]\r\nCOST_CTRL=1\r\n"));
    product(f.database);
    // Has both prices but no movement, so its run succeeds with no lines, unlike a run for a
    // product without prices.
    product(f.database, "A0002");
    receipt(f.database, "IN1", "2008/01/01", "1");
    ui::FormOrlimar& w = f.openWithKey();
    w.SpeedButton3Click();
    // Makes sure there is an old line that the second run has to remove.
    ASSERT_EQ(w.tempCDS->rowCount(), 1);
    w.Edit1->setText(QStringLiteral("A0002"));
    w.SpeedButton3Click();
    EXPECT_TRUE(f.errors.empty());
    EXPECT_EQ(w.tempCDS->rowCount(), 0);
    // The column set-up does not depend on rows: captions and the hidden cost column are in place
    // for an empty ledger as well.
    EXPECT_EQ(w.DBGrid1->columnCount(), 8);
    EXPECT_EQ(w.DBGrid1->columnTitle(6), "進/銷價");
    EXPECT_FALSE(w.DBGrid1->isColumnVisible(6));
}

}  // namespace
