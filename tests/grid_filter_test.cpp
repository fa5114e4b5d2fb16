// "篩選…" of every grid: rows whose shown cells lack the typed text, or whose
// date lies outside the typed range, are hidden in the view; the table keeps
// every row in its order, a sort sorts it as without the filter, and Esc
// shows every row again. Copy and export take the rows shown.
#include "grids/data_grid.h"
#include "grids/filter_bar.h"
#include "grids/grid_export.h"
#include "grids/grid_filter.h"
#include "grids/row_matcher.h"
#include "grids/string_grid.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

// Types into a grid's filter bar and checks which rows the view hides, what the status strip says
// and that the table behind stays whole. openLedger fills a database and runs the inquiry,
// openFilter opens the bar and type fills its boxes. After that tableBills reads the table and
// shownBills the rows still visible, and the two lists are compared. The rows must be loaded
// before the bar is opened, and the fixture must outlive the window and filter taken from it. The
// last test checks the parsing of typed dates without a window.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

constexpr int kBillColumn = 3;  // 單號 of the ledger grid

void product(testsupport::FixtureDatabase& db) {
    db.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PSALE_PRICE, STD_COST, BEFORE_QTY, FIRST_COST) "
            "VALUES ('A0001', '紅茶', 50, 30, 0, 1)");
}

// A receiving line with a fixed price and entry time, so rows made here differ only in bill, date
// and quantity. The quantity goes into the statement without quotes and has to be a number.
void receipt(testsupport::FixtureDatabase& db, const char* bill, const char* date, const char* qty) {
    db.exec(QStringLiteral("INSERT INTO INSTORAGE_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, "
                           "GIVE_QTY, V_PRICE) VALUES ('%1', '%2', '進貨', '080101-100000 000', 'A0001', %3, 0, 20)")
                .arg(bill, date, qty));
}

// The counterpart of receipt in the sales table. Its kind is 銷貨, which lets a filter on that word
// tell the two apart.
void sale(testsupport::FixtureDatabase& db, const char* bill, const char* date, const char* qty) {
    db.exec(QStringLiteral("INSERT INTO SAL_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, V_PRICE) "
                           "VALUES ('%1', '%2', '銷貨', '080101-100000 000', 'A0001', %3, 45)")
                .arg(bill, date, qty));
}

// The ledger of five documents over three months, shown on its tab.
ui::FormOrlimar& openLedger(WindowFixture& f) {
    // Receipts and sales alternate by date, so the ledger has to merge two tables and a filter by
    // kind has to skip over rows in between.
    product(f.database);
    receipt(f.database, "Rx001", "2008/01/05", "10");
    sale(f.database, "S001", "2008/01/20", "2");
    receipt(f.database, "Rx002", "2008/02/10", "5");
    sale(f.database, "S002", "2008/02/15", "3");
    sale(f.database, "S003", "2008/03/20", "1");
    ui::FormOrlimar& w = f.openWithKey();
    // The window is really shown, because a child of a hidden window never counts as visible and
    // the bar's visibility is tested.
    w.show();
    w.PageControl1->setCurrentIndex(5);
    QTest::mouseClick(w.SpeedButton3, Qt::LeftButton);
    return w;
}

// Reads the table's full row count, hidden rows included. With shownBills it tells a row hidden in
// the view from one taken out of the table.
QStringList tableBills(const grids::DataGrid& grid) {
    QStringList out;
    for (int r = 0; r < grid.table()->rowCount(); ++r) out << grid.cellText(r, kBillColumn);
    return out;
}

// The model still counts the hidden rows, so each row is asked whether it is hidden. The numbers
// are the same as in tableBills.
QStringList shownBills(const grids::DataGrid& grid) {
    QStringList out;
    for (int r = 0; r < grid.model()->rowCount(); ++r)
        if (!grid.isRowHidden(r)) out << grid.cellText(r, kBillColumn);
    return out;
}

// Goes through the action that the menu and the shortcut use. The grid must have a filter, since
// the pointer is used unchecked.
grids::GridFilter& openFilter(QTableView* grid) {
    grids::GridFilter* filter = grids::filterOf(grid);
    filter->filterAction()->trigger();
    return *filter;
}

