// A server that stops answering never freezes the program: the window keeps
// handling its events and can cancel, the report gives up after its time
// limit.
#include "report_process.h"
#include "settings/error_text.h"
#include "support/private_server.h"
#include "ui/inquiry_runner.h"
#include "window_fixture.h"

#include "db/client_table.h"
#include "grids/data_grid.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <iostream>

namespace {

using testsupport::PrivateServer;

void addProduct(testsupport::FixtureDatabase& db) {
    db.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PROD_BARCODE, PSALE_PRICE, STD_COST) "
            "VALUES ('A0001', '高山烏龍茶', '4712345000015', 450, 250)");
}

// A window on a fixture database behind a private server of the test's own.
struct ServerWindow {
    explicit ServerWindow(const QString& extraConnectionKeys = {}) {
        addProduct(f.database);
        f.reachThrough(server, extraConnectionKeys);
    }
    WindowFixture f;
    PrivateServer server;
};

// Saves a picture of the window when ORLIMAR_SCREENSHOTS names a folder.
void screenshot(QWidget& window, const char* name) {
    const QString folder = qEnvironmentVariable("ORLIMAR_SCREENSHOTS");
    if (!folder.isEmpty()) window.grab().save(folder + QLatin1Char('/') + QLatin1String(name));
}

// The server stops answering during a run of the receiving tab: the window's timers go on,
// the overlay says what runs, 取消 (or Esc) gives the run up within a few
// seconds, quietly in the strip since the user asked for it, the table shows
// no rows, and once the server answers again the next query works on a new
// connection.
TEST(NeverFrozen, WindowKeepsHandlingEventsAndCancelGivesASilentServerUp) {
    for (const bool byEscape : {false, true}) {
        ServerWindow s;
        auto& w = s.f.open({"A0001"});
        w.resize(806, 461);
        w.show();
        ASSERT_TRUE(s.f.errors.empty()) << s.f.errors[0].message.toStdString();
        w.SpeedButton1Click();
        ASSERT_TRUE(s.f.errors.empty()) << s.f.errors[0].message.toStdString();
        ASSERT_TRUE(w.ClientDataSet1->isActive());

        s.server.suspend();
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(100);
        QString overlayText;
        bool overlayShown = false;
        QElapsedTimer clock;
        QTimer::singleShot(1500, [&] {
            overlayShown = w.runner().overlay()->isVisible();
            overlayText = w.runner().overlay()->findChild<QLabel*>(QStringLiteral("RunLabel"))->text();
            screenshot(w, "waiting-overlay.png");
            // Another control starts no second run meanwhile.
            QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
            w.SpeedButton7Click();
            if (byEscape) QTest::keyClick(w.Edit1, Qt::Key_Escape);
            else QTest::mouseClick(w.runner().cancelButton(), Qt::LeftButton);
            clock.start();
        });
        w.SpeedButton1Click();
        const qint64 afterCancel = clock.elapsed();
        ticker.stop();
        std::cout << (byEscape ? "Esc" : "取消") << ": overlay \"" << overlayText.toStdString() << "\", " << ticks
                  << " timer ticks, control back " << afterCancel << " ms after the cancel, strip \""
                  << w.StatusLabel->text().toStdString() << "\"" << std::endl;
        EXPECT_TRUE(overlayShown);
        EXPECT_TRUE(overlayText.startsWith(QStringLiteral("查詢 %1 … 1 秒").arg(w.PageControl1->tabText(0))))
            << overlayText.toStdString();
        EXPECT_GE(ticks, 14) << "the window's events waited";
        EXPECT_LT(afterCancel, 6000);
        EXPECT_TRUE(s.f.errors.empty()) << "a cancel the user asked for is no error: "
                                        << s.f.errors[0].message.toStdString();
        EXPECT_EQ(w.StatusLabel->text(),
                  QStringLiteral("已取消：查詢 %1；").arg(w.PageControl1->tabText(0)) +
                      settings::abandonedText(QStringLiteral("127.0.0.1/%1").arg(s.server.port())));
        EXPECT_EQ(w.ClientDataSet1->rowCount(), 0) << "a given-up run leaves no rows, of its own or the run before";
        EXPECT_EQ(w.zebdbgrid1->columnTitle(0), QStringLiteral("倉別")) << "the grid keeps its titles";
        EXPECT_FALSE(w.runner().overlay()->isVisible());
        screenshot(w, "abandoned.png");

        s.server.resume();
        w.SpeedButton1Click();
        EXPECT_TRUE(s.f.errors.empty()) << s.f.errors.back().message.toStdString();
        EXPECT_TRUE(w.ClientDataSet1->isActive());
        s.f.close();
    }
}

