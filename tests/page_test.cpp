// The inquiry page in a real browser (Debian's Chromium, and WebKit through
// WebKitGTK's WebDriver, driven by Selenium from the system's Python) against
// a real orlimar-server on the suite's databases: each script walks one area
// of the page and exits 0 when every one of its checks held.
#include "catalogue_fixture.h"
#include "every_table_rows.h"
#include "report_process.h"
#include "support/server_process.h"
#include "support/shop_certificate.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::ServerProcess;

bool browserInstalled() {
    return QFileInfo::exists(QStringLiteral("/usr/bin/chromium")) && QFileInfo::exists(QStringLiteral("/usr/bin/chromedriver")) &&
           QFileInfo::exists(QStringLiteral("/usr/bin/python3"));
}

// WebKit, the engine of every iPhone browser: WebKitGTK's driver and
// MiniBrowser, on an Xvfb display the script starts.
bool webkitInstalled() {
    return QFileInfo::exists(QStringLiteral("/usr/bin/WebKitWebDriver")) && QFileInfo::exists(QStringLiteral("/usr/bin/Xvfb")) &&
           !QDir(QStringLiteral("/usr/lib/x86_64-linux-gnu"))
                .entryList({QStringLiteral("webkit2gtk-4.*")}, QDir::Dirs)
                .isEmpty();
}

QString screensFolder() {
    const QString dir = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../page-screens")).absolutePath();
    QDir().mkpath(dir);
    return dir;
}

// A browser script under tests/browser, told where the page is and who may sign in.
class BrowserScript {
public:
    BrowserScript(const QString& name, int port, const QStringList& extraEnvironment = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORLIMAR_URL"), QStringLiteral("https://127.0.0.1:%1").arg(port));
        env.insert(QStringLiteral("ORLIMAR_CERT"), ServerProcess::certificateFile());
        env.insert(QStringLiteral("ORLIMAR_SCREENS"), screensFolder());
        env.insert(QStringLiteral("ORLIMAR_MANAGER"), QString::fromLatin1(ServerProcess::kManager));
        env.insert(QStringLiteral("ORLIMAR_MANAGER_PASSWORD"), QString::fromLatin1(ServerProcess::kManagerPassword));
        env.insert(QStringLiteral("ORLIMAR_CLERK"), QString::fromLatin1(ServerProcess::kClerk));
        env.insert(QStringLiteral("ORLIMAR_CLERK_PASSWORD"), QString::fromLatin1(ServerProcess::kClerkPassword));
        env.insert(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));
        env.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));  // nothing written into the sources
        for (const QString& line : extraEnvironment) env.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.setWorkingDirectory(QStringLiteral(ORLIMAR_SOURCE_DIR "/tests/browser"));
        process_.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ORLIMAR_SOURCE_DIR "/tests/browser/") + name});
    }
    ~BrowserScript() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    // Waits for a line of the script's output that starts with `line`; false at the end or after the limit.
    bool waitForLine(const QString& line, int limitMs = 240000) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < limitMs) {
            while (process_.canReadLine()) {
                const QString read = QString::fromUtf8(process_.readLine());
                output_ += read;
                if (read.startsWith(line)) return true;
            }
            if (process_.state() == QProcess::NotRunning) return false;
            process_.waitForReadyRead(200);
        }
        return false;
    }

    // Its exit code when it ends within the limit (-1 otherwise).
    int finish(int limitMs = 280000) {
        if (!process_.waitForFinished(limitMs)) {
            process_.kill();
            process_.waitForFinished();
            output_ += QString::fromUtf8(process_.readAll());
            return -1;
        }
        output_ += QString::fromUtf8(process_.readAll());
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

    std::string output() const { return output_.toStdString(); }

private:
    QProcess process_;
    QString output_;
};

