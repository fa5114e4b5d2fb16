// The store-sales tab: quantity, amount and average unit price at the tills
// for today, this month and the last 90 days, and today's till lines; for all
// stores, or for the warehouse in the lookup box. The figures and lines are
// tested through the catalogue; the boxes, the lookup box, the buttons and
// what a failed run leaves through the window.
#include "catalogue_fixture.h"
#include "grids/data_grid.h"
#include "grids/lookup_combo.h"
#include "window_fixture.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A till line of the product; amount and the other columns as given.
void plantTill(testsupport::FixtureDatabase& db, const QString& date, const QString& qty, const QString& amount,
               const QString& stock = "S1", const QString& key = "A0001", int salNo = 1) {
    // Quantity and amount go in without quotes, so a caller can pass NULL. The texts stand inside
    // quotes, so an apostrophe in them must arrive doubled. The last four values are filled in by
    // one arg() call, which does not search the inserted text again; an id such as S% therefore
    // stays as it is.
    db.exec(QStringLiteral("INSERT INTO POS_SUB (SAL_DATE, SAL_NO, STOCK_ID, PROD_ID, SAL_QTY, AMT) "
                           "VALUES ('%1', %2, '%3', '%4', %5, %6)")
                .arg(date)
                .arg(salNo)
                .arg(stock, key, qty, amount));
}

// The store sales as the catalogue shows them: the figures of the three
// periods (quantity, amount, average) and today's till lines.
class StoreSalesInquiry : public ::testing::Test {
protected:
    // Each period holds quantity, amount and average in that order, without the row's label; lines
    // holds today's till lines, one list of cells per line.
    struct Shown {
        QStringList today, month, days90;
        std::vector<QStringList> lines;
    };
    // With no warehouse given the inquiry covers all stores. An empty string is a different
    // request, for the warehouse whose id is empty.
    Shown run(const QString& key = "A0001", std::optional<QString> warehouse = std::nullopt) {
        inquiries::Options options;
        options.warehouse = warehouse;
        const std::vector<db::TextTable> tables = f.run(QStringLiteral("store-sales"), key, options);
        EXPECT_EQ(tables.size(), 2u);
        // at() throws if a table or row is missing, so a short result ends the test instead of
        // reading past the end.
        const db::TextTable& figures = tables.at(0);
        EXPECT_EQ(figures.titles, QStringList({QString(), "數量", "金額", "均單價"}));
        EXPECT_EQ(figures.rows.size(), 3u);
        // Checks the row's label and then cuts it off, so that tests compare only the three
        // figures and a change in the order of the periods is still noticed.
        auto period = [&](size_t row, const char* label) {
            const QStringList cells = figures.rows.at(row);
            EXPECT_EQ(cells.value(0), QString::fromUtf8(label));
            return cells.mid(1);
        };
        return {period(0, "今日銷售"), period(1, "本月銷售"), period(2, "90天銷售"), tables.at(1).rows};
    }
    void till(const QString& date, const QString& qty, const QString& amount, const QString& stock = "S1",
              const QString& key = "A0001", int salNo = 1) {
        plantTill(f.database, date, qty, amount, stock, key, salNo);
    }
    CatalogueFixture f;
};

// The window's counterpart of Shown: the texts of the nine boxes, which may be old ones when a run
// has failed.
struct Figures {
    QStringList today, month, days90;  // quantity, amount, average
};

// Runs the tab as a user does, through boxes, tab changes and button clicks. googletest builds a
// new object for each test, so each one starts with its own database and window fixture.
class StoreSalesTest : public ::testing::Test {
protected:
    // A till line of the product; amount and the other columns as given.
    void till(const QString& date, const QString& qty, const QString& amount, const QString& stock = "S1",
              const QString& key = "A0001", int salNo = 1) {
        plantTill(f.database, date, qty, amount, stock, key, salNo);
    }

    // Edit3 to Edit11 are read in threes: today, this month, 90 days. The texts are taken as they
    // stand and nothing is refreshed.
    Figures figures(ui::FormOrlimar& w) const {
        return {{w.Edit3->text(), w.Edit4->text(), w.Edit5->text()},
                {w.Edit6->text(), w.Edit7->text(), w.Edit8->text()},
                {w.Edit9->text(), w.Edit10->text(), w.Edit11->text()}};
    }

