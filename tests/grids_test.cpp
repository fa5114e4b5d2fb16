// The grid widgets on their own, over client tables filled in memory: the
// striped data grid's painting and title clicks, the string grid and the
// warehouse lookup box.
#include "db/client_table.h"
#include "grids/data_grid.h"
#include "grids/lookup_combo.h"
#include "grids/string_grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using db::FieldDef;
using db::Value;
using grids::DataGrid;

// Drives real grid widgets through mouse, keyboard, model and table calls, then checks the pixels
// they paint, the signals they send and what the table holds afterwards. productTable() fills a
// client table, GridFixture ties it to a DataGrid, and cellColor() grabs the grid and samples a
// blank spot of one cell. Tests that sample pixels or send clicks call showAndWait() first, so
// that the layout is settled when positions are worked out. LookupFixture does the same job for
// the lookup box, but its table is filled only when the list is about to drop down. Tables and
// widgets are local to a test, so no state passes from one to the next.
constexpr quint32 kAqua = 16776960;
// 16776960 is 0xFFFF00. Read from the lowest byte up that gives red 00, green FF and blue FF,
// hence (0, 255, 255) here. The two constants must change together.
const QColor kAquaColor(0, 255, 255);

// A table the program fills itself: CODE (text of 10), QTY (number), NAME (text, no size).
std::unique_ptr<db::ClientTable> productTable(int rows) {
    auto t = std::make_unique<db::ClientTable>("T");
    // The fields stand in column order, and the tests address them by position: 0 is CODE, 1 is
    // QTY, 2 is NAME. Reordering them breaks most expected values below.
    t->setFieldDefs({{"CODE", Value::Kind::Text, 10, "代號"},
                     {"QTY", Value::Kind::Double, 0, "數量"},
                     {"NAME", Value::Kind::Text, 0, "名稱"}});
    // The fields must be defined before this call, which opens the table with those fields and no
    // rows.
    t->createDataSet();
    for (int r = 0; r < rows; ++r) {
        t->append();
        // Padded to two digits, so row 3 holds A03, 3 and n3. The texts stay short, which leaves
        // one end of each cell blank for cellPoint().
        t->setField("CODE", Value(QStringLiteral("A%1").arg(r, 2, 10, QLatin1Char('0'))));
        t->setField("QTY", Value(double(r)));
        t->setField("NAME", Value(QStringLiteral("n%1").arg(r)));
        t->post();
    }
    // Appending moves the cursor along with the new rows; this puts it back on row 0 so that a
    // grid attached later starts at the top.
    t->first();
    return t;
}

// A failed ASSERT leaves only this helper. The test is marked as failed, but its caller goes on
// with a window that may not be exposed.
void showAndWait(QWidget& w) {
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
}

// A point inside the cell, away from its text and its border, in the grid's
// own coordinates.
QPoint cellPoint(const DataGrid& grid, int row, int column) {
    // visualRect() answers in viewport coordinates, while a grab of the whole grid also holds the
    // frame, the titles and the indicator, so the point is mapped before it is returned. A
    // right-aligned number is sampled 4 pixels in from the left edge, other text 4 pixels in from
    // the right.
    const QModelIndex index = grid.model()->index(row, column);
    const QRect r = grid.visualRect(index);
    const bool textRight = index.data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight;
    return grid.viewport()->mapTo(&grid, QPoint(textRight ? r.left() + 4 : r.right() - 4, r.center().y()));
}

// Grabs the grid anew on each call, so it shows the state at that moment; a test that reads
// several cells of one painting grabs once and uses cellPoint() itself. Widget coordinates serve
// directly as image pixels, which holds at a device pixel ratio of 1.
QColor cellColor(DataGrid& grid, int row, int column) {
    const QImage image = grid.grab().toImage();
    return image.pixelColor(cellPoint(grid, row, column));
}

// The grid over a small table, shown, 300 x 200.
struct GridFixture {
    // Declared before the grid, so it is built first and destroyed last: the grid keeps only a
    // plain pointer to it.
    std::unique_ptr<db::ClientTable> table;
    DataGrid grid;
    // Five rows of at most 22 pixels fit into the 200 pixel height without scrolling. Tests that
    // need to scroll pass 40 rows.
    explicit GridFixture(int rows = 5) : table(productTable(rows)) {
        grid.resize(300, 200);
        grid.setTable(table.get());
    }
};

// The background expected of a cell that is neither striped nor highlighted, taken from the
// widget's own palette so that the checks hold under any theme.
QColor base(const QWidget& w) { return w.palette().color(QPalette::Base); }

// --- colours -----------------------------------------------------------------

