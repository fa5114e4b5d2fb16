// The window's controls: what each one is, where it sits and how it starts.
// Data components and event wiring are built elsewhere; this file only lays
// out the screen the clerk sees before any inquiry runs.
#include "grids/data_grid.h"
#include "grids/lookup_combo.h"
#include "grids/string_grid.h"
#include "inquiries/catalogue.h"
#include "ui/form_orlimar.h"
#include "ui/panel.h"
#include "ui/radio_group.h"

#include <QApplication>
#include <QGroupBox>
#include <QDate>
#include <QFontInfo>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

namespace ui {

namespace {

using Align = Panel::Align;

// --- fonts and colours -------------------------------------------------------

// The face the program's dialogs (message boxes, the file dialog) use, at
// the 13 pixels the window is laid out for: one sans face throughout, never
// a serif Ming face beside sans dialogs. Chinese comes from a sans face with
// Traditional forms where one is installed (the dialogs' own fallback may
// pick a Japanese one), a Ming face only where no other holds Chinese.
QFont windowFont(int pixelSize) {
    QFont font = QApplication::font();
    // The face the dialogs' family name resolves to ("Sans Serif" names no face of its own).
    font.setFamilies({QFontInfo(font).family(), QStringLiteral("Noto Sans CJK TC"), QStringLiteral("Noto Sans TC"),
                      QStringLiteral("Source Han Sans TC"), QStringLiteral("WenQuanYi Zen Hei"),
                      QStringLiteral("AR PL UMing TW")});
    font.setPixelSize(pixelSize);
    return font;
}

QFont tahomaFont(int pixelSize, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

constexpr quint32 kLightYellow = 8454143;  // red 255, green 255, blue 128

// The name box's text while disabled: dark enough to read (about 15:1 on the yellow).
QColor nameBoxTextColor() { return QColor(0x26, 0x26, 0x26); }
constexpr quint32 kAqua = 16776960;        // red 0, green 255, blue 255
constexpr quint32 kWindowText = 0xFF000008;

// --- button pictures, drawn here so the program ships no image files -------

QPixmap magnifierPicture() {
    QPixmap picture(22, 22);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(120, 72, 24), 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(14, 14), QPointF(19.5, 19.5));  // handle
    painter.setPen(QPen(QColor(48, 48, 48), 2));
    painter.setBrush(QColor(190, 225, 255));
    painter.drawEllipse(QPointF(9, 9), 6.5, 6.5);  // lens
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRectF(5, 5, 7, 7), 100 * 16, 80 * 16);  // glint
    return picture;
}

// A small sheet with a title row: "view the data".
QPixmap sheetPicture() {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QColor(64, 64, 64));
    painter.setBrush(Qt::white);
    painter.drawRect(1, 2, 13, 11);
    painter.fillRect(2, 3, 12, 3, QColor(0, 0, 160));
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(2, 9, 13, 9);
    painter.drawLine(6, 6, 6, 12);
    painter.drawLine(10, 6, 10, 12);
    return picture;
}

// The disabled look of a flat button's picture, as the classic toolkit makes
// it: the picture's dark pixels in grey, embossed with white one pixel down
// and right; light pixels drop out.
QPixmap disabledPicture(const QPixmap& picture) {
    const QImage source = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    QImage result(source.size(), QImage::Format_ARGB32);
    result.fill(Qt::transparent);
    const auto dark = [&](int x, int y) {
        const QRgb pixel = source.pixel(x, y);
        return qAlpha(pixel) >= 128 && qGray(pixel) < 192;
    };
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            if (dark(x, y) && x + 1 < result.width() && y + 1 < result.height())
                result.setPixel(x + 1, y + 1, qRgb(255, 255, 255));
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            if (dark(x, y)) result.setPixel(x, y, qRgb(128, 128, 128));
    return QPixmap::fromImage(result);
}

// --- the page control --------------------------------------------------------