// scripts/install brings the browsers: under CI a missing one is a broken
// install step, not a reason to pass with the page untested.
#define MISSING_BROWSER(what)                                                                 \
    do {                                                                                 \
        if (qEnvironmentVariable("CI") == QLatin1String("true")) FAIL() << (what);       \
        GTEST_SKIP() << (what);                                                          \
    } while (false)

class PageTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!browserInstalled()) MISSING_BROWSER("chromium, chromedriver or /usr/bin/python3 missing");
        plantOneOfEach(f.database, today);
        // More sales, so that sorting and filtering have rows to order: the
        // quantities sort differently as numbers and as texts.
        const char* lines[][3] = {{"S002", "2008/03/05", "10"}, {"S003", "2008/02/20", "2"},
                                  {"S004", "2009/01/15", "25"}, {"S005", "2008/03/28", "3.5"}};
        for (const auto& l : lines) {
            f.database.exec(QStringLiteral("INSERT INTO SAL_MASTER (MASTERBILLID, AGREE, CUST_ID, CUST_NAME) "
                                           "VALUES ('%1', 'N', 'C01', '好市')").arg(QLatin1String(l[0])));
            f.database.exec(QStringLiteral("INSERT INTO SAL_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, CUST_ID, PROD_ID, "
                                           "PROD_BARCODE, TEMPPRODID, PROD_NAME, V_QTY, QTY, GIVE_QTY, B_PRICE, V_PRICE, AMT, "
                                           "REMARK) VALUES ('%1', '%2', '銷貨', '080311-090000 002', 'C01', 'A0001', "
                                           "'4710001', 'T0001', '紅茶', %3, %3, 0, 30, 28, 28, '')")
                                .arg(QLatin1String(l[0]), QLatin1String(l[1]), QLatin1String(l[2])));
        }
        // Transfers enough that their grid scrolls: only the rows in view are
        // in the page, and the tour reads them all by scrolling.
        f.database.exec(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 300) DO BEGIN "
            "INSERT INTO MOVE_SUB VALUES ('T001', '2008/01/15', '調撥', 'S01', 'W02', 'A0001', '4710001', 'T0001', "
            "'紅茶', :i + 1, 10, 9.5, 19, 11, 22, NULL); i = i + 1; END END"));
        makeConnectionsPrivate(f.settings.path());
    }
    CatalogueFixture f;
    const QDate today = QDate::currentDate();
};

}  // namespace

// Sign-in and out, every tab's grid against the server's answer, sorting,
// filtering, addresses with back and forward, the keyboard alone, the phone
// size, exports and print, screenshots of every tab.
TEST_F(PageTest, AManagerWalksEveryTab) {
    ServerProcess server(f.settings.path());
    BrowserScript script(QStringLiteral("page_tour.py"), server.port());
    EXPECT_EQ(script.finish(), 0) << script.output();
}

// The same walk in WebKit: what iPhones run (charts drawn again, the phone's
// layout, exports and print of what the grid shows) holds there too.
TEST_F(PageTest, AManagerWalksEveryTabInWebKit) {
    if (!webkitInstalled()) MISSING_BROWSER("WebKitWebDriver, its MiniBrowser or Xvfb missing");
    ServerProcess server(f.settings.path());
    BrowserScript script(QStringLiteral("page_tour.py"), server.port(), {QStringLiteral("ORLIMAR_BROWSER=webkit")});
    EXPECT_EQ(script.finish(), 0) << script.output();
}

// A clerk's page shows no tab, chart, title or figure that cost control
// hides, in its text or in any answer the page received.
TEST_F(PageTest, AClerkSeesNothingCostControlHides) {
    ServerProcess server(f.settings.path());
    BrowserScript script(QStringLiteral("page_clerk.py"), server.port());
    EXPECT_EQ(script.finish(), 0) << script.output();
}

