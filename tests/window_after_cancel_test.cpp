// A run that did not finish (the user's 取消 or Esc, a silent server given
// up, the time limit) on a tab that held another product's rows: the tab
// shows no rows, its grid keeps the layout's titles and, under cost control,
// its hidden cost column; nothing of it leaves the program unlabelled; the
// user's own cancel is said quietly in the strip. Screenshots go to
// $ORLIMAR_SCREENSHOTS when it is set.
#include "grids/data_grid.h"
#include "grids/grid_export.h"
#include "grids/string_grid.h"
#include "inquiries/catalogue.h"
#include "settings/error_text.h"
#include "support/private_server.h"
#include "support/temp_dir.h"
#include "ui/inquiry_runner.h"
#include "ui/stock_chart.h"
#include "window_fixture.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace {

constexpr int kLedgerTab = 5;

void shoot(QWidget& widget, const char* name) {
    const QString folder = qEnvironmentVariable("ORLIMAR_SCREENSHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    widget.grab().save(QDir(folder).filePath(QString::fromLatin1(name)));
}

// A0001 with a receipt and three sales; HUGE2 with so many sales that its ledger
// runs for seconds.
void plant(testsupport::FixtureDatabase& db, int hugeLines) {
    db.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PSALE_PRICE, STD_COST, BEFORE_QTY, FIRST_COST) "
            "VALUES ('A0001', '高山烏龍茶', 50, 30, 0, 1)");
    db.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PSALE_PRICE, STD_COST, BEFORE_QTY, FIRST_COST) "
            "VALUES ('HUGE2', '大量商品', 10, 5, 0, 1)");
    db.exec("INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME) VALUES ('P1', '峰茗')");
    db.exec("INSERT INTO INSTORAGE_MASTER (MASTERBILLID, AGREE) VALUES ('IN1', 'Y')");
    db.exec("INSERT INTO INSTORAGE_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, PROVIDER_ID, STOCK_ID, QTY, "
            "GIVE_QTY, V_PRICE) VALUES ('IN1', '2007/12/01', '進貨', '071201-090000 000', 'A0001', 'P1', 'W01', 10, 0, 4)");
    for (int i = 1; i <= 3; ++i)
        db.exec(QStringLiteral("INSERT INTO SAL_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, V_PRICE) "
                               "VALUES ('S%1', '2008/01/0%1', '銷貨', '080101-100000 000', 'A0001', 1, 45)")
                    .arg(i));
    if (hugeLines > 0)
        db.exec(QStringLiteral(
                    "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
                    "INSERT INTO SAL_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, V_PRICE) "
                    "VALUES ('H' || :i, '2007/' || LPAD(MOD(:i, 12) + 1, 2, '0') || '/' || LPAD(MOD(:i, 28) + 1, 2, '0'), "
                    "'銷貨', '070101-' || LPAD(:i, 6, '0') || ' 000', 'HUGE2', 1, 10); i = i + 1; END END")
                    .arg(hugeLines));
}

QStringList titles(const grids::DataGrid& grid) {
    QStringList out;
    for (int c = 0; c < grid.columnCount(); ++c) out << grid.columnTitle(c);
    return out;
}

QStringList layoutTitles(const char* inquiry) {
    QStringList out;
    for (const inquiries::ColumnLook& look : inquiries::inquiryNamed(QString::fromLatin1(inquiry)).columns)
        out << look.title;
    return out;
}