// The server is silent when the window starts: the window comes up at once
// with the product box filled and the name box empty, and the name look-up
// runs as any query does: the overlay after half a second, then 取消 (said
// quietly in the strip) or the time limit (the error box, in the clerk's
// words). Once the server answers again, Enter finds the name.
TEST(NeverFrozen, SilentServerAtStartShowsTheWindowWithTheOverlayAndAnEmptyNameBox) {
    struct Case {
        const char* name;
        bool cancel;
    };
    for (const Case c : {Case{"取消", true}, Case{"time limit", false}}) {
        SCOPED_TRACE(c.name);
        ServerWindow s(c.cancel ? QString() : QStringLiteral("QueryTimeout=2\n"));
        const QString server = QStringLiteral("127.0.0.1/%1").arg(s.server.port());
        s.server.suspend();
        QElapsedTimer clock;
        clock.start();
        auto& w = s.f.openBeforeShowing({"A0001"});
        w.resize(806, 461);
        w.show();
        const qint64 shownAfter = clock.elapsed();
        EXPECT_LT(shownAfter, 2000) << "the window waited for the server before it showed";
        EXPECT_EQ(w.Edit1->text(), QStringLiteral("A0001"));
        EXPECT_EQ(w.Edit2->text(), QString());

        bool looked = false;
        bool overlayShown = false;
        QString overlayText;
        QString nameMeanwhile = QStringLiteral("?");
        QTimer::singleShot(1500, &w, [&] {
            looked = true;
            overlayShown = w.runner().overlay()->isVisible();
            overlayText = w.runner().overlay()->findChild<QLabel*>(QStringLiteral("RunLabel"))->text();
            nameMeanwhile = w.Edit2->text();
            if (c.cancel) {
                screenshot(w, "silent-start-overlay.png");
                QTest::mouseClick(w.runner().cancelButton(), Qt::LeftButton);
            }
        });
        // The look-up starts once the window shows, and this waits for its end.
        ASSERT_TRUE(QTest::qWaitFor([&] { return looked && !w.runner().busy(); }, 20000));
        const qint64 endedAfter = clock.elapsed();
        std::cout << c.name << ": window shown after " << shownAfter << " ms, overlay \"" << overlayText.toStdString()
                  << "\", look-up ended after " << endedAfter << " ms, strip \"" << w.StatusLabel->text().toStdString()
                  << "\", error box \"" << (s.f.errors.empty() ? std::string() : s.f.errors[0].message.toStdString())
                  << "\"" << std::endl;
        EXPECT_TRUE(overlayShown);
        EXPECT_TRUE(overlayText.startsWith(QStringLiteral("查詢 商品名稱 … 1 秒"))) << overlayText.toStdString();
        EXPECT_EQ(nameMeanwhile, QString());
        EXPECT_LT(endedAfter, 10000);
        EXPECT_EQ(w.Edit2->text(), QString());
        if (c.cancel) {
            EXPECT_TRUE(s.f.errors.empty()) << s.f.errors[0].message.toStdString();
            EXPECT_EQ(w.StatusLabel->text(), QStringLiteral("已取消：查詢 商品名稱；") + settings::abandonedText(server));
        } else {
            ASSERT_EQ(s.f.errors.size(), 1u);
            EXPECT_EQ(s.f.errors[0].message,
                      settings::timeLimitText(server, 2, QStringLiteral("connections.ini 的 QueryTimeout"),
                                              settings::AfterTimeLimit::ConnectionGivenUp));
            screenshot(w, "silent-start-timed-out.png");
        }

        s.server.resume();
        w.Edit1KeyDown(Qt::Key_Return, Qt::NoModifier);
        EXPECT_EQ(w.Edit2->text(), QStringLiteral("高山烏龍茶"));
        EXPECT_EQ(s.f.errors.size(), c.cancel ? 0u : 1u);
        s.f.close();
    }
}

