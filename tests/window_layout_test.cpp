// The window as it opens: every control of kind, place, caption and state as
// the clerk knows it; panels that follow the window's size; the name box
// never holding the focus, the flat buttons only from Tab.
#include "grids/data_grid.h"
#include "grids/lookup_combo.h"
#include "grids/string_grid.h"
#include "ui/panel.h"
#include "ui/radio_group.h"
#include "window_fixture.h"

#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

// GoogleTest finds these printers by argument-dependent lookup, so they stand in the global
// namespace, where QString and QRect are declared. Moved into the unnamed namespace below, they
// would no longer be found and a failure would print less readably.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
void PrintTo(const QRect& r, std::ostream* out) {
    *out << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height();
}

namespace {

// One row of the layout table, checked by expectEveryControlAsLaidOut. The names are object names,
// looked up in the window while the test runs.
struct Expected {
    const char* name;
    const char* kind;                 // the class it is or derives from
    // This need not be the direct parent: a tab page is measured from its QTabWidget, although Qt
    // keeps an inner container between the two.
    const char* within;               // the named control its position counts from
    QRect geometry;                   // left, top, width, height within it
    // There are three cases: std::nullopt skips the check, none demands an empty caption, and
    // other text must match exactly.
    std::optional<QString> caption;   // text, title or caption; none: not checked
    bool enabled = true;
};

// Defined ahead of the table because objects in one source file are initialised in the order they
// stand, and the table copies this one.
const QString none;  // an empty caption

// Edit1 and Edit2 are not checked for text: start-up puts the product key and
// its name there. The labels in the group boxes are 13 pixels a character.
const Expected kControls[] = {
    {"Panel1", "ui::Panel", "FormOrlimar", {0, 0, 806, 39}, none},
    {"Panel2", "ui::Panel", "FormOrlimar", {0, 39, 806, 402}, none},
    {"Panel3", "ui::Panel", "FormOrlimar", {0, 441, 806, 20}, none},
    {"Edit1", "QLineEdit", "Panel1", {16, 8, 153, 21}, std::nullopt},
    {"Edit2", "QLineEdit", "Panel1", {168, 8, 281, 21}, std::nullopt, false},
    {"SpeedButton1", "QToolButton", "Panel1", {449, 3, 73, 32}, QStringLiteral("查詢")},
    {"PageControl1", "QTabWidget", "Panel2", {1, 1, 804, 400}, std::nullopt},
    {"TabSheet1", "ui::Panel", "PageControl1", {4, 24, 796, 372}, none},
    {"TabSheet2", "ui::Panel", "PageControl1", {4, 24, 796, 372}, none},
    {"TabSheet3", "ui::Panel", "PageControl1", {4, 24, 796, 372}, none},
    {"TabSheet4", "ui::Panel", "PageControl1", {4, 24, 796, 372}, none},
    {"TabSheet5", "ui::Panel", "PageControl1", {4, 24, 796, 372}, none},
    {"TabSheet6", "ui::Panel", "PageControl1", {4, 24, 796, 372}, none},
    {"TabSheet7", "ui::Panel", "PageControl1", {4, 24, 796, 372}, none},
    {"TabSheet8", "ui::Panel", "PageControl1", {4, 24, 796, 372}, none},
    {"TabSheet9", "ui::Panel", "PageControl1", {4, 24, 796, 372}, none},
    {"TabSheet10", "ui::Panel", "PageControl1", {4, 24, 796, 372}, none},
    // tabs 0 and 1
    {"zebdbgrid1", "grids::DataGrid", "TabSheet1", {0, 0, 796, 372}, std::nullopt},
    {"zebdbgrid2", "grids::DataGrid", "TabSheet2", {0, 0, 796, 372}, std::nullopt},
    // tab 2
    {"Panel4", "ui::Panel", "TabSheet3", {0, 0, 796, 144}, none},
    {"Label10", "QLabel", "Panel4", {21, 16, 56, 13}, QStringLiteral("分倉選擇")},
    {"wwDBLookupCombo1", "grids::LookupCombo", "Panel4", {84, 12, 121, 21}, std::nullopt},
    {"SpeedButton6", "QToolButton", "Panel4", {205, 11, 63, 22}, QStringLiteral("門市查詢")},
    {"GroupBox1", "QGroupBox", "Panel4", {16, 36, 227, 100}, QStringLiteral("今日銷售")},
    {"GroupBox2", "QGroupBox", "Panel4", {256, 36, 227, 100}, QStringLiteral("本月銷售")},
    {"GroupBox3", "QGroupBox", "Panel4", {496, 36, 227, 100}, QStringLiteral("90天銷售")},
    {"Label1", "QLabel", "GroupBox1", {16, 26, 26, 13}, QStringLiteral("數量")},
    {"Label2", "QLabel", "GroupBox1", {16, 51, 26, 13}, QStringLiteral("金額")},
    {"Label3", "QLabel", "GroupBox1", {17, 73, 39, 13}, QStringLiteral("均單價")},
    {"Edit3", "QLineEdit", "GroupBox1", {83, 21, 121, 21}, QStringLiteral("Edit3")},
    {"Edit4", "QLineEdit", "GroupBox1", {83, 46, 121, 21}, QStringLiteral("Edit4")},
    {"Edit5", "QLineEdit", "GroupBox1", {83, 69, 121, 21}, QStringLiteral("Edit5")},
    {"Label4", "QLabel", "GroupBox2", {16, 23, 26, 13}, QStringLiteral("數量")},
    {"Label5", "QLabel", "GroupBox2", {16, 48, 26, 13}, QStringLiteral("金額")},
    {"Label6", "QLabel", "GroupBox2", {17, 73, 39, 13}, QStringLiteral("均單價")},
    {"Edit6", "QLineEdit", "GroupBox2", {72, 20, 121, 21}, QStringLiteral("Edit6")},
    {"Edit7", "QLineEdit", "GroupBox2", {72, 45, 121, 21}, QStringLiteral("Edit7")},
    {"Edit8", "QLineEdit", "GroupBox2", {72, 69, 121, 21}, QStringLiteral("Edit8")},
    {"Label7", "QLabel", "GroupBox3", {16, 23, 26, 13}, QStringLiteral("數量")},
    {"Label8", "QLabel", "GroupBox3", {16, 48, 26, 13}, QStringLiteral("金額")},
    {"Label9", "QLabel", "GroupBox3", {17, 73, 39, 13}, QStringLiteral("均單價")},
    {"Edit9", "QLineEdit", "GroupBox3", {72, 20, 121, 21}, QStringLiteral("Edit9")},
    {"Edit10", "QLineEdit", "GroupBox3", {72, 45, 121, 21}, QStringLiteral("Edit10")},
    {"Edit11", "QLineEdit", "GroupBox3", {72, 69, 121, 21}, QStringLiteral("Edit11")},
    {"zebdbgrid3", "grids::DataGrid", "TabSheet3", {0, 144, 796, 228}, std::nullopt},
    // tab 3
    {"zebdbgrid4", "grids::DataGrid", "TabSheet4", {0, 0, 796, 372}, std::nullopt},
    // tab 4
    {"Panel5", "ui::Panel", "TabSheet5", {0, 0, 796, 41}, none},
    {"SpeedButton2", "QToolButton", "Panel5", {10, 3, 89, 32}, QStringLiteral("檢視資料")},
    {"StringGrid1", "grids::StringGrid", "TabSheet5", {0, 41, 796, 331}, std::nullopt},
    // tab 5
    {"Panel6", "ui::Panel", "TabSheet6", {0, 0, 796, 31}, none},
    {"SpeedButton3", "QToolButton", "Panel6", {4, 2, 69, 27}, QStringLiteral("展示")},
    {"Panel7", "ui::Panel", "TabSheet6", {0, 31, 796, 341}, none},
    {"DBGrid1", "grids::DataGrid", "Panel7", {1, 1, 794, 339}, std::nullopt},
    // tab 6
    {"Panel8", "ui::Panel", "TabSheet7", {0, 0, 796, 41}, none},
    {"RadioGroup1", "ui::RadioGroup", "Panel8", {6, 1, 196, 33}, none},
    {"SpeedButton4", "QToolButton", "Panel8", {210, 6, 72, 29}, QStringLiteral("查詢")},
    {"Panel9", "ui::Panel", "TabSheet7", {0, 41, 796, 331}, none},
    {"DBGrid2", "grids::DataGrid", "Panel9", {1, 1, 794, 329}, std::nullopt},
    // tab 7
    {"zebdbgrid5", "grids::DataGrid", "TabSheet8", {0, 0, 796, 372}, std::nullopt},
    // tab 8
    {"Panel10", "ui::Panel", "TabSheet9", {0, 0, 796, 41}, none},
    {"RadioGroup2", "ui::RadioGroup", "Panel10", {6, 1, 196, 33}, none},
    {"SpeedButton5", "QToolButton", "Panel10", {210, 6, 72, 29}, QStringLiteral("查詢")},
    {"DBGrid3", "grids::DataGrid", "TabSheet9", {0, 41, 796, 331}, std::nullopt},
    // tab 9
    {"Panel11", "ui::Panel", "TabSheet10", {0, 0, 796, 41}, none},
    {"Edit_Year", "QLineEdit", "Panel11", {9, 9, 40, 21}, QStringLiteral("2008")},
    {"SpeedButton7", "QToolButton", "Panel11", {53, 9, 39, 22}, QStringLiteral("查詢")},
    {"Panel12", "ui::Panel", "TabSheet10", {0, 41, 379, 331}, QStringLiteral("Panel12")},
    {"AdvStringGrid1", "grids::StringGrid", "Panel12", {1, 1, 377, 329}, std::nullopt},
    {"Panel13", "ui::Panel", "TabSheet10", {379, 41, 417, 331}, QStringLiteral("Panel13")},
    {"AdvStringGrid2", "grids::StringGrid", "Panel13", {1, 1, 415, 329}, std::nullopt},
};

// Finds a control by object name, or gives null when there is none.
QWidget* control(QWidget& window, const char* name) {
    // findChild searches only below the window, so the rows measured from the window itself need
    // this test first.
    if (window.objectName() == QLatin1String(name)) return &window;
    return window.findChild<QWidget*>(QString::fromLatin1(name));
}

// Group boxes and panels keep their caption outside the text property, so they are asked first.
// Other widgets are read through the property system; one without a text property gives an empty
// string, which is why the table leaves such captions unchecked where emptiness would say nothing.
QString captionOf(const QWidget* widget) {
    if (const auto* box = qobject_cast<const QGroupBox*>(widget)) return box->title();
    if (const auto* panel = qobject_cast<const ui::Panel*>(widget)) return panel->caption();
    return widget->property("text").toString();
}

// Walks the table and compares each row with the live window. The ASSERT lines leave only this
// function: after a missing control the remaining rows go unchecked, while the calling test
// continues.
void expectEveryControlAsLaidOut(ui::FormOrlimar& window) {
    for (const Expected& expected : kControls) {
        SCOPED_TRACE(expected.name);
        // All namesakes are collected, since findChild would return one of them and hide a
        // duplicate name.
        const QList<QWidget*> namesakes = window.findChildren<QWidget*>(QString::fromLatin1(expected.name));
        ASSERT_EQ(namesakes.size(), 1);
        QWidget* widget = namesakes.front();
        // The comparison uses Qt's meta-object class names, namespace included, and accepts a
        // derived class.
        EXPECT_TRUE(widget->inherits(expected.kind)) << widget->metaObject()->className();
        QWidget* within = control(window, expected.within);
        ASSERT_NE(within, nullptr);
        // mapTo is only meaningful towards an ancestor, so this must hold before the position is
        // taken.
        ASSERT_TRUE(within->isAncestorOf(widget));
        // Only the position is mapped; it adds up the offsets of the containers in between.
        // TabSheet1 comes out at 4, 24 in PageControl1 this way.
        EXPECT_EQ(QRect(widget->mapTo(within, QPoint(0, 0)), widget->size()), expected.geometry);
        // A row holding none still enters here, because an optional with an empty string has a
        // value.
        if (expected.caption) {
            EXPECT_EQ(captionOf(widget), *expected.caption);
        }
        EXPECT_EQ(widget->isEnabled(), expected.enabled);
    }
}

// Brings a window to the state that focus checks need: hasFocus and focusWidget answer only for
// the active window. A failed wait ends this helper but not the test, so focus failures that
// follow may merely be a consequence of it.
void showAndActivate(QWidget& window) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// The table is checked twice because showing a widget delivers the resize and layout events Qt had
// held back. The first pass proves that the layout is complete without them, the second that they
// move nothing.
TEST(WindowLayout, EveryControlSitsWhereTheLayoutPutsItBeforeAndAfterShowing) {
    auto window = makeTestWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("FormOrlimar"));
    EXPECT_EQ(window->size(), QSize(806, 461));
    expectEveryControlAsLaidOut(*window);
    showAndActivate(*window);
    EXPECT_EQ(window->size(), QSize(806, 461));
    expectEveryControlAsLaidOut(*window);
}

