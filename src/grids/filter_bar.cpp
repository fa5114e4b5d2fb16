/*
 * Builds the bar with a text box and two date boxes, reports what is typed in them and fits the
 * bar into the grid's frame. Each edit goes out as criteriaChanged(), and the listener reads the
 * boxes through criteria(); the bar filters nothing itself. Showing or hiding it makes the grid
 * run updateGeometries(), from which layOutFilterBar() moves the titles, rows and viewport down.
 * The bar's hidden state decides whether room is taken, so it is changed before that call.
 */
#include "grids/filter_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

namespace grids {

namespace {

constexpr int kBarHeight = 27;

QLineEdit* dateBox(QWidget* parent, const char* name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setPlaceholderText(QStringLiteral("YYYY/MM/DD"));
    box->setToolTip(QStringLiteral("20260601、2026/6/1、2026-06-01、2026/06（整月）或民國 115/06/01"));
    // Limits only the characters and the length, ten being enough for 2026-06-01. Whether the text
    // is a date is decided by isDateBoundValid() on each change.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(R"([0-9/.\-]{0,10})")), box));
    // A text that is no date turns the box red; it then bounds nothing.
    QObject::connect(box, &QLineEdit::textChanged, box, [box](const QString& text) {
        const bool valid = isDateBoundValid(text);
        box->setProperty("invalidDate", !valid);
        box->setStyleSheet(valid ? QString() : QStringLiteral("QLineEdit { background: #ffc8c8; color: #8b0000; }"));
        box->setToolTip(valid ? QStringLiteral("20260601、2026/6/1、2026-06-01、2026/06（整月）或民國 115/06/01")
                              : QStringLiteral("看不懂的日期，未套用：請輸入 20260601、2026/6/1、2026/06 或 115/06/01"));
    });
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000/00/00")) + 16);
    return box;
}

}  // namespace

// The boxes are created in the order of the members in the header, and the Tab key visits them in
// that order: text, from, to.
FilterBar::FilterBar(QTableView* grid)
    : QFrame(grid), grid_(grid), text_(new QLineEdit(this)), dateLabel_(new QLabel(this)),
      from_(dateBox(this, "FilterFrom")), dash_(new QLabel(this)), to_(dateBox(this, "FilterTo")),
      close_(new QToolButton(this)) {
    setObjectName(QStringLiteral("FilterBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* label = new QLabel(QStringLiteral("篩選"), this);
    text_->setObjectName(QStringLiteral("FilterText"));
    text_->setClearButtonEnabled(true);
    dateLabel_->setText(QStringLiteral("日期"));
    dash_->setText(QStringLiteral("～"));
    close_->setObjectName(QStringLiteral("FilterClose"));
    close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close_->setToolTip(QStringLiteral("取消篩選 (Esc)"));
    close_->setAutoRaise(true);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 2, 2);
    row->setSpacing(6);
    row->addWidget(label);
    row->addWidget(text_, 1);
    row->addSpacing(8);
    row->addWidget(dateLabel_);
    row->addWidget(from_);
    row->addWidget(dash_);
    row->addWidget(to_);
    row->addWidget(close_);

    // The three boxes share one signal, so a listener reads the whole criteria anew instead of
    // tracking single boxes. The event filter catches Esc in each.
    for (QLineEdit* box : {text_, from_, to_}) {
        connect(box, &QLineEdit::textChanged, this, &FilterBar::criteriaChanged);
        box->installEventFilter(this);
    }
    connect(close_, &QToolButton::clicked, this, &FilterBar::closeRequested);
    hide();
}

// isHidden() looks at the box alone, so the dates still count while the bar itself is not on
// screen; isVisible() would drop them.
RowCriteria FilterBar::criteria() const {
    RowCriteria c;
    c.text = text_->text();
    if (!from_->isHidden()) {  // a grid without a date column has no range
        c.fromDate = from_->text();
        c.toDate = to_->text();
    }
    return c;
}

void FilterBar::clear() {
    // Blocks only the bar's own signals: three clears would otherwise send up to three
    // criteriaChanged(). The boxes still signal, so their date check runs, but the caller must act
    // on the emptied criteria itself.
    const QSignalBlocker quiet(this);
    text_->clear();
    from_->clear();
    to_->clear();
}

// Also switches the range on or off in criteria(), which looks at whether the from box is hidden.
void FilterBar::setDateBoxesShown(bool shown) {
    for (QWidget* w : std::initializer_list<QWidget*>{dateLabel_, from_, dash_, to_}) w->setHidden(!shown);
}

void FilterBar::showAbove() {
    if (!isHidden()) return;
    show();
    raise();
    // updateGeometries() is a protected slot, so it is called by name; being virtual, it reaches
    // the grid's own override.
    QMetaObject::invokeMethod(grid_, "updateGeometries");
}

void FilterBar::hideAndRestore() {
    if (isHidden()) return;
    // Hidden first: layOutFilterBar() then returns early and the base layout's margins stand.
    hide();
    QMetaObject::invokeMethod(grid_, "updateGeometries");
}

// With row headers 20 wide, titles 19 high and a frame starting at (1, 1), the margins are 20 and
// 46. The viewport starts at (21, 47), the titles at y 28 and the bar fills y 1 to 27, right above
// them.
void layOutFilterBar(QTableView& grid, const std::function<void(const QMargins&)>& setMargins) {
    auto* bar = grid.findChild<FilterBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar || bar->isHidden()) return;
    QHeaderView* titles = grid.horizontalHeader();
    QHeaderView* rows = grid.verticalHeader();
    const int titleHeight = titles->isHidden() ? 0 : titles->height();
    const int rowsWidth = rows->isHidden() ? 0 : rows->width();
    const QRect inside = grid.contentsRect();
    // In a frame lower than the bar, the bar shrinks to the frame's height.
    const int height = std::min(kBarHeight, inside.height());
    // Must come before the viewport's geometry is read below, because setting the margins moves
    // the viewport.
    setMargins(QMargins(rowsWidth, titleHeight + height, 0, 0));
    const QRect area = grid.viewport()->geometry();
    titles->setGeometry(area.left(), area.top() - titleHeight, area.width(), titleHeight);
    rows->setGeometry(area.left() - rowsWidth, area.top(), rowsWidth, area.height());
    // Beside the scroll bar, which runs the whole height of the frame.
    const QWidget* scroller = grid.verticalScrollBar()->parentWidget();
    // Without a visible scroll bar container the bar runs to the frame's inner edge. That is left
    // plus width, since QRect::right() lies one pixel short of it.
    const int right = scroller && scroller != &grid && scroller->isVisible() ? scroller->geometry().left()
                                                                              : inside.left() + inside.width();
    bar->setGeometry(inside.left(), inside.top(), right - inside.left(), height);
}

bool FilterBar::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        emit closeRequested();
        // Swallows the key, so that a dialog around the grid does not close on the same Esc.
        return true;
    }
    return false;
}

}  // namespace grids
