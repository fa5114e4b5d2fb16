// The transfer tabs: requests and warehouse transfers that name the product,
// one layout for both but for the review column, lines of a document in
// date order with the flag descending, and the list ending on its last line.
// What the lines hold is tested through the catalogue; the grids' captions,
// widths and current row through the window.
#include "catalogue_fixture.h"
#include "grids/data_grid.h"
#include "ui/grid_layout.h"
#include "window_fixture.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

// Lets a failed comparison print the text as UTF-8 instead of raw object bytes. It stands outside
// the unnamed namespace because GoogleTest finds it by argument lookup, in the namespace of
// QString, which is the global one.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Negative so that it cannot be mistaken for 0, which is a real width here: a column present in
// the grid but taking no room.
constexpr int kDefault = -1;  // the grid's own width for the column's data

// What differs between the two tabs, so one test body serves both. The last two members are
// pointers to members: a test applies them to the open window, as in w.*t.table, to reach that
// tab's table and grid.
struct TransferTables {
    const char* name;
    int tab;
    const char* lines;
    const char* headers;
    bool headersHaveClosed;
    db::ClientTable* ui::FormOrlimar::*table;
    grids::DataGrid* ui::FormOrlimar::*grid;
};

const TransferTables kRequests = {"requests", 3, "MOVE_SUB_REDY", "MOVE_MASTER_REDY", true,
                                  &ui::FormOrlimar::ClientDataSet4, &ui::FormOrlimar::zebdbgrid4};
const TransferTables kTransfers = {"transfers", 7, "MOVE_SUB", "MOVE_MASTER", false,
                                   &ui::FormOrlimar::ClientDataSet5, &ui::FormOrlimar::zebdbgrid5};

// Test output then shows "requests" or "transfers" for the parameter.
void PrintTo(const TransferTables& t, std::ostream* out) { *out << t.name; }

// Gives the INSERT for a document's header. CLOSED is named only for the requests; the warehouse
// transfers' header is written without it.
QString header(const TransferTables& t, const char* bill) {
    if (t.headersHaveClosed)
        return QStringLiteral("INSERT INTO %1 (MASTERBILLID, CLOSED, S_STOCKNAME, T_STOCKNAME) "
                              "VALUES ('%2', 'Y', '總倉', '門市一')").arg(t.headers, bill);
    return QStringLiteral("INSERT INTO %1 (MASTERBILLID, S_STOCKNAME, T_STOCKNAME) VALUES ('%2', '總倉', '門市一')")
        .arg(t.headers, bill);
}

// The last three arguments go into the SQL as they are, so the caller writes the quotes: "'X1'" is
// a text, "NULL" a null. With the defaults a line is found by the key A0001 through its PROD_ID
// alone.
QString line(const TransferTables& t, const char* bill, const char* date, const char* flag,
             const char* prodId = "'A0001'", const char* barcode = "NULL", const char* tempId = "NULL") {
    return QStringLiteral("INSERT INTO %1 (MASTERBILLID, BILL_DATE, FLAG, PROD_ID, PROD_BARCODE, TEMPPRODID) "
                          "VALUES ('%2', '%3', '%4', %5, %6, %7)")
        .arg(t.lines, bill, date, QString::fromUtf8(flag), prodId, barcode, tempId);
}

// The tab is chosen before Return is pressed, since the inquiry is for the tab in front.
void inquire(ui::FormOrlimar& w, int tab, const QString& key) {
    w.PageControl1->setCurrentIndex(tab);
    w.Edit1->setText(key);
    QTest::keyClick(w.Edit1, Qt::Key_Return);
}

class BothTransferTabs : public ::testing::TestWithParam<TransferTables> {
protected:
    WindowFixture f;
};

// One expected column in grid order. Width is in layout pixels, kDefault, or 0 for a column that
// the grid keeps but the catalogue leaves out.
struct Column {
    const char* field;
    const char* value;
    const char* title;
    int width;
};