// Pages are checked by object name as well as by title, so two pages swapped under unchanged
// titles would be noticed.
TEST(WindowLayout, TenTabsInOrderAndTheFirstOneActive) {
    auto window = makeTestWindow();
    const QStringList captions = {QStringLiteral("進項資料"), QStringLiteral("銷項資料"), QStringLiteral("門市銷售"),
                                  QStringLiteral("調撥需求"), QStringLiteral("匯整資料"), QStringLiteral("存量明細"),
                                  QStringLiteral("採購記錄"), QStringLiteral("分倉調撥"), QStringLiteral("銷售訂單"),
                                  QStringLiteral("年度銷售")};
    QTabWidget* pages = window->PageControl1;
    // This has to stop the test, because the loop indexes the ten captions by page number.
    ASSERT_EQ(pages->count(), 10);
    for (int i = 0; i < pages->count(); ++i) {
        SCOPED_TRACE(i);
        // Object names count from 1 and tab indexes from 0, so index 9 is TabSheet10.
        EXPECT_EQ(pages->widget(i)->objectName(), QStringLiteral("TabSheet%1").arg(i + 1));
        EXPECT_EQ(pages->tabText(i), captions[i]);
    }
    EXPECT_EQ(pages->currentWidget(), window->TabSheet1);
}

