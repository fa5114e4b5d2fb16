// The purchase-order and sales-order lists: the ten lines with the greatest
// order numbers or all of them, in the lists' own fields and columns, texts
// cut to the sizes the lists keep, and the purchase price hidden under cost
// control after every fill. What the lists hold is tested through the
// catalogue; the radio groups, buttons, tabs and grids through the window.
#include "catalogue_fixture.h"
#include "grids/data_grid.h"
#include "ui/radio_group.h"
#include "window_fixture.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

// Declared outside the unnamed namespace because GoogleTest looks printers up by the argument's
// own namespace, and QString lives in the global one. With it a failed comparison shows quoted
// text instead of a list of single characters.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Tab positions count from 0, as QTabWidget does.
constexpr int kPurchasesTab = 6;
constexpr int kOrdersTab = 8;
// No real column has a negative width, so -1 can stand in the tables below for a width that
// expectStoredColumns asks the grid for.
constexpr int kDefault = -1;  // the grid's own width for the field

// Mouse clicks sent by QTest need a window that is on screen and active, so both are waited for in
// this order. A failed ASSERT returns from this helper only; the calling test goes on and fails at
// a later step.
void showAndActivate(QWidget& window) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// Goes through a real mouse click in the middle of the tab, so that the window reacts as it does
// for a user. Clicking the tab that is already current changes nothing, so a test that wants the
// tab shown again must leave it first.
void clickTab(ui::FormOrlimar& w, int index) {
    QTabBar* bar = w.PageControl1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    ASSERT_EQ(w.PageControl1->currentIndex(), index);
}

// The two lists read tables of the same shape.
struct HistoryList {
    // Serves three ends: the name of the inquiry in the catalogue, the suffix of the test names
    // and the printed parameter. It must therefore keep to letters, digits and underscores.
    const char* name;
    int tab;
    // Table with one row per order line; MASTERBILLID ties each row to its order in the headers
    // table.
    const char* lines;
    const char* headers;
    const char* partyName;  // the header's name column the list shows
    // The titles are how the tests find a column in the shown result, so they must match the
    // catalogue's text exactly.
    const char* billTitle;
    const char* partyTitle;
    const char* productTitle;
    // Pointers to members let these constants name a window's controls before any window exists. A
    // test applies them to its own window, as in w.*l.choice.
    ui::RadioGroup* ui::FormOrlimar::*choice;
    QToolButton* ui::FormOrlimar::*button;
    db::ClientTable* ui::FormOrlimar::*table;
    grids::DataGrid* ui::FormOrlimar::*grid;
};

const HistoryList kPurchases = {"purchases", kPurchasesTab, "BUYBILL_SUB", "BUYBILL_MASTER", "PROVIDER_NAME", "單號",
                                "廠商名稱", "商品編號",
                                &ui::FormOrlimar::RadioGroup1, &ui::FormOrlimar::SpeedButton4,
                                &ui::FormOrlimar::CDS_BuyList, &ui::FormOrlimar::DBGrid2};
const HistoryList kOrders = {"orders", kOrdersTab, "ORDER_SUB", "ORDER_MASTER", "CUST_NAME", "單據編號", "客戶名稱",
                             "商品代號",
                             &ui::FormOrlimar::RadioGroup2, &ui::FormOrlimar::SpeedButton5,
                             &ui::FormOrlimar::CDS_OrdList, &ui::FormOrlimar::DBGrid3};

// Sits in the same unnamed namespace as HistoryList, where GoogleTest finds it. Without it a
// failure would print the parameter as raw bytes.
void PrintTo(const HistoryList& l, std::ostream* out) { *out << l.name; }

// An order header named after its number, so that each line shows whose it is.
QString header(const HistoryList& l, const QString& bill) {
    // The multi-argument arg() fills all places in one pass, and %3 is used twice: bill B07 gives
    // the values ('B07', 'N-B07'). The party name can so be worked out from the order number
    // alone.
    return QStringLiteral("INSERT INTO %1 (MASTERBILLID, %2) VALUES ('%3', 'N-%3')").arg(l.headers, l.partyName, bill);
}

