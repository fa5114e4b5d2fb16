#pragma once
// The month grid of the yearly sales as a grouped bar chart in a window of its
// own: one bar group a month, one bar a figure, the figures' titles as legend.
#include <QStringList>
#include "ui/chart_window.h"

#include <QWidget>

#include <vector>

class QChartView;

namespace grids {
class StringGrid;
}

namespace ui {

struct YearChartData {
    QStringList series;                       // the titles of columns 1..4
    QStringList months;                       // column 0 of rows 1.., "1月" when all are months of one year
    QString year;                             // that year, else empty
    std::vector<std::vector<double>> values;  // per series, per month
};

// What the grid shows now: cells read as numbers, an empty cell (or any text
// that is no number) as 0; a month with no label is named by its row.
YearChartData yearChartData(const grids::StringGrid& grid);

class YearChart : public ChartWindow {
    Q_OBJECT
public:
    explicit YearChart(QWidget* owner);  // a window of its own, named "YearChart"
    // title: whose figures they are ("A0001 高山烏龍茶"); ranAt: when they
    // were read ("查詢：2026/12/15 10:02"), empty when unknown.
    void showData(const YearChartData& data, const QString& title, const QString& ranAt = {});
};

}  // namespace ui
