#pragma once
// Paints the data cells of a DataGrid: the column's colours, every second
// visible row in the stripe colours when stripes are on, the cell-colour hook,
// the highlight of the current cell and its focus rectangle.
#include <QStyledItemDelegate>

namespace grids {

class DataGrid;

class StripeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit StripeDelegate(DataGrid* grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    DataGrid* grid_;
};

// The keyboard's place in a grid: the same frame in every grid of the window.
void drawFocusFrame(QPainter* painter, const QRect& rect, const QPalette& palette);

}  // namespace grids