// Tabs in one row 22 pixels high, and pages inset as the classic page control
// sets them: 4 pixels left, right and below, 24 from the top. An 804 x 400
// control thus has pages of 796 x 372, the size the pages are laid out for.
class PageControlStyle : public QProxyStyle {
public:
    static constexpr int kTabRowHeight = 22;

    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override {
        const QRect all = option->rect;
        switch (element) {
        case SE_TabWidgetTabBar: {
            int width = all.width() - 4;
            if (const auto* frame = qstyleoption_cast<const QStyleOptionTabWidgetFrame*>(option))
                width = std::min(width, frame->tabBarSize.width());
            return QRect(all.x() + 2, all.y(), std::max(width, 0), kTabRowHeight);
        }
        case SE_TabWidgetTabPane:
            return all.adjusted(0, kTabRowHeight - 1, 0, 0);
        case SE_TabWidgetTabContents:
            return all.adjusted(4, kTabRowHeight + 2, -4, -4);
        case SE_TabWidgetLeftCorner:
        case SE_TabWidgetRightCorner:
            return {};
        default:
            return QProxyStyle::subElementRect(element, option, widget);
        }
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_TabBarTab) result.setHeight(kTabRowHeight);
        return result;
    }
};

// Qt sizes only the current page of a tab widget; the classic control sizes
// every page, and the window's pages are laid out as soon as they exist.
class PageControl : public QTabWidget {
public:
    explicit PageControl(QWidget* parent) : QTabWidget(parent) {
        auto* style = new PageControlStyle;
        style->setParent(this);
        setStyle(style);
        tabBar()->setStyle(style);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QTabWidget::resizeEvent(event);
        placePages();
    }
    void tabInserted(int index) override {
        QTabWidget::tabInserted(index);
        placePages();
    }

private:
    void placePages() {
        QStyleOptionTabWidgetFrame option;
        initStyleOption(&option);
        const QRect contents = style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this);
        // A tab widget not yet shown leaves its page area unplaced until it is.
        if (!isVisible())
            if (auto* stack = findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly))
                setGeometryNow(stack, contents);
        for (int i = 0; i < count(); ++i) setGeometryNow(widget(i), QRect(QPoint(0, 0), contents.size()));
    }
};

// --- making controls ---------------------------------------------------------

template <class Widget>
Widget* named(Widget* widget, const char* name, const QRect& geometry) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

Panel* makePanel(QWidget* parent, const char* name, const QRect& geometry, Align align,
                 Panel::Bevel bevel = Panel::Bevel::Raised) {
    auto* panel = named(new Panel(parent, bevel), name, geometry);
    Panel::setAlign(panel, align);
    return panel;
}

QLineEdit* makeEdit(QWidget* parent, const char* name, const QRect& geometry, const QString& text) {
    auto* edit = named(new QLineEdit(parent), name, geometry);
    edit->setText(text);
    edit->setCursorPosition(0);
    return edit;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QRect& geometry, const QString& text) {
    return named(new QLabel(text, parent), name, geometry);
}