TEST(ColorFromValue, ReadsRedFromTheLowestByte) {
    // QColor takes red, green, blue, while the value is written with blue first: 0x0000FF has FF
    // in its lowest byte and is pure red.
    EXPECT_EQ(grids::colorFromValue(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(grids::colorFromValue(0x00FF00), QColor(0, 255, 0));
    EXPECT_EQ(grids::colorFromValue(kAqua), kAquaColor);
}

// With FF in the top byte the value is no longer a mix of red, green and blue. The low byte picks
// a palette role instead: 08 is WindowText, 0D Highlight, 0E HighlightedText, 0F Button. The
// expected colours come from the running palette, not from fixed numbers.
TEST(ColorFromValue, TopByteNamesASystemColour) {
    const QPalette p = QApplication::palette();
    EXPECT_EQ(grids::colorFromValue(0xFF000008), p.color(QPalette::WindowText));
    EXPECT_EQ(grids::colorFromValue(0xFF00000D), p.color(QPalette::Highlight));
    EXPECT_EQ(grids::colorFromValue(0xFF00000E), p.color(QPalette::HighlightedText));
    EXPECT_EQ(grids::colorFromValue(0xFF00000F), p.color(QPalette::Button));
}

// The stripe colour is set from the start but has no effect until setZebra(true). The font default
// is one of the system values tested above, so it follows the palette.
TEST(DataGrid, StartsWithStripesOffAquaAndWindowText) {
    DataGrid grid;
    EXPECT_FALSE(grid.zebra());
    EXPECT_EQ(grid.zebraColor(), kAqua);
    EXPECT_EQ(grid.zebraFontColor(), 0xFF000008u);
}

// --- stripes -----------------------------------------------------------------

TEST(DataGridStripes, ZebraOffPaintsEveryRowPlain) {
    GridFixture f;
    showAndWait(f.grid);
    f.grid.clearFocus();  // else the current cell shows highlighted
    for (int row = 0; row < 3; ++row) EXPECT_EQ(cellColor(f.grid, row, 0), base(f.grid)) << "row " << row;
}

TEST(DataGridStripes, ZebraOnStripesTheSecondRowUnderTheTitles) {
    GridFixture f;
    f.grid.setZebra(true);
    showAndWait(f.grid);
    // One grab serves all five samples, so they come from the same painting. Rows count from 0
    // under the titles: 0 and 2 stay plain, 1 and 3 are striped.
    const QImage image = f.grid.grab().toImage();
    EXPECT_EQ(image.pixelColor(cellPoint(f.grid, 0, 0)), base(f.grid));
    EXPECT_EQ(image.pixelColor(cellPoint(f.grid, 1, 0)), kAquaColor);
    EXPECT_EQ(image.pixelColor(cellPoint(f.grid, 2, 0)), base(f.grid));
    EXPECT_EQ(image.pixelColor(cellPoint(f.grid, 3, 0)), kAquaColor);
    // The title row is no data row: never striped.
    const QHeaderView* titles = f.grid.horizontalHeader();
    // Near the right end of the first title at half height, clear of its left-aligned text. The
    // header is a child of the grid, so its coordinates are mapped before sampling.
    const QPoint title = titles->mapTo(&f.grid, QPoint(titles->sectionSize(0) - 4, titles->height() / 2));
    EXPECT_NE(image.pixelColor(title), kAquaColor);
}

TEST(DataGridStripes, WithoutTitlesTheTopRowIsAPlainDataRow) {
    GridFixture f;
    f.grid.setZebra(true);
    f.grid.setShowTitles(false);
    showAndWait(f.grid);
    EXPECT_FALSE(f.grid.showTitles());
    // With the titles gone the viewport begins right below the frame, which proves that the header
    // takes up no space. Hiding it does not shift the stripes: row 0 is still plain and row 1
    // still striped.
    EXPECT_EQ(f.grid.viewport()->mapTo(&f.grid, QPoint(0, 0)).y(), f.grid.frameWidth());
    EXPECT_EQ(cellColor(f.grid, 0, 0), base(f.grid));
    EXPECT_EQ(cellColor(f.grid, 1, 0), kAquaColor);
    EXPECT_EQ(cellColor(f.grid, 2, 0), base(f.grid));
}

TEST(DataGridStripes, StripeStaysOnTheSameScreenRowAfterScrollingOneRow) {
    GridFixture f(40);
    f.grid.setZebra(true);
    showAndWait(f.grid);
    // Stripes are counted from the top visible row, so both this starting point and the one after
    // scrolling are asserted before any colour is compared.
    ASSERT_EQ(f.grid.firstVisibleRow(), 0);
    EXPECT_EQ(cellColor(f.grid, 1, 0), kAquaColor);

    // The scroll bar counts in rows here, so 1 means one record further down.
    f.grid.verticalScrollBar()->setValue(1);
    ASSERT_EQ(f.grid.firstVisibleRow(), 1);
    const QImage image = f.grid.grab().toImage();
    // Record 1 now stands on the top screen row, record 2 on the second.
    EXPECT_EQ(image.pixelColor(cellPoint(f.grid, 1, 0)), base(f.grid));
    // cellPoint() takes record numbers, not screen rows. With record 1 on top, record 2 is on
    // screen row 1 and striped, although before the scroll it was plain.
    EXPECT_EQ(image.pixelColor(cellPoint(f.grid, 2, 0)), kAquaColor);
    EXPECT_EQ(image.pixelColor(cellPoint(f.grid, 3, 0)), base(f.grid));
}

TEST(DataGridStripes, ScrollWithStripesRepaintsEveryVisibleRow) {
    GridFixture f(40);
    f.grid.setZebra(true);
    std::set<int> painted;
    // The hook runs while a cell is painted, so the set collects the screen rows that were really
    // drawn.
    f.grid.setCellColorHook([&](DataGrid*, const FieldDef&, QColor&, QFont&, int dataRow) { painted.insert(dataRow); });
    showAndWait(f.grid);
    // Lets the paintings caused by showing the window run out before the set is cleared; otherwise
    // they would be taken for repaints caused by the scroll.
    QTest::qWait(20);
    painted.clear();
    // An item view normally shifts the pixels it already has and paints only the strip that comes
    // into view. Stripes belong to screen rows, so shifted pixels would carry them to the wrong
    // places; every visible row has to be painted again.
    f.grid.verticalScrollBar()->setValue(1);
    QTest::qWait(50);
    // Whole division leaves out a row that is only partly visible at the bottom. The ASSERT after
    // it keeps the loop from passing on hardly any rows.
    const int visibleRows = f.grid.viewport()->height() / f.grid.rowHeight(0);
    ASSERT_GT(visibleRows, 3);
    for (int r = 0; r < visibleRows; ++r) EXPECT_TRUE(painted.count(r)) << "screen row " << r << " not repainted";
}

TEST(DataGridStripes, StripedRowsUseTheStripeFontColour) {
    GridFixture f;
    f.grid.setZebra(true);
    f.grid.setZebraFontColor(0x0000FF);  // red
    showAndWait(f.grid);
    const QImage image = f.grid.grab().toImage();
    // Looks for a single strongly red pixel in the cell. The limits allow for smoothed glyph
    // edges, and the aqua background cannot match because its green is 255.
    auto hasRedText = [&](int row) {
        const QRect cell = f.grid.visualRect(f.grid.model()->index(row, 0));
        const QRect r(f.grid.viewport()->mapTo(&f.grid, cell.topLeft()), cell.size());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 180 && c.green() < 90 && c.blue() < 90) return true;
            }
        return false;
    };
    EXPECT_FALSE(hasRedText(0));
    EXPECT_TRUE(hasRedText(1));
    EXPECT_FALSE(hasRedText(2));
}