// Sets the three boxes one after another, an empty text clearing what was there before. The tests
// read the rows straight afterwards, so the filter has to act on each change without waiting for
// Return.
void type(grids::GridFilter& filter, const QString& text, const QString& from, const QString& to) {
    filter.bar()->textBox()->setText(text);
    filter.bar()->fromBox()->setText(from);
    filter.bar()->toBox()->setText(to);
}

// The three texts go into the bar as they are, and shown lists the bills that should stay visible,
// in table order.
struct Case {
    const char* name;
    const char* text;
    const char* from;
    const char* to;
    QStringList shown;
};

TEST(GridFilter, LedgerRowsByTextDateRangeOrBothLeaveTheTableAsItWas) {
    WindowFixture f;
    ui::FormOrlimar& w = openLedger(f);
    grids::DataGrid& grid = *w.DBGrid1;
    // Taken before the bar opens, as the measure of an untouched table for the rest of the test.
    const QStringList all = tableBills(grid);
    ASSERT_EQ(all, (QStringList{"Rx001", "S001", "Rx002", "S002", "S003"}));
    grids::GridFilter& filter = openFilter(&grid);
    ASSERT_TRUE(filter.isActive());
    ASSERT_TRUE(filter.hasDateColumn());
    // Asked relative to the bar, so the answer is about the box itself and not about the window
    // around it.
    EXPECT_TRUE(filter.bar()->fromBox()->isVisibleTo(filter.bar()));

    // Bounds include their ends: "to a day" keeps S001, dated exactly 2008/01/20, and a month as
    // upper bound covers its days, so 2008/2 to 2008-02 keeps the 10th and the 15th. "貨S" would
    // match 銷貨 and S001 only if the cells were run together, so it must find nothing.
    const Case cases[] = {
        {"nothing typed", "", "", "", all},
        {"latin case ignored", "rx00", "", "", {"Rx001", "Rx002"}},
        {"chinese text of a cell", "銷貨", "", "", {"S001", "S002", "S003"}},
        {"no text across two cells", "貨S", "", "", {}},
        {"from a month", "", "2008/02", "", {"Rx002", "S002", "S003"}},
        {"to a day", "", "", "2008/01/20", {"Rx001", "S001"}},
        {"one month", "", "2008/2", "2008-02", {"Rx002", "S002"}},
        {"text and range", "銷貨", "2008/01/15", "2008/02/28", {"S001", "S002"}},
        {"nothing matches", "zzz", "", "", {}},
    };
    // The cases share one open bar and each replaces the texts of the one before. The last leaves
    // no row visible, so the Esc that follows has to bring back all five.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        type(filter, QString::fromUtf8(c.text), QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        EXPECT_EQ(shownBills(grid), c.shown);
        EXPECT_EQ(filter.shownRows(), c.shown.size());
        EXPECT_EQ(filter.totalRows(), all.size());
        // Added to what the strip says of the tab.
        EXPECT_TRUE(w.StatusLabel->text().endsWith(QStringLiteral(" · 顯示 %1 / %2 筆").arg(c.shown.size()).arg(all.size())))
            << w.StatusLabel->text().toStdString();
        EXPECT_EQ(tableBills(grid), all);
        // The data set behind the grid must keep its rows as well, since a filter that removed
        // some there would change later sorts and sums.
        EXPECT_EQ(w.tempCDS->rowCount(), all.size());
    }

    // Esc in the text box removes the filter: every row again, the bar gone.
    QTest::keyClick(filter.bar()->textBox(), Qt::Key_Escape);
    EXPECT_FALSE(filter.isActive());
    EXPECT_TRUE(filter.bar()->isHidden());
    EXPECT_EQ(shownBills(grid), all);
    // The strip speaks for the tab's last run again, with the name the run found.
    EXPECT_TRUE(w.StatusLabel->text().startsWith(QStringLiteral("A0001 紅茶 · 5 筆 · "))) << w.StatusLabel->text().toStdString();
    EXPECT_TRUE(f.errors.empty());
}

