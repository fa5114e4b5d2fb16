/*
 * Draws a product's closing stock and average cost as stepped lines over dates, in a window that
 * can be zoomed, dragged and read out. SummaryChartButtonClick checks the grid's run,
 * stockChartData parses its rows, and showData builds a new chart from the result. The view turns
 * mouse positions into dates with valueAt and hands them to the window's zoomAt, panBy and
 * readOutAt. Changes of the visible dates pass through setRange, which also clears the readout.
 * Every x is a time in milliseconds since the epoch, held as a double.
 */
#include "ui/stock_chart.h"

#include "db/format.h"
#include "grids/string_grid.h"
#include "ui/form_orlimar.h"
#include "ui/grid_menus.h"

#include <QChart>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QMouseEvent>
#include <QScatterSeries>
#include <QTabWidget>
#include <QToolButton>
#include <QValueAxis>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// The column titles must equal the grid's row 0 text exactly to be found; some also name the
// series, so a change shows in the legend too.
const QString kKind = QStringLiteral("單別");
const QString kDate = QStringLiteral("日期");
const QString kQuantity = QStringLiteral("數量加減");
const QString kCost = QStringLiteral("平均成本");
const QString kStock = QStringLiteral("期末庫存");
const QString kOpening = QStringLiteral("期初");
constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;
const QString kHint = QStringLiteral("滾輪縮放日期，拖曳平移；滑鼠指向的那一筆顯示在這裡");

// The column titled `title` in row 0, else where the summary puts it.
int columnTitled(const grids::StringGrid& grid, const QString& title, int usual) {
    // cell takes the column first, then the row; the first column with the title wins.
    for (int c = 0; c < grid.colCount(); ++c)
        if (grid.cell(c, 0) == title) return c;
    return usual;
}

// A step: the line keeps its level until the next row's date, then jumps.
void addStep(std::vector<QPointF>& line, double x, double y) {
    // From 10 on day 1 to 4 on day 3 the line gets an extra corner (day 3, 10) before (day 3, 4).
    // With the same level or the same date no corner is needed, as the segment is already flat or
    // upright.
    if (!line.empty() && line.back().y() != y && line.back().x() != x) line.emplace_back(x, line.back().y());
    line.emplace_back(x, y);
}

QValueAxis* valueAxis(const std::vector<QPointF>& line, const QString& title, const QFont& font) {
    // Both limits start at zero, so the axis always takes in zero: values from 40 to 50 are drawn
    // on a scale that begins at 0.
    double low = 0;
    double high = 0;
    for (const QPointF& p : line) {
        low = std::min(low, p.y());
        high = std::max(high, p.y());
    }
    // Room above and below, so a line at its extreme does not lie on the frame.
    const double room = std::max(high - low, std::max(std::abs(high), std::abs(low))) * 0.1;
    auto* axis = new QValueAxis;
    // For 0 to 50 the room is 5 and the range 0 to 55; for -20 to 50 the room is 7 and the range
    // -27 to 57. A line that is empty or all zero has no room and gets 0 to 1, so the range is
    // never of zero height.
    axis->setRange(low < 0 ? low - room : low, room > 0 ? high + room : low + 1);
    axis->applyNiceNumbers();
    axis->setLabelFormat(QStringLiteral("%g"));
    axis->setTitleText(title);
    axis->setTitleFont(font);
    axis->setLabelsFont(font);
    return axis;
}

// Local midnight at the start of the date, so all rows of one day share one x.
double msOf(const QDate& date) { return double(QDateTime(date, QTime(0, 0)).toMSecsSinceEpoch()); }

}  // namespace