// Names only the three columns the tests need and leaves the others to the table's defaults. The
// values go into the SQL text unescaped, so bill and prodId must hold no quote.
QString line(const HistoryList& l, const QString& bill, const char* prodId = "A0001") {
    return QStringLiteral("INSERT INTO %1 (MASTERBILLID, PROD_ID, V_QTY) VALUES ('%2', '%3', 1)")
        .arg(l.lines, bill, QString::fromLatin1(prodId));
}

// Order numbers B01 to B10 with one line each and B11 with two: twelve lines
// of the product; and lines the lists must never show.
void addTwelveLines(testsupport::FixtureDatabase& db, const HistoryList& l) {
    // The numbers come shuffled, so that the expected order can only come from the query's sorting
    // and not from the order of insertion.
    for (int i : {7, 2, 11, 5, 9, 1, 10, 4, 3, 8, 6, 12}) {
        // Pads to two digits, 2 giving B02. Order numbers are texts, and unpadded B10 would sort
        // below B2.
        const QString bill = QStringLiteral("B%1").arg(i, 2, 10, QLatin1Char('0'));
        db.exec(header(l, bill));
        // Round 12 adds header B12 but puts its line on B11, which gives B11 its second line and
        // leaves B12 with none for A0001.
        db.exec(line(l, i == 12 ? QStringLiteral("B11") : bill));
    }
    // Both rows have numbers above B11, so either would appear at the top of the list if the
    // product or the header were not checked.
    db.exec(line(l, QStringLiteral("B12"), "Z9"));  // another product
    db.exec(line(l, QStringLiteral("B99")));        // no header
}

// Builds the expected order numbers from the greatest down, with one extra B11 in front. With top
// 11 a count of 10 ends at B03, and a count of 12 ends at B01. Count must not exceed top + 1, or
// numbers below B01 would appear.
QStringList billsDownFrom(int top, int count) {
    QStringList out = {"B11"};  // its two lines count as two
    for (int i = top; out.size() < count; --i) out << QStringLiteral("B%1").arg(i, 2, 10, QLatin1Char('0'));
    return out;
}

// Runs each test once per list, straight through the catalogue with no window. GoogleTest makes a
// new fixture object for every test, so no rows carry over.
class BothHistoryLists : public ::testing::TestWithParam<HistoryList> {
protected:
    QString name() const { return QString::fromLatin1(GetParam().name); }
    // Runs the inquiry afresh at every call, so rows inserted between two calls are seen by the
    // second.
    db::TextTable list(const QString& key, bool all) {
        inquiries::Options options;
        options.all = all;
        return f.table(name(), key, options);
    }
    QStringList bills(const QString& key, bool all = false) { return column(list(key, all), GetParam().billTitle); }
    CatalogueFixture f;
};

TEST_P(BothHistoryLists, RecentShowsTheTenGreatestOrderNumbersAndAllShowsEveryLine) {
    const HistoryList& l = GetParam();
    addTwelveLines(f.database, l);
    const QStringList recent = billsDownFrom(11, 10);
    // The helper's result is spelled out once, so that a mistake in billsDownFrom cannot pass as
    // the expected answer. The limit counts lines, not orders: ten lines cover only nine order
    // numbers, since B11 takes two.
    ASSERT_EQ(recent, QStringList({"B11", "B11", "B10", "B09", "B08", "B07", "B06", "B05", "B04", "B03"}));
    EXPECT_EQ(bills(QStringLiteral("A0001")), recent);

    const db::TextTable all = list(QStringLiteral("A0001"), true);
    const QStringList allBills = column(all, l.billTitle);
    EXPECT_EQ(allBills, billsDownFrom(11, 12));
    // Each line with the supplier or customer of its own order.
    const QStringList parties = column(all, l.partyTitle);
    // The loop reads both lists by the same index, so the sizes must agree before it starts.
    ASSERT_EQ(parties.size(), allBills.size());
    for (qsizetype r = 0; r < parties.size(); ++r) EXPECT_EQ(parties[r], "N-" + allBills[r]);

    // Asked again after the full list, to show that the choice of all lines does not stick to the
    // next run.
    EXPECT_EQ(bills(QStringLiteral("A0001")), recent);
}