    // The all-stores refresh as the clerk runs it: bringing tab 2 to the
    // front, or the product bar's button when it is in front already.
    void refreshAllStores(ui::FormOrlimar& w, const QString& key = "A0001") {
        // The key goes in first, because changing the tab already runs the inquiry with whatever
        // the box holds.
        w.Edit1->setText(key);
        if (w.PageControl1->currentIndex() != 2) w.PageControl1->setCurrentIndex(2);
        else QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    }

    // Callers bring tab 2 to the front beforehand. That change runs the all-stores inquiry, and
    // the click here then replaces its figures with those of one warehouse.
    void refreshWarehouse(ui::FormOrlimar& w, const QString& warehouse) {
        w.wwDBLookupCombo1->setText(warehouse);
        QTest::mouseClick(w.SpeedButton6, Qt::LeftButton);
    }

    // Reads the cells as the grid displays them, in column order, so an expected row depends on
    // the columns' positions.
    static QStringList tillRow(const grids::DataGrid& g, int row) {
        QStringList texts;
        for (int c = 0; c < g.columnCount(); ++c) texts << g.cellText(row, c);
        return texts;
    }

    WindowFixture f;
};

// A line of today is planted and still nothing appears: opening the window does not run this tab's
// inquiry. The boxes show their own names until a run writes to them.
TEST_F(StoreSalesTest, BoxesHoldTheirFormTextsBeforeAnyRefresh) {
    till("2008/03/31", "1", "10");
    auto& w = f.open({"A0001"});
    EXPECT_EQ(figures(w).today, QStringList({"Edit3", "Edit4", "Edit5"}));
    EXPECT_EQ(figures(w).month, QStringList({"Edit6", "Edit7", "Edit8"}));
    EXPECT_EQ(figures(w).days90, QStringList({"Edit9", "Edit10", "Edit11"}));
    EXPECT_EQ(w.ClientDataSet3->rowCount(), 0);
}

// An average with two decimals comes from a division, such as 100 / 3 = 33.33. A plain 0 stands
// for a quantity that is zero or empty, where nothing is divided.
TEST_F(StoreSalesInquiry, AverageIsAmountOverQuantityWithTwoDecimals) {
    // One product per case, all of today's lines.
    struct Case {
        const char* key;
        std::vector<std::pair<const char*, const char*>> lines;  // quantity, amount
        QStringList shown;                                       // quantity, amount, average
    };
    const Case cases[] = {
        {"P1", {{"1", "40"}, {"2", "60"}}, {"3", "100", "33.33"}},
        {"P2", {{"8", "1"}}, {"8", "1", "0.13"}},                     // 0.125 rounds up
        {"P3", {{"2", "50"}, {"-2", "20"}}, {"0", "70", "0"}},        // sales and returns cancel out
        {"P4", {{"5", "NULL"}}, {"5", "", "0.20"}},                   // an empty amount counts as 1
        {"P5", {{"3", "-0.001"}}, {"3", "0", "0.00"}},                // amounts keep two decimals
        {"P6", {{"0.5", "1.25"}, {"0.25", "0.5"}}, {"0.75", "1.75", "2.33"}},
        {"P7", {}, {"", "", "0"}},                                    // no line: empty sums
        {"P8", {{"NULL", "12"}}, {"", "12", "0"}},
    };
    // All lines carry today's date, which lies in all three periods, so one expected list serves
    // for today, month and 90 days.
    for (const Case& c : cases)
        for (const auto& [qty, amount] : c.lines) till("2008/03/31", qty, amount, "S1", c.key);

    // A dialect-1 NUMERIC(15,2) is a double: it keeps -0.001 as written.
    const bool numericIsDouble = f.database.kind() == testsupport::DatabaseKind::Dialect1;
    for (const Case& c : cases) {
        // Elsewhere -0.001 is stored as 0 in a column of two decimals, which gives the amount 0
        // and the average 0.00. Kept as a double it would not show those figures, so the case is
        // left out.
        if (numericIsDouble && QByteArrayView(c.key) == "P5") continue;
        const Shown shown = run(c.key);
        EXPECT_EQ(shown.today, c.shown) << c.key;
        EXPECT_EQ(shown.month, c.shown) << c.key;
        EXPECT_EQ(shown.days90, c.shown) << c.key;
    }
}