// Rows keep the grid's order and are not sorted here. showMonths takes the first and last points
// as the ends of the period, and addStep draws from row to row, so the grid has to list its dates
// in ascending order.
StockChartData stockChartData(const grids::StringGrid& grid, const QString& productId, const QString& productName) {
    StockChartData data;
    data.title = QStringList{productId, productName}.join(QLatin1Char(' ')).trimmed();
    const int kindColumn = columnTitled(grid, kKind, 0);
    const int dateColumn = columnTitled(grid, kDate, 1);
    const int quantityColumn = columnTitled(grid, kQuantity, 3);
    const int costColumn = columnTitled(grid, kCost, 5);
    const int stockColumn = columnTitled(grid, kStock, 6);
    for (int r = 1; r < grid.rowCountCells(); ++r) {
        if (grid.isRowHidden(r)) continue;
        // Ten characters are the date alone: "2024/03/05 14:20" is read as "2024/03/05". The
        // format wants two digits for month and day.
        const QDate date = QDate::fromString(grid.cell(dateColumn, r).left(10), QStringLiteral("yyyy/MM/dd"));
        StockRow row;
        // A row needs a date, a stock and a cost to be drawn; one lacking any of them is skipped.
        // The quantity stays text for the readout, so a blank one does not drop its row.
        if (!date.isValid() || !db::parseNumber(grid.cell(stockColumn, r), row.stock) ||
            !db::parseNumber(grid.cell(costColumn, r), row.cost))
            continue;
        row.x = msOf(date);
        row.date = grid.cell(dateColumn, r);
        row.kind = grid.cell(kindColumn, r).trimmed();
        row.quantity = grid.cell(quantityColumn, r);
        data.rows.push_back(row);
    }
    // The opening row carries a date of its own long before any movement:
    // drawn there it would squeeze every movement into the axis's last sliver.
    const auto firstMove =
        std::find_if(data.rows.begin(), data.rows.end(), [](const StockRow& r) { return r.kind != kOpening; });
    // If there are only opening rows, they keep their own date.
    if (firstMove != data.rows.end())
        for (StockRow& r : data.rows)
            if (r.kind == kOpening) r.x = firstMove->x;
    // The steps are built only now, after the opening row has been moved. It shares its x with the
    // first movement, so the line rises or falls straight from the opening stock to the stock
    // after that movement. The first opening row alone gets the labelled dot.
    for (const StockRow& r : data.rows) {
        if (r.kind == kOpening && !data.opening) data.opening = QPointF(r.x, r.stock);
        addStep(data.stock, r.x, r.stock);
        addStep(data.cost, r.x, r.cost);
    }
    return data;
}

// --- the view ------------------------------------------------------------------

StockChartView::StockChartView() {
    // Without tracking, move events arrive only while a button is held, and the readout would not
    // follow the pointer.
    setMouseTracking(true);
    // A left drag pans here, so it must not draw a zoom rectangle as well.
    setRubberBand(QChartView::NoRubberBand);
}

// Null until the chart has its date axis; callers test for it. showData adds just one horizontal
// axis, so the front one is the dates.
QDateTimeAxis* StockChartView::dates() const {
    if (!chart()) return nullptr;
    const auto axes = chart()->axes(Qt::Horizontal);
    return axes.isEmpty() ? nullptr : qobject_cast<QDateTimeAxis*>(axes.front());
}

// The position goes from view to scene to chart coordinates, then its share of the plot's width is
// applied to the visible span. With 10 days over 500 pixels, a point 100 pixels in lies 2 days
// after the left edge. Points beside the plot give dates beyond the visible ones.
double StockChartView::valueAt(const QPointF& viewPos) const {
    const QDateTimeAxis* axis = dates();
    if (!axis) return 0;
    const QRectF plot = chart()->plotArea();
    const QPointF scenePos = mapToScene(viewPos.toPoint());
    const QPointF inChart = chart()->mapFromScene(scenePos);
    const double from = double(axis->min().toMSecsSinceEpoch());
    const double to = double(axis->max().toMSecsSinceEpoch());
    const double share = plot.width() > 0 ? (inChart.x() - plot.left()) / plot.width() : 0;
    return from + (to - from) * share;
}

void StockChartView::wheelEvent(QWheelEvent* event) {
    auto* window = qobject_cast<StockChart*>(this->window());
    if (!window || event->angleDelta().y() == 0) return;
    // One notch narrows the span by a fifth about the date under the mouse.
    const double notches = event->angleDelta().y() / 120.0;
    // One notch forward gives 0.8, one back 1.25, and a half notch of 60 about 0.89, so
    // fine-grained wheels zoom smoothly and opposite turns cancel out.
    window->zoomAt(valueAt(event->position()), std::pow(0.8, notches));
    event->accept();
}

void StockChartView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragFrom_ = event->position();
    event->accept();
}

void StockChartView::mouseMoveEvent(QMouseEvent* event) {
    if (dragFrom_ && (event->buttons() & Qt::LeftButton)) {
        auto* window = qobject_cast<StockChart*>(this->window());
        // Both dates are taken before the range moves. Dragging right gives a negative shift, so
        // earlier dates come into view and the chart follows the hand.
        if (window) window->panBy(valueAt(*dragFrom_) - valueAt(event->position()));
        // The next move is measured from here, since the range has already shifted for this one.
        dragFrom_ = event->position();
    }
    // Sent after the pan: setRange has just cleared the readout, and the date under the mouse must
    // be worked out from the new range.
    emit pointedAt(valueAt(event->position()));
    event->accept();
}

void StockChartView::mouseReleaseEvent(QMouseEvent* event) {
    dragFrom_.reset();
    event->accept();
}

// --- the window ----------------------------------------------------------------