TEST_P(BothHistoryLists, OnlyTheProductIdIsMatched) {
    const HistoryList& l = GetParam();
    f.database.exec(header(l, "B01"));
    // The product does carry this barcode, so the empty result for 4710001 below shows that the
    // list does not look a product up by it.
    f.database.exec(QStringLiteral("INSERT INTO PRODUCT (PROD_ID, PROD_BARCODE) VALUES ('A0001', '4710001')"));
    f.database.exec(line(l, "B01"));
    // A second line of the same order with an empty product id. It must stay out of the result for
    // A0001, which is one B01 and not two.
    f.database.exec(line(l, "B01", ""));
    EXPECT_EQ(bills(QStringLiteral("4710001")), QStringList());
    EXPECT_EQ(bills(QStringLiteral("A0001")), QStringList({"B01"}));
    // The empty key finds only the line whose product id is empty.
    const db::TextTable empty = list(QString(), false);
    ASSERT_EQ(column(empty, l.billTitle), QStringList({"B01"}));
    EXPECT_EQ(column(empty, l.productTitle), QStringList({QString()}));
}

// The generator turns each parameter's name into the test's suffix, so a failure reads as
// purchases or orders instead of 0 or 1.
INSTANTIATE_TEST_SUITE_P(History, BothHistoryLists, ::testing::Values(kPurchases, kOrders),
                         [](const auto& info) { return std::string(info.param.name); });

// The same two lists driven through a real window, with choice, button and grid taken from the
// parameter.
class BothHistoryTabs : public ::testing::TestWithParam<HistoryList> {
protected:
    // The order matters: the window must be open and active before its tab can be clicked. For the
    // purchases this click already fills the list, while the orders stay empty until their button
    // is pressed.
    ui::FormOrlimar& openOnTab(const QStringList& arguments) {
        ui::FormOrlimar& w = f.open(arguments);
        showAndActivate(w);
        clickTab(w, GetParam().tab);
        return w;
    }
    // Only sets the choice; the list keeps its rows until query() presses the button.
    void choose(ui::FormOrlimar& w, int item) { (w.*GetParam().choice)->setItemIndex(item); }
    // Member access binds tighter than .*, so GetParam().button is read first and then applied to
    // w.
    void query(ui::FormOrlimar& w) { QTest::mouseClick(w.*GetParam().button, Qt::LeftButton); }
    // Counts rows in the grid's model and not in the table, which shows that the fill has reached
    // the grid.
    int listed(ui::FormOrlimar& w) { return (w.*GetParam().grid)->model()->rowCount(); }
    WindowFixture f;
};

