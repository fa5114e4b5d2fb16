#pragma once
// The summary grid as a chart in a window of its own: the stock after each
// row (期末庫存) as a step line over the date, the average cost (平均成本) as
// a second step line on an axis of its own at the right.
#include <QPointF>
#include <QString>
#include "ui/chart_window.h"

#include <QWidget>

#include <vector>

class QChartView;

namespace grids {
class StringGrid;
}

namespace ui {

struct StockChartData {
    QString title;               // the product, id and name
    std::vector<QPointF> stock;  // x: the date in ms since the epoch; each change a step
    std::vector<QPointF> cost;
};

// What the grid shows now (rows a filter hides left out): rows whose date or
// figures are no date or no number are skipped. Columns are found by their titles.
StockChartData stockChartData(const grids::StringGrid& grid, const QString& productId, const QString& productName);

class StockChart : public ChartWindow {
    Q_OBJECT
public:
    explicit StockChart(QWidget* owner);  // a window of its own, named "StockChart"
    void showData(const StockChartData& data);
};

}  // namespace ui
