#include "ui/keyboard.h"

#include "ui/form_orlimar.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QShortcut>
#include <QTabWidget>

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
    // Tab leaves a grid for the next control; the arrows move between cells.
    for (QAbstractItemView* grid : w.findChildren<QAbstractItemView*>())
        if (tabs.isAncestorOf(grid)) grid->setTabKeyNavigation(false);
    QObject::connect(w.Edit_Year, &QLineEdit::returnPressed, &w, &FormOrlimar::SpeedButton7Click);
}

}  // namespace ui
