#pragma once
// A chart in a window of its own over the main window: the shell the yearly
// and the stock charts share. Showing a new chart drops the one before.
#include <QWidget>

class QChart;
class QChartView;

namespace ui {

class ChartWindow : public QWidget {
    Q_OBJECT
public:
    // name: the window's object name; its view is named name + "View".
    ChartWindow(QWidget* owner, const QString& name, const QString& title, QSize size);
    QChartView* view() const { return view_; }

protected:
    // The view takes the chart; the one it showed before is deleted.
    void setChart(QChart* chart);

private:
    QChartView* view_;
};

}  // namespace ui
