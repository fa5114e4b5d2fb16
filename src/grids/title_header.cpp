/*
 * Tells a click on a title from a drag of a column edge. The press notes whether it began on a
 * resize handle, and a section resized while the button is down marks it as a resize too. The
 * release then reports the title only if neither happened and the pointer is still inside the
 * header.
 */
#include "grids/title_header.h"

#include <QMouseEvent>
#include <QStyle>

namespace grids {

TitleHeader::TitleHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    // A click must not select the column: it is the owner's to act on.
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionsMovable(false);
    setSectionResizeMode(QHeaderView::Interactive);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Widths set by code raise this signal as well; pressed_ keeps those out.
    connect(this, &QHeaderView::sectionResized, this, [this] {
        if (pressed_) resizing_ = true;
    });
}

// The same band at the edges of a section in which the header starts a resize.
bool TitleHeader::onResizeHandle(int x) const {
    const int section = logicalIndexAt(x);
    if (section < 0) return false;
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    const int left = sectionViewportPosition(section);
    const int right = left + sectionSize(section);
    if (x > right - grip) return sectionResizeMode(section) == QHeaderView::Interactive;
    // The left edge resizes the nearest visible section before this one, so hidden ones are
    // skipped; the first visible section has none.
    if (x < left + grip) {
        for (int v = visualIndex(section) - 1; v >= 0; --v) {
            const int l = logicalIndex(v);
            if (!isSectionHidden(l)) return sectionResizeMode(l) == QHeaderView::Interactive;
        }
    }
    return false;
}

void TitleHeader::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        resizing_ = onResizeHandle(event->position().toPoint().x());
    }
    QHeaderView::mousePressEvent(event);
}

void TitleHeader::mouseReleaseEvent(QMouseEvent* event) {
    // The base class goes first, while pressed_ still holds, so a last resize it reports still
    // counts.
    QHeaderView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !pressed_) return;
    const bool wasResize = resizing_;
    pressed_ = false;
    resizing_ = false;
    const QPoint pos = event->position().toPoint();
    if (wasResize || !rect().contains(pos)) return;
    const int section = logicalIndexAt(pos.x());
    if (section >= 0) emit titleReleased(section);
}

}  // namespace grids