// The time limit of connections.ini: a silent server ends the run by itself.
TEST(NeverFrozen, WindowGivesUpASilentServerAfterItsTimeLimit) {
    ServerWindow s(QStringLiteral("QueryTimeout=2\n"));
    auto& w = s.f.open({"A0001"});
    ASSERT_TRUE(s.f.errors.empty());
    s.server.suspend();
    QElapsedTimer clock;
    clock.start();
    w.SpeedButton1Click();
    const qint64 waited = clock.elapsed();
    std::cout << "time limit 2 s: error box after " << waited << " ms" << std::endl;
    EXPECT_GE(waited, 2000);
    EXPECT_LT(waited, 9000);
    ASSERT_EQ(s.f.errors.size(), 1u);
    // What happened, then what to do, in full-width punctuation: the server
    // may only be busy with a long query.
    EXPECT_EQ(s.f.errors[0].message,
              QStringLiteral("這次查詢超過 2 秒的時間上限，資料庫伺服器 127.0.0.1/%1 還沒有傳回結果，查詢已停止。"
                             "伺服器也沒有回應停止的要求，這條連線已放棄，下次查詢會重新連線。"
                             "伺服器可能正忙，請稍後再查一次；若常常如此，請 IT 調大 connections.ini 的 QueryTimeout。")
                  .arg(s.server.port()));
    if (!qEnvironmentVariable("ORLIMAR_SCREENSHOTS").isEmpty()) {  // the standard error box with that text
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Orlimar"), s.f.errors[0].message, QMessageBox::Ok, &w);
        box.show();
        screenshot(box, "error-box.png");
    }
    EXPECT_FALSE(w.ClientDataSet1->isActive());
    s.server.resume();
}

// The same for the report: with --timeout 5 a silent server ends it with
// exit code 1, naming the server and the seconds, well within 10 s.
TEST(NeverFrozen, ReportEndsAfterItsTimeoutWhenTheServerFallsSilent) {
    ServerWindow s;
    makeConnectionsPrivate(s.f.settings.path());
    QProcess report;
    report.setStandardOutputFile(QProcess::nullDevice());
    report.start(QStringLiteral(ORLIMAR_REPORT_PATH),
                 {QStringLiteral("--settings"), s.f.settings.path(), QStringLiteral("--timeout"), QStringLiteral("5"),
                  QStringLiteral("--repeat"), QStringLiteral("1000000"), QStringLiteral("A0001"),
                  QStringLiteral("ledger")});
    ASSERT_TRUE(report.waitForStarted());
    QTest::qWait(1500);
    ASSERT_EQ(report.state(), QProcess::Running) << report.readAllStandardError().toStdString();
    s.server.suspend();
    QElapsedTimer clock;
    clock.start();
    const bool ended = report.waitForFinished(20000);
    const qint64 waited = clock.elapsed();
    if (!ended) report.kill(), report.waitForFinished();
    const QString err = QString::fromUtf8(report.readAllStandardError());
    std::cout << "report: exit " << report.exitCode() << " after " << waited << " ms: " << err.toStdString();
    EXPECT_TRUE(ended);
    EXPECT_EQ(report.exitCode(), 1);
    EXPECT_LT(waited, 10000);
    EXPECT_TRUE(err.endsWith(QStringLiteral("這次查詢超過 5 秒的時間上限，資料庫伺服器 127.0.0.1/%1 還沒有傳回結果，"
                                            "查詢已停止。其餘的查詢不再執行。伺服器可能正忙，請稍後再查一次；若常常如此，"
                                            "請 IT 調大 connections.ini 的 QueryTimeout（或用 --timeout 給更多秒數）。\n")
                                .arg(s.server.port())))
        << err.toStdString();
    s.server.resume();
}

}  // namespace