TEST_F(StoreSalesInquiry, PeriodsEndTodayAndReachBackNinetyDays) {
    // Today is 2008/03/31: 90 days back is 2008/01/01.
    till("2008/03/31", "1", "10");
    // The quantities are powers of two, so a sum tells exactly which lines were counted.
    till("2008/03/01", "2", "20");
    till("2008/02/29", "4", "40");
    till("2008/01/01", "8", "80");
    till("2007/12/31", "16", "160");
    till("2008/04/01", "32", "320");  // after today
    till("2008/03/99", "64", "640");  // begins with the month, though no date
    // Another product's line, with a quantity that would stand out in any of the sums.
    till("2008/03/31", "128", "1280", "S1", "A0002");

    const Shown shown = run();
    EXPECT_EQ(shown.today, QStringList({"1", "10", "10.00"}));
    // 1 + 2 + 64: the month is matched by the beginning of the date text, so 2008/03/99 counts.
    EXPECT_EQ(shown.month, QStringList({"67", "670", "10.00"}));
    // 1 + 2 + 4 + 8: the first day, 2008/01/01, is included. The day before it, 2008/04/01 and
    // 2008/03/99 are outside the range.
    EXPECT_EQ(shown.days90, QStringList({"15", "150", "10.00"}));
}

// Three lines of A0001 for today, planted in the order 3, 1, 2, and two that must stay out: one of
// yesterday and one of another product.
void plantTillLines(testsupport::FixtureDatabase& db) {
    auto insert = [&](const QString& values) {
        db.exec("INSERT INTO POS_SUB (SAL_DATE, SAL_NO, ORD_NO, CO_NAME, SAL_QTY, U_PRICE, AMT, SAL_CODE, "
                "BAR_CODE, V_BAR_CODE, PAK_QTY, ORG_PRICE, STOCK_ID, PROD_ID) VALUES (" + values + ")");
    };
    insert("'2008/03/31', 3, 1, '東門店', 1, 12.5, 12.5, 'A', '4710001', 'V1', 1, 15, 'S1', 'A0001'");
    insert("'2008/03/31', 1, 2, '西門店', 2, 12, 24, 'B', '4710001', 'V2', 6, 15, 'S2', 'A0001'");
    // A return: quantity and amount are negative, and the empty V_BAR_CODE has to appear as an
    // empty text.
    insert("'2008/03/31', 2, 1, '東門店', -1, 12.5, -12.5, 'R', '4710001', NULL, 1, 15, 'S1', 'A0001'");
    insert("'2008/03/30', 1, 1, '東門店', 9, 1, 9, 'A', '4710001', 'V1', 1, 15, 'S1', 'A0001'");
    insert("'2008/03/31', 1, 1, '東門店', 9, 1, 9, 'A', '4710002', 'V1', 1, 15, 'S1', 'A0002'");
}

// Sale 1 has the highest ORD_NO, so sorting by that column first would put it last. The cells also
// fix the twelve columns and their order.
TEST_F(StoreSalesInquiry, TodaysTillLinesInSaleOrder) {
    plantTillLines(f.database);
    const std::vector<QStringList> expected = {
        {"2008/03/31", "1", "2", "西門店", "2", "12", "24", "B", "4710001", "V2", "6", "15"},
        {"2008/03/31", "2", "1", "東門店", "-1", "12.5", "-12.5", "R", "4710001", "", "1", "15"},
        {"2008/03/31", "3", "1", "東門店", "1", "12.5", "12.5", "A", "4710001", "V1", "1", "15"},
    };
    EXPECT_EQ(run().lines, expected);
}

