#include "ui/keyboard.h"

#include "ui/form_orlimar.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>

namespace ui {

namespace {

// The next enabled tab in that direction, round the end.
void stepTab(QTabWidget& tabs, int step) {
    const int n = tabs.count();
    for (int i = 1; i < n; ++i) {
        const int index = ((tabs.currentIndex() + step * i) % n + n) % n;
        if (tabs.isTabEnabled(index)) {
            tabs.setCurrentIndex(index);
            return;
        }
    }
}

void onKeys(FormOrlimar& w, std::initializer_list<QKeySequence> keys, const std::function<void()>& action) {
    for (const QKeySequence& k : keys) {
        auto* shortcut = new QShortcut(k, &w);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, &w, action);
    }
}

// A flat button with the keyboard focus is pressed by Enter as by Space.
class EnterPresses : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || (key != Qt::Key_Return && key != Qt::Key_Enter)) return false;
        button->animateClick();
        return true;
    }
};

// Presses a button as a click does, when it can be pressed at all.
void press(QAbstractButton* button) {
    if (button && button->isEnabled() && button->isVisibleTo(button->window())) button->click();
}

}  // namespace

void wireKeyboard(FormOrlimar& w) {
    onKeys(w, {QKeySequence(Qt::CTRL | Qt::Key_L), QKeySequence(Qt::ALT | Qt::Key_D)}, [&w] {
        w.Edit1->setFocus(Qt::ShortcutFocusReason);
        w.Edit1->selectAll();
    });
    QTabWidget& tabs = *w.PageControl1;
    onKeys(w, {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
           [&tabs] { stepTab(tabs, 1); });
    onKeys(w, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::Key_Backtab),
               QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
           [&tabs] { stepTab(tabs, -1); });
    // F5 presses the open tab's own query button, F6 its 圖表.
    onKeys(w, {QKeySequence(Qt::Key_F5)}, [&w] { press(w.refreshButton(w.PageControl1->currentIndex())); });
    onKeys(w, {QKeySequence(Qt::Key_F6)}, [&w] {
        const QWidget* page = w.PageControl1->currentWidget();
        if (page == w.TabSheet5) press(w.SummaryChartButton);
        if (page == w.TabSheet10) press(w.ChartButton);
    });
    // Each flat button, a stop of Tab, says its key.
    auto* enter = new EnterPresses(&w);
    for (QToolButton* button : w.findChildren<QToolButton*>())
        if (button->focusPolicy() & Qt::TabFocus) button->installEventFilter(enter);
    struct Tip {
        QToolButton* button;
        const char* text;
    };
    for (const Tip& tip : {Tip{w.SpeedButton1, "查詢這一頁 (F5；商品編號中按 Enter 亦同)"},
                           Tip{w.SpeedButton6, "只查選定的分倉 (F5)"},
                           Tip{w.SpeedButton2, "檢視資料 (F5)"},
                           Tip{w.SummaryChartButton, "庫存與平均成本圖表 (F6)"},
                           Tip{w.SpeedButton3, "展示存量明細 (F5)"},
                           Tip{w.SpeedButton4, "查詢採購記錄 (F5)"},
                           Tip{w.SpeedButton5, "查詢銷售訂單 (F5)"},
                           Tip{w.SpeedButton7, "查詢這一年 (F5；年份中按 Enter 亦同)"},
                           Tip{w.ChartButton, "月份銷售圖表 (F6)"}})
        tip.button->setToolTip(QString::fromUtf8(tip.text));
    // Tab leaves a grid for the next control; the arrows move between cells.
    for (QAbstractItemView* grid : w.findChildren<QAbstractItemView*>())
        if (tabs.isAncestorOf(grid)) grid->setTabKeyNavigation(false);
    QObject::connect(w.Edit_Year, &QLineEdit::returnPressed, &w, &FormOrlimar::SpeedButton7Click);
}

}  // namespace ui
