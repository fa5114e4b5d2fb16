#pragma once
// The thin bar above a filtered grid: the text to look for, on grids with a
// date column a from and a to date, and a close button. It lies inside the
// grid's frame above the titles, so the grid keeps the place its parent's
// layout gives it and its rows move down by the bar's height.
#include "grids/row_matcher.h"

#include <QFrame>
#include <QMargins>

#include <functional>

class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;

namespace grids {

class FilterBar : public QFrame {
    Q_OBJECT
public:
    explicit FilterBar(QTableView* grid);  // a child of the grid, hidden until showAbove()

    QLineEdit* textBox() const { return text_; }
    QLineEdit* fromBox() const { return from_; }
    QLineEdit* toBox() const { return to_; }
    QToolButton* closeButton() const { return close_; }

    RowCriteria criteria() const;
    void clear();
    void setDateBoxesShown(bool shown);
    // Shows the bar above the grid's titles / gives the grid its room back.
    void showAbove();
    void hideAndRestore();

signals:
    void criteriaChanged();
    void closeRequested();  // the close button or Esc in one of the boxes

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableView* grid_;
    QLineEdit* text_;
    QLabel* dateLabel_;
    QLineEdit* from_;
    QLabel* dash_;
    QLineEdit* to_;
    QToolButton* close_;
};

// Called by the grid after its own layout of headers and viewport: a shown
// bar takes the top of the frame and the rest moves down. setMargins is the
// grid's setViewportMargins, which only the grid may call.
void layOutFilterBar(QTableView& grid, const std::function<void(const QMargins&)>& setMargins);

}  // namespace grids
