// Finding a product without knowing its id: any fragment of its id, name or
// barcode, matched on whole characters (Big5's second bytes are no letters),
// Latin case ignored, "%" and "_" plain; in the window's search box (F3,
// Ctrl+F, "找商品") and with orlimar-report --find.
#include "catalogue_fixture.h"
#include "inquiries/product_search.h"
#include "report_process.h"
#include "ui/product_search_box.h"
#include "window_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

// Without this, googletest would print a QString as a container of characters. It stands outside
// the unnamed namespace because googletest finds it by argument-dependent lookup, in the global
// namespace where QString lives.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// 乙 is A4 41 ("A" as its second byte), 功 A5 5C ("\"), 許 B3 5C.
void plantTeas(testsupport::FixtureDatabase& db) {
    const char* rows[][4] = {
        {"A0001", "高山烏龍茶", "4710001000011", "350"},   {"A0002", "凍頂烏龍", "4710001000028", "280.5"},
        {"B0001", "乙級茶葉", "0471000200001", "120"},     {"B0002", "功夫茶具", "4710002000025", "990"},
        {"C0001", "Oolong TEA 100%", "4710003000017", "75"}, {"C0002", "green_tea", "4710003000024", "60"},
        {"D0001", "許記烏龍", NULL, "200"},
    };
    // The barcode brings its own quotes, so that D0001's missing one becomes an SQL NULL and not a
    // text. One arg call fills all four places in a single pass, so a "%" in a name is never taken
    // for a place marker.
    for (const auto& r : rows)
        db.exec(QStringLiteral("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PROD_BARCODE, PSALE_PRICE) "
                               "VALUES ('%1', '%2', %3, %4)")
                    .arg(r[0], QString::fromUtf8(r[1]), r[2] ? QStringLiteral("'%1'").arg(r[2]) : "NULL", r[3]));
}

// Keeps the order of the matches, so comparing with a list of ids checks the ordering as well.
QStringList ids(const inquiries::ProductMatches& m) {
    QStringList out;
    for (const inquiries::ProductEntry* e : m.shown) out << e->id;
    return out;
}