// The heights of 39 and 20 stay fixed and Panel2 takes the rest. At 600 x 300 it is 600 x 241, the
// page control inside its one-pixel bevel 598 x 239, and the first grid 590 x 211, after 4 pixels
// at the left, right and bottom and 24 for the tabs.
TEST(WindowLayout, ProductBarAndBottomStripKeepTheirHeightsAsTheWindowResizes) {
    auto window = makeTestWindow();
    showAndActivate(*window);
    // The last size is the one the window opens with, so the loop also shows that shrinking and
    // growing leave no lasting shift.
    for (const QSize size : {QSize(600, 300), QSize(1000, 700), QSize(806, 461)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        // A shown window may take its new size only after events have run. The bottom strip's
        // position serves as the sign that the layout has followed; the exact checks come after
        // it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->Panel3->y() == size.height() - 20; }, 2000));
        const int w = size.width();
        const int h = size.height();
        EXPECT_EQ(window->Panel1->geometry(), QRect(0, 0, w, 39));
        EXPECT_EQ(window->Panel2->geometry(), QRect(0, 39, w, h - 59));
        EXPECT_EQ(window->Panel3->geometry(), QRect(0, h - 20, w, 20));
        EXPECT_EQ(window->PageControl1->geometry(), QRect(1, 1, w - 2, h - 61));
        // The open page fills the page control; a control without alignment stays put.
        EXPECT_EQ(window->zebdbgrid1->size(), QSize(w - 10, h - 89));
        EXPECT_EQ(window->SpeedButton1->geometry(), QRect(449, 3, 73, 32));
    }
}

// Qt's tab widget resizes only the current page by itself, so a hidden page would keep its old
// size until opened. At 900 x 500 the last page must already be 890 x 411; below its 41-pixel bar,
// Panel12 keeps its width of 379 and Panel13 gets the remaining 511.
TEST(WindowLayout, PagesNotShownYetFollowTheWindowToo) {
    auto window = makeTestWindow();
    showAndActivate(*window);
    window->resize(900, 500);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Panel3->y() == 480; }, 2000));
    EXPECT_EQ(window->TabSheet10->size(), QSize(890, 411));
    EXPECT_EQ(window->Panel12->geometry(), QRect(0, 41, 379, 370));
    EXPECT_EQ(window->Panel13->geometry(), QRect(379, 41, 511, 370));
    // Two pixels less than Panel13 each way, for the bevel on both sides.
    EXPECT_EQ(window->AdvStringGrid2->geometry(), QRect(1, 1, 509, 368));
    EXPECT_EQ(window->Edit_Year->geometry(), QRect(9, 9, 40, 21));
}