// The copy, every save and the print of the grid: each refused with the
// box's reason, none written, the clipboard as it was.
void expectOutputsRefused(QAbstractItemView& grid) {
    grids::GridExporter* exporter = grids::exporterOf(&grid);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    testsupport::TempDir folder;
    bool asked = false;
    exporter->setAskFileName([&](QWidget*) {
        asked = true;
        return folder.file(QStringLiteral("out"));
    });
    exporter->setAskPrinter([&](QPrinter&, QWidget*) { return asked = true; });
    QStringList reasons;
    exporter->setShowError([&](QWidget*, const QString& message) { reasons << message; });
    EXPECT_FALSE(exporter->copyToClipboard());
    EXPECT_FALSE(exporter->exportCsv());
    EXPECT_FALSE(exporter->exportExcel());
    EXPECT_FALSE(exporter->exportPdf());
    EXPECT_FALSE(exporter->print());
    EXPECT_FALSE(asked) << "no file or printer was asked for";
    ASSERT_EQ(reasons.size(), 5);
    for (const QString& reason : reasons)
        EXPECT_TRUE(reason.startsWith(QStringLiteral("這個表格沒有完整的查詢結果"))) << reason.toStdString();
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

// The ledger of A0001 shown; HUGE2 typed, 展示 pressed, Esc (or 取消) after
// the overlay has shown: the engine answers the cancel, the strip says
// 已取消, no error box, and the ledger holds none of A0001's lines, under
// its own titles and, with cost control on, without its cost column.
TEST(AfterACancel, LedgerThatHeldAnotherProductShowsNoRowsUnderItsOwnTitles) {
    struct Case {
        int costControl;
        bool byEscape;
    };
    WindowFixture f;
    QElapsedTimer planting;
    planting.start();
    plant(f.database, 200000);
    std::cout << "HUGE2 planted in " << planting.elapsed() << " ms" << std::endl;
    for (const Case c : {Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(c.costControl);
        f.settings.writeHalvernIni(QStringLiteral("[privite]\nCOST_CTRL=%1\n").arg(c.costControl));
        f.errors.clear();
        ui::FormOrlimar& w = f.open({QStringLiteral("A0001")});
        w.resize(806, 461);
        w.show();
        w.PageControl1->setCurrentIndex(kLedgerTab);
        QTest::mouseClick(w.SpeedButton3, Qt::LeftButton);
        ASSERT_EQ(w.tempCDS->rowCount(), 4);
        ASSERT_NE(w.runLabelOf(w.DBGrid1), nullptr);
        const int cost = 6;  // 進/銷價
        EXPECT_EQ(w.DBGrid1->isColumnVisible(cost), c.costControl == 0);

        w.Edit1->setText(QStringLiteral("HUGE2"));
        // Cancelled the moment the overlay shows, so a fast machine cannot
        // finish the run first.
        bool overlayShown = false;
        QElapsedTimer clock;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, &w, [&] {
            if (overlayShown || !w.runner().overlay()->isVisible()) return;
            overlayShown = true;
            std::cout << "overlay at " << clock.elapsed() << " ms" << std::endl;
            if (c.byEscape) QTest::keyClick(w.Edit1, Qt::Key_Escape);
            else QTest::mouseClick(w.runner().cancelButton(), Qt::LeftButton);
        });
        watch.start(10);
        clock.start();
        QTest::mouseClick(w.SpeedButton3, Qt::LeftButton);
        std::cout << "cancelled after " << clock.elapsed() << " ms; strip \"" << w.StatusLabel->text().toStdString()
                  << "\"" << std::endl;
        ASSERT_TRUE(overlayShown) << "the run of HUGE2 ended before the cancel";
        EXPECT_TRUE(f.errors.empty()) << f.errors[0].message.toStdString();
        // An engine busy sorting (slow under the sanitizers) may answer the
        // cancel too late: the strip then adds that the connection was given
        // up, still without an error box.
        const QString cancelled = w.StatusLabel->text();
        EXPECT_TRUE(cancelled == QStringLiteral("已取消：查詢 存量明細") ||
                    cancelled.startsWith(QStringLiteral("已取消：查詢 存量明細；")))
            << cancelled.toStdString();
        EXPECT_TRUE(w.tempCDS->isActive());
        EXPECT_EQ(w.tempCDS->rowCount(), 0);
        EXPECT_EQ(w.DBGrid1->model()->rowCount(), 0);
        EXPECT_EQ(titles(*w.DBGrid1), layoutTitles("ledger"));
        EXPECT_EQ(w.DBGrid1->isColumnVisible(cost), c.costControl == 0);
        EXPECT_EQ(w.runLabelOf(w.DBGrid1), nullptr);
        expectOutputsRefused(*w.DBGrid1);
        if (c.costControl == 1) shoot(w, "cancelled-ledger.png");

        // Another tab and back: the cancel is still what the tab says.
        w.PageControl1->setCurrentIndex(kLedgerTab - 1 - c.costControl);
        w.PageControl1->setCurrentIndex(kLedgerTab);
        EXPECT_EQ(w.StatusLabel->text(), cancelled);
        // The next run fills the tab again, labelled.
        w.Edit1->setText(QStringLiteral("A0001"));
        QTest::mouseClick(w.SpeedButton3, Qt::LeftButton);
        EXPECT_EQ(w.tempCDS->rowCount(), 4);
        EXPECT_TRUE(w.StatusLabel->text().startsWith(QStringLiteral("A0001 高山烏龍茶 · 4 筆")));
        f.close();
    }
}

// The summary of A0001 shown; HUGE2's cancelled: the grid keeps its titles
// and no rows (not A0001's thousands of lines as blank ones), and its chart
// (圖表, F6) and copy are refused as its export and print are.
TEST(AfterACancel, SummaryShowsNoRowsAndRefusesItsChartAndCopy) {
    WindowFixture f;
    plant(f.database, 200000);
    // The summary costs a receipt at its net cost.
    f.database.exec("UPDATE INSTORAGE_SUB SET NET_COST = 4 WHERE PROD_ID = 'A0001'");
    ui::FormOrlimar& w = f.open({QStringLiteral("A0001")});
    w.resize(806, 461);
    w.show();
    w.PageControl1->setCurrentIndex(4);
    QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
    grids::StringGrid& grid = *w.StringGrid1;
    ASSERT_TRUE(f.errors.empty()) << f.errors[0].message.toStdString();
    ASSERT_EQ(grid.rowCountCells(), 7);  // the opening, a receipt, three sales and the empty row
    QStringList titles;
    for (int c = 0; c < grid.colCount(); ++c) titles << grid.cell(c, 0);

    w.Edit1->setText(QStringLiteral("HUGE2"));
    bool overlayShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &w, [&] {
        if (overlayShown || !w.runner().overlay()->isVisible()) return;
        overlayShown = true;
        QTest::mouseClick(w.runner().cancelButton(), Qt::LeftButton);
    });
    watch.start(10);
    QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
    watch.stop();
    ASSERT_TRUE(overlayShown) << "the summary of HUGE2 ended before the cancel";
    EXPECT_TRUE(f.errors.empty()) << f.errors[0].message.toStdString();
    EXPECT_TRUE(w.StatusLabel->text().startsWith(QStringLiteral("已取消：查詢 匯整資料"))) << w.StatusLabel->text().toStdString();
    EXPECT_EQ(w.runLabelOf(&grid), nullptr);
    EXPECT_LE(grid.rowCountCells(), 2) << "no rows under the titles";
    for (int c = 0; c < grid.colCount(); ++c) {
        EXPECT_EQ(grid.cell(c, 0), titles[c]);
        for (int r = 1; r < grid.rowCountCells(); ++r) EXPECT_TRUE(grid.cell(c, r).isEmpty());
    }
    shoot(w, "cancelled-summary.png");

    // 圖表 and F6: refused in the error box, no chart opened.
    QTest::mouseClick(w.SummaryChartButton, Qt::LeftButton);
    w.Edit1->setFocus();
    QTest::keyClick(w.Edit1, Qt::Key_F6);
    ASSERT_EQ(f.errors.size(), 2u);
    for (const RecordedError& e : f.errors)
        EXPECT_TRUE(e.message.startsWith(QStringLiteral("這個表格沒有完整的查詢結果，不能畫圖表"))) << e.message.toStdString();
    const ui::StockChart* chart = w.findChild<ui::StockChart*>(QStringLiteral("StockChart"));
    EXPECT_TRUE(chart == nullptr || !chart->isVisible());
    expectOutputsRefused(grid);

    // The next run fills it again, and its chart opens.
    f.errors.clear();
    w.Edit1->setText(QStringLiteral("A0001"));
    QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
    EXPECT_EQ(grid.rowCountCells(), 7);
    QTest::mouseClick(w.SummaryChartButton, Qt::LeftButton);
    chart = w.findChild<ui::StockChart*>(QStringLiteral("StockChart"));
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->isVisible());
    EXPECT_TRUE(chart->windowTitle().contains(QStringLiteral("A0001"))) << chart->windowTitle().toStdString();
    EXPECT_TRUE(f.errors.empty());
}

