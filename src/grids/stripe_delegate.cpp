#include "grids/stripe_delegate.h"

#include "grids/data_grid.h"

#include <QPainter>

namespace grids {

// A solid frame two pixels wide just inside the cell, in the colour of the
// grid's text (never the highlight's, which is near white): the keyboard's
// place shows at a glance against the rows around it, whatever the theme
// makes of the highlight (some a pale tint).
void drawFocusFrame(QPainter* painter, const QRect& rect, const QPalette& palette) {
    QPen pen(palette.color(QPalette::Text), 2, Qt::SolidLine);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(rect).adjusted(1, 1, -1, -1));
}

namespace {

constexpr int kTextInset = 2;  // text starts 2 pixels in from the side

}  // namespace

StripeDelegate::StripeDelegate(DataGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

QSize StripeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(grid_->defaultRowHeight());
    return s;
}

void StripeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QRect rect = option.rect;
    const QPalette& palette = grid_->palette();
    // Stripes belong to screen rows: the position below the top visible row,
    // whatever record it shows and whatever rows a filter hides above it.
    const int height = std::max(1, grid_->rowHeight(index.row()));
    const int dataRow = (grid_->rowViewportPosition(index.row()) + height / 2) / height;

    QColor background = palette.color(QPalette::Base);
    QColor textColor = palette.color(QPalette::Text);
    QFont font = grid_->font();
    if (grid_->zebra() && dataRow % 2 == 1) {
        background = colorFromValue(grid_->zebraColor());
        textColor = colorFromValue(grid_->zebraFontColor());
    }

    const db::FieldDef* field = grid_->columnField(index.column());
    if (field && grid_->cellColorHook()) grid_->cellColorHook()(grid_, *field, background, font, dataRow);

    // A value the user typed over is no value of the database: italic on a tint.
    if (grid_->isCellTyped(index.row(), index.column())) {
        background = typedCellColor();
        textColor = QColor(Qt::black);
        font.setItalic(true);
    }

    // The current cell is the selected one; with stripes on it keeps its
    // row's colours and only the focus rectangle marks it.
    const bool selected = index == grid_->currentIndex();
    const bool focused = grid_->hasFocus();
    if (selected && (focused || grid_->alwaysShowSelection()) && !grid_->zebra()) {
        background = palette.color(QPalette::Active, QPalette::Highlight);
        textColor = palette.color(QPalette::Active, QPalette::HighlightedText);
    }

    painter->save();
    painter->setClipRect(rect);
    painter->fillRect(rect, background);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty()) {
        const auto align = index.data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        const Qt::Alignment horizontal = (align & Qt::AlignHorizontal_Mask) ? (align & Qt::AlignHorizontal_Mask)
                                                                             : Qt::Alignment(Qt::AlignLeft);
        painter->setFont(font);
        painter->setPen(textColor);
        // Centred above the row line, so a line of Chinese keeps the air the
        // row height gives it above and below.
        const QRect textRect = rect.adjusted(kTextInset, 0, -kTextInset, -1);
        painter->drawText(textRect, int(horizontal | Qt::AlignVCenter | Qt::TextSingleLine), text);
    }
    if (selected && focused) {
        drawFocusFrame(painter, rect, palette);
    }
    painter->restore();
}

}  // namespace grids