TEST(DataGridStripes, ChangingTheStripeColourShowsAtOnce) {
    GridFixture f;
    f.grid.setZebra(true);
    showAndWait(f.grid);
    // No event loop runs between the setter and the check. The grab paints directly, so the new
    // colour must already be in force when the setter returns.
    f.grid.setZebraColor(0x00FF00);  // green
    EXPECT_EQ(cellColor(f.grid, 1, 0), QColor(0, 255, 0));
    f.grid.setZebra(false);
    EXPECT_EQ(cellColor(f.grid, 1, 0), base(f.grid));
}

TEST(DataGridStripes, HighlightedCellWithZebraOffTakesTheHighlightColour) {
    GridFixture f;
    showAndWait(f.grid);
    f.grid.clearFocus();
    f.grid.setCurrentIndex(f.grid.model()->index(1, 0));
    // Without the focus the current cell looks like any other.
    EXPECT_EQ(cellColor(f.grid, 1, 0), base(f.grid));
    // The highlight depends on keyboard focus, which a window system may grant late. The test
    // therefore waits for it and stops if it never comes, instead of comparing colours too early.
    f.grid.activateWindow();
    f.grid.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.grid.hasFocus(); }));
    const QColor highlight = f.grid.palette().color(QPalette::Active, QPalette::Highlight);
    EXPECT_EQ(cellColor(f.grid, 1, 0), highlight);
    // Only the current cell is highlighted: its neighbour in the same row and the cell below keep
    // the plain background.
    EXPECT_EQ(cellColor(f.grid, 1, 1), base(f.grid));
    EXPECT_EQ(cellColor(f.grid, 2, 0), base(f.grid));
}

TEST(DataGridStripes, AlwaysShowSelectionHighlightsWithoutFocus) {
    GridFixture f;
    f.grid.setAlwaysShowSelection(true);
    showAndWait(f.grid);
    f.grid.setCurrentIndex(f.grid.model()->index(2, 0));
    // The colour comes from the Active palette group, the same one a focused cell takes, not from
    // the paler Inactive group.
    EXPECT_EQ(cellColor(f.grid, 2, 0), f.grid.palette().color(QPalette::Active, QPalette::Highlight));
}

TEST(DataGridStripes, HighlightedCellWithZebraOnKeepsItsRowColours) {
    GridFixture f;
    f.grid.setZebra(true);
    showAndWait(f.grid);
    f.grid.activateWindow();
    f.grid.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.grid.hasFocus(); }));
    // Row 1 is striped and row 2 plain, so the two steps show that the current cell keeps either
    // background while stripes are on.
    f.grid.setCurrentIndex(f.grid.model()->index(1, 0));
    EXPECT_EQ(cellColor(f.grid, 1, 0), kAquaColor);
    f.grid.setCurrentIndex(f.grid.model()->index(2, 0));
    EXPECT_EQ(cellColor(f.grid, 2, 0), base(f.grid));
    // Only a focus frame marks it: its border pixels are not the row colour.
    const QImage image = f.grid.grab().toImage();
    const QRect cell = f.grid.visualRect(f.grid.model()->index(2, 0));
    // Two neighbouring pixels on the cell's top edge are tried and one of them is enough, so a
    // dotted frame that leaves the other in the row colour still counts.
    const QPoint top = f.grid.viewport()->mapTo(&f.grid, QPoint(cell.left() + 1, cell.top()));
    const QPoint topNext = f.grid.viewport()->mapTo(&f.grid, QPoint(cell.left() + 2, cell.top()));
    EXPECT_TRUE(image.pixelColor(top) != base(f.grid) || image.pixelColor(topNext) != base(f.grid));
}

TEST(DataGridStripes, CellColourHookSeesFieldAndScreenRowAndMayRecolour) {
    GridFixture f;
    f.grid.setZebra(true);
    // A set, because a cell may be painted more than once and the number of calls is not fixed.
    // Only the pairs of field and screen row matter.
    std::set<std::pair<QString, int>> calls;
    f.grid.setCellColorHook([&](DataGrid* grid, const FieldDef& field, QColor& background, QFont&, int dataRow) {
        EXPECT_EQ(grid, &f.grid);
        calls.insert({field.name, dataRow});
        // The background is passed by reference, so assigning to it recolours this one cell. QTY
        // is column 1, which is why (2, 1) turns magenta while (2, 0) stays plain.
        if (field.name == "QTY" && dataRow == 2) background = QColor(255, 0, 255);
    });
    showAndWait(f.grid);
    EXPECT_EQ(cellColor(f.grid, 2, 1), QColor(255, 0, 255));
    EXPECT_EQ(cellColor(f.grid, 2, 0), base(f.grid));
    EXPECT_TRUE(calls.count({"CODE", 0}));
    EXPECT_TRUE(calls.count({"NAME", 4}));
    // The hook gets the stripe colour of an odd row to start from.
    QColor seen;
    f.grid.setCellColorHook([&](DataGrid*, const FieldDef&, QColor& background, QFont&, int dataRow) {
        if (dataRow == 1) seen = background;
    });
    // Forces a painting with the new hook. If row 1 were not drawn, the colour would stay invalid
    // and the comparison would fail.
    f.grid.grab();
    EXPECT_EQ(seen, kAquaColor);
}

