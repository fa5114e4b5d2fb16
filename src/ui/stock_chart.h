#pragma once
// The summary grid as a chart in a window of its own: the stock after each
// row (期末庫存) as a step line over the date, the average cost (平均成本) as
// a second step line on an axis of its own at the right. The date axis starts
// at the first real movement, where the opening balance is drawn and marked
// 期初; 3 個月 / 1 年 / 全部 choose the span, the wheel zooms and a drag pans
// the dates, and the row under the mouse is read out above the chart.
#include "ui/chart_window.h"

#include <QChartView>
#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

class QDateTimeAxis;
class QLabel;
class QScatterSeries;
class QToolButton;

namespace grids {
class StringGrid;
}

namespace ui {

// One row of the summary as the chart draws it.
struct StockRow {
    double x = 0;      // the date in ms since the epoch (the opening: the first movement's)
    QString date;      // as the grid shows it
    QString kind;      // 單別
    QString quantity;  // 數量加減
    double stock = 0;
    double cost = 0;
};

struct StockChartData {
    QString title;               // the product, id and name
    QString ranAt;               // when the rows were read ("查詢：2026/12/15 10:02"); empty: unknown
    std::vector<QPointF> stock;  // x: the date in ms since the epoch; each change a step
    std::vector<QPointF> cost;
    std::vector<StockRow> rows;  // in the grid's order
    std::optional<QPointF> opening;  // where the opening balance is drawn
};

// What the grid shows now (rows a filter hides left out): rows whose date or
// figures are no date or no number are skipped. Columns are found by their titles.
StockChartData stockChartData(const grids::StringGrid& grid, const QString& productId, const QString& productName);

// The chart's view: the wheel zooms the date axis about the mouse, a drag
// pans it, and a move reports the date under the mouse.
class StockChartView : public QChartView {
    Q_OBJECT
public:
    StockChartView();
    QDateTimeAxis* dates() const;

signals:
    void pointedAt(double x);  // ms since the epoch

protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double valueAt(const QPointF& viewPos) const;
    std::optional<QPointF> dragFrom_;
};

class StockChart : public ChartWindow {
    Q_OBJECT
public:
    explicit StockChart(QWidget* owner);  // a window of its own, named "StockChart"
    // tab: the caption of the tab the rows come from.
    void showData(const StockChartData& data, const QString& tab);

    // The span of the date axis now (ms since the epoch).
    std::pair<double, double> visibleRange() const;
    void showMonths(int months);  // the last months up to the last movement; 0: everything
    void zoomAt(double x, double factor);  // factor < 1 narrows the span about x
    void panBy(double ms);
    QString readout() const;  // the row read out last; the hint while none is
    void readOutAt(double x);
    // The point of the row read out, marked on the stock line; none after a change of dates.
    std::optional<QPointF> markedPoint() const;

private:
    void setRange(double from, double to);
    void clearReadout();
    StockChartData data_;
    QLabel* readout_;
    QScatterSeries* marker_ = nullptr;  // owned by the chart
};

}  // namespace ui