TEST_P(BothHistoryTabs, ChoiceStartsAtRecentAndTheButtonFillsTheChosenList) {
    const HistoryList& l = GetParam();
    addTwelveLines(f.database, l);
    ui::FormOrlimar& w = openOnTab({"A0001"});
    // Index 0 is the recent list and 1 is all lines.
    ASSERT_EQ((w.*l.choice)->itemIndex(), 0);
    query(w);
    EXPECT_EQ((w.*l.table)->rowCount(), 10);
    EXPECT_EQ(listed(w), 10);
    choose(w, 1);
    query(w);
    EXPECT_EQ(listed(w), 12);
    // Going back from 12 to 10 shows that a refill replaces the rows and does not add to them.
    choose(w, 0);
    query(w);
    EXPECT_EQ(listed(w), 10);
    EXPECT_TRUE(f.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(History, BothHistoryTabs, ::testing::Values(kPurchases, kOrders),
                         [](const auto& info) { return std::string(info.param.name); });

// What one grid column must show for the single planted row.
struct StoredColumn {
    const char* field;
    const char* title;
    // In pixels, or kDefault for the width the grid itself gives the field.
    int width;
    const char* value;
};

// Compares the columns by position, so the expected list must stand in display order. The grid
// must hold exactly one row, since only row 0 is read. The two ASSERTs come first because the loop
// would otherwise ask for columns or cells that do not exist.
void expectStoredColumns(const grids::DataGrid& grid, const std::vector<StoredColumn>& columns) {
    ASSERT_EQ(grid.columnCount(), int(columns.size()));
    ASSERT_EQ(grid.model()->rowCount(), 1);
    for (int i = 0; i < int(columns.size()); ++i) {
        const StoredColumn& c = columns[size_t(i)];
        SCOPED_TRACE(c.field);
        EXPECT_EQ(grid.columnFieldName(i), QString::fromLatin1(c.field));
        EXPECT_EQ(grid.columnTitle(i), QString::fromUtf8(c.title));
        const int width = c.width == kDefault ? grid.defaultColumnWidth(i) : c.width;
        EXPECT_EQ(grid.columnWidth(i), width);
        // The header is asked too, since it holds the width that is really drawn.
        EXPECT_EQ(grid.horizontalHeader()->sectionSize(i), width);
        EXPECT_FALSE(grid.isColumnHidden(i));
        EXPECT_EQ(grid.cellText(0, i), QString::fromUtf8(c.value));
        // columnField can be null, so it is tested before its kind is read; such a column counts
        // as text. Double fields must be aligned right, and other fields must not be.
        const bool number = grid.columnField(i) && grid.columnField(i)->kind == db::Value::Kind::Double;
        const auto align = grid.model()->index(0, i).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        EXPECT_EQ(bool(align & Qt::AlignRight), number);
    }
}

// Joins name and label, as in V_QTY/數量, so that one list comparison checks the names, the labels
// and the order of the fields together.
QStringList fieldNames(const db::ClientTable& table) {
    QStringList out;
    for (const db::FieldDef& f : table.fields()) out << f.name + QLatin1Char('/') + f.label();
    return out;
}

void plantOnePurchaseLine(testsupport::FixtureDatabase& db) {
    // Gives no column names, so it relies on BUYBILL_MASTER having exactly these two columns in
    // this order. The supplier's id is stored with the line and only the name with the header.
    db.exec("INSERT INTO BUYBILL_MASTER VALUES ('B001', '大華')");
    db.exec("INSERT INTO BUYBILL_SUB (MASTERBILLID, KEYINTIME, PROVIDER_ID, PROD_ID, PROD_NAME, PROD_SCALE, "
            "V_QTY, V_UNIT, V_PRICE, V_GIVE_QTY) VALUES ('B001', '080305-101010 001', 'P01', 'A0001', '紅茶', "
            "'500ml', 24, '瓶', 18.5, 2)");
}

// A list table kept across runs, as the window keeps CDS_BuyList and CDS_OrdList.
struct KeptList {
    // The fields are defined before any query runs, so a test can tell the list's own fields from
    // those a query returns. The table member is already built when this body runs.
    explicit KeptList(const char* inquiry) : name(QString::fromLatin1(inquiry)) {
        inquiries::inquiryNamed(name).defineTable(table);
    }
    QString name;
    db::ClientTable table{QStringLiteral("ClientDataSet")};
};

TEST(PurchaseList, KeepsItsTenFieldsWhateverItsQueryReturns) {
    CatalogueFixture f;
    plantOnePurchaseLine(f.database);
    KeptList list("purchases");
    f.runInto(list.name, list.table);
    // The key-in time the query returns is no field of the list.
    EXPECT_EQ(fieldNames(list.table),
              QStringList({"MASTERBILLID/單號", "PROD_ID/商品編號", "PROD_NAME/商品名稱", "PROD_SCALE/規格",
                           "V_QTY/數量", "V_UNIT/單位", "V_PRICE/單價", "PROVIDER_ID/廠商", "PROVIDER_NAME/廠商名稱",
                           "V_GIVE_QTY/贈量"}));
    // A separate run that gives the columns as displayed. Their order differs from the field
    // order: 規格 is the fourth field but the last column.
    const db::TextTable shown = f.table(list.name);
    EXPECT_EQ(shown.titles, QStringList({"單號", "商品編號", "商品名稱", "數量", "單位", "單價", "廠商", "廠商名稱",
                                         "贈量", "規格"}));
    ASSERT_EQ(shown.rows.size(), 1u);
    EXPECT_EQ(shown.rows[0], QStringList({"B001", "A0001", "紅茶", "24", "瓶", "18.5", "P01", "大華", "2", "500ml"}));
}

TEST(PurchaseList, ShowsItsFieldsInItsStoredColumns) {
    WindowFixture f;
    plantOnePurchaseLine(f.database);
    ui::FormOrlimar& w = f.open({"A0001"});
    // Showing this tab is enough to fill the list, so no button is pressed.
    w.PageControl1->setCurrentIndex(kPurchasesTab);
    expectStoredColumns(*w.DBGrid2, {
                                        {"MASTERBILLID", "單號", 115, "B001"},
                                        {"PROD_ID", "商品編號", 103, "A0001"},
                                        {"PROD_NAME", "商品名稱", 191, "紅茶"},
                                        {"V_QTY", "數量", 49, "24"},
                                        {"V_UNIT", "單位", 31, "瓶"},
                                        {"V_PRICE", "單價", 59, "18.5"},
                                        {"PROVIDER_ID", "廠商", kDefault, "P01"},
                                        {"PROVIDER_NAME", "廠商名稱", 113, "大華"},
                                        {"V_GIVE_QTY", "贈量", 49, "2"},
                                        {"PROD_SCALE", "規格", kDefault, "500ml"},
                                    });
    EXPECT_TRUE(f.errors.empty());
}

void plantOneOrderLine(testsupport::FixtureDatabase& db) {
    // Here the customer's id and name both come from the header, unlike the purchases, where the
    // line holds the supplier's id.
    db.exec("INSERT INTO ORDER_MASTER VALUES ('D001', 'C01', '好市')");
    db.exec("INSERT INTO ORDER_SUB (MASTERBILLID, KEYINTIME, PROD_ID, PROD_NAME, PROD_SCALE, V_QTY, V_UNIT, "
            "V_PRICE, V_GIVE_QTY) VALUES ('D001', '080306-090000 002', 'A0001', '紅茶', '500ml', 12, '箱', 300, 1)");
}

TEST(OrderList, KeepsItsElevenFieldsAndShowsAllButTheKeyInTime) {
    CatalogueFixture f;
    plantOneOrderLine(f.database);
    KeptList list("orders");
    f.runInto(list.name, list.table);
    EXPECT_EQ(fieldNames(list.table),
              QStringList({"MASTERBILLID/單據編號", "KEYINTIME/輸入時間", "PROD_ID/商品代號", "PROD_NAME/商品名稱",
                           "PROD_SCALE/商品規格", "V_QTY/數量", "V_UNIT/單位", "V_PRICE/單價", "V_GIVE_QTY/贈量",
                           "CUST_ID/客戶代號", "CUST_NAME/客戶名稱"}));
    // The key-in time shows in no column, yet the table must still hold it.
    EXPECT_EQ(list.table.field(QStringLiteral("KEYINTIME")).text(), QStringLiteral("080306-090000 002"));
    const db::TextTable shown = f.table(list.name);
    EXPECT_EQ(shown.titles, QStringList({"單據編號", "商品代號", "商品名稱", "數量", "單位", "單價", "客戶代號",
                                         "客戶名稱", "贈量", "商品規格"}));
    ASSERT_EQ(shown.rows.size(), 1u);
    EXPECT_EQ(shown.rows[0], QStringList({"D001", "A0001", "紅茶", "12", "箱", "300", "C01", "好市", "1", "500ml"}));
}

TEST(OrderList, ShowsItsFieldsButTheKeyInTimeInItsStoredColumns) {
    WindowFixture f;
    plantOneOrderLine(f.database);
    ui::FormOrlimar& w = f.open({"A0001"});
    w.PageControl1->setCurrentIndex(kOrdersTab);
    // Showing the order tab does not run its query, so the button's handler is called.
    w.SpeedButton5Click();
    expectStoredColumns(*w.DBGrid3, {
                                        {"MASTERBILLID", "單據編號", 115, "D001"},
                                        {"PROD_ID", "商品代號", 103, "A0001"},
                                        {"PROD_NAME", "商品名稱", 191, "紅茶"},
                                        {"V_QTY", "數量", 49, "12"},
                                        {"V_UNIT", "單位", 31, "箱"},
                                        {"V_PRICE", "單價", 59, "300"},
                                        {"CUST_ID", "客戶代號", kDefault, "C01"},
                                        {"CUST_NAME", "客戶名稱", 113, "好市"},
                                        {"V_GIVE_QTY", "贈量", 49, "1"},
                                        {"PROD_SCALE", "商品規格", kDefault, "500ml"},
                                    });
    EXPECT_TRUE(f.errors.empty());
}

TEST(HistoryLists, TextsAreCutToTheBig5SizesTheListsKeep) {
    CatalogueFixture f;
    testsupport::FixtureDatabase& db = f.database;
    // An ERP with wider columns than the lists keep.
    for (const char* widen : {"ALTER TABLE BUYBILL_SUB ALTER PROD_NAME TYPE VARCHAR(80)",
                              "ALTER TABLE BUYBILL_SUB ALTER PROD_SCALE TYPE VARCHAR(60)",
                              "ALTER TABLE BUYBILL_SUB ALTER V_UNIT TYPE VARCHAR(20)",
                              "ALTER TABLE BUYBILL_SUB ALTER PROVIDER_ID TYPE VARCHAR(20)",
                              "ALTER TABLE BUYBILL_MASTER ALTER PROVIDER_NAME TYPE VARCHAR(80)",
                              "ALTER TABLE ORDER_SUB ALTER PROD_NAME TYPE VARCHAR(80)",
                              "ALTER TABLE ORDER_SUB ALTER KEYINTIME TYPE VARCHAR(30)",
                              "ALTER TABLE ORDER_MASTER ALTER CUST_ID TYPE VARCHAR(20)",
                              "ALTER TABLE ORDER_MASTER ALTER CUST_NAME TYPE VARCHAR(80)"})
        db.exec(QString::fromLatin1(widen));
    // Thirty characters of two bytes each in Big5, 60 bytes in all. That fits the widened columns
    // but is longer than the 25 characters expected back.
    const QString thirty = QStringLiteral("甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午未申酉戌亥春夏秋冬東南西北");
    // The expected texts are cut from this one with left(), so a character too few or too many
    // here would quietly change what is tested.
    ASSERT_EQ(thirty.size(), 30);
    const QString scale = QStringLiteral("A") + thirty.left(20);  // 41 bytes
    db.exec("INSERT INTO BUYBILL_MASTER VALUES ('B001', '" + thirty + "')");
    // The unit has six characters, 12 bytes, and five come back. The supplier id is one letter and
    // five characters, 11 bytes; four of them come back, 9 bytes, since a fifth would take bytes
    // 10 and 11.
    db.exec("INSERT INTO BUYBILL_SUB (MASTERBILLID, PROVIDER_ID, PROD_ID, PROD_NAME, PROD_SCALE, V_UNIT) VALUES "
            "('B001', 'P一二三四五', 'A0001', '" + thirty + "', '" + scale + "', '公斤公斤公斤')");
    db.exec("INSERT INTO ORDER_MASTER VALUES ('D001', 'C一二三四五', '" + thirty + "')");
    db.exec("INSERT INTO ORDER_SUB (MASTERBILLID, KEYINTIME, PROD_ID, PROD_NAME) VALUES "
            "('D001', '080306-090000 002 and more', 'A0001', '" + thirty + "')");
    KeptList purchases("purchases"), orders("orders");
    f.runInto(purchases.name, purchases.table);
    f.runInto(orders.name, orders.table);
    const db::TextTable shownPurchases = f.table(purchases.name), shownOrders = f.table(orders.name);

    struct Cut {
        // Points at the local tables above, which must outlive the array.
        const KeptList* list;
        const db::TextTable* shown;  // nullptr: the field shows in no column
        const char* field;
        const char* title;
        QString text;
    };
    // Sizes count Big5 bytes, not characters. The 規格 text shows the difference: A and 14
    // characters take 29 bytes, and a fifteenth would need bytes 30 and 31. The key-in time is
    // plain ASCII, so it is cut after exactly 20 characters.
    const Cut cuts[] = {
        {&purchases, &shownPurchases, "PROD_NAME", "商品名稱", thirty.left(25)},
        {&purchases, &shownPurchases, "PROD_SCALE", "規格", QStringLiteral("A") + thirty.left(14)},  // no half character
        {&purchases, &shownPurchases, "V_UNIT", "單位", QStringLiteral("公斤公斤公")},
        {&purchases, &shownPurchases, "PROVIDER_ID", "廠商", QStringLiteral("P一二三四")},
        {&purchases, &shownPurchases, "PROVIDER_NAME", "廠商名稱", thirty.left(25)},
        {&orders, &shownOrders, "PROD_NAME", "商品名稱", thirty.left(25)},
        {&orders, nullptr, "KEYINTIME", "", QStringLiteral("080306-090000 002 an")},
        {&orders, &shownOrders, "CUST_ID", "客戶代號", QStringLiteral("C一二三四")},
        {&orders, &shownOrders, "CUST_NAME", "客戶名稱", thirty.left(25)},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.field);
        const db::ClientTable& table = c.list->table;
        ASSERT_EQ(table.rowCount(), 1);
        // Checks the table itself first, then the displayed column, so a failure tells whether the
        // text went wrong in storing or in showing.
        EXPECT_EQ(table.valueAt(0, table.requireField(c.field)).text(), c.text);
        if (c.shown) {
            EXPECT_EQ(column(*c.shown, c.title), QStringList({c.text}));
        }
    }
}

// Position counted from 0 in display order: 單價 is the sixth column in both grids.
constexpr int kPriceColumn = 5;

TEST(PurchaseList, PriceColumnFollowsTheCostFlagAfterEveryFill) {
    struct Case {
        const char* ini;
        bool hidden;
    };
    for (const Case& c : {Case{"[privite]\nCOST_CTRL=1\n", true}, Case{"[privite]\nCOST_CTRL=0\n", false}}) {
        SCOPED_TRACE(c.ini);
        // Each case gets its own window and database, and its ini is written before the window
        // opens.
        WindowFixture f;
        f.settings.writeHalvernIni(QString::fromLatin1(c.ini));
        f.database.exec(header(kPurchases, "B01"));
        f.database.exec(line(kPurchases, "B01"));
        f.database.exec(header(kOrders, "D01"));
        f.database.exec(line(kOrders, "D01"));
        ui::FormOrlimar& w = f.open({"A0001"});
        showAndActivate(w);
        // The tab shown, the button with either choice, and the button with no choice at all.
        auto fills = std::vector<std::pair<const char*, std::function<void()>>>{
            {"shown", [&] { clickTab(w, kPurchasesTab); }},
            {"recent", [&] { w.RadioGroup1->setItemIndex(0); QTest::mouseClick(w.SpeedButton4, Qt::LeftButton); }},
            {"all", [&] { w.RadioGroup1->setItemIndex(1); QTest::mouseClick(w.SpeedButton4, Qt::LeftButton); }},
            {"no choice", [&] { w.RadioGroup1->setItemIndex(-1); QTest::mouseClick(w.SpeedButton4, Qt::LeftButton); }},
            {"shown, no choice", [&] { clickTab(w, 0); clickTab(w, kPurchasesTab); }},
        };
        // The order of the fills matters. The fourth sets the choice to -1, and the fifth relies
        // on it still being so. The fifth also goes to tab 0 first, because a click on the current
        // tab would show nothing anew.
        for (auto& [what, fill] : fills) {
            SCOPED_TRACE(what);
            // With the flag at 1 the column is made visible here and the fill must hide it; at 0
            // it is hidden and must come back. A fill that skipped the rule would therefore fail
            // the next check.
            w.DBGrid2->setColumnVisible(kPriceColumn, c.hidden);  // the opposite of what the rule gives
            fill();
            EXPECT_EQ(w.DBGrid2->isColumnVisible(kPriceColumn), !c.hidden);
            EXPECT_EQ(w.DBGrid2->isColumnHidden(kPriceColumn), c.hidden);
            // One row after every fill, also for those with no choice, which keep the row they
            // found.
            EXPECT_EQ(w.CDS_BuyList->rowCount(), 1);
        }
        // With no choice the list stays as it was.
        f.database.exec(line(kPurchases, "B01"));
        QTest::mouseClick(w.SpeedButton4, Qt::LeftButton);
        EXPECT_EQ(w.CDS_BuyList->rowCount(), 1);
        // The order list shows its price whatever the flag.
        clickTab(w, kOrdersTab);
        QTest::mouseClick(w.SpeedButton5, Qt::LeftButton);
        ASSERT_EQ(w.CDS_OrdList->rowCount(), 1);
        EXPECT_FALSE(w.DBGrid3->isColumnHidden(kPriceColumn));
        EXPECT_TRUE(f.errors.empty());
    }
}

TEST(PurchaseList, FailedQueryLeavesTheListEmptyAndSkipsThePriceRule) {
    WindowFixture f;
    f.settings.writeHalvernIni(QStringLiteral("[privite]\nCOST_CTRL=1\n"));
    f.database.exec(header(kPurchases, "B01"));
    f.database.exec(line(kPurchases, "B01"));
    ui::FormOrlimar& w = f.open({"A0001"});
    showAndActivate(w);
    clickTab(w, kPurchasesTab);
    ASSERT_EQ(w.DBGrid2->model()->rowCount(), 1);
    // Confirms that the rule did hide the price after a good fill, so that the check at the end
    // means something.
    ASSERT_TRUE(w.DBGrid2->isColumnHidden(kPriceColumn));

    // Shown by hand, so that the rule would hide it again if it ran after the failed query. Still
    // finding it visible at the end proves that it did not run.
    w.DBGrid2->setColumnVisible(kPriceColumn, true);
    // The connection lets go of its prepared statements, and the order lines go.
    w.session().disconnect();
    f.database.exec("DROP TABLE BUYBILL_SUB");
    QTest::mouseClick(w.SpeedButton4, Qt::LeftButton);
    // Must stop the test when no error came, since the next line reads the first one.
    ASSERT_EQ(f.errors.size(), 1u);
    EXPECT_TRUE(f.errors[0].message.contains(QStringLiteral("BUYBILL_SUB"))) << f.errors[0].message.toStdString();
    // The earlier row must go too: after a failed query the table is closed and the grid has no
    // rows.
    EXPECT_FALSE(w.CDS_BuyList->isActive());
    EXPECT_EQ(w.DBGrid2->model()->rowCount(), 0);
    EXPECT_FALSE(w.DBGrid2->isColumnHidden(kPriceColumn));
    EXPECT_EQ(w.DBGrid2->columnCount(), 10);  // stored columns stay
}

TEST(HistoryLists, TheOrderChoiceIsIndependentOfThePurchaseChoice) {
    WindowFixture f;
    addTwelveLines(f.database, kPurchases);
    addTwelveLines(f.database, kOrders);
    ui::FormOrlimar& w = f.open({"A0001"});
    showAndActivate(w);
    // Set before the purchase tab is first shown, so that the fill on showing already uses it and
    // gives 12 lines. The order choice is untouched and its button still gives 10.
    w.RadioGroup1->setItemIndex(1);
    clickTab(w, kPurchasesTab);
    EXPECT_EQ(w.CDS_BuyList->rowCount(), 12);
    clickTab(w, kOrdersTab);
    EXPECT_FALSE(w.CDS_OrdList->isActive());  // the tab has no show handler
    QTest::mouseClick(w.SpeedButton5, Qt::LeftButton);
    EXPECT_EQ(w.CDS_OrdList->rowCount(), 10);

    w.RadioGroup2->setItemIndex(1);
    // Both choices are now turned round, but neither list may change yet: the orders wait for
    // their button and the purchases for their tab.
    w.RadioGroup1->setItemIndex(0);
    EXPECT_EQ(w.CDS_OrdList->rowCount(), 10);  // a new choice waits for the button
    QTest::mouseClick(w.SpeedButton5, Qt::LeftButton);
    EXPECT_EQ(w.CDS_OrdList->rowCount(), 12);
    // The order button has refilled only its own list; the purchases keep 12 lines although their
    // choice now says recent.
    EXPECT_EQ(w.CDS_BuyList->rowCount(), 12);
    clickTab(w, kPurchasesTab);
    EXPECT_EQ(w.CDS_BuyList->rowCount(), 10);
    // Back on the order tab the list is as it was, even for another product.
    w.Edit1->setText(QStringLiteral("Z9"));
    clickTab(w, kOrdersTab);
    EXPECT_EQ(w.CDS_OrdList->rowCount(), 12);
    EXPECT_TRUE(f.errors.empty());
}

}  // namespace