StockChart::StockChart(QWidget* owner)
    : ChartWindow(owner, QStringLiteral("StockChart"), QStringLiteral("庫存圖表"), QSize(820, 480), new StockChartView),
      readout_(new QLabel(this)) {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);
    struct Span {
        const char* name;
        const char* caption;
        int months;
    };
    // Zero months stands for the whole period in showMonths.
    for (const Span s : {Span{"ThreeMonthsButton", "3 個月", 3}, Span{"YearButton", "1 年", 12},
                         Span{"AllButton", "全部", 0}, Span{"ResetButton", "重設", 0}}) {
        auto* button = new QToolButton(bar);
        button->setObjectName(QString::fromLatin1(s.name));
        button->setText(QString::fromUtf8(s.caption));
        const int months = s.months;
        connect(button, &QToolButton::clicked, this, [this, months] { showMonths(months); });
        row->addWidget(button);
    }
    readout_->setObjectName(QStringLiteral("StockReadout"));
    readout_->setText(kHint);
    row->addSpacing(12);
    row->addWidget(readout_, 1);
    column()->insertWidget(0, bar);
    // The cast relies on the constructor handing a StockChartView to the base class, as do the
    // other casts of view().
    connect(static_cast<StockChartView*>(view()), &StockChartView::pointedAt, this, &StockChart::readOutAt);
}

void StockChart::showData(const StockChartData& data, const QString& tab) {
    // Kept because the span buttons and the readout work from these rows long after this call.
    data_ = data;
    setWindowTitle(QStringLiteral("%1 · %2 · 庫存圖表").arg(tab, data.title.isEmpty() ? QStringLiteral("未查詢") : data.title));
    auto* chart = new QChart;
    chart->setFont(font());
    QFont titleFont = font();
    // pixelSize() is -1 for a font sized in points; the title then takes 16 pixels.
    titleFont.setPixelSize(font().pixelSize() > 0 ? font().pixelSize() + 3 : 16);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    QStringList title{data.title, kStock, data.ranAt};
    // A missing product or run time is dropped, so the joined title has no stray gaps.
    title.removeAll(QString());
    chart->setTitle(title.join(QStringLiteral("　")));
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
    QScatterSeries* opening = nullptr;
    if (data.opening) {
        opening = new QScatterSeries;
        opening->setName(kOpening);
        opening->setMarkerSize(9);
        opening->append(*data.opening);
        opening->setPointLabelsVisible(true);
        opening->setPointLabelsFormat(QStringLiteral("期初 @yPoint"));
        opening->setPointLabelsFont(font());
        chart->addSeries(opening);
    }

    auto* dates = new QDateTimeAxis;
    dates->setFormat(QStringLiteral("yyyy/MM/dd"));
    dates->setLabelsFont(font());
    dates->setLabelsAngle(-45);
    dates->setTickCount(7);
    // An axis and a series must both belong to the chart before they can be attached to each
    // other, hence the order of the calls from here on.
    chart->addAxis(dates, Qt::AlignBottom);
    stock->attachAxis(dates);
    cost->attachAxis(dates);

    // Stock reads on the left scale and cost on the right, as their sizes may differ widely. The
    // opening dot and the marker are stock values and so use the left one.
    QValueAxis* stockAxis = valueAxis(data.stock, kStock, font());
    chart->addAxis(stockAxis, Qt::AlignLeft);
    stock->attachAxis(stockAxis);
    if (opening) {
        opening->attachAxis(dates);
        opening->attachAxis(stockAxis);
    }
    QValueAxis* costAxis = valueAxis(data.cost, kCost, font());
    chart->addAxis(costAxis, Qt::AlignRight);
    cost->attachAxis(costAxis);

    // The row read out, marked where it lies on the stock line.
    marker_ = new QScatterSeries;
    marker_->setName(QStringLiteral("讀數"));
    marker_->setMarkerSize(11);
    marker_->setColor(QColor(220, 40, 40));
    marker_->setBorderColor(Qt::white);
    // The marker starts without a point; readOutAt gives it one.
    chart->addSeries(marker_);
    marker_->attachAxis(dates);
    marker_->attachAxis(stockAxis);
    // The legend has an entry for the series only once it is in the chart, so hiding it comes
    // after addSeries.
    for (QLegendMarker* m : chart->legend()->markers(marker_)) m->setVisible(false);

    // The chart goes into the view first: showMonths sets the range through the view's date axis
    // and would do nothing without it.
    setChart(chart);
    showMonths(0);
}

std::pair<double, double> StockChart::visibleRange() const {
    const QDateTimeAxis* axis = static_cast<StockChartView*>(view())->dates();
    // An empty range, which zoomAt takes as nothing to zoom.
    if (!axis) return {0, 0};
    return {double(axis->min().toMSecsSinceEpoch()), double(axis->max().toMSecsSinceEpoch())};
}

