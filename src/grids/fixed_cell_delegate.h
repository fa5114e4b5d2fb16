#pragma once
// Paints a string grid's cells: the fixed rows and columns like header
// buttons (button face, raised edge, the fixed font), the others plain.
#include <QStyledItemDelegate>

namespace grids {

class StringGrid;

class FixedCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit FixedCellDelegate(StringGrid* grid);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    StringGrid* grid_;
};

}  // namespace grids