// A flat push button: raised only under the mouse. Tab reaches it; a click
// leaves the focus where it was (in the product box, say).
QToolButton* makeSpeedButton(QWidget* parent, const char* name, const QRect& geometry, const QString& caption) {
    auto* button = named(new QToolButton(parent), name, geometry);
    button->setText(caption);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

void setPicture(QToolButton* button, const QIcon& icon, int size) {
    button->setIcon(icon);
    button->setIconSize(QSize(size, size));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

QGroupBox* makeGroupBox(QWidget* parent, const char* name, const QRect& geometry, const QString& caption) {
    return named(new QGroupBox(caption, parent), name, geometry);
}

// The choice between the most recent rows of a list and all of them.
RadioGroup* makeRecentOrAll(QWidget* parent, const char* name) {
    auto* group = named(new RadioGroup(parent), name, QRect(6, 1, 196, 33));
    group->setTitle(QString());
    group->setColumns(2);
    group->setItems({QStringLiteral("最近資料"), QStringLiteral("所有資料")});
    group->setItemIndex(0);
    return group;
}

grids::DataGrid* makeDataGrid(QWidget* parent, const char* name, const QRect& geometry) {
    auto* grid = named(new grids::DataGrid(parent), name, geometry);
    grid->setTitleFont(windowFont(13));
    Panel::setAlign(grid, Align::Client);
    return grid;
}

// The striped grids keep their stripes off, so they paint like plain grids;
// the colours are set all the same.
grids::DataGrid* makeStripedGrid(QWidget* parent, const char* name, const QRect& geometry) {
    auto* grid = makeDataGrid(parent, name, geometry);
    grid->setZebraColor(kAqua);
    grid->setZebraFontColor(kWindowText);
    grid->setZebra(false);
    return grid;
}

// The yearly-sales grids: Tahoma, bold fixed cells, rows 21 pixels high.
grids::StringGrid* makeYearGrid(QWidget* parent, const char* name, const QRect& geometry) {
    auto* grid = named(new grids::StringGrid(5, 10, parent), name, geometry);
    grid->setFont(tahomaFont(13, false));
    grid->setFixedFont(tahomaFont(11, true));
    grid->setDefaultColWidth(64);
    grid->setDefaultRowHeight(21);
    grid->setNumericColumns({1, 2, 3, 4, 5});  // the figures beside the month or day
    Panel::setAlign(grid, Align::Client);
    return grid;
}

// A strip of fixed height whose contents scroll sideways when the window is
// narrower than they are (the store-sales figures at 600 pixels), growing by
// the scroll bar's height while it shows so that nothing is cut.
class SidewaysScroller : public QScrollArea {
public:
    SidewaysScroller(QWidget* parent, QWidget* contents, int contentsWidth) : QScrollArea(parent) {
        setObjectName(contents->objectName() + QStringLiteral("Scroller"));
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);  // Tab goes to the controls inside
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setGeometry(contents->geometry());
        height_ = contents->height();
        contents->setMinimumWidth(contentsWidth);
        contents->setFixedHeight(height_);
        setWidgetResizable(true);
        setWidget(contents);
        setViewportMargins(0, 0, 0, 0);  // lays the viewport out now, not once first shown
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        const int wanted = height_ + (width() < widget()->minimumWidth() ? horizontalScrollBar()->sizeHint().height() : 0);
        // Outside the panel's own placing, which this resize may be part of.
        if (wanted != height())
            QMetaObject::invokeMethod(this, [this, wanted] { resize(width(), wanted); }, Qt::QueuedConnection);
    }

private:
    int height_ = 0;
};

}  // namespace