TEST_F(StoreSalesTest, GridShowsTheTillLinesUntitledInItsColumns) {
    plantTillLines(f.database);
    auto& w = f.open({"A0001"});

    refreshAllStores(w);

    const grids::DataGrid& g = *w.zebdbgrid3;
    // With the titles hidden, only the position tells a reader what a column means, which is why
    // the order of the fields is checked below.
    EXPECT_FALSE(g.showTitles());
    ASSERT_EQ(g.columnCount(), 12);
    QStringList fields;
    for (int c = 0; c < g.columnCount(); ++c) fields << g.columnFieldName(c);
    EXPECT_EQ(fields, QStringList({"SAL_DATE", "SAL_NO", "ORD_NO", "CO_NAME", "SAL_QTY", "U_PRICE", "AMT", "SAL_CODE",
                                   "BAR_CODE", "V_BAR_CODE", "PAK_QTY", "ORG_PRICE"}));
    ASSERT_EQ(w.ClientDataSet3->rowCount(), 3);
    EXPECT_EQ(tillRow(g, 0),
              QStringList({"2008/03/31", "1", "2", "西門店", "2", "12", "24", "B", "4710001", "V2", "6", "15"}));
}

TEST_F(StoreSalesInquiry, OneWarehouseOrAllStores) {
    till("2008/03/31", "1", "10", "S1", "A0001", 1);
    till("2008/03/31", "2", "30", "S2", "A0001", 2);
    till("2008/03/02", "4", "40", "S2");
    // S10 begins with S1; were ids matched by their beginning, asking for S1 would give 9 instead
    // of 1.
    till("2008/03/31", "8", "80", "S10");
    Shown shown = run("A0001", QStringLiteral("S2"));
    EXPECT_EQ(shown.today, QStringList({"2", "30", "15.00"}));
    // Sale of 2 March included: 2 + 4 = 6 pieces for 30 + 40 = 70, and 70 / 6 = 11.67.
    EXPECT_EQ(shown.month, QStringList({"6", "70", "11.67"}));
    EXPECT_EQ(shown.days90, QStringList({"6", "70", "11.67"}));
    ASSERT_EQ(shown.lines.size(), 1u);
    // The second cell is SAL_NO, which shows that the line left is the one planted for S2.
    EXPECT_EQ(shown.lines[0][1], "2");
    shown = run("A0001", QStringLiteral("S1"));
    EXPECT_EQ(shown.today, QStringList({"1", "10", "10.00"}));
    EXPECT_EQ(shown.lines.size(), 1u);
    shown = run();
    // 1 + 2 + 8 = 11 pieces for 120, so 10.91 on average; the month adds the 4 for 40 of 2 March.
    EXPECT_EQ(shown.today, QStringList({"11", "120", "10.91"}));
    EXPECT_EQ(shown.month, QStringList({"15", "160", "10.67"}));
    EXPECT_EQ(shown.lines.size(), 3u);
}

TEST_F(StoreSalesTest, TypedWarehouseOrTheProductBarsAllStores) {
    till("2008/03/31", "1", "10", "S1", "A0001", 1);
    till("2008/03/31", "2", "30", "S2", "A0001", 2);
    till("2008/03/02", "4", "40", "S2");
    till("2008/03/31", "8", "80", "S10");
    auto& w = f.open({"A0001"});
    // This already fills the boxes for all stores, so the figures checked next must come from the
    // warehouse button.
    w.PageControl1->setCurrentIndex(2);

    // Typed into the box rather than chosen from the list.
    w.wwDBLookupCombo1->lineEdit()->clear();
    QTest::keyClicks(w.wwDBLookupCombo1->lineEdit(), "S2");
    // No Enter and no choice from the list comes before the click: the text in the box is enough.
    QTest::mouseClick(w.SpeedButton6, Qt::LeftButton);
    EXPECT_EQ(figures(w).today, QStringList({"2", "30", "15.00"}));
    EXPECT_EQ(figures(w).month, QStringList({"6", "70", "11.67"}));
    EXPECT_EQ(figures(w).days90, QStringList({"6", "70", "11.67"}));
    ASSERT_EQ(w.ClientDataSet3->rowCount(), 1);
    EXPECT_EQ(w.zebdbgrid3->cellText(0, 1), "2");

    refreshWarehouse(w, "S1");
    EXPECT_EQ(figures(w).today, QStringList({"1", "10", "10.00"}));
    EXPECT_EQ(w.ClientDataSet3->rowCount(), 1);

    // The product bar's refresh is for all stores and leaves the box alone.
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    // S1 is still in the box here, yet all three stores of today are counted: 1 + 2 + 8.
    EXPECT_EQ(figures(w).today, QStringList({"11", "120", "10.91"}));
    EXPECT_EQ(figures(w).month, QStringList({"15", "160", "10.67"}));
    EXPECT_EQ(w.ClientDataSet3->rowCount(), 3);
    EXPECT_EQ(w.wwDBLookupCombo1->text(), "S1");
    EXPECT_TRUE(f.errors.empty());
}

