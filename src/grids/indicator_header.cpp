/*
 * Draws a narrow, fixed-width vertical header with a triangle on one row and turns left presses
 * into rowPressed(). A press does not move the mark itself: that happens only when setCurrentRow()
 * is called with the new row.
 */
#include "grids/indicator_header.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace grids {

IndicatorHeader::IndicatorHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Fixed);
    setMinimumSectionSize(1);
    setFixedWidth(kWidth);
}

QSize IndicatorHeader::sizeHint() const { return {kWidth, QHeaderView::sizeHint().height()}; }

void IndicatorHeader::setCurrentRow(int row) {
    if (row == currentRow_) return;
    currentRow_ = row;
    // The whole viewport is repainted because both the old row and the new one change.
    viewport()->update();
}

void IndicatorHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    // The style may leave a clip of its own behind.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (logicalIndex != currentRow_) return;
    // A small right-pointing triangle, as wide as the column allows.
    const int h = qMin(7, rect.height() - 4);
    // In a section 11 wide and 20 high, h is 7 and w is 4, so the corners lie at (3,6), (7,9) and
    // (3,12) from its top left.
    const int w = qMin((h + 1) / 2, rect.width() - 4);
    const int x = rect.left() + (rect.width() - w) / 2;
    const int y = rect.top() + (rect.height() - h) / 2;
    QPolygon mark({QPoint(x, y), QPoint(x + w, y + h / 2), QPoint(x, y + h - 1)});
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(palette().color(QPalette::WindowText));
    painter->setBrush(palette().color(QPalette::WindowText));
    painter->drawPolygon(mark);
    painter->restore();
}

void IndicatorHeader::mousePressEvent(QMouseEvent* event) {
    QHeaderView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    // Below the last row this gives -1, and no signal is sent.
    const int row = logicalIndexAt(event->position().toPoint().y());
    if (row >= 0) emit rowPressed(row);
}

}  // namespace grids
