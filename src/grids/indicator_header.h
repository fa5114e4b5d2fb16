#pragma once
// The indicator column left of the data: no row numbers, a small mark on the
// current row; a press moves the current row there.
#include <QHeaderView>

namespace grids {

class IndicatorHeader : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int kWidth = 11;

    explicit IndicatorHeader(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    void setCurrentRow(int row);

signals:
    void rowPressed(int row);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int currentRow_ = -1;
};

}  // namespace grids