void StockChart::setRange(double from, double to) {
    QDateTimeAxis* axis = static_cast<StockChartView*>(view())->dates();
    if (!axis) return;
    // A span of 6 hours centred on noon is widened to run from midnight to midnight.
    if (to - from < kDayMs) {  // never narrower than a day
        const double middle = (from + to) / 2;
        from = middle - kDayMs / 2.0;
        to = middle + kDayMs / 2.0;
    }
    axis->setRange(QDateTime::fromMSecsSinceEpoch(qint64(from)), QDateTime::fromMSecsSinceEpoch(qint64(to)));
    // Other dates are in view: a row read out before may lie outside them.
    clearReadout();
}

void StockChart::clearReadout() {
    readout_->setText(kHint);
    if (marker_) marker_->clear();
}

std::optional<QPointF> StockChart::markedPoint() const {
    if (!marker_ || marker_->count() == 0) return std::nullopt;
    return marker_->at(0);
}

void StockChart::showMonths(int months) {
    double first = data_.stock.empty() ? double(QDateTime::currentMSecsSinceEpoch()) : data_.stock.front().x();
    double last = data_.stock.empty() ? first : data_.stock.back().x();
    if (months > 0) {
        // Months count back from the last row's date, not from today. From 2024/05/31 three months
        // back is 2024/02/29, as addMonths falls back to the month's last day.
        const QDate end = QDateTime::fromMSecsSinceEpoch(qint64(last)).date();
        first = msOf(end.addMonths(-months));
    }
    // A little air after the last movement, so its step is seen.
    const double air = std::max(double(kDayMs), (last - first) * 0.04);
    if (last <= first) {  // one day alone: a day either side
        first -= kDayMs;
        last += kDayMs;
    }
    // A span in months starts exactly on its first date; the whole period gets air on the left as
    // well.
    setRange(months > 0 ? first : first - air, last + air);
}

void StockChart::zoomAt(double x, double factor) {
    const auto [from, to] = visibleRange();
    if (to <= from) return;
    x = std::clamp(x, from, to);
    // The date x keeps its place on screen. With days 0 to 100, x at 25 and a factor of 0.8, the
    // range becomes 5 to 85, and x is still a quarter of the way in. Once setRange's one-day
    // minimum applies, the range is centred on its middle instead.
    setRange(x - (x - from) * factor, x + (to - x) * factor);
}

void StockChart::panBy(double ms) {
    const auto [from, to] = visibleRange();
    setRange(from + ms, to + ms);
}

QString StockChart::readout() const { return readout_->text(); }

void StockChart::readOutAt(double x) {
    // The row in force at that date: the last one on or before it.
    const StockRow* at = nullptr;
    // The search runs to the end, so of several rows on one date the last wins, which is the level
    // the line leaves that date with.
    for (const StockRow& r : data_.rows)
        if (r.x <= x) at = &r;
    // Left of the first row no row is in force, and the previous readout stays.
    if (!at) return;
    const QString quantity = at->quantity.trimmed();
    QStringList parts;
    if (at->kind != kOpening) parts << at->date.left(10);  // the opening's own date means nothing
    parts << at->kind << QStringLiteral("數量 %1").arg(quantity.isEmpty() ? QStringLiteral("—") : quantity)
          << QStringLiteral("期末庫存 %1").arg(db::formatNumber(at->stock))
          << QStringLiteral("平均成本 %1").arg(db::formatNumber(at->cost));
    readout_->setText(parts.join(QStringLiteral(" · ")));
    // replace() swaps out the whole list, so the marker never holds more than one point. It sits
    // on the row's own date, not under the mouse.
    if (marker_) marker_->replace(QList<QPointF>{QPointF(at->x, at->stock)});
}

void FormOrlimar::SummaryChartButtonClick() {
    // A grid of no whole run (cancelled, failed, never run) is no product's
    // movements: refused as its export is, rather than drawn empty or stale.
    if (const QString why = refusalOf(*this, StringGrid1, QStringLiteral("畫圖表")); !why.isEmpty()) {
        options_.errorBox(options_.applicationTitle, why);
        return;
    }
    // Looked up by object name among the form's direct children, so a further click refills a
    // chart window that still exists.
    auto* chart = findChild<StockChart*>(QStringLiteral("StockChart"), Qt::FindDirectChildrenOnly);
    if (!chart) chart = new StockChart(this);
    // The grid's rows are those of its own run, whatever the product box says now.
    const RunLabel* run = runLabelOf(StringGrid1);
    // Without a run record the id and name are empty, and showData titles the window 未查詢.
    StockChartData data = stockChartData(*StringGrid1, run ? run->productId : QString(), run ? run->productName : QString());
    if (run) data.ranAt = run->timeText();
    chart->showData(data, PageControl1->tabText(PageControl1->indexOf(TabSheet5)));
    chart->show();
    chart->raise();
    chart->activateWindow();
}

}  // namespace ui