// --- title clicks ------------------------------------------------------------

TEST(DataGridTitles, ReleaseOverATitleReportsItsColumn) {
    GridFixture f;
    showAndWait(f.grid);
    QSignalSpy clicks(&f.grid, &DataGrid::titleClicked);
    QHeaderView* titles = f.grid.horizontalHeader();
    // The middle of the title, well away from the borders, where a press would start a resize. The
    // events go to the header's viewport because that is the widget which receives the mouse.
    const QPoint centre(titles->sectionViewportPosition(1) + titles->sectionSize(1) / 2, titles->height() / 2);
    QTest::mousePress(titles->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(clicks.count(), 0);  // not on the press
    QTest::mouseRelease(titles->viewport(), Qt::LeftButton, {}, centre);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 1);
    // A title click does not select the column.
    EXPECT_FALSE(f.grid.selectionModel()->isColumnSelected(1, {}));
}

TEST(DataGridTitles, DraggingAColumnBorderIsNoTitleClick) {
    GridFixture f;
    showAndWait(f.grid);
    QSignalSpy clicks(&f.grid, &DataGrid::titleClicked);
    QHeaderView* titles = f.grid.horizontalHeader();
    const int before = f.grid.columnWidth(0);
    // The last pixel of column 0, close enough to the border for the header to take the press as
    // the start of a resize.
    const QPoint border(titles->sectionViewportPosition(0) + titles->sectionSize(0) - 1, titles->height() / 2);
    const QPoint dragged = border + QPoint(20, 0);
    QTest::mousePress(titles->viewport(), Qt::LeftButton, {}, border);
    QTest::mouseMove(titles->viewport(), border + QPoint(10, 0));
    QTest::mouseMove(titles->viewport(), dragged);
    // Column 0 has grown by 20, so the release is again on its last pixel and thus over a title.
    // It still must not count, because the press began a resize.
    QTest::mouseRelease(titles->viewport(), Qt::LeftButton, {}, dragged);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(f.grid.columnWidth(0), before + 20);
    // The next plain click counts again.
    const QPoint centre(titles->sectionViewportPosition(2) + titles->sectionSize(2) / 2, titles->height() / 2);
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, centre);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 2);
}

TEST(DataGridTitles, IndicatorAndDataCellsAreNoTitles) {
    GridFixture f;
    showAndWait(f.grid);
    QSignalSpy clicks(&f.grid, &DataGrid::titleClicked);
    QHeaderView* indicator = f.grid.verticalHeader();
    // Five pixels into the indicator at row 2, then the middle of a data cell: neither may be
    // reported as a title.
    QTest::mouseClick(indicator->viewport(), Qt::LeftButton, {}, QPoint(5, f.grid.rowViewportPosition(2) + 5));
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.grid.visualRect(f.grid.model()->index(1, 1)).center());
    EXPECT_EQ(clicks.count(), 0);
    // A right click on a title is none either.
    QHeaderView* titles = f.grid.horizontalHeader();
    QTest::mouseClick(titles->viewport(), Qt::RightButton, {}, QPoint(10, titles->height() / 2));
    EXPECT_EQ(clicks.count(), 0);
}

TEST(DataGridTitles, AHandlerThatSortsKeepsTitlesAndWidths) {
    GridFixture f;
    showAndWait(f.grid);
    f.grid.setColumnTitle(0, "Code");
    f.grid.setColumnWidth(0, 77);
    // Sorts and retitles while the signal is still being delivered, as an owner would. The title
    // is read after the sort, so the expected ▲名稱 also shows that the sort left the titles alone.
    QObject::connect(&f.grid, &DataGrid::titleClicked, &f.grid, [&](int column) {
        f.table->setIndexFieldNames(f.grid.columnFieldName(column));
        f.grid.setColumnTitle(column, QString::fromUtf8("▲") + f.grid.columnTitle(column));
    });
    QHeaderView* titles = f.grid.horizontalHeader();
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                      QPoint(titles->sectionViewportPosition(2) + 5, titles->height() / 2));
    EXPECT_EQ(f.grid.columnTitle(0), "Code");
    EXPECT_EQ(f.grid.columnWidth(0), 77);
    EXPECT_EQ(titles->sectionSize(0), 77);
    EXPECT_EQ(f.grid.columnTitle(2), QString::fromUtf8("▲名稱"));
}

// --- columns -----------------------------------------------------------------

TEST(DataGridColumns, OneColumnPerFieldTitledWithItsLabel) {
    GridFixture f;
    ASSERT_EQ(f.grid.columnCount(), 3);
    EXPECT_EQ(f.grid.columnTitle(0), "代號");
    EXPECT_EQ(f.grid.columnFieldName(1), "QTY");
    EXPECT_EQ(f.grid.model()->headerData(1, Qt::Horizontal).toString(), "數量");
    // Row first, then column. The quantity is stored as a double but shown as 3, without decimals.
    EXPECT_EQ(f.grid.cellText(3, 0), "A03");
    EXPECT_EQ(f.grid.cellText(3, 1), "3");
    EXPECT_TRUE(f.grid.isColumnVisible(2));
}

