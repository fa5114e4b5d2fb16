#include "ui/year_chart.h"

#include "db/format.h"
#include "grids/string_grid.h"
#include "ui/form_orlimar.h"
#include "ui/grid_menus.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLineEdit>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {
constexpr int kFirstSeriesColumn = 1;
constexpr int kSeriesCount = 4;  // till sales, back-office sales, returns, receipts
}  // namespace

YearChartData yearChartData(const grids::StringGrid& grid) {
    YearChartData data;
    const int lastColumn = std::min(grid.colCount() - 1, kFirstSeriesColumn + kSeriesCount - 1);
    for (int c = kFirstSeriesColumn; c <= lastColumn; ++c) data.series << grid.cell(c, 0);
    data.values.resize(size_t(data.series.size()));
    // "2008/01" .. "2008/12" take more room than a bar group has at the
    // window's first size: the year goes to the title, the axis says "1月".
    QString year = grid.cell(0, 1).section(QLatin1Char('/'), 0, 0);
    for (int r = 1; r < grid.rowCountCells() && !year.isEmpty(); ++r)
        if (grid.cell(0, r) != year + QStringLiteral("/%1").arg(r, 2, 10, QLatin1Char('0'))) year.clear();
    data.year = year;
    for (int r = 1; r < grid.rowCountCells(); ++r) {
        // The category axis keeps one category per distinct label.
        QString month = year.isEmpty() ? grid.cell(0, r) : QStringLiteral("%1月").arg(r);
        if (month.isEmpty() || data.months.contains(month)) month = QString::number(r);
        data.months << month;
        for (int s = 0; s < data.series.size(); ++s) {
            double v = 0;
            if (!db::parseNumber(grid.cell(kFirstSeriesColumn + s, r), v)) v = 0;
            data.values[size_t(s)].push_back(v);
        }
    }
    return data;
}

YearChart::YearChart(QWidget* owner)
    : ChartWindow(owner, QStringLiteral("YearChart"), QStringLiteral("年度銷售圖表"), QSize(720, 420)) {}

void YearChart::showData(const YearChartData& data, const QString& title, const QString& ranAt) {
    QStringList parts{title};
    if (!data.year.isEmpty()) parts << QStringLiteral("%1 年").arg(data.year);
    if (!ranAt.isEmpty()) parts << ranAt;
    parts.removeAll(QString());
    const QString heading = parts.join(QStringLiteral(" · "));
    setWindowTitle(QStringLiteral("年度銷售圖表 · ") + heading);
    auto* series = new QBarSeries;
    double low = 0;
    double high = 0;
    for (size_t s = 0; s < data.values.size(); ++s) {
        auto* set = new QBarSet(data.series.value(int(s)));
        for (double v : data.values[s]) {
            set->append(v);
            low = std::min(low, v);
            high = std::max(high, v);
        }
        series->append(set);
    }
    auto* chart = new QChart;
    chart->setFont(font());
    chart->setTitle(heading);
    chart->setTitleFont(font());
    chart->legend()->setFont(font());
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->addSeries(series);
    auto* months = new QBarCategoryAxis;
    months->append(data.months);
    months->setLabelsFont(font());
    chart->addAxis(months, Qt::AlignBottom);
    series->attachAxis(months);
    auto* amounts = new QValueAxis;
    // A little room above the tallest bar, so it does not look cut off.
    amounts->setRange(low, high > low ? high + (high - low) * 0.05 : low + 1);
    amounts->applyNiceNumbers();
    amounts->setLabelFormat(QStringLiteral("%g"));
    chart->addAxis(amounts, Qt::AlignLeft);
    series->attachAxis(amounts);
    setChart(chart);
}

void FormOrlimar::ChartButtonClick() {
    // A grid of no whole run (cancelled, failed, never run) is no product's
    // movements: refused as its export is, rather than drawn empty or stale.
    if (const QString why = refusalOf(*this, AdvStringGrid1, QStringLiteral("畫圖表")); !why.isEmpty()) {
        options_.errorBox(options_.applicationTitle, why);
        return;
    }
    auto* chart = findChild<YearChart*>(QStringLiteral("YearChart"), Qt::FindDirectChildrenOnly);
    if (!chart) chart = new YearChart(this);
    // The grid's rows are those of its own run, whatever the product box says now.
    const RunLabel* run = runLabelOf(AdvStringGrid1);
    chart->showData(yearChartData(*AdvStringGrid1), run ? run->product() : QString(), run ? run->timeText() : QString());

    chart->show();
    chart->raise();
    chart->activateWindow();
}

}  // namespace ui