TEST(ProductSearch, FragmentsMatchWholeCharactersOfIdNameOrBarcode) {
    CatalogueFixture f;
    plantTeas(f.database);
    const inquiries::ProductList products = inquiries::ProductList::load(f.session());
    struct Case {
        const char* fragment;
        QStringList ids;
    };
    // As wildcards, "%" and "_" would match all seven products. "茶A" would match A0001 if its
    // name, which ends in 茶, were joined to its id for the search.
    const Case cases[] = {
        {"烏龍", {"A0001", "A0002", "D0001"}},
        {"a", {"A0001", "A0002", "C0001", "C0002"}},  // ids and Latin names, never 乙 (A4 41)
        {"\\", {}},                                    // never 功 or 許 (second byte 5C)
        {"OOLONG", {"C0001"}},                         // Latin case ignored
        {"%", {"C0001"}},                              // plain characters
        {"_", {"C0002"}},
        {"0471", {"B0001"}},                           // a barcode's leading zero
        {"乙級", {"B0001"}},
        {"茶A", {}},                                   // no match across name and id
        {"", {"A0001", "A0002", "B0001", "B0002", "C0001", "C0002", "D0001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fragment);
        EXPECT_EQ(ids(products.find(QString::fromUtf8(c.fragment), 200)), c.ids);
    }
    // Every id holds a "0", so all seven products match: the limit of 2 cuts what is shown, in id
    // order, but not the total.
    const inquiries::ProductMatches first = products.find(QStringLiteral("0"), 2);
    EXPECT_EQ(ids(first), (QStringList{"A0001", "A0002"}));
    EXPECT_EQ(first.total, 7);
    // 許記烏龍 has a NULL barcode, which must come out as an empty cell and not shift the price.
    const db::TextTable table = inquiries::matchesTable(products.find(QStringLiteral("許記"), 200));
    EXPECT_EQ(table.titles, (QStringList{"單品編號", "商品名稱", "品號條碼", "售價"}));
    EXPECT_EQ(table.rows, (std::vector<QStringList>{{"D0001", "許記烏龍", "", "200"}}));
}

TEST(ProductSearchBox, TypingListsMatchesAndEnterPicksAndRunsTheActiveTab) {
    WindowFixture f;
    plantTeas(f.database);
    f.database.exec("INSERT INTO PROVIDER VALUES ('P01', '大華')");
    f.database.exec("INSERT INTO INSTORAGE_MASTER (MASTERBILLID, AGREE) VALUES ('R001', 'Y')");
    // The only receipt line is for A0002, so one row in the grid at the end shows that the tab ran
    // for the picked product.
    f.database.exec("INSERT INTO INSTORAGE_SUB (MASTERBILLID, STOCK_ID, PROVIDER_ID, PROD_ID, V_QTY) "
                    "VALUES ('R001', 'S01', 'P01', 'A0002', 3)");
    ui::FormOrlimar& w = f.open();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // No product holds an "x", so the seven rows after F3 show that the search starts empty and
    // does not take over the text of the product box.
    w.Edit1->setText(QStringLiteral("x"));

    QTest::keyClick(&w, Qt::Key_F3);
    ui::ProductSearchBox& box = *w.SearchBox;
    ASSERT_TRUE(box.isVisible());
    EXPECT_EQ(box.SearchList->rowCount(), 7);
    EXPECT_EQ(box.SearchCount->text(), "共 7 筆");
    box.SearchEdit->insert(QStringLiteral("烏龍"));  // typed through an input method
    ASSERT_EQ(box.SearchList->rowCount(), 3);
    EXPECT_EQ(box.SearchList->item(1, 1)->text(), "凍頂烏龍");
    EXPECT_EQ(box.SearchList->item(1, 3)->text(), "280.5");
    // The three matches are A0001, A0002 and D0001; one step down from the first reaches A0002,
    // which Enter then picks.
    QTest::keyClick(box.SearchEdit, Qt::Key_Down);
    QTest::keyClick(box.SearchEdit, Qt::Key_Return);

    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(w.Edit1->text(), "A0002");
    EXPECT_EQ(w.Edit2->text(), "凍頂烏龍");
    EXPECT_EQ(w.ClientDataSet1->rowCount(), 1);  // the receiving tab ran as after Enter
    EXPECT_TRUE(w.Edit1->hasFocus());
    EXPECT_TRUE(f.errors.empty());
}

// Goes through the box three times in one window: Enter in the product box must leave it closed,
// Esc must close it without picking, and a double click must pick.
TEST(ProductSearchBox, EscClosesAndEnterInTheProductBoxNeverOpensIt) {
    WindowFixture f;
    plantTeas(f.database);
    ui::FormOrlimar& w = f.openWithKey(QStringLiteral("A0001"));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    EXPECT_FALSE(w.SearchBox->isVisible());
    EXPECT_EQ(w.Edit2->text(), "高山烏龍茶");

    QTest::mouseClick(w.SearchButton, Qt::LeftButton);
    ASSERT_TRUE(w.SearchBox->isVisible());
    // Narrows the list to B0002 before Esc, so a pick made by mistake would show as a changed id
    // in Edit1.
    w.SearchBox->SearchEdit->insert(QStringLiteral("功夫"));
    QTest::keyClick(w.SearchBox->SearchEdit, Qt::Key_Escape);
    EXPECT_FALSE(w.SearchBox->isVisible());
    EXPECT_EQ(w.Edit1->text(), "A0001");

    QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(w.SearchBox->isVisible());
    EXPECT_TRUE(w.SearchBox->SearchEdit->text().isEmpty());  // each opening starts afresh
    // The box has to be on screen before the row's position is asked for and clicked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.SearchBox));
    QTableWidget* list = w.SearchBox->SearchList;
    // Rows are in id order, so index 3 is B0002, after A0001, A0002 and B0001. visualRect answers
    // in the viewport's coordinates, which is why the clicks go to the viewport and not to the
    // list.
    const QPoint fourth = list->visualRect(list->model()->index(3, 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, fourth);  // the press a double click follows
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, fourth);
    EXPECT_EQ(w.Edit1->text(), "B0002");
    EXPECT_EQ(w.Edit2->text(), "功夫茶具");
}

TEST(ReportFind, PrintsEveryMatchOrderedByIdAndOnlyTitlesWhenNothingMatches) {
    DatabaseFixture f;
    plantTeas(f.database);
    // "--find" comes last so that each run can append its fragment as the option's value.
    const QStringList base = {"--settings", f.settings.path(), "--format", "csv", "--find"};
    const ReportRun found = runReport(base + QStringList{"烏龍"});
    EXPECT_EQ(found.exitCode, 0) << found.err.toStdString();
    // D0001's missing barcode prints as nothing between two commas.
    EXPECT_EQ(found.out, "單品編號,商品名稱,品號條碼,售價\r\nA0001,高山烏龍茶,4710001000011,350\r\n"
                         "A0002,凍頂烏龍,4710001000028,280.5\r\nD0001,許記烏龍,,200\r\n");
    // No product holds an "a" followed by a backslash. Finding nothing is no failure: the exit
    // code stays 0 and the title line is still printed.
    const ReportRun none = runReport(base + QStringList{"a\\"});
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.out, "單品編號,商品名稱,品號條碼,售價\r\n");
    // Checks only that C0001 is among the matches; that "%" finds nothing else is checked on the
    // product list itself in the first test.
    const ReportRun json = runReport({"--settings", f.settings.path(), "--format", "json", "--find", "%"});
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_TRUE(json.out.contains("\"C0001\"")) << json.out.toStdString();
    // A fragment to find and a product with its inquiry exclude each other, and the run ends with
    // exit code 2.
    EXPECT_EQ(runReport({"--find", "x", "A0001", "name"}).exitCode, 2);
}

}  // namespace