// The window must be active first, otherwise focusWidget returns null whichever control is due to
// get the focus.
TEST(WindowLayout, ProductBoxHasTheFocusWhenTheWindowOpens) {
    auto window = makeTestWindow();
    showAndActivate(*window);
    EXPECT_EQ(QApplication::focusWidget(), window->Edit1);
}

// Tries a click, a direct setFocus and the tab order. Qt's focus chain is a ring that also
// contains disabled widgets, which tabbing passes over, so meeting Edit2 in it is allowed as long
// as it is disabled there.
TEST(WindowLayout, NameBoxCanNeverTakeTheFocus) {
    auto window = makeTestWindow();
    showAndActivate(*window);
    EXPECT_FALSE(window->Edit2->isEnabled());
    window->Edit1->setFocus();
    // Makes sure the focus really sits elsewhere, so that the checks below start from a known
    // state.
    ASSERT_TRUE(window->Edit1->hasFocus());
    QTest::mouseClick(window->Edit2, Qt::LeftButton);
    EXPECT_FALSE(window->Edit2->hasFocus());
    window->Edit2->setFocus();
    EXPECT_FALSE(window->Edit2->hasFocus());
    // Nor does the tab key stop there.
    for (QWidget* w = window->Edit1->nextInFocusChain(); w != window->Edit1; w = w->nextInFocusChain())
        EXPECT_NE(w == window->Edit2 && w->isEnabled(), true);
}