TEST_F(StoreSalesInquiry, WarehouseIdIsComparedAsPlainText) {
    till("2008/03/31", "1", "10", "");
    // Doubled for the SQL text only; the stored id is O'K, and that is how it is asked for below.
    till("2008/03/31", "2", "20", "O''K");
    till("2008/03/31", "4", "40", "S%");
    // Written directly because plantTill puts the warehouse in quotes and so cannot store NULL.
    // These 8 pieces turn up in none of the cases, not even under the empty id, since NULL equals
    // nothing in SQL.
    f.database.exec("INSERT INTO POS_SUB (SAL_DATE, STOCK_ID, PROD_ID, SAL_QTY, AMT) "
                    "VALUES ('2008/03/31', NULL, 'A0001', 8, 80)");
    const std::pair<QString, QStringList> cases[] = {
        {"", {"1", "10", "10.00"}},      // an empty box means the empty warehouse id, not all stores
        {"O'K", {"2", "20", "10.00"}},
        {"S%", {"4", "40", "10.00"}},
        {"S1", {"", "", "0"}},           // no pattern: S% is an id like any other
        {"' OR ''='", {"", "", "0"}},
    };
    for (const auto& [warehouse, figures] : cases) {
        const Shown shown = run("A0001", warehouse);
        EXPECT_EQ(shown.today, figures) << warehouse.toStdString();
        // One line was planted for each id that exists, so an empty quantity goes with no lines
        // and any other with exactly one.
        EXPECT_EQ(shown.lines.size(), figures[0].isEmpty() ? 0u : 1u) << warehouse.toStdString();
    }
}

// The line carries the barcode in BAR_CODE, but asking by that barcode finds nothing. The sums are
// then empty, not zero, and the average is 0.
TEST_F(StoreSalesInquiry, ProductKeyIsComparedWithTheProductIdOnly) {
    f.database.exec("INSERT INTO POS_SUB (SAL_DATE, STOCK_ID, PROD_ID, BAR_CODE, SAL_QTY, AMT) "
                    "VALUES ('2008/03/31', 'S1', 'A0001', '4710001', 1, 10)");
    const Shown shown = run("4710001");
    EXPECT_EQ(shown.today, QStringList({"", "", "0"}));
    EXPECT_EQ(shown.days90, QStringList({"", "", "0"}));
    EXPECT_TRUE(shown.lines.empty());
}

TEST_F(StoreSalesTest, WarehouseListIsLoadedOnTheFirstDropDownOnly) {
    // S2 is planted before S1, so the list checked below shows the order by id and not the order
    // of insertion.
    f.database.exec("INSERT INTO STOCK_ITEM (STOCK_ID, STOCK_NAME) VALUES ('S2', '西門店')");
    f.database.exec("INSERT INTO STOCK_ITEM (STOCK_ID, STOCK_NAME) VALUES ('S1', '東門店')");
    auto& w = f.open({"A0001"});
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.PageControl1->setCurrentIndex(2);
    // Bringing the tab to the front runs its inquiry but does not read the warehouses.
    EXPECT_FALSE(w.CDS_Stock->isActive());

    static_cast<QComboBox*>(w.wwDBLookupCombo1)->showPopup();  // as its button does
    EXPECT_TRUE(w.CDS_Stock->isActive());
    ASSERT_EQ(w.wwDBLookupCombo1->count(), 2);
    EXPECT_EQ(w.wwDBLookupCombo1->model()->index(0, 0).data().toString(), "S1");
    // Column 0 of the list's model is the id, column 1 the name.
    EXPECT_EQ(w.wwDBLookupCombo1->model()->index(0, 1).data().toString(), "東門店");
    EXPECT_EQ(w.wwDBLookupCombo1->model()->index(1, 0).data().toString(), "S2");
    w.wwDBLookupCombo1->hidePopup();

    // S0 would be sorted to the top if the list were read again; the count staying at 2 shows that
    // the second drop-down uses the rows already loaded.
    f.database.exec("INSERT INTO STOCK_ITEM (STOCK_ID, STOCK_NAME) VALUES ('S0', '新店')");
    static_cast<QComboBox*>(w.wwDBLookupCombo1)->showPopup();  // as its button does
    EXPECT_EQ(w.wwDBLookupCombo1->count(), 2);
    EXPECT_EQ(w.CDS_Stock->rowCount(), 2);
    w.wwDBLookupCombo1->hidePopup();
    EXPECT_TRUE(f.errors.empty());
}

