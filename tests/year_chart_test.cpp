// The yearly sales tab's "圖表": the month grid as a grouped bar chart, one
// bar set per figure titled as its column, one group per month, showing what
// the grid shows when the button is pressed.
#include "grids/string_grid.h"
#include "ui/panel.h"
#include "ui/year_chart.h"
#include "window_fixture.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

const QStringList kFigures = {"門市銷售", "後台銷售", "後台退貨", "進貨數"};

// The axis names the months; the year is in the title.
QStringList monthsOfAYear() {
    QStringList out;
    for (int m = 1; m <= 12; ++m) out << QStringLiteral("%1月").arg(m);
    return out;
}

// The chart window's bar series; fails the test when there is none.
QBarSeries* shownBars(ui::FormOrlimar& w) {
    auto* window = w.findChild<QWidget*>(QStringLiteral("YearChart"));
    if (!window || !window->isVisible()) return nullptr;
    auto* view = window->findChild<QChartView*>();
    if (!view || view->chart()->series().size() != 1) return nullptr;
    return qobject_cast<QBarSeries*>(view->chart()->series().first());
}

QStringList labelsOf(const QBarSeries& bars) {
    QStringList out;
    for (const QBarSet* set : bars.barSets()) out << set->label();
    return out;
}

std::vector<double> valuesOf(const QBarSet& set) {
    std::vector<double> out;
    for (int i = 0; i < set.count(); ++i) out.push_back(set.at(i));
    return out;
}

QStringList categoriesOf(QBarSeries& bars) {
    for (QAbstractAxis* axis : bars.attachedAxes())
        if (auto* months = qobject_cast<QBarCategoryAxis*>(axis)) return months->categories();
    return {};
}

TEST(YearChart, ShowsTheFourFiguresOfEveryMonthOfTheQueriedYear) {
    WindowFixture f;
    f.database.exec("INSERT INTO POS_SUB (SAL_DATE, PROD_ID, SAL_QTY) VALUES ('2008/01/15', 'A0001', 3)");
    f.database.exec("INSERT INTO POS_SUB (SAL_DATE, PROD_ID, SAL_QTY) VALUES ('2008/01/20', 'A0001', 4)");
    f.database.exec("INSERT INTO SAL_SUB (BILL_DATE, PROD_ID, QTY, GIVE_QTY) VALUES ('2008/02/03', 'A0001', 2, 1)");
    f.database.exec("INSERT INTO SALBK_SUB (BILL_DATE, PROD_ID, QTY, GIVE_QTY) VALUES ('2008/02/10', 'A0001', 1, 0)");
    f.database.exec(
        "INSERT INTO INSTORAGE_SUB (BILL_DATE, PROD_ID, QTY, GIVE_QTY) VALUES ('2008/12/01', 'A0001', 10, 2)");
    f.database.exec("INSERT INTO POS_SUB (SAL_DATE, PROD_ID, SAL_QTY) VALUES ('2007/01/15', 'A0001', 99)");
    ui::FormOrlimar& w = f.open({"A0001"});
    w.Edit_Year->setText(QStringLiteral("2008"));
    QTest::mouseClick(w.SpeedButton7, Qt::LeftButton);
    ASSERT_EQ(w.AdvStringGrid1->cell(1, 1), QStringLiteral("7"));

    QTest::mouseClick(w.ChartButton, Qt::LeftButton);
    QBarSeries* bars = shownBars(w);
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(labelsOf(*bars), kFigures);
    EXPECT_EQ(categoriesOf(*bars), monthsOfAYear());
    const QWidget* window = w.findChild<QWidget*>(QStringLiteral("YearChart"));
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("A0001"))) << window->windowTitle().toStdString();
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("2008 年")));
    // When the figures were read, in the title as on the grid's pages.
    EXPECT_TRUE(window->windowTitle().endsWith(w.runLabelOf(w.AdvStringGrid1)->timeText()))
        << window->windowTitle().toStdString();
    std::vector<std::vector<double>> expected(4, std::vector<double>(12, 0.0));
    expected[0][0] = 7;   // till sales in January
    expected[1][1] = 3;   // back-office sales in February, free goods counted
    expected[2][1] = 1;   // returns in February
    expected[3][11] = 12; // receipts in December
    ASSERT_EQ(bars->count(), 4);
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(kFigures[s].toStdString());
        EXPECT_EQ(valuesOf(*bars->barSets()[s]), expected[size_t(s)]);
    }
    EXPECT_TRUE(f.errors.empty());
}

TEST(YearChart, ShowsTheGridAsItIsWhenPressedWithEmptyCellsAsZero) {
    WindowFixture f;
    ui::FormOrlimar& w = f.open({"A0001"});
    QTest::mouseClick(w.SpeedButton7, Qt::LeftButton);
    w.AdvStringGrid1->setCell(2, 3, QStringLiteral("42"));
    w.AdvStringGrid1->setCell(4, 5, QString());
    w.AdvStringGrid1->setCell(1, 12, QStringLiteral("-5"));
    QTest::mouseClick(w.ChartButton, Qt::LeftButton);
    QBarSeries* bars = shownBars(w);
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->count(), 4);
    EXPECT_EQ(bars->barSets()[1]->at(2), 42);
    EXPECT_EQ(bars->barSets()[3]->at(4), 0);
    EXPECT_EQ(bars->barSets()[0]->at(11), -5);

    // Pressed again after the grid changed: the same window shows the new cells.
    QWidget* first = w.findChild<QWidget*>(QStringLiteral("YearChart"));
    w.AdvStringGrid1->setCell(2, 3, QStringLiteral("8"));
    QTest::mouseClick(w.ChartButton, Qt::LeftButton);
    EXPECT_EQ(w.findChild<QWidget*>(QStringLiteral("YearChart")), first);
    EXPECT_EQ(w.findChildren<ui::YearChart*>().size(), 1);
    bars = shownBars(w);
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->barSets()[1]->at(2), 8);
}

TEST(YearChart, ButtonSitsBesideTheQueryButtonOfTheYearBar) {
    std::unique_ptr<ui::FormOrlimar> w = makeTestWindow();
    auto* button = w->findChild<QToolButton*>(QStringLiteral("ChartButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->parentWidget(), w->Panel11);
    EXPECT_EQ(button->geometry(), QRect(96, 9, 39, 22));
    EXPECT_EQ(button->text(), QStringLiteral("圖表"));
}

}  // namespace