TEST(DataGridColumns, NumbersRightTextLeft) {
    GridFixture f;
    // The mask drops the vertical bits, so only left or right is compared.
    const auto align = [&](int column) {
        return f.grid.model()->index(0, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
               Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(align(0), Qt::AlignLeft);
    EXPECT_EQ(align(1), Qt::AlignRight);
}

TEST(DataGridColumns, DefaultWidthsComeFromTheFields) {
    auto t = std::make_unique<db::ClientTable>("W");
    // Each field tests one width rule: a title wider than its field, a large text size, a number,
    // a date, and a text without a size.
    t->setFieldDefs({{"SHORT", Value::Kind::Text, 2, "A very long title for two bytes"},
                     {"LONG", Value::Kind::Text, 40, "L"},
                     {"N", Value::Kind::Double, 0, "N"},
                     {"D", Value::Kind::Date, 0, "D"},
                     {"FREE", Value::Kind::Text, 0, "F"}});
    t->createDataSet();
    t->append();
    // 500 characters would need far more than 300 pixels, so the bounds 200 and 300 further down
    // show that a column without a field size is capped.
    t->setField("FREE", Value(QString(500, QLatin1Char('x'))));
    t->post();
    DataGrid grid;
    grid.setTable(t.get());
    // Field widths are measured in digits of the grid's font, while the title is measured in the
    // header's own font. The bounds are relative to these, so they hold for any font.
    const int digit = QFontMetrics(grid.font()).horizontalAdvance('0');
    EXPECT_GE(grid.columnWidth(0), QFontMetrics(grid.horizontalHeader()->font()).horizontalAdvance(
                                       "A very long title for two bytes"));
    EXPECT_GE(grid.columnWidth(1), 40 * digit);
    EXPECT_GE(grid.columnWidth(2), 10 * digit);
    EXPECT_LT(grid.columnWidth(2), 12 * digit + 8);
    EXPECT_GE(grid.columnWidth(3), 10 * digit);
    EXPECT_LE(grid.columnWidth(4), 300);
    EXPECT_GE(grid.columnWidth(4), 200);
    EXPECT_EQ(grid.columnWidth(1), grid.defaultColumnWidth(1));
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(1), grid.columnWidth(1));
}

TEST(DataGridColumns, TitleWidthAndVisibilityByPositionApplyAtOnce) {
    GridFixture f;
    showAndWait(f.grid);
    f.grid.setColumnTitle(1, "Qty");
    f.grid.setColumnWidth(1, 55);
    f.grid.setColumnVisible(2, false);
    EXPECT_EQ(f.grid.model()->headerData(1, Qt::Horizontal).toString(), "Qty");
    EXPECT_EQ(f.grid.horizontalHeader()->sectionSize(1), 55);
    EXPECT_TRUE(f.grid.isColumnHidden(2));
    EXPECT_FALSE(f.grid.isColumnVisible(2));
    f.grid.setColumnVisible(2, true);
    EXPECT_FALSE(f.grid.isColumnHidden(2));
    // A hidden section has size 0 in the header, so showing the column again must bring its width
    // back. None was set for it, hence the default.
    EXPECT_EQ(f.grid.horizontalHeader()->sectionSize(2), f.grid.defaultColumnWidth(2));
}

TEST(DataGridColumns, ANewOpenRebuildsTheColumnsAClosedTableShowsNone) {
    GridFixture f;
    f.grid.setColumnTitle(0, "Code");
    f.grid.setColumnVisible(1, false);
    // Rows added, emptied or re-sorted: the same fields, the owner's titles stay.
    f.table->setIndexFieldNames("NAME");
    f.table->emptyDataSet();
    EXPECT_EQ(f.grid.columnTitle(0), "Code");
    EXPECT_FALSE(f.grid.isColumnVisible(1));
    EXPECT_EQ(f.grid.model()->rowCount(), 0);

    f.table->close();
    EXPECT_EQ(f.grid.columnCount(), 0);
    EXPECT_EQ(f.grid.model()->rowCount(), 0);

    // Opening again builds the columns from the field definitions: the title is the label once
    // more and QTY is visible, so nothing the owner had set carries over.
    f.table->createDataSet();
    ASSERT_EQ(f.grid.columnCount(), 3);
    EXPECT_EQ(f.grid.columnTitle(0), "代號");
    EXPECT_TRUE(f.grid.isColumnVisible(1));
}

TEST(DataGridColumns, StoredColumnsSurviveAReset) {
    GridFixture f;
    // Stored columns decide the order and are matched by field name, so NAME comes first and cell
    // (1, 0) reads n1. GONE has no field in the table, yet it keeps its column.
    f.grid.setStoredColumns({{"NAME", "Name", 90, true}, {"GONE", "Missing", -1, true}, {"CODE", "Code", 50, false}});
    ASSERT_EQ(f.grid.columnCount(), 3);
    EXPECT_EQ(f.grid.cellText(1, 0), "n1");
    EXPECT_EQ(f.grid.cellText(1, 1), "");  // no such field: empty cells
    EXPECT_EQ(f.grid.columnWidth(0), 90);
    EXPECT_FALSE(f.grid.isColumnVisible(2));

    f.table->close();
    // Unlike columns built from the fields, stored ones stay when the table closes; only the rows
    // go.
    EXPECT_EQ(f.grid.columnCount(), 3);
    EXPECT_EQ(f.grid.model()->rowCount(), 0);

    f.table->createDataSet();
    f.table->append();
    f.table->setField("NAME", Value(QStringLiteral("again")));
    f.table->post();
    ASSERT_EQ(f.grid.columnCount(), 3);
    EXPECT_EQ(f.grid.columnTitle(0), "Name");
    EXPECT_EQ(f.grid.columnTitle(1), "Missing");
    EXPECT_EQ(f.grid.horizontalHeader()->sectionSize(0), 90);
    EXPECT_TRUE(f.grid.isColumnHidden(2));
    EXPECT_EQ(f.grid.cellText(0, 0), "again");
}

TEST(DataGridColumns, AUserResizeStaysAcrossASort) {
    GridFixture f;
    showAndWait(f.grid);
    f.grid.horizontalHeader()->resizeSection(0, 123);  // as a mouse drag does
    // The grid must take over a width changed directly in its header. Otherwise the sort that
    // follows could bring back the old one.
    EXPECT_EQ(f.grid.columnWidth(0), 123);
    f.table->setIndexFieldNames("NAME");
    EXPECT_EQ(f.grid.horizontalHeader()->sectionSize(0), 123);
}

// --- current row and editing -----------------------------------------------

TEST(DataGridCurrentRow, FollowsTheTableAndBack) {
    GridFixture f(40);
    showAndWait(f.grid);
    // Thirty rows of at least 17 pixels come to 510, more than the 200 pixel grid, so row 30 can
    // be in view only if the grid scrolled to it.
    f.table->moveTo(30);
    EXPECT_EQ(f.grid.currentIndex().row(), 30);
    const QRect r = f.grid.visualRect(f.grid.currentIndex());
    EXPECT_TRUE(f.grid.viewport()->rect().contains(r.center()));  // scrolled into view

    QSignalSpy moves(f.table.get(), &db::ClientTable::currentChanged);
    f.grid.setCurrentIndex(f.grid.model()->index(32, 1));
    EXPECT_EQ(f.table->recNo(), 32);
    // Exactly one move: the grid passes the new row to the table, and the table's answer does not
    // set off another.
    EXPECT_EQ(moves.count(), 1);
    f.grid.setCurrentIndex(f.grid.model()->index(32, 2));  // same row: the table stays
    EXPECT_EQ(moves.count(), 1);
}

TEST(DataGridCurrentRow, AClickOnTheIndicatorMovesToThatRow) {
    GridFixture f;
    showAndWait(f.grid);
    QTest::mouseClick(f.grid.verticalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(5, f.grid.rowViewportPosition(3) + 5));
    EXPECT_EQ(f.table->recNo(), 3);
}

TEST(DataGridCurrentRow, AfterASortTheGridShowsTheTablesCurrentRow) {
    GridFixture f;
    f.table->moveTo(2);
    f.table->setIndexFieldNames("QTY");
    // Compared with the table's own position rather than a fixed number, so it holds wherever the
    // sort leaves the cursor.
    EXPECT_EQ(f.grid.currentIndex().row(), f.table->recNo());
}

TEST(DataGridEditing, TextAndNumbersWriteThroughNumbersMustBeNumbers) {
    GridFixture f;
    QAbstractItemModel* m = f.grid.model();
    EXPECT_TRUE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(m->setData(m->index(1, 0), "Z9"));
    EXPECT_EQ(f.table->valueAt(1, 0).text(), "Z9");
    // Blanks around the number are ignored, so 12.5 is stored. Text that is no number is refused
    // with false and the earlier 12.5 stays.
    EXPECT_TRUE(m->setData(m->index(1, 1), " 12.5 "));
    EXPECT_EQ(f.table->valueAt(1, 1), Value(12.5));
    EXPECT_FALSE(m->setData(m->index(1, 1), "twelve"));
    EXPECT_EQ(f.table->valueAt(1, 1), Value(12.5));
    EXPECT_EQ(f.grid.cellText(1, 1), "12.5");
    // A text longer than its field is cut to the field's size.
    EXPECT_TRUE(m->setData(m->index(2, 0), "ABCDEFGHIJKLMN"));
    EXPECT_EQ(f.table->valueAt(2, 0).text(), "ABCDEFGHIJ");
}

TEST(DataGridEditing, AReadOnlyGridTakesNoEdits) {
    GridFixture f;
    f.grid.setReadOnlyGrid(true);
    EXPECT_TRUE(f.grid.isReadOnlyGrid());
    QAbstractItemModel* m = f.grid.model();
    // Read-only is kept at three levels: the cell's flags, setData() itself for callers that
    // ignore the flags, and the view's edit triggers.
    EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->setData(m->index(0, 0), "X"));
    EXPECT_EQ(f.grid.editTriggers(), QAbstractItemView::NoEditTriggers);
}