// One line of document Q001 with every column filled, and how it shows.
std::vector<Column> plantOneFullLine(testsupport::FixtureDatabase& db, const TransferTables& t) {
    // The two stock names are planted here and the stock ids with the line below, so a full row
    // needs both tables joined.
    db.exec(header(t, "Q001"));
    db.exec(QStringLiteral(
        "INSERT INTO %1 (MASTERBILLID, BILL_DATE, FLAG, S_STOCKID, T_STOCKID, PROD_ID, PROD_BARCODE, TEMPPRODID, "
        "PROD_NAME, V_QTY, B_PRICE, V_PRICE, AMT, A_PRICE, A_AMT, REMARK) VALUES ('Q001', '2008/03/07', '調撥', "
        "'S01', 'S02', 'A0001', '4710001', 'T0001', '紅茶', 5, 10, 9.5, 47.5, 8, 40, '補貨')").arg(t.lines));
    // The order is that of the grid and is compared by position. CLOSED differs between the tabs:
    // "Y" as planted for requests, "N" with width 0 for transfers, where nothing was planted.
    return {
        {"MASTERBILLID", "Q001", "單號", kDefault},
        {"CLOSED", t.headersHaveClosed ? "Y" : "N", "覆核", t.headersHaveClosed ? kDefault : 0},
        {"BILL_DATE", "2008/03/07", "日期", kDefault},
        {"FLAG", "調撥", "單別", 60},
        {"S_STOCKID", "S01", "出庫倉", 60},
        {"S_STOCKNAME", "總倉", "出庫倉", 60},
        {"T_STOCKID", "S02", "入庫倉", 60},
        {"T_STOCKNAME", "門市一", "入庫倉", 60},
        {"V_QTY", "5", "數量", 50},
        {"B_PRICE", "10", "折前單價", 60},
        {"V_PRICE", "9.5", "單價", 60},
        {"AMT", "47.5", "金額", 60},
        {"A_PRICE", "8", "撥出單價", 60},
        {"A_AMT", "40", "撥出金額", 60},
        {"PROD_BARCODE", "4710001", "單品條碼", 100},
        {"PROD_ID", "A0001", "單品編號", 100},
        {"REMARK", "補貨", "備註", kDefault},
        {"TEMPPRODID", "T0001", "品號條碼", 100},
        {"PROD_NAME", "紅茶", "商品名稱", 200},
    };
}

// Tests what an inquiry lists without opening a window; f.table() gives titles and rows as text,
// with the zero-width column left out.
class TransferLines : public ::testing::TestWithParam<TransferTables> {
protected:
    QString name() const { return QString::fromLatin1(GetParam().name); }
    // Each listed line as "bill date flag", in order.
    QStringList listed(const QString& key = QStringLiteral("A0001")) {
        QStringList out;
        for (const QStringList& row : f.table(name(), key).rows) {
            // The review column of the transfers is of width 0 and not shown.
            const int date = GetParam().headersHaveClosed ? 2 : 1;
            // For requests the cells are bill, review, date, flag, so the date is at 2; for
            // transfers the review cell is missing and the date is at 1. The flag follows the date
            // in both.
            out << QStringList{row[0], row[date], row[date + 1]}.join(QLatin1Char(' '));
        }
        return out;
    }
    CatalogueFixture f;
};

TEST_P(TransferLines, ShowEveryColumnOfWidthWithItsTitleAndValueWhateverTheCostFlag) {
    const std::vector<Column> columns = plantOneFullLine(f.database, GetParam());
    QStringList titles, values;
    for (const Column& c : columns) {
        // Leaves 19 titles for requests and 18 for transfers.
        if (c.width == 0) continue;
        titles << QString::fromUtf8(c.title);
        values << QString::fromUtf8(c.value);
    }
    // Run once with an empty Halvern.ini and once with cost control on; both must give the same
    // titles and values.
    for (const char* ini : {"", "[privite]\nCOST_CTRL=1\n"}) {
        SCOPED_TRACE(ini);
        f.settings.writeHalvernIni(QString::fromLatin1(ini));
        const db::TextTable shown = f.table(name());
        EXPECT_EQ(shown.titles, titles);
        ASSERT_EQ(shown.rows.size(), 1u);
        EXPECT_EQ(shown.rows[0], values);  // prices are always shown
    }
}

TEST_P(BothTransferTabs, GridShowsEveryColumnWithItsCaptionAndWidthWhateverTheCostFlag) {
    const TransferTables& t = GetParam();
    const std::vector<Column> columns = plantOneFullLine(f.database, t);
    for (const char* ini : {"", "[privite]\nCOST_CTRL=1\n"}) {
        SCOPED_TRACE(ini);
        f.settings.writeHalvernIni(QString::fromLatin1(ini));
        // Opened after the file is written, and the flag is asserted next: otherwise the test
        // could pass without the setting having reached the window.
        ui::FormOrlimar& w = f.open();
        ASSERT_EQ(w.flags().costControl, *ini ? 1 : 0);
        inquire(w, t.tab, QStringLiteral("A0001"));
        const grids::DataGrid& grid = *(w.*t.grid);
        // Here the zero-width column counts, so both tabs have 19 columns, unlike the catalogue's
        // list.
        ASSERT_EQ(grid.columnCount(), int(columns.size()));
        ASSERT_EQ(grid.model()->rowCount(), 1);
        for (int i = 0; i < int(columns.size()); ++i) {
            const Column& c = columns[size_t(i)];
            SCOPED_TRACE(c.field);
            // Table fields and grid columns must stand in the same order, as both are addressed by
            // the index i.
            EXPECT_EQ((w.*t.table)->fields()[size_t(i)].name, QString::fromLatin1(c.field));
            EXPECT_EQ(grid.columnTitle(i), QString::fromUtf8(c.title));
            // The layout's pixels, widened alike when the window's font is wider;
            // the grid's own width, widened to a longer cell.
            const int width = c.width == kDefault ? ui::contentWidth(grid, i) : ui::scaledWidth(grid, i, c.width);
            if (c.width == kDefault) {
                EXPECT_GE(width, grid.defaultColumnWidth(i));
            }
            EXPECT_EQ(grid.columnWidth(i), width);
            // The header is asked as well as the grid, so that the width it reports is the one on
            // screen.
            EXPECT_EQ(grid.horizontalHeader()->sectionSize(i), width);
            EXPECT_GT(grid.defaultColumnWidth(i), 0);
            // This holds for the review column of the transfers too: it has width 0 but is not
            // flagged as hidden.
            EXPECT_FALSE(grid.isColumnHidden(i));  // prices are always shown
        }
        EXPECT_TRUE(f.errors.empty());
    }
}