TEST_F(StoreSalesTest, SwitchingToTheTabRunsTheAllStoresRefresh) {
    till("2008/03/31", "1", "10", "S1");
    till("2008/03/31", "2", "20", "S2");
    auto& w = f.open({"A0001"});
    w.PageControl1->setCurrentIndex(2);
    refreshWarehouse(w, "S1");
    EXPECT_EQ(figures(w).today[0], "1");

    // The refresh comes from the change to tab 2, so the tab has to be left before it can be
    // brought to the front again.
    w.PageControl1->setCurrentIndex(0);
    w.PageControl1->setCurrentIndex(2);

    EXPECT_EQ(figures(w).today, QStringList({"3", "30", "10.00"}));
    EXPECT_EQ(w.ClientDataSet3->rowCount(), 2);
    // The box keeps S1 although the figures now cover all stores: 1 + 2 = 3.
    EXPECT_EQ(w.wwDBLookupCombo1->text(), "S1");
}

TEST_F(StoreSalesTest, FailingTillLineQueryKeepsTodaysBoxesAndEmptiesTheGrid) {
    // A price column that cannot be computed for a line of 7: only the
    // till-line query reads it.
    f.database.exec("ALTER TABLE POS_SUB DROP ORG_PRICE");
    // A quantity of 7 makes the divisor zero, so reading the column fails for that line. A
    // quantity of 1 divides by -6 and causes no error, which lets the first refresh succeed.
    f.database.exec("ALTER TABLE POS_SUB ADD ORG_PRICE COMPUTED BY (1 / (SAL_QTY - 7))");
    till("2008/03/31", "1", "10");
    auto& w = f.open({"A0001"});
    refreshAllStores(w);
    ASSERT_EQ(w.ClientDataSet3->rowCount(), 1);
    const Figures before = figures(w);
    EXPECT_EQ(before.month, QStringList({"1", "10", "10.00"}));

    // Planted only after a good run, so there are earlier figures and a filled grid to compare
    // with.
    till("2008/03/31", "7", "70", "S1", "A0001", 2);
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);

    ASSERT_EQ(f.errors.size(), 1u);
    // 1 + 7 pieces for 10 + 70. The run writes today's figures, then reads the till lines, and
    // only after that comes to the month and the 90 days.
    EXPECT_EQ(figures(w).today, QStringList({"8", "80", "10.00"}));  // written before the failure
    EXPECT_EQ(figures(w).month, before.month);                       // not reached
    EXPECT_EQ(figures(w).days90, before.days90);
    // The dataset is closed, not left with the line of the earlier run, so the grid shows no old
    // line beside the new figures of today.
    EXPECT_FALSE(w.ClientDataSet3->isActive());
    EXPECT_EQ(w.ClientDataSet3->rowCount(), 0);
}

TEST_F(StoreSalesTest, FailingFirstQueryChangesNoBox) {
    till("2008/03/31", "1", "10");
    auto& w = f.open({"A0001"});
    // Dropped before the tab has run for the first time, so the very first query fails and no box
    // has been written.
    f.database.exec("DROP TABLE POS_SUB");

    refreshAllStores(w);
    ASSERT_EQ(f.errors.size(), 1u);
    EXPECT_TRUE(f.errors[0].message.contains("POS_SUB")) << f.errors[0].message.toStdString();
    EXPECT_EQ(figures(w).today, QStringList({"Edit3", "Edit4", "Edit5"}));
    EXPECT_EQ(figures(w).days90, QStringList({"Edit9", "Edit10", "Edit11"}));

    refreshWarehouse(w, "S1");
    // Each failed run reports one error, and the warehouse button leaves the boxes untouched just
    // as the all-stores refresh does.
    EXPECT_EQ(f.errors.size(), 2u);
    EXPECT_EQ(figures(w).month, QStringList({"Edit6", "Edit7", "Edit8"}));
}

}  // namespace