// --- look ------------------------------------------------------------------

TEST(DataGridLook, NarrowIndicatorWithoutNumbersClassicRowHeight) {
    GridFixture f;
    showAndWait(f.grid);
    EXPECT_EQ(f.grid.verticalHeader()->width(), 11);
    // An invalid value means that the model offers no text for the row, so the indicator shows no
    // row numbers.
    EXPECT_FALSE(f.grid.model()->headerData(0, Qt::Vertical).isValid());
    EXPECT_GE(f.grid.rowHeight(0), 17);
    EXPECT_LE(f.grid.rowHeight(0), 22);
    f.grid.setShowIndicator(false);
    EXPECT_TRUE(f.grid.verticalHeader()->isHidden());
}

TEST(DataGridLook, IndicatorMarksTheCurrentRowOnly) {
    GridFixture f;
    showAndWait(f.grid);
    f.table->moveTo(3);
    QHeaderView* indicator = f.grid.verticalHeader();
    const QImage image = indicator->grab().toImage();
    // Counts nearly black pixels in one row's part of the indicator, leaving out 2 pixels on each
    // side so that borders do not count. Each comparison adds 0 or 1.
    auto darkPixels = [&](int row) {
        int dark = 0;
        const int top = indicator->sectionViewportPosition(row);
        for (int y = top + 2; y < top + indicator->sectionSize(row) - 2; ++y)
            for (int x = 2; x < image.width() - 2; ++x) dark += qGray(image.pixel(x, y)) < 80;
        return dark;
    };
    EXPECT_GT(darkPixels(3), 3);
    EXPECT_EQ(darkPixels(2), 0);
    EXPECT_EQ(darkPixels(4), 0);
}