TEST_P(TransferLines, LinesOfADocumentComeInDateOrderWithTheFlagDescending) {
    const TransferTables& t = GetParam();
    for (const char* bill : {"M000", "M001", "M002"}) f.database.exec(header(t, bill));
    // In Big5 order 調撥 > 調出 > 調入.
    f.database.exec(line(t, "M002", "2008/03/01", "調入"));
    // Planted out of order on purpose, so that rows coming back in the order of insertion would
    // fail.
    f.database.exec(line(t, "M001", "2008/03/02", "調入"));
    f.database.exec(line(t, "M001", "2008/03/01", "調入"));
    f.database.exec(line(t, "M001", "2008/03/01", "調撥"));
    f.database.exec(line(t, "M000", "2008/03/09", "調出"));
    f.database.exec(line(t, "M001", "2008/03/01", "調出"));
    // The document comes before the date: M000 leads although its date is the latest. Within M001
    // the three lines of 03/01 are ordered by flag, descending, and 調入 of 03/02 follows them.
    EXPECT_EQ(listed(), QStringList({
                            "M000 2008/03/09 調出",
                            "M001 2008/03/01 調撥",
                            "M001 2008/03/01 調出",
                            "M001 2008/03/01 調入",
                            "M001 2008/03/02 調入",
                            "M002 2008/03/01 調入",
                        }));
}

// M003 is inserted first but sorts last, so the current line must be the last one listed, not the
// last one planted.
TEST_P(BothTransferTabs, TheLastLineIsCurrentAfterTheQuery) {
    const TransferTables& t = GetParam();
    for (const char* bill : {"M001", "M002", "M003"}) f.database.exec(header(t, bill));
    f.database.exec(line(t, "M003", "2008/03/01", "調出"));
    f.database.exec(line(t, "M001", "2008/03/01", "調出"));
    f.database.exec(line(t, "M002", "2008/03/01", "調出"));
    ui::FormOrlimar& w = f.open();
    for (int run = 0; run < 2; ++run) {  // also when the table stood elsewhere before
        SCOPED_TRACE(run);
        // In the second run the table is moved to its first row beforehand; ending on the last row
        // then has to come from the new inquiry and not from the position left by the first.
        if ((w.*t.table)->isActive()) (w.*t.table)->first();
        inquire(w, t.tab, QStringLiteral("A0001"));
        const db::ClientTable& table = *(w.*t.table);
        const grids::DataGrid& grid = *(w.*t.grid);
        ASSERT_EQ(table.rowCount(), 3);
        // Record numbers count from 0, so 2 is the last of three. Table and grid must agree on it.
        EXPECT_EQ(table.recNo(), 2);
        EXPECT_EQ(grid.currentIndex().row(), 2);
        EXPECT_EQ(grid.cellText(grid.currentIndex().row(), 0), QStringLiteral("M003"));
    }
}

TEST_P(TransferLines, ALineWithoutItsHeaderIsNotListed) {
    const TransferTables& t = GetParam();
    f.database.exec(header(t, "M001"));
    f.database.exec(line(t, "M001", "2008/03/01", "調出"));
    // M404 has a line but no header was planted for it; the key matches, yet the line must stay
    // out.
    f.database.exec(line(t, "M404", "2008/03/01", "調出"));
    EXPECT_EQ(listed(), QStringList({"M001 2008/03/01 調出"}));
}