// A window whose database is behind a private server of the test's own.
struct ServerWindow {
    explicit ServerWindow(const QString& extraConnectionKeys = {}, const QString& halvernIni = {}) {
        plant(f.database, 0);
        if (!halvernIni.isEmpty()) f.settings.writeHalvernIni(halvernIni);
        f.reachThrough(server, extraConnectionKeys);
    }
    QString serverName() const { return QStringLiteral("127.0.0.1/%1").arg(server.port()); }
    WindowFixture f;
    testsupport::PrivateServer server;
};

// The server falls silent while the next product's rows are read: given up
// after the user's 取消 (said in the strip) or after the time limit (the
// error box). Either way the grid that held A0001's rows (the ledger, the
// receiving documents) shows none under the layout's titles, the cost
// columns stay hidden, and nothing of it leaves unlabelled.
TEST(AfterAGiveUp, GridThatHeldAnotherProductShowsNoRowsUnderTheLayoutsTitles) {
    struct Case {
        const char* name;
        bool byUser;
        int tab;
    };
    for (const Case c : {Case{"取消 on the ledger", true, kLedgerTab}, Case{"time limit on receiving", false, 0}}) {
        SCOPED_TRACE(c.name);
        ServerWindow s(c.byUser ? QString() : QStringLiteral("QueryTimeout=2\n"), QStringLiteral("[privite]\nCOST_CTRL=1\n"));
        ui::FormOrlimar& w = s.f.open({QStringLiteral("A0001")});
        w.resize(806, 461);
        w.show();
        ASSERT_TRUE(s.f.errors.empty()) << s.f.errors[0].message.toStdString();
        w.PageControl1->setCurrentIndex(c.tab);
        grids::DataGrid& grid = c.tab == kLedgerTab ? *w.DBGrid1 : *w.zebdbgrid1;
        db::ClientTable& table = c.tab == kLedgerTab ? *w.tempCDS : *w.ClientDataSet1;
        auto refresh = [&] { c.tab == kLedgerTab ? w.SpeedButton3Click() : w.SpeedButton1Click(); };
        refresh();
        ASSERT_GT(grid.model()->rowCount(), 0);
        ASSERT_NE(w.runLabelOf(&grid), nullptr);
        const QStringList before = titles(grid);
        std::vector<bool> shown;
        for (int col = 0; col < grid.columnCount(); ++col) shown.push_back(grid.isColumnVisible(col));
        EXPECT_NE(std::count(shown.begin(), shown.end(), false), 0) << "cost control hides a column";

        w.Edit1->setText(QStringLiteral("HUGE2"));
        s.server.suspend();
        if (c.byUser) QTimer::singleShot(1000, &w, [&] { QTest::keyClick(w.Edit1, Qt::Key_Escape); });
        QElapsedTimer clock;
        clock.start();
        refresh();
        const qint64 waited = clock.elapsed();
        const QString message = c.byUser ? w.StatusLabel->text() : (s.f.errors.empty() ? QString() : s.f.errors[0].message);
        std::cout << c.name << ": control back after " << waited << " ms, \"" << message.toStdString() << "\""
                  << std::endl;
        EXPECT_LT(waited, 9000);
        if (c.byUser) {
            EXPECT_TRUE(s.f.errors.empty()) << s.f.errors[0].message.toStdString();
            EXPECT_EQ(message, QStringLiteral("已取消：查詢 存量明細；") + settings::abandonedText(s.serverName()));
        } else {
            ASSERT_EQ(s.f.errors.size(), 1u);
            EXPECT_EQ(message, settings::timeLimitText(s.serverName(), 2, QStringLiteral("connections.ini 的 QueryTimeout"),
                                                       settings::AfterTimeLimit::ConnectionGivenUp));
        }
        EXPECT_EQ(table.rowCount(), 0);
        EXPECT_EQ(grid.model()->rowCount(), 0);
        EXPECT_EQ(titles(grid), before);
        if (c.tab == kLedgerTab) {
            EXPECT_EQ(titles(grid), layoutTitles("ledger"));
        }
        for (int col = 0; col < grid.columnCount(); ++col)
            EXPECT_EQ(grid.isColumnVisible(col), shown[size_t(col)]) << "column " << col;
        expectOutputsRefused(grid);
        shoot(w, c.byUser ? "given-up-ledger.png" : "timed-out-receiving.png");
        s.server.resume();
    }
}

}  // namespace
