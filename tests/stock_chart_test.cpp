// The summary tab's "圖表": the stock after each row as a step line over the
// date, the average cost as a second step line on an axis at the right, the
// product in the title; under cost control the tab, and so the button, is off.
#include "grids/string_grid.h"
#include "ui/panel.h"
#include "ui/stock_chart.h"
#include "window_fixture.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLineEdit>
#include <QLineSeries>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QValueAxis>

#include <gtest/gtest.h>

// Drives the summary tab through its own buttons and compares the chart window that opens with
// figures worked out from three planted rows. The summary has to be run before the chart button is
// pressed, since the chart draws the rows of that run. The first test reads the series, their
// points and their axes from the QChart. The second looks only at where the button sits and
// whether it is enabled, with a new window for each setting.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Milliseconds at local midnight, as a double, so that a calendar date can be compared directly
// with the x value of a chart point.
double day(int y, int m, int d) { return double(QDateTime(QDate(y, m, d), QTime(0, 0)).toMSecsSinceEpoch()); }

// Opening stock is 10 at cost 2. The receipt of 10 at 4 makes 20 at (10*2 + 10*4) / 20 = 3, and
// the sale of 5 leaves 15 with the average still 3.
void summaryFixture(testsupport::FixtureDatabase& db) {
    db.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PSALE_PRICE, STD_COST, BEFORE_QTY, FIRST_COST) "
            "VALUES ('A0001', '紅茶', 50, 30, 10, 2)");
    db.exec("INSERT INTO INSTORAGE_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, GIVE_QTY, NET_COST) "
            "VALUES ('IN1', '2008/03/01', '進貨', '080301-090000 000', 'A0001', 10, 0, 4)");
    db.exec("INSERT INTO SAL_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, AMT) "
            "VALUES ('SA1', '2008/03/02', '銷貨', '080302-090000 000', 'A0001', 5, 250)");
}

// Gives nullptr both when no series has the name and when the first one that has it is not a line
// series, so callers assert on the result before using it.
QLineSeries* seriesNamed(QChart* chart, const QString& name) {
    for (QAbstractSeries* s : chart->series())
        if (s->name() == name) return qobject_cast<QLineSeries*>(s);
    return nullptr;
}

TEST(StockChart, StockAndAverageCostStepOverTheDatesOfTheSummary) {
    WindowFixture f;
    summaryFixture(f.database);
    ui::FormOrlimar& w = f.open({QStringLiteral("A0001")});
    w.PageControl1->setCurrentIndex(4);
    QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
    // The stock left after the sale, 10 + 10 - 5. Asserting it first keeps a wrong summary from
    // showing up as a wrong chart.
    ASSERT_EQ(w.StringGrid1->cell(6, 3), QStringLiteral("15"));
    QTest::mouseClick(w.SummaryChartButton, Qt::LeftButton);

    auto* window = w.findChild<ui::StockChart*>(QStringLiteral("StockChart"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    QChart* chart = window->view()->chart();
    EXPECT_TRUE(chart->title().contains(QStringLiteral("A0001 紅茶")));
    QLineSeries* stock = seriesNamed(chart, QStringLiteral("期末庫存"));
    QLineSeries* cost = seriesNamed(chart, QStringLiteral("平均成本"));
    ASSERT_NE(stock, nullptr);
    ASSERT_NE(cost, nullptr);
    // The opening balance is drawn at the first movement, not at its own date of 2000/01/01.
    const double receipt = day(2008, 3, 1), sale = day(2008, 3, 2);
    // A step needs two points at one date, the old level and then the new one: 10 to 20 at the
    // receipt, 20 to 15 at the sale.
    EXPECT_EQ(stock->points(), (QList<QPointF>{{receipt, 10}, {receipt, 20}, {sale, 20}, {sale, 15}}));
    // The sale does not change the average, so its date has a single point that carries the line
    // on at 3.
    EXPECT_EQ(cost->points(), (QList<QPointF>{{receipt, 2}, {receipt, 3}, {sale, 3}}));

    auto axisOf = [](QLineSeries* s, Qt::Orientation o) -> QAbstractAxis* {
        for (QAbstractAxis* a : s->attachedAxes())
            if (a->orientation() == o) return a;
        return nullptr;
    };
    EXPECT_NE(qobject_cast<QDateTimeAxis*>(axisOf(stock, Qt::Horizontal)), nullptr);
    // The same axis object, not merely an equal range, so both lines keep to one time scale.
    EXPECT_EQ(axisOf(stock, Qt::Horizontal), axisOf(cost, Qt::Horizontal));
    ASSERT_NE(axisOf(cost, Qt::Vertical), nullptr);
    EXPECT_EQ(axisOf(cost, Qt::Vertical)->alignment(), Qt::AlignRight);
    EXPECT_EQ(axisOf(stock, Qt::Vertical)->alignment(), Qt::AlignLeft);

    // Pressed again: the same window.
    QTest::mouseClick(w.SummaryChartButton, Qt::LeftButton);
    // A window created on every press would be counted as two here.
    EXPECT_EQ(w.findChildren<ui::StockChart*>().size(), 1);
    EXPECT_TRUE(f.errors.empty());
}

TEST(StockChart, ButtonSitsBesideTheViewButtonAndIsOffUnderCostControl) {
    struct Case {
        const char* ini;
        bool enabled;
    };
    for (const Case c : {Case{"", true}, Case{"[privite]\nCOST_CTRL=1\n", false}}) {
        SCOPED_TRACE(c.ini);
        WindowFixture f;
        // The setting is written before the window is opened; the empty case writes no file at
        // all.
        if (*c.ini) f.settings.writeHalvernIni(QString::fromUtf8(c.ini));
        ui::FormOrlimar& w = f.open();
        w.show();
        // Positions are compared only once the window is exposed, when its layout has been
        // applied.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_TRUE(w.SummaryChartButton->parentWidget() == w.Panel5);
        EXPECT_EQ(w.SummaryChartButton->text(), QStringLiteral("圖表"));
        EXPECT_EQ(w.SummaryChartButton->geometry().top(), w.SpeedButton2->geometry().top());
        EXPECT_GT(w.SummaryChartButton->geometry().left(), w.SpeedButton2->geometry().right());
        // isEnabled() is also false when a parent widget is disabled, so a button switched off
        // through its tab counts as off.
        EXPECT_EQ(w.SummaryChartButton->isEnabled(), c.enabled);
    }
}

}  // namespace