TEST(DataGridLook, ClosedTableWithoutStoredColumnsShowsNothing) {
    db::ClientTable closed("C");
    DataGrid grid;
    grid.setTable(&closed);
    EXPECT_EQ(grid.columnCount(), 0);
    EXPECT_EQ(grid.model()->rowCount(), 0);
    // A null table detaches the grid.
    grid.setTable(nullptr);
    EXPECT_EQ(grid.table(), nullptr);
}

// --- string grid -------------------------------------------------------------

TEST(StringGrid, CellsKeepTheirTextsWhereTheyStillFit) {
    grids::StringGrid grid(5, 2);
    EXPECT_EQ(grid.colCount(), 5);
    EXPECT_EQ(grid.rowCountCells(), 2);
    // cell() and setCell() take the column first: (3, 1) is column 3, row 1, in a grid that has
    // only two rows.
    EXPECT_EQ(grid.cell(3, 1), "");
    grid.setCell(0, 0, "head");
    grid.setCell(4, 1, "far");
    grid.setCell(1, 1, "x");
    // Narrowing to 3 columns drops columns 3 and 4 with their texts. After widening to 8, column 4
    // exists again but is empty, while (1, 1) was never cut off and keeps its text.
    grid.setColCount(3);
    EXPECT_EQ(grid.cell(0, 0), "head");
    EXPECT_EQ(grid.cell(1, 1), "x");
    grid.setColCount(8);
    grid.setRowCountCells(4);
    EXPECT_EQ(grid.cell(4, 1), "");  // cut off by the narrower grid
    EXPECT_EQ(grid.cell(1, 1), "x");
    EXPECT_EQ(grid.cell(7, 3), "");
    EXPECT_EQ(grid.colWidth(7), 64);
    EXPECT_EQ(grid.rowHeight(3), 24);
    EXPECT_FALSE(grid.item(1, 1)->flags() & Qt::ItemIsEditable);
}

TEST(StringGrid, WidthsAndHeights) {
    grids::StringGrid grid(3, 3);
    grid.setColWidth(1, 100);
    EXPECT_EQ(grid.colWidth(1), 100);
    EXPECT_EQ(grid.colWidth(0), 64);
    // Applies to the rows already there and also to rows added later, as the row count of 5
    // checks.
    grid.setDefaultRowHeight(21);
    EXPECT_EQ(grid.rowHeight(2), 21);
    grid.setRowCountCells(5);
    EXPECT_EQ(grid.rowHeight(4), 21);
    EXPECT_TRUE(grid.horizontalHeader()->isHidden());
    EXPECT_TRUE(grid.verticalHeader()->isHidden());
}

TEST(StringGrid, ClicksReportRowAndColumnFixedCellsIncluded) {
    grids::StringGrid grid(4, 4);
    grid.resize(400, 200);
    showAndWait(grid);
    QSignalSpy clicks(&grid, &grids::StringGrid::cellClickedAt);
    // Model index and signal both give the row first, the reverse of setCell(). This click is
    // reported as 2, 1; the next one, in the fixed top row, as 0, 3.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(2, 1)).center());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(0, 3)).center());
    ASSERT_EQ(clicks.count(), 2);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 2);
    EXPECT_EQ(clicks.at(0).at(1).toInt(), 1);
    EXPECT_EQ(clicks.at(1).at(0).toInt(), 0);
    EXPECT_EQ(clicks.at(1).at(1).toInt(), 3);
}

TEST(StringGrid, FixedCellsLookLikeHeaders) {
    grids::StringGrid grid(3, 3);
    grid.resize(300, 150);
    grid.setCell(1, 0, "T");
    grid.setCell(1, 1, "v");
    showAndWait(grid);
    const QImage image = grid.grab().toImage();
    auto at = [&](int row, int column) {
        const QRect r = grid.visualRect(grid.model()->index(row, column));
        // Five pixels in from the right edge, clear of the one-letter texts, so the background is
        // sampled.
        return image.pixelColor(grid.viewport()->mapTo(&grid, QPoint(r.right() - 5, r.center().y())));
    };
    const QColor face = grid.palette().color(QPalette::Button);
    EXPECT_EQ(at(0, 2), face);  // fixed row, never written
    EXPECT_EQ(at(2, 0), face);  // fixed column
    EXPECT_EQ(at(2, 2), grid.palette().color(QPalette::Base));
    grid.setFixedRows(0);
    grid.setFixedCols(0);
    EXPECT_EQ(grid.fixedRows(), 0);
    // A new grab is needed, since the first image still shows the fixed cells. Cell (0, 2) had the
    // header colour there and must now have the plain one.
    const QImage plain = grid.grab().toImage();
    const QRect r = grid.visualRect(grid.model()->index(0, 2));
    EXPECT_EQ(plain.pixelColor(grid.viewport()->mapTo(&grid, QPoint(r.right() - 5, r.center().y()))),
              grid.palette().color(QPalette::Base));
}

// --- lookup box --------------------------------------------------------------

// As the box's button does: through the combo box's public entry.
void popup(QComboBox* box) { box->showPopup(); }

std::unique_ptr<db::ClientTable> stockTable() {
    auto t = std::make_unique<db::ClientTable>("CDS_Stock");
    // Only the fields are defined. The table stays closed until fillStock() opens it, which lets
    // the tests tell a loaded list from one never asked for.
    t->setFieldDefs({{"STOCK_ID", Value::Kind::Text, 10, {}}, {"STOCK_NAME", Value::Kind::Text, 20, {}}});
    return t;
}