TEST(GridFilter, BarSitsAboveTheTitlesAndGivesTheRowsTheirPlaceBackWhenClosed) {
    WindowFixture f;
    ui::FormOrlimar& w = openLedger(f);
    grids::DataGrid& grid = *w.DBGrid1;
    // The three places are noted before the bar opens; the later checks are shifts from them.
    const QRect place = grid.geometry();
    const QRect titles = grid.horizontalHeader()->geometry();
    const QRect rows = grid.viewport()->geometry();
    grids::GridFilter& filter = openFilter(&grid);
    const QRect bar = filter.bar()->geometry();
    // A child of the grid, so it takes its room inside the grid's frame and not from the tab.
    EXPECT_EQ(filter.bar()->parentWidget(), &grid);
    EXPECT_TRUE(filter.bar()->isVisible());
    EXPECT_EQ(grid.geometry(), place);  // the tab's layout is not touched
    EXPECT_EQ(bar.top(), grid.contentsRect().top());
    EXPECT_EQ(bar.left(), grid.contentsRect().left());
    EXPECT_EQ(grid.horizontalHeader()->geometry(), titles.translated(0, bar.height()));
    // Only the top edge moves down; the bottom stays, so the rows lose exactly the height of the
    // bar.
    EXPECT_EQ(grid.viewport()->geometry(), rows.adjusted(0, bar.height(), 0, 0));

    // The window grows: the bar and the rows follow.
    w.resize(w.width() + 100, w.height() + 50);
    EXPECT_EQ(filter.bar()->geometry().right(), grid.horizontalHeader()->geometry().right());
    // QRect's bottom() is the last row of pixels inside it, so the titles start one below: a bar
    // from 0 with height 30 has its bottom at 29 and the titles begin at 30.
    EXPECT_EQ(grid.horizontalHeader()->geometry().top(), filter.bar()->geometry().bottom() + 1);

    QTest::mouseClick(filter.bar()->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(filter.isActive());
    EXPECT_FALSE(filter.bar()->isVisible());
    // Only the top edges are compared with the noted places, because the window has grown since
    // and widths and heights no longer match.
    EXPECT_EQ(grid.horizontalHeader()->geometry().top(), titles.top());
    EXPECT_EQ(grid.viewport()->geometry().top(), rows.top());
}

// Two windows with the same ledger are sorted by the same title, one of them filtered. The plain
// one gives the order to expect, so the test does not depend on which direction the first click
// sorts.
TEST(GridFilter, SortWhileFilteredSortsEveryRowAndKeepsTheFilter) {
    WindowFixture unfiltered;
    ui::FormOrlimar& plain = openLedger(unfiltered);
    // The grid's own signal stands in for a click on the title, without looking for its place on
    // the screen.
    emit plain.DBGrid1->titleClicked(kBillColumn);
    const QStringList sorted = tableBills(*plain.DBGrid1);

    WindowFixture f;
    ui::FormOrlimar& w = openLedger(f);
    grids::GridFilter& filter = openFilter(w.DBGrid1);
    type(filter, QStringLiteral("s00"), QString(), QString());
    emit w.DBGrid1->titleClicked(kBillColumn);
    EXPECT_EQ(tableBills(*w.DBGrid1), sorted);
    // Worked out from the plain order. "s00" matches S001 to S003 whatever the case, but not
    // Rx001, where an x stands before the zeros. Rows are hidden by number, so marks left from
    // before the sort would show the wrong bills.
    QStringList expected;
    for (const QString& bill : sorted)
        if (bill.startsWith(QLatin1Char('S'))) expected << bill;
    EXPECT_EQ(shownBills(*w.DBGrid1), expected);
    EXPECT_TRUE(w.StatusLabel->text().endsWith(QStringLiteral(" · 顯示 3 / 5 筆"))) << w.StatusLabel->text().toStdString();
}

// While the bar is open the strip adds the counts to what it says of the
// tab (rows of another product, cells typed over); Esc leaves the row the
// clerk had scrolled to in view instead of jumping back to the first.
TEST(GridFilter, StripKeepsItsNotesAndEscKeepsTheRowsInView) {
    WindowFixture f;
    product(f.database);
    // Makes 120 sales, S000 to S119, spread over twelve months: for i = 14 the month is 14 mod 12
    // + 1 = 3, so 2007/03/01. The entry time carries i as well and keeps the rows distinct.
    f.database.exec("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 120) DO BEGIN "
                    "INSERT INTO SAL_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, V_PRICE) "
                    "VALUES ('S' || LPAD(:i, 3, '0'), '2007/' || LPAD(MOD(:i, 12) + 1, 2, '0') || '/01', '銷貨', "
                    "'070101-' || LPAD(:i, 6, '0') || ' 000', 'A0001', 1, 45); i = i + 1; END END");
    ui::FormOrlimar& w = f.openWithKey();
    // Small enough that 120 rows do not fit, since without scrolling there would be no position to
    // keep.
    w.resize(806, 461);
    w.show();
    w.PageControl1->setCurrentIndex(5);
    QTest::mouseClick(w.SpeedButton3, Qt::LeftButton);
    grids::DataGrid& grid = *w.DBGrid1;
    ASSERT_EQ(grid.model()->rowCount(), 120);
    const int quantity = columnTitled(grid, "數量");
    // Typing over one cell puts the note about one changed cell on the strip, which has to survive
    // the filter.
    ASSERT_TRUE(grid.model()->setData(grid.model()->index(90, quantity), QStringLiteral("7")));
    grid.setCurrentIndex(grid.model()->index(90, kBillColumn));
    grid.scrollTo(grid.currentIndex(), QAbstractItemView::PositionAtTop);
    // rowAt(0) is the row at the top edge of the view. The check below asks for more than 60 and
    // not for 90, because the scroll stops early when the rows after 90 do not fill the view.
    const int top = grid.rowAt(0);
    ASSERT_GT(top, 60);
    // Another product is typed but not run, so the strip has to say that the rows still belong to
    // A0001.
    w.Edit1->setText(QStringLiteral("A0002"));

    grids::GridFilter& filter = openFilter(&grid);
    type(filter, QStringLiteral("S0"), QString(), QString());
    // The parts have a fixed order: whose rows these are, then the counts, then the changed cell.
    // "S0" matches S000 to S099, hence 100 of 120.
    const QString strip = w.StatusLabel->text();
    EXPECT_TRUE(strip.startsWith(QStringLiteral("顯示 A0001 的資料；按 展示 (F5) 更新"))) << strip.toStdString();
    EXPECT_TRUE(strip.contains(QStringLiteral(" · 顯示 100 / 120 筆"))) << strip.toStdString();
    EXPECT_TRUE(strip.endsWith(QStringLiteral(" · 已手動修改 1 格，僅在畫面上"))) << strip.toStdString();

    QTest::keyClick(filter.bar()->textBox(), Qt::Key_Escape);
    EXPECT_FALSE(filter.isActive());
    EXPECT_EQ(grid.currentIndex().row(), 90);
    // The middle of the cell is tested, so a row cut off slightly at the edge still counts as in
    // view.
    const QRect current = grid.visualRect(grid.currentIndex());
    EXPECT_TRUE(grid.viewport()->rect().contains(current.center())) << "the current row in view";
    EXPECT_GT(grid.rowAt(0), 0) << "not back at the first row";
    // Closing the bar takes away the counts alone; the note on the changed cell stays.
    EXPECT_FALSE(w.StatusLabel->text().contains(QStringLiteral("/ 120 筆")));
    EXPECT_TRUE(w.StatusLabel->text().endsWith(QStringLiteral(" · 已手動修改 1 格，僅在畫面上")));
}

TEST(GridFilter, CopyAndCsvTakeTheShownRows) {
    WindowFixture f;
    ui::FormOrlimar& w = openLedger(f);
    grids::GridFilter& filter = openFilter(w.DBGrid1);
    type(filter, QStringLiteral("Rx"), QString(), QString());
    // Asks for all cells, so no selection plays a part and the filter alone decides. The titles
    // are not among the rows, which leaves the two receipts.
    const db::TextTable text = grids::gridText(*w.DBGrid1, grids::Cells::All);
    ASSERT_EQ(text.rows.size(), 2u);
    EXPECT_EQ(text.rows[0][kBillColumn], QStringLiteral("Rx001"));
    EXPECT_EQ(text.rows[1][kBillColumn], QStringLiteral("Rx002"));
}

TEST(GridFilter, SummaryGridFiltersItsDataRowsAndNeverItsTitles) {
    WindowFixture f;
    product(f.database);
    f.database.exec("INSERT INTO INSTORAGE_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, GIVE_QTY, "
                    "NET_COST) VALUES ('Rx001', '2008/01/05', '進貨', '080105-100000 000', 'A0001', 10, 0, 4)");
    sale(f.database, "S001", "2008/02/20", "2");
    ui::FormOrlimar& w = f.openWithKey();
    w.show();
    w.PageControl1->setCurrentIndex(4);
    QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
    grids::StringGrid& grid = *w.StringGrid1;
    // Row 0 of this grid holds the titles as ordinary cells, so the filter has to pass over it,
    // unlike in a data grid where the titles are a header.
    ASSERT_EQ(grid.rowCountCells(), 5);  // titles, opening, receipt, sale, the empty row
    grids::GridFilter& filter = openFilter(&grid);
    EXPECT_TRUE(filter.hasDateColumn());
    // The opening row is dated 2000/01/01 and lies before the bound, while the receipt of January
    // and the sale of February stay.
    type(filter, QString(), QStringLiteral("2008/01"), QString());
    EXPECT_FALSE(grid.isRowHidden(0));
    EXPECT_TRUE(grid.isRowHidden(1));   // 期初 2000/01/01
    EXPECT_FALSE(grid.isRowHidden(2));
    EXPECT_FALSE(grid.isRowHidden(3));
    EXPECT_TRUE(grid.isRowHidden(4));   // no data
    // The total leaves out the titles and the empty last row: 5 - 2 = 3.
    EXPECT_TRUE(w.StatusLabel->text().endsWith(QStringLiteral(" · 顯示 2 / 3 筆"))) << w.StatusLabel->text().toStdString();
    // The summary is run again: its new rows are filtered as they come.
    QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
    // Lets waiting events run before the rows are checked, so the filter need not have acted
    // within the click itself.
    QCoreApplication::processEvents();
    EXPECT_TRUE(grid.isRowHidden(1));
    EXPECT_FALSE(grid.isRowHidden(2));
    // Column 6 of row 3, the sale: 0 at the opening, plus 10 received, minus 2 sold. The hidden
    // opening row changes nothing in the sum.
    EXPECT_EQ(grid.cell(6, 3), QStringLiteral("8"));  // the arithmetic saw every row
}

TEST(GridFilter, EveryGridOffersTheFilterWithItsShortcut) {
    std::unique_ptr<ui::FormOrlimar> w = makeTestWindow();
    for (QTableView* grid : w->findChildren<QTableView*>()) {
        // The search also returns table views that have no exporter; those are not grids offering
        // these actions and are passed over.
        if (!grids::exporterOf(grid)) continue;
        SCOPED_TRACE(grid->objectName().toStdString());
        grids::GridFilter* filter = grids::filterOf(grid);
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(filter->filterAction()->text(), QStringLiteral("篩選…"));
        EXPECT_EQ(filter->filterAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+F")));
        // A shortcut works only through a widget that holds the action, so being in the menu would
        // not be enough.
        EXPECT_TRUE(grid->actions().contains(filter->filterAction()));
    }
}

// A bound comes out as year, month and day with slashes and leading zeros, cut where the typing
// stopped. A three-digit year with a month is counted from 1911, so 115/6 gives 1911 + 115 =
// 2026/06, but 115 alone is refused. Days that do not exist, such as 2026/02/30, are refused too.
TEST(RowMatcher, TypedDatesBecomeDateStringsOrNothing) {
    struct Case {
        const char* typed;
        const char* bound;
        bool valid;  // the box stays white
    };
    const Case cases[] = {
        {"2008/03/05", "2008/03/05", true}, {"2008-3-5", "2008/03/05", true}, {"2008.03", "2008/03", true},
        {"2008", "2008", true},             {"08/03/05", "", false},          {"2008/", "", false},
        {"", "", true},                     {"20260601", "2026/06/01", true}, {"2026/6/1", "2026/06/01", true},
        {"2026-06-01", "2026/06/01", true}, {"2026/06", "2026/06", true},     {"115/06/01", "2026/06/01", true},
        {"115/6", "2026/06", true},         {"2026/13/01", "", false},        {"2026/02/30", "", false},
        {"20261301", "", false},            {"2026061", "", false},           {"115", "", false},
        {"1/2/3", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(grids::dateBound(QString::fromUtf8(c.typed)), QString::fromUtf8(c.bound));
        // Needed beside the bound, because an empty box and an unreadable one both give an empty
        // bound, and only the second may be marked as wrong.
        EXPECT_EQ(grids::isDateBoundValid(QString::fromUtf8(c.typed)), c.valid);
    }
}

}  // namespace