void FormOrlimar::buildControls() {
    // --- the window ---
    setWindowTitle(QStringLiteral("FormOrlimar"));
    setFont(windowFont(13));
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, windowPalette.color(QPalette::Button));
    setPalette(windowPalette);
    resize(806, 461);
    if (QScreen* desktop = screen()) move(desktop->availableGeometry().center() - rect().center());
    Panel::keepAligned(this);

    Panel1 = makePanel(this, "Panel1", QRect(0, 0, 806, 39), Align::Top);
    Panel2 = makePanel(this, "Panel2", QRect(0, 39, 806, 402), Align::Client);
    Panel3 = makePanel(this, "Panel3", QRect(0, 441, 806, 20), Align::Bottom);

    // --- product bar ---
    QPalette yellow;
    yellow.setColor(QPalette::Base, grids::colorFromValue(kLightYellow));  // every colour group, disabled too
    Edit1 = makeEdit(Panel1, "Edit1", QRect(16, 8, 153, 21), QStringLiteral("Edit1"));
    Edit1->setPalette(yellow);
    Edit1->setToolTip(QStringLiteral("商品編號、條碼或暫時編號；Enter 查詢 (Ctrl+L 或 Alt+D 從任何地方回到這裡)"));
    // Empty until a product's name is known: never a placeholder a clerk could take for a name.
    Edit2 = makeEdit(Panel1, "Edit2", QRect(168, 8, 281, 21), QString());
    // The name box stays disabled, but the name is where a clerk confirms the
    // product: its text keeps a contrast of well over 4.5:1 on the yellow.
    QPalette nameBox = yellow;
    nameBox.setColor(QPalette::Disabled, QPalette::Text, nameBoxTextColor());
    Edit2->setPalette(nameBox);
    Edit2->setEnabled(false);
    SpeedButton1 = makeSpeedButton(Panel1, "SpeedButton1", QRect(449, 3, 73, 32), QStringLiteral("查詢"));
    setPicture(SpeedButton1, QIcon(magnifierPicture()), 22);
    // Finding a product by a part of its name, id or barcode (F3, Ctrl+F).
    SearchButton = makeSpeedButton(Panel1, "SearchButton", QRect(524, 3, 73, 32), QStringLiteral("找商品"));
    SearchButton->setToolTip(QStringLiteral("依名稱、編號或條碼找商品 (F3)"));
    // Narrower than this, the product bar's buttons would leave the window.
    setMinimumSize(SearchButton->geometry().right() + 4, 300);

    // --- the ten tabs ---
    PageControl1 = named(new PageControl(Panel2), "PageControl1", QRect(1, 1, 804, 400));
    Panel::setAlign(PageControl1, Align::Client);
    struct Tab {
        QWidget* FormOrlimar::*page;
        const char* name;
    };
    const Tab tabs[] = {
        {&FormOrlimar::TabSheet1, "TabSheet1"}, {&FormOrlimar::TabSheet2, "TabSheet2"},
        {&FormOrlimar::TabSheet3, "TabSheet3"}, {&FormOrlimar::TabSheet4, "TabSheet4"},
        {&FormOrlimar::TabSheet5, "TabSheet5"}, {&FormOrlimar::TabSheet6, "TabSheet6"},
        {&FormOrlimar::TabSheet7, "TabSheet7"}, {&FormOrlimar::TabSheet8, "TabSheet8"},
        {&FormOrlimar::TabSheet9, "TabSheet9"}, {&FormOrlimar::TabSheet10, "TabSheet10"},
    };
    for (const Tab& tab : tabs) {
        auto* page = named(new Panel(PageControl1, Panel::Bevel::None), tab.name, QRect(0, 0, 796, 372));
        PageControl1->addTab(page, inquiries::tabCaption(PageControl1->count()));
        this->*tab.page = page;
    }
    PageControl1->setCurrentWidget(TabSheet1);
    const QRect wholePage(0, 0, 796, 372);

    // --- tabs 0 and 1: receiving and sales documents ---
    zebdbgrid1 = makeStripedGrid(TabSheet1, "zebdbgrid1", wholePage);
    zebdbgrid2 = makeStripedGrid(TabSheet2, "zebdbgrid2", wholePage);

    // --- tab 2: store sales ---
    Panel4 = makePanel(TabSheet3, "Panel4", QRect(0, 0, 796, 144), Align::Top);
    Label10 = makeLabel(Panel4, "Label10", QRect(21, 16, 56, 13), QStringLiteral("分倉選擇"));
    wwDBLookupCombo1 = named(new grids::LookupCombo(Panel4), "wwDBLookupCombo1", QRect(84, 12, 121, 21));
    wwDBLookupCombo1->setListColumns({{QStringLiteral("STOCK_ID"), 10}, {QStringLiteral("STOCK_NAME"), 20}});
    wwDBLookupCombo1->setLookupField(QStringLiteral("STOCK_ID"));
    wwDBLookupCombo1->setDropDownCount(8);
    SpeedButton6 = makeSpeedButton(Panel4, "SpeedButton6", QRect(205, 11, 63, 22), QStringLiteral("門市查詢"));

    GroupBox1 = makeGroupBox(Panel4, "GroupBox1", QRect(16, 36, 227, 100), QStringLiteral("今日銷售"));
    Label1 = makeLabel(GroupBox1, "Label1", QRect(16, 26, 26, 13), QStringLiteral("數量"));
    Label2 = makeLabel(GroupBox1, "Label2", QRect(16, 51, 26, 13), QStringLiteral("金額"));
    Label3 = makeLabel(GroupBox1, "Label3", QRect(17, 73, 39, 13), QStringLiteral("均單價"));
    Edit3 = makeEdit(GroupBox1, "Edit3", QRect(83, 21, 121, 21), QStringLiteral("Edit3"));
    Edit4 = makeEdit(GroupBox1, "Edit4", QRect(83, 46, 121, 21), QStringLiteral("Edit4"));
    Edit5 = makeEdit(GroupBox1, "Edit5", QRect(83, 69, 121, 21), QStringLiteral("Edit5"));

    GroupBox2 = makeGroupBox(Panel4, "GroupBox2", QRect(256, 36, 227, 100), QStringLiteral("本月銷售"));
    Label4 = makeLabel(GroupBox2, "Label4", QRect(16, 23, 26, 13), QStringLiteral("數量"));
    Label5 = makeLabel(GroupBox2, "Label5", QRect(16, 48, 26, 13), QStringLiteral("金額"));
    Label6 = makeLabel(GroupBox2, "Label6", QRect(17, 73, 39, 13), QStringLiteral("均單價"));
    Edit6 = makeEdit(GroupBox2, "Edit6", QRect(72, 20, 121, 21), QStringLiteral("Edit6"));
    Edit7 = makeEdit(GroupBox2, "Edit7", QRect(72, 45, 121, 21), QStringLiteral("Edit7"));
    Edit8 = makeEdit(GroupBox2, "Edit8", QRect(72, 69, 121, 21), QStringLiteral("Edit8"));

    GroupBox3 = makeGroupBox(Panel4, "GroupBox3", QRect(496, 36, 227, 100), QStringLiteral("90天銷售"));
    Label7 = makeLabel(GroupBox3, "Label7", QRect(16, 23, 26, 13), QStringLiteral("數量"));
    Label8 = makeLabel(GroupBox3, "Label8", QRect(16, 48, 26, 13), QStringLiteral("金額"));
    Label9 = makeLabel(GroupBox3, "Label9", QRect(17, 73, 39, 13), QStringLiteral("均單價"));
    Edit9 = makeEdit(GroupBox3, "Edit9", QRect(72, 20, 121, 21), QStringLiteral("Edit9"));
    Edit10 = makeEdit(GroupBox3, "Edit10", QRect(72, 45, 121, 21), QStringLiteral("Edit10"));
    Edit11 = makeEdit(GroupBox3, "Edit11", QRect(72, 69, 121, 21), QStringLiteral("Edit11"));

    // The figures scroll sideways rather than being cut in a narrow window.
    Panel::setAlign(Panel4, Align::None);
    auto* figures = new SidewaysScroller(TabSheet3, Panel4, GroupBox3->geometry().right() + 1 + 16);
    Panel::setAlign(figures, Align::Top);
    zebdbgrid3 = makeStripedGrid(TabSheet3, "zebdbgrid3", QRect(0, 144, 796, 228));
    zebdbgrid3->setShowTitles(false);

    // --- tab 3: transfer requests ---
    zebdbgrid4 = makeStripedGrid(TabSheet4, "zebdbgrid4", wholePage);
    zebdbgrid4->setReadOnlyGrid(true);

    // --- tab 4: stock movement summary ---
    Panel5 = makePanel(TabSheet5, "Panel5", QRect(0, 0, 796, 41), Align::Top);
    SpeedButton2 = makeSpeedButton(Panel5, "SpeedButton2", QRect(10, 3, 89, 32), QStringLiteral("檢視資料"));
    const QPixmap sheet = sheetPicture();
    QIcon sheetIcon(sheet);
    sheetIcon.addPixmap(disabledPicture(sheet), QIcon::Disabled);
    setPicture(SpeedButton2, sheetIcon, 16);
    SummaryChartButton = makeSpeedButton(Panel5, "SummaryChartButton", QRect(103, 3, 60, 32), QStringLiteral("圖表"));
    StringGrid1 = named(new grids::StringGrid(5, 2, TabSheet5), "StringGrid1", QRect(0, 41, 796, 331));
    StringGrid1->setNumberAlignment(true);  // figures line up as in the data grids
    StringGrid1->setDefaultColWidth(64);
    StringGrid1->setDefaultRowHeight(24);
    Panel::setAlign(StringGrid1, Align::Client);
    StringGrid1->setNumericColumns({3, 4, 5, 6, 7});  // 數量加減 to 期末成本

    // --- tab 5: stock ledger ---
    Panel6 = makePanel(TabSheet6, "Panel6", QRect(0, 0, 796, 31), Align::Top);
    SpeedButton3 = makeSpeedButton(Panel6, "SpeedButton3", QRect(4, 2, 69, 27), QStringLiteral("展示"));
    Panel7 = makePanel(TabSheet6, "Panel7", QRect(0, 31, 796, 341), Align::Client);
    DBGrid1 = makeDataGrid(Panel7, "DBGrid1", QRect(1, 1, 794, 339));

    // --- tab 6: purchase history ---
    Panel8 = makePanel(TabSheet7, "Panel8", QRect(0, 0, 796, 41), Align::Top);
    RadioGroup1 = makeRecentOrAll(Panel8, "RadioGroup1");
    SpeedButton4 = makeSpeedButton(Panel8, "SpeedButton4", QRect(210, 6, 72, 29), QStringLiteral("查詢"));
    Panel9 = makePanel(TabSheet7, "Panel9", QRect(0, 41, 796, 331), Align::Client);
    DBGrid2 = makeDataGrid(Panel9, "DBGrid2", QRect(1, 1, 794, 329));
    DBGrid2->setReadOnlyGrid(true);

    // --- tab 7: transfers between warehouses ---
    zebdbgrid5 = makeStripedGrid(TabSheet8, "zebdbgrid5", wholePage);
    zebdbgrid5->setReadOnlyGrid(true);

    // --- tab 8: sales orders ---
    Panel10 = makePanel(TabSheet9, "Panel10", QRect(0, 0, 796, 41), Align::Top);
    RadioGroup2 = makeRecentOrAll(Panel10, "RadioGroup2");
    SpeedButton5 = makeSpeedButton(Panel10, "SpeedButton5", QRect(210, 6, 72, 29), QStringLiteral("查詢"));
    DBGrid3 = makeDataGrid(TabSheet9, "DBGrid3", QRect(0, 41, 796, 331));
    DBGrid3->setReadOnlyGrid(true);

    // --- tab 9: yearly sales ---
    Panel11 = makePanel(TabSheet10, "Panel11", QRect(0, 0, 796, 41), Align::Top);
    Edit_Year = makeEdit(Panel11, "Edit_Year", QRect(9, 9, 40, 21),
                         QString::number(options_.clock ? options_.clock().year() : QDate::currentDate().year()));
    Edit_Year->setToolTip(QStringLiteral("年份；Enter 查詢"));
    SpeedButton7 = makeSpeedButton(Panel11, "SpeedButton7", QRect(53, 9, 39, 22), QStringLiteral("查詢"));
    ChartButton = makeSpeedButton(Panel11, "ChartButton", QRect(96, 9, 39, 22), QStringLiteral("圖表"));
    Panel12 = makePanel(TabSheet10, "Panel12", QRect(0, 41, 379, 331), Align::Left);
    Panel12->setCaption(QStringLiteral("Panel12"));
    AdvStringGrid1 = makeYearGrid(Panel12, "AdvStringGrid1", QRect(1, 1, 377, 329));
    AdvStringGrid1->setNumberAlignment(true);
    Panel13 = makePanel(TabSheet10, "Panel13", QRect(379, 41, 417, 331), Align::Client);
    Panel13->setCaption(QStringLiteral("Panel13"));
    AdvStringGrid2 = makeYearGrid(Panel13, "AdvStringGrid2", QRect(1, 1, 415, 329));
    AdvStringGrid2->setNumberAlignment(true);
}

}  // namespace ui