// The first three lines hold X1 in one field each: id, barcode, temporary id. The fourth holds
// only near misses, X10, X and x1, so the match must be on the whole value and mind the case.
TEST_P(TransferLines, KeyMatchesTheIdTheBarcodeOrTheTemporaryIdOfALine) {
    const TransferTables& t = GetParam();
    f.database.exec(header(t, "M001"));
    f.database.exec(line(t, "M001", "2008/03/01", "調入", "'X1'"));
    f.database.exec(line(t, "M001", "2008/03/02", "調入", "'Y2'", "'X1'"));
    f.database.exec(line(t, "M001", "2008/03/03", "調入", "'Z3'", "NULL", "'X1'"));
    f.database.exec(line(t, "M001", "2008/03/04", "調入", "'X10'", "'X'", "'x1'"));
    EXPECT_EQ(listed(QStringLiteral("X1")),
              QStringList({"M001 2008/03/01 調入", "M001 2008/03/02 調入", "M001 2008/03/03 調入"}));
    const db::TextTable none = f.table(name(), QStringLiteral("NONE"));
    EXPECT_TRUE(none.rows.empty());
    // An empty result still carries its titles: 19, or 18 where the review column is not shown.
    EXPECT_EQ(none.titles.size(), t.headersHaveClosed ? 19 : 18);
}

TEST_P(BothTransferTabs, KeyMatchingNothingShowsTheTitledColumnsAndNoRows) {
    const TransferTables& t = GetParam();
    f.database.exec(header(t, "M001"));
    f.database.exec(line(t, "M001", "2008/03/01", "調入"));
    ui::FormOrlimar& w = f.open();
    inquire(w, t.tab, QStringLiteral("A0001"));
    // One row is listed first, so the zero after the second inquiry shows that the old row was
    // cleared and not that nothing ever ran.
    ASSERT_EQ((w.*t.grid)->model()->rowCount(), 1);
    inquire(w, t.tab, QStringLiteral("NONE"));
    EXPECT_EQ((w.*t.grid)->model()->rowCount(), 0);
    // Counted in the grid, hence 19 for both tabs; index 18 is the last column.
    ASSERT_EQ((w.*t.grid)->columnCount(), 19);
    EXPECT_EQ((w.*t.grid)->columnTitle(18), QStringLiteral("商品名稱"));
    EXPECT_TRUE(f.errors.empty());
}

// Each suite runs once per tab. The name becomes the end of the test's name, where GoogleTest
// takes only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Transfers, BothTransferTabs, ::testing::Values(kRequests, kTransfers),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Transfers, TransferLines, ::testing::Values(kRequests, kTransfers),
                         [](const auto& info) { return std::string(info.param.name); });

// The headers are planted without CLOSED, so the N has to come from the inquiry itself. The column
// is read from the filled table by name, and then looked for in vain among the titles shown.
TEST(WarehouseTransfers, ClosedColumnHoldsNOnEveryLineAndIsNotShown) {
    CatalogueFixture f;
    f.database.exec(header(kTransfers, "M001"));
    f.database.exec(header(kTransfers, "M002"));
    f.database.exec(line(kTransfers, "M001", "2008/03/01", "調出"));
    f.database.exec(line(kTransfers, "M002", "2008/03/02", "調入"));
    db::ClientTable table(QStringLiteral("ClientDataSet5"));
    f.runInto(QStringLiteral("transfers"), table);
    ASSERT_EQ(table.rowCount(), 2);
    for (int r = 0; r < 2; ++r) EXPECT_EQ(table.valueAt(r, table.requireField("CLOSED")).text(), QStringLiteral("N"));
    EXPECT_FALSE(f.table(QStringLiteral("transfers")).titles.contains(QStringLiteral("覆核")));
}

TEST(WarehouseTransfers, ClosedColumnTakesNoRoomInTheGrid) {
    WindowFixture f;
    f.database.exec(header(kTransfers, "M001"));
    f.database.exec(header(kTransfers, "M002"));
    f.database.exec(line(kTransfers, "M001", "2008/03/01", "調出"));
    f.database.exec(line(kTransfers, "M002", "2008/03/02", "調入"));
    ui::FormOrlimar& w = f.open();
    inquire(w, 7, QStringLiteral("A0001"));
    ASSERT_EQ(w.ClientDataSet5->rowCount(), 2);
    // Column 1 is CLOSED: its cells hold a text even though the column is not seen.
    for (int r = 0; r < 2; ++r) EXPECT_EQ(w.zebdbgrid5->cellText(r, 1), QStringLiteral("N"));
    EXPECT_EQ(w.zebdbgrid5->horizontalHeader()->sectionSize(1), 0);
    // With no width between them, columns 1 and 2 begin at the same pixel, so no gap is left in
    // the grid.
    EXPECT_EQ(w.zebdbgrid5->columnViewportPosition(2), w.zebdbgrid5->columnViewportPosition(1));
}

}  // namespace