void fillStock(db::ClientTable& t) {
    // Called before every drop-down, so an open table is left alone. Without this the list would
    // be loaded again each time.
    if (t.isActive()) return;
    t.createDataSet();
    for (const auto& [id, name] : {std::pair{"S01", "North"}, {"S02", "South"}, {"S03", "East"}}) {
        t.append();
        t.setField("STOCK_ID", Value(QString::fromUtf8(id)));
        t.setField("STOCK_NAME", Value(QString::fromUtf8(name)));
        t.post();
    }
}

struct LookupFixture {
    std::unique_ptr<db::ClientTable> table = stockTable();
    QWidget window;
    // Owned by the window, which deletes it. The window must therefore be declared before it, and
    // the table before both, so that the table outlives the box.
    grids::LookupCombo* box = new grids::LookupCombo(&window);
    LookupFixture() {
        window.resize(400, 300);
        box->setGeometry(84, 12, 121, 21);
        box->setLookupTable(table.get());
        // The key column: choosing a row puts this field's value into the box, whichever column
        // was clicked.
        box->setLookupField("STOCK_ID");
        box->setListColumns({{"STOCK_ID", 10}, {"STOCK_NAME", 20}});
        box->setDropDownCount(8);
        // As the window does: the list is loaded just before it first drops down.
        QObject::connect(box, &grids::LookupCombo::beforeDropDown, box, [this] { fillStock(*table); });
    }
};

TEST(LookupCombo, EveryDropDownAsksForTheListFirst) {
    LookupFixture f;
    showAndWait(f.window);
    QSignalSpy before(f.box, &grids::LookupCombo::beforeDropDown);
    popup(f.box);
    EXPECT_EQ(before.count(), 1);
    EXPECT_TRUE(f.box->view()->isVisible());
    ASSERT_EQ(f.box->count(), 3);
    EXPECT_EQ(f.box->model()->columnCount(), 2);
    EXPECT_EQ(f.box->model()->index(1, 1).data().toString(), "South");
    f.box->hidePopup();
    popup(f.box);
    // The signal comes again on the second opening, but fillStock() finds the table open and
    // returns, so the list still has 3 rows.
    EXPECT_EQ(before.count(), 2);
    EXPECT_EQ(f.box->count(), 3);
    f.box->hidePopup();
}

TEST(LookupCombo, TheButtonOpensTheList) {
    LookupFixture f;
    showAndWait(f.window);
    QSignalSpy before(f.box, &grids::LookupCombo::beforeDropDown);
    // Six pixels in from the right edge, on the arrow button and not in the text part.
    QTest::mouseClick(f.box, Qt::LeftButton, {}, QPoint(f.box->width() - 6, f.box->height() / 2));
    EXPECT_EQ(before.count(), 1);
    EXPECT_TRUE(f.box->view()->isVisible());
    EXPECT_EQ(f.box->count(), 3);
    f.box->hidePopup();
}

TEST(LookupCombo, TypingNeverOpensTheList) {
    LookupFixture f;
    showAndWait(f.window);
    QSignalSpy before(f.box, &grids::LookupCombo::beforeDropDown);
    f.box->setFocus();
    QTest::keyClicks(f.box, "S0");
    // By default Enter in an editable combo box adds the typed text to its list; here it must not.
    // The table was never loaded either, so the count stays 0.
    QTest::keyClick(f.box, Qt::Key_Return);
    EXPECT_EQ(before.count(), 0);
    EXPECT_FALSE(f.box->view()->isVisible());
    EXPECT_EQ(f.box->text(), "S0");
    EXPECT_EQ(f.box->count(), 0);  // Enter adds nothing to the list
}

TEST(LookupCombo, ChoosingARowPutsItsKeyIntoTheBox) {
    LookupFixture f;
    showAndWait(f.window);
    f.box->setText("typed");
    popup(f.box);
    EXPECT_EQ(f.box->text(), "typed");  // loading the list keeps what the box holds
    auto* view = qobject_cast<QTableView*>(f.box->view());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->horizontalHeader()->isHidden());
    EXPECT_FALSE(view->showGrid());
    // Both columns visible side by side, the list left-aligned under the box.
    EXPECT_EQ(view->columnWidth(0), f.box->listColumnWidth(10));
    EXPECT_EQ(view->columnWidth(1), f.box->listColumnWidth(20));
    // The list sits in a popup window of its own, so position and width are checked on that
    // window. From here on the name hides the popup() helper.
    QWidget* popup = view->window();
    EXPECT_EQ(popup->geometry().left(), f.box->mapToGlobal(QPoint(0, 0)).x());
    EXPECT_GE(popup->width(), f.box->listColumnWidth(10) + f.box->listColumnWidth(20));
    EXPECT_EQ(f.box->maxVisibleItems(), 8);

    // A click on the name of the second row.
    const QRect cell = view->visualRect(view->model()->index(1, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    // The list closes some time after the click, so the test waits up to a second. The click was
    // on South, yet the box gets the key S02.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->isVisible(); }, 1000));
    EXPECT_EQ(f.box->text(), "S02");
}

TEST(LookupCombo, ANeverOpenedTableGivesAnEmptyList) {
    auto table = stockTable();
    grids::LookupCombo box;
    box.setLookupTable(table.get());
    box.setListColumns({{"STOCK_ID", 10}, {"STOCK_NAME", 20}});
    box.setText("S09");
    box.resize(121, 21);
    showAndWait(box);
    // No handler is connected to load the table, so the list opens over a closed one: no rows, and
    // the text in the box is kept.
    popup(&box);
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(box.text(), "S09");
    box.hidePopup();
}

}  // namespace
