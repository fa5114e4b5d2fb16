#include "ui/stock_chart.h"

#include "db/format.h"
#include "grids/string_grid.h"
#include "ui/form_orlimar.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLegend>
#include <QLineEdit>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

const QString kDate = QStringLiteral("日期");
const QString kCost = QStringLiteral("平均成本");
const QString kStock = QStringLiteral("期末庫存");
constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;

// The column titled `title` in row 0, else where the summary puts it.
int columnTitled(const grids::StringGrid& grid, const QString& title, int usual) {
    for (int c = 0; c < grid.colCount(); ++c)
        if (grid.cell(c, 0) == title) return c;
    return usual;
}

// A step: the line keeps its level until the next row's date, then jumps.
void addStep(std::vector<QPointF>& line, double x, double y) {
    if (!line.empty() && line.back().y() != y) line.emplace_back(x, line.back().y());
    line.emplace_back(x, y);
}

QValueAxis* valueAxis(const std::vector<QPointF>& line, const QString& title, const QFont& font) {
    double low = 0;
    double high = 0;
    for (const QPointF& p : line) {
        low = std::min(low, p.y());
        high = std::max(high, p.y());
    }
    // Room above and below, so a line at its extreme does not lie on the frame.
    const double room = std::max(high - low, std::max(std::abs(high), std::abs(low))) * 0.1;
    auto* axis = new QValueAxis;
    axis->setRange(low < 0 ? low - room : low, room > 0 ? high + room : low + 1);
    axis->applyNiceNumbers();
    axis->setLabelFormat(QStringLiteral("%g"));
    axis->setTitleText(title);
    axis->setTitleFont(font);
    axis->setLabelsFont(font);
    return axis;
}

}  // namespace

StockChartData stockChartData(const grids::StringGrid& grid, const QString& productId, const QString& productName) {
    StockChartData data;
    data.title = QStringList{productId, productName}.join(QLatin1Char(' ')).trimmed();
    const int dateColumn = columnTitled(grid, kDate, 1);
    const int costColumn = columnTitled(grid, kCost, 5);
    const int stockColumn = columnTitled(grid, kStock, 6);
    for (int r = 1; r < grid.rowCountCells(); ++r) {
        if (grid.isRowHidden(r)) continue;
        const QDate date = QDate::fromString(grid.cell(dateColumn, r).left(10), QStringLiteral("yyyy/MM/dd"));
        double stock = 0;
        double cost = 0;
        if (!date.isValid() || !db::parseNumber(grid.cell(stockColumn, r), stock) ||
            !db::parseNumber(grid.cell(costColumn, r), cost))
            continue;
        const double x = double(QDateTime(date, QTime(0, 0)).toMSecsSinceEpoch());
        addStep(data.stock, x, stock);
        addStep(data.cost, x, cost);
    }
    return data;
}

StockChart::StockChart(QWidget* owner)
    : ChartWindow(owner, QStringLiteral("StockChart"), QStringLiteral("庫存圖表"), QSize(760, 440)) {}

void StockChart::showData(const StockChartData& data) {
    auto* chart = new QChart;
    chart->setFont(font());
    QFont titleFont = font();
    titleFont.setPixelSize(font().pixelSize() > 0 ? font().pixelSize() + 3 : 16);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->setTitle(data.title.isEmpty() ? kStock : QStringLiteral("%1　%2").arg(data.title, kStock));
    chart->legend()->setFont(font());
    chart->legend()->setAlignment(Qt::AlignBottom);

    auto* stock = new QLineSeries;
    stock->setName(kStock);
    for (const QPointF& p : data.stock) stock->append(p);
    auto* cost = new QLineSeries;
    cost->setName(kCost);
    for (const QPointF& p : data.cost) cost->append(p);
    chart->addSeries(stock);
    chart->addSeries(cost);

    auto* dates = new QDateTimeAxis;
    dates->setFormat(QStringLiteral("yyyy/MM/dd"));
    dates->setLabelsFont(font());
    dates->setLabelsAngle(-45);
    double first = data.stock.empty() ? double(QDateTime::currentMSecsSinceEpoch()) : data.stock.front().x();
    double last = data.stock.empty() ? first : data.stock.back().x();
    if (last <= first) {  // one day alone: a day either side
        first -= kDayMs;
        last += kDayMs;
    }
    dates->setRange(QDateTime::fromMSecsSinceEpoch(qint64(first)), QDateTime::fromMSecsSinceEpoch(qint64(last)));
    dates->setTickCount(7);
    chart->addAxis(dates, Qt::AlignBottom);
    stock->attachAxis(dates);
    cost->attachAxis(dates);

    QValueAxis* stockAxis = valueAxis(data.stock, kStock, font());
    chart->addAxis(stockAxis, Qt::AlignLeft);
    stock->attachAxis(stockAxis);
    QValueAxis* costAxis = valueAxis(data.cost, kCost, font());
    chart->addAxis(costAxis, Qt::AlignRight);
    cost->attachAxis(costAxis);

    setChart(chart);
}

void FormOrlimar::SummaryChartButtonClick() {
    auto* chart = findChild<StockChart*>(QStringLiteral("StockChart"), Qt::FindDirectChildrenOnly);
    if (!chart) chart = new StockChart(this);
    chart->showData(stockChartData(*StringGrid1, Edit1->text(), Edit2->text()));
    chart->show();
    chart->raise();
    chart->activateWindow();
}

}  // namespace ui
