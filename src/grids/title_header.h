#pragma once
// The title row of a data grid: a header whose sections can be resized with
// the mouse and which reports a title click when the left button is released
// over a title, unless the press started or became a column resize.
#include <QHeaderView>

namespace grids {

class TitleHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TitleHeader(QWidget* parent = nullptr);

signals:
    void titleReleased(int section);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool onResizeHandle(int x) const;

    bool pressed_ = false;
    bool resizing_ = false;
};

}  // namespace grids
