#pragma once
// A chart in a window of its own over the main window: the shell the yearly
// and the stock charts share. It opens centred over its owner, Esc closes it,
// and showing a new chart drops the one before.
#include <QWidget>

class QChart;
class QChartView;
class QVBoxLayout;

namespace ui {

class ChartWindow : public QWidget {
    Q_OBJECT
public:
    // name: the window's object name; its view is named name + "View".
    ChartWindow(QWidget* owner, const QString& name, const QString& title, QSize size, QChartView* view = nullptr);
    QChartView* view() const { return view_; }

protected:
    // The view takes the chart; the one it showed before is deleted.
    void setChart(QChart* chart);
    // The column of the window: bars above the chart go in here.
    QVBoxLayout* column() const { return column_; }
    void keyPressEvent(QKeyEvent* event) override;  // Esc closes

private:
    QChartView* view_;
    QVBoxLayout* column_;
};

}  // namespace ui