// Tab reaches a flat button; a click leaves the focus where it was.
TEST(WindowLayout, FlatButtonsTakeTheFocusFromTabNeverFromAClick) {
    // The policy is checked on all seven buttons, the real mouse press on SpeedButton1 alone.
    auto window = makeTestWindow();
    showAndActivate(*window);
    for (QToolButton* button : {window->SpeedButton1, window->SpeedButton2, window->SpeedButton3,
                                window->SpeedButton4, window->SpeedButton5, window->SpeedButton6,
                                window->SpeedButton7}) {
        SCOPED_TRACE(button->objectName().toStdString());
        // TabFocus leaves out the click part of Qt's StrongFocus, which would pull the focus out
        // of the product box at each press.
        EXPECT_EQ(button->focusPolicy(), Qt::TabFocus);
        EXPECT_TRUE(button->autoRaise());
    }
    window->Edit1->setFocus();
    ASSERT_TRUE(window->Edit1->hasFocus());
    // Pressed, and released off the button so that no inquiry runs.
    QTest::mousePress(window->SpeedButton1, Qt::LeftButton);
    EXPECT_TRUE(window->Edit1->hasFocus());
    EXPECT_FALSE(window->SpeedButton1->hasFocus());
    // The point counts from the button's own corner. A Qt button emits clicked only when the
    // release falls inside it.
    QTest::mouseRelease(window->SpeedButton1, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_TRUE(window->Edit1->hasFocus());
}

// The summary button needs a separate picture for its disabled state; the other checks fix the
// icon sizes and the caption's place beside the picture.
TEST(WindowLayout, ButtonPicturesAreDrawnWithADisabledLookForTheSummaryButton) {
    auto window = makeTestWindow();
    EXPECT_FALSE(window->SpeedButton1->icon().isNull());
    EXPECT_EQ(window->SpeedButton1->iconSize(), QSize(22, 22));
    EXPECT_EQ(window->SpeedButton1->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    const QIcon summary = window->SpeedButton2->icon();
    EXPECT_EQ(window->SpeedButton2->iconSize(), QSize(16, 16));
    EXPECT_EQ(summary.availableSizes(QIcon::Normal), QList<QSize>{QSize(16, 16)});
    // An ordinary Qt pixmap icon lists a size for Disabled only if a picture was added for that
    // mode. Without one, Qt would draw a greyed copy and this list would be empty.
    EXPECT_EQ(summary.availableSizes(QIcon::Disabled), QList<QSize>{QSize(16, 16)});
    // Compared as images, because QPixmap has no comparison of pixels.
    EXPECT_NE(summary.pixmap(16, QIcon::Normal).toImage(), summary.pixmap(16, QIcon::Disabled).toImage());
}

// QFontInfo reports the face actually used after substitution, so the family checks hold on a
// machine that lacks the requested font.
TEST(WindowLayout, FontsAndColours) {
    auto window = makeTestWindow();
    const QFont font = window->font();
    // The face of the program's dialogs, at the 13 pixels the window is laid out for.
    EXPECT_EQ(QFontInfo(font).family(), QFontInfo(QApplication::font()).family());
    EXPECT_EQ(QFontInfo(window->DBGrid1->horizontalHeader()->font()).family(), QFontInfo(QApplication::font()).family());
    // pixelSize is -1 for a font set in points, so this also demands that the size was given in
    // pixels.
    EXPECT_EQ(font.pixelSize(), 13);
    EXPECT_EQ(window->Label10->font().pixelSize(), 13);  // every control inherits it
    EXPECT_EQ(window->palette().color(QPalette::Window), window->palette().color(QPalette::Button));
    const QColor lightYellow(255, 255, 128);
    EXPECT_EQ(window->Edit1->palette().color(QPalette::Base), lightYellow);
    // Edit2 is disabled and is painted from the Disabled colour group; the same colour in the
    // active group would not show.
    EXPECT_EQ(window->Edit2->palette().color(QPalette::Disabled, QPalette::Base), lightYellow);
    // Guards against the yellow being set on the whole window and inherited by the other boxes.
    EXPECT_NE(window->Edit3->palette().color(QPalette::Base), lightYellow);
}

// The bevel is part of the geometry: its one-pixel line is why controls filling a panel start at
// 1, 1 and are two pixels smaller, while a grid filling a page starts at 0, 0.
TEST(WindowLayout, PanelsHaveARaisedBevelAndPagesNone) {
    auto window = makeTestWindow();
    for (ui::Panel* panel : window->findChildren<ui::Panel*>()) {
        SCOPED_TRACE(panel->objectName().toStdString());
        // Pages are the same class as the other panels, so only the object name tells them apart.
        if (panel->objectName().startsWith(QLatin1String("TabSheet"))) {
            EXPECT_EQ(panel->frameShape(), QFrame::NoFrame);
        } else {
            EXPECT_EQ(panel->frameShape(), QFrame::Panel);
            EXPECT_EQ(panel->frameShadow(), QFrame::Raised);
            EXPECT_EQ(panel->lineWidth(), 1);
        }
    }
}

TEST(WindowLayout, DataGridSettings) {
    auto window = makeTestWindow();
    for (grids::DataGrid* grid : {window->zebdbgrid1, window->zebdbgrid2, window->zebdbgrid3, window->zebdbgrid4,
                                  window->zebdbgrid5}) {
        SCOPED_TRACE(grid->objectName().toStdString());
        // The stripes are off, yet their colours must still be stored as given.
        EXPECT_FALSE(grid->zebra());
        EXPECT_EQ(grid->zebraColor(), 16776960u);
        EXPECT_EQ(grid->zebraFontColor(), 0xFF000008u);
    }
    EXPECT_FALSE(window->zebdbgrid3->showTitles());
    EXPECT_TRUE(window->zebdbgrid1->showTitles());
    // This list and the next together cover the eight data grids, so a new grid has to be added to
    // one of them.
    for (grids::DataGrid* grid : {window->zebdbgrid4, window->zebdbgrid5, window->DBGrid2, window->DBGrid3})
        EXPECT_TRUE(grid->isReadOnlyGrid()) << grid->objectName().toStdString();
    for (grids::DataGrid* grid : {window->zebdbgrid1, window->zebdbgrid2, window->zebdbgrid3, window->DBGrid1})
        EXPECT_FALSE(grid->isReadOnlyGrid()) << grid->objectName().toStdString();
}

TEST(WindowLayout, StringGridsStartWithTheirSizes) {
    auto window = makeTestWindow();
    EXPECT_EQ(window->StringGrid1->colCount(), 5);
    // The count includes row 0, which holds the titles, so one blank row lies below them.
    EXPECT_EQ(window->StringGrid1->rowCountCells(), 2);
    EXPECT_EQ(window->StringGrid1->colWidth(0), 64);
    EXPECT_EQ(window->StringGrid1->rowHeight(0), 24);
    for (grids::StringGrid* grid : {window->AdvStringGrid1, window->AdvStringGrid2}) {
        SCOPED_TRACE(grid->objectName().toStdString());
        EXPECT_EQ(grid->colCount(), 5);
        EXPECT_EQ(grid->rowCountCells(), 10);
        EXPECT_EQ(grid->rowHeight(1), 21);
        // This is the requested family, not the one substituted for it, so the check passes even
        // where Tahoma is not installed.
        EXPECT_EQ(grid->font().family(), QStringLiteral("Tahoma"));
        EXPECT_EQ(grid->font().pixelSize(), 13);
    }
}

// Also checks that the two groups are independent of each other and that an index of -1 leaves no
// item chosen.
TEST(WindowLayout, RecentOrAllChoosesRecentAtFirst) {
    auto window = makeTestWindow();
    for (ui::RadioGroup* group : {window->RadioGroup1, window->RadioGroup2}) {
        SCOPED_TRACE(group->objectName().toStdString());
        EXPECT_EQ(group->items(), (QStringList{QStringLiteral("最近資料"), QStringLiteral("所有資料")}));
        EXPECT_EQ(group->columns(), 2);
        EXPECT_EQ(group->itemIndex(), 0);
        // Two columns side by side in one row.
        EXPECT_EQ(group->button(0)->y(), group->button(1)->y());
        EXPECT_LT(group->button(0)->x(), group->button(1)->x());
    }
    window->RadioGroup1->setItemIndex(1);
    EXPECT_EQ(window->RadioGroup1->itemIndex(), 1);
    // Choosing in one group must not disturb the other, although both belong to the same window.
    EXPECT_EQ(window->RadioGroup2->itemIndex(), 0);
    window->RadioGroup1->setItemIndex(-1);
    EXPECT_EQ(window->RadioGroup1->itemIndex(), -1);
}

// Works on a bare panel, so the numbers depend on the alignment rules alone. Top and bottom
// controls keep their height and take the full width, a left one keeps its width and takes the
// height between them, and the client gets what remains. The children belong to the panel, which
// deletes those still alive at the end.
TEST(WindowLayout, ControlsOfAPanelFollowTheirAlignment) {
    ui::Panel panel;
    panel.resize(200, 100);
    auto* top = new QWidget(&panel);
    // Only the height of 20 survives the alignment; the place and the width are replaced.
    top->setGeometry(50, 50, 10, 20);
    ui::Panel::setAlign(top, ui::Panel::Align::Top);
    auto* bottom = new QWidget(&panel);
    bottom->setGeometry(0, 0, 10, 15);
    ui::Panel::setAlign(bottom, ui::Panel::Align::Bottom);
    auto* left = new QWidget(&panel);
    left->setGeometry(0, 0, 30, 5);
    ui::Panel::setAlign(left, ui::Panel::Align::Left);
    auto* client = new QWidget(&panel);
    // Given no size beforehand, because a client's whole rectangle comes from the panel.
    ui::Panel::setAlign(client, ui::Panel::Align::Client);
    auto* loose = new QWidget(&panel);
    loose->setGeometry(7, 8, 9, 10);

    // Inside the one-pixel bevel: 198 x 98 from 1, 1.
    EXPECT_EQ(top->geometry(), QRect(1, 1, 198, 20));
    // From the lower edge: 100 less 1 of bevel and 15 of height gives 84. No events have run so
    // far, so the alignment has to take effect at once.
    EXPECT_EQ(bottom->geometry(), QRect(1, 84, 198, 15));
    // From 21, below the top control, down to 84 is 63.
    EXPECT_EQ(left->geometry(), QRect(1, 21, 30, 63));
    // Starts after the bevel and the left control, 1 + 30 = 31, and runs to 199, which makes 168.
    EXPECT_EQ(client->geometry(), QRect(31, 21, 168, 63));
    EXPECT_EQ(loose->geometry(), QRect(7, 8, 9, 10));

    // The children also received their room before this, so a control merely not shown yet must
    // not be treated like one hidden on purpose.
    showAndActivate(panel);
    panel.resize(300, 50);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.width() == 300; }, 2000));
    EXPECT_EQ(top->geometry(), QRect(1, 1, 298, 20));
    EXPECT_EQ(bottom->geometry(), QRect(1, 34, 298, 15));
    // The bottom control now starts at 50 - 1 - 15 = 34, leaving 34 - 21 = 13 in height; the width
    // is 299 - 31 = 268.
    EXPECT_EQ(client->geometry(), QRect(31, 21, 268, 13));
    EXPECT_EQ(loose->geometry(), QRect(7, 8, 9, 10));

    // A control hidden on purpose, or gone, gives its room to the others.
    top->hide();
    // With the top control hidden, the room runs from 1 to 34, hence 33.
    EXPECT_EQ(left->geometry(), QRect(1, 1, 30, 33));
    // Deleting a child takes it out of its parent, and the panel has to lay out again without
    // touching the deleted control.
    delete bottom;
    EXPECT_EQ(client->geometry(), QRect(31, 1, 268, 48));
    // A new height of a top control moves what lies below it.
    top->show();
    // The height changes from outside with no new setAlign, so the panel must react to a child's
    // own resize. The client then starts at 1 + 10 = 11 and keeps 49 - 11 = 38.
    top->resize(top->width(), 10);
    EXPECT_EQ(top->geometry(), QRect(1, 1, 298, 10));
    EXPECT_EQ(client->geometry(), QRect(31, 11, 268, 38));
}

}  // namespace
