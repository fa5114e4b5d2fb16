/*
 * Paints each cell of a string grid from the grid's palette and fonts, asking the grid whether the
 * cell is fixed. Colours and font are chosen first, then background, edge, text and focus frame
 * are laid over one another in that order. Row and column selection never shows on fixed cells.
 */
#include "grids/fixed_cell_delegate.h"

#include "grids/string_grid.h"
#include "grids/stripe_delegate.h"

#include <QPainter>

namespace grids {

namespace {

constexpr int kCellTextInset = 2;

}  // namespace

FixedCellDelegate::FixedCellDelegate(StringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

void FixedCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const bool fixed = grid_->isFixedCell(index.row(), index.column());
    const QPalette& palette = grid_->palette();
    const QRect rect = option.rect;
    QColor background = palette.color(QPalette::Base);
    QColor textColor = palette.color(QPalette::Text);
    QFont font = grid_->font();
    if (fixed) {
        // Fixed cells are tested first, so a selected one still looks like a header button.
        background = palette.color(QPalette::Button);
        textColor = palette.color(QPalette::ButtonText);
        font = grid_->fixedFont();
    } else if ((option.state & QStyle::State_Selected) && grid_->hasFocus()) {
        // Reached only while the grid has the focus, so a selection in a grid without it is
        // painted plain.
        background = palette.color(QPalette::Active, QPalette::Highlight);
        textColor = palette.color(QPalette::Active, QPalette::HighlightedText);
    }

    painter->save();
    // Keeps long text and the edge lines inside the cell; the restore at the end lifts the clip
    // for the next one.
    painter->setClipRect(rect);
    painter->fillRect(rect, background);
    if (fixed) {
        // A raised edge: light on the top and left, shadow on the bottom and right.
        painter->setPen(palette.color(QPalette::Light));
        painter->drawLine(rect.topLeft(), rect.topRight());
        painter->drawLine(rect.topLeft(), rect.bottomLeft());
        // Drawn after the light lines, so the two corners they share, bottom left and top right,
        // end up dark.
        painter->setPen(palette.color(QPalette::Dark));
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->drawLine(rect.topRight(), rect.bottomRight());
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty()) {
        const QVariant alignData = index.data(Qt::TextAlignmentRole);
        Qt::Alignment horizontal = Qt::AlignLeft;
        if (alignData.isValid()) {
            const auto align = Qt::Alignment(alignData.toInt());
            // Only the horizontal part is taken over. An alignment that names just a vertical one
            // keeps the text on the left, and the text is centred vertically either way.
            if (align & Qt::AlignHorizontal_Mask) horizontal = align & Qt::AlignHorizontal_Mask;
        }
        painter->setFont(font);
        painter->setPen(textColor);
        painter->drawText(rect.adjusted(kCellTextInset, 0, -kCellTextInset, 0),
                          int(horizontal | Qt::AlignVCenter | Qt::TextSingleLine), text);
    }
    if (!fixed && index == grid_->currentIndex() && grid_->hasFocus()) {
        drawFocusFrame(painter, rect, palette);  // as the data grids mark it
    }
    painter->restore();
}

}  // namespace grids