// At the shelf: a barcode shown to a fake camera is read (by the browser's
// own BarcodeDetector, and by the vendored WebAssembly decoder with that
// removed), fills the product box, and the card and the open tab show the
// product; a barcode or temporary id on a tab that matches ids shows the
// product's rows with both keys in the strip; a key of two products lists them.
TEST_F(PageTest, AClerkAtTheShelfScansAndSeesTheProduct) {
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/zint"))) MISSING_BROWSER("zint missing (scripts/install)");
    f.database.exec(QStringLiteral("UPDATE PRODUCT SET PROD_BARCODE = '4712345000015' WHERE PROD_ID = 'A0001'"));
    f.database.exec(QStringLiteral("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PROD_BARCODE, BEFORE_QTY, FIRST_COST) VALUES ('C0003', '烏龍', '4719999', 0, 0)"));
    f.database.exec(QStringLiteral("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PROD_BARCODE, BEFORE_QTY, FIRST_COST) VALUES ('D0004', '包種', '4719999', 0, 0)"));
    ServerProcess server(f.settings.path());
    BrowserScript script(QStringLiteral("page_scan.py"), server.port());
    EXPECT_EQ(script.finish(), 0) << script.output();
}

// A long query cancelled from the page ends on the server; a connection lost
// is said and recovered from on its own; a server restarted sends the page to
// sign in again at the same place.
TEST_F(PageTest, LongQueriesAndLostConnections) {
    makeTillLinesSlow(f.database);
    auto server = std::make_unique<ServerProcess>(f.settings.path());
    const int port = server->port();
    BrowserScript script(QStringLiteral("page_outage.py"), port);
    ASSERT_TRUE(script.waitForLine(QStringLiteral("STOP SERVER"))) << script.output();
    // The cancelled ledger ends on the server: its line in the log says the client went first.
    QElapsedTimer waited;
    waited.start();
    while (!server->log().contains(QStringLiteral("inquiry=ledger")) || !server->log().contains(QStringLiteral("status=499"))) {
        if (waited.elapsed() > 20000) break;
        QThread::msleep(100);
    }
    EXPECT_TRUE(server->log().contains(QStringLiteral("status=499"))) << server->log().toStdString();
    server->stop();
    server.reset();
    ASSERT_TRUE(script.waitForLine(QStringLiteral("START SERVER"))) << script.output();
    server = std::make_unique<ServerProcess>(f.settings.path(), QStringList{QStringLiteral("Port=%1").arg(port)});
    ASSERT_EQ(server->port(), port);
    EXPECT_EQ(script.finish(), 0) << script.output();
}

// The page as the shop's app, in a browser that trusts the shop CA and
// nothing else: installable, its cache the page's own files and no answer,
// /ca at phone and desktop size, and with the server stopped the page still
// opens and says the server cannot be reached; a new version of the page
// replaces the cached one.
TEST_F(PageTest, ThePageIsAnAppThatOpensWithTheServerStopped) {
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/certutil"))) MISSING_BROWSER("certutil missing (libnss3-tools, scripts/install)");
    const testsupport::ShopCertificate shop(f.settings.path());
    // A copy of the page's files, which the script changes to see a new version arrive.
    const testsupport::TempDir web;
    const QDir source(QStringLiteral(ORLIMAR_SOURCE_DIR "/web"));
    QDirIterator files(source.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString copy = web.file(source.relativeFilePath(file));
        QDir().mkpath(QFileInfo(copy).path());
        ASSERT_TRUE(QFile::copy(file, copy)) << copy.toStdString();
    }
    auto server = std::make_unique<ServerProcess>(f.settings.path(), shop.serverIni() + QStringList{"Web=" + web.path()});
    BrowserScript script(QStringLiteral("page_app.py"), server->port(),
                         {QStringLiteral("ORLIMAR_SHOP_CA=") + shop.ca(), QStringLiteral("ORLIMAR_WEB=") + web.path()});
    ASSERT_TRUE(script.waitForLine(QStringLiteral("STOP SERVER"))) << script.output();
    server->stop();
    server.reset();
    EXPECT_EQ(script.finish(), 0) << script.output();
}
