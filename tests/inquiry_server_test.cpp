// orlimar-server as a shop runs it, through real HTTPS to a real server
// process on the suite's databases: every inquiry answers as the report
// prints it, a clerk's account receives nothing cost control hides, sign-ins
// are throttled and sessions end, a client gone or a database gone never
// holds a session, and bad input gets a JSON error in Chinese.
#include "catalogue_fixture.h"
#include "every_table_rows.h"
#include "printed_tables.h"
#include "report_process.h"
#include "support/https_client.h"
#include "support/server_process.h"

#include "inquiries/store_sales.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include <sys/stat.h>

namespace {

using testsupport::HttpAnswer;
using testsupport::HttpsClient;
using testsupport::ServerProcess;

// One inquiry as the report's command line and the server's address ask for it.
struct Asked {
    const char* label;
    QStringList reportArguments;  // after the product
    std::string query;            // after product=A0001
};

std::vector<Asked> everyInquiry(const QDate& today) {
    const std::string year = std::to_string(today.year());
    const QString month = today.toString(QStringLiteral("yyyy/MM"));
    return {
        {"name", {"name"}, ""},
        {"receiving", {"receiving"}, ""},
        {"sales", {"sales"}, ""},
        {"store-sales", {"store-sales"}, ""},
        {"store-sales", {"store-sales", "--warehouse", "W01"}, "&warehouse=W01"},
        {"requests", {"requests"}, ""},
        {"summary", {"summary"}, ""},
        {"ledger", {"ledger"}, ""},
        {"purchases", {"purchases"}, ""},
        {"purchases", {"purchases", "--all"}, "&all=1"},
        {"transfers", {"transfers"}, ""},
        {"orders", {"orders"}, ""},
        {"orders", {"orders", "--all"}, "&all=1"},
        {"yearly", {"yearly", "--year", QString::fromStdString(year)}, "&year=" + year},
        {"yearly", {"yearly", "--month", month}, "&month=" + QUrl::toPercentEncoding(month).toStdString()},
    };
}

std::string inquiryTarget(const Asked& a, const char* kind = "inquiry", const char* suffix = "") {
    return std::string("/api/") + kind + "/" + a.label + suffix + "?product=A0001" + a.query;
}

std::vector<Table> reportTables(const QString& settingsDir, const Asked& a) {
    const ReportRun run = runReport(QStringList{"--settings", settingsDir, "--format", "csv", "A0001"} + a.reportArguments);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return parseCsv(run.out);
}

QString errorOf(const HttpAnswer& a) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(a.body)).object().value("error").toString();
}

bool hasChinese(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
    return false;
}

QSet<QString> cellsOf(const std::vector<Table>& tables) {
    QSet<QString> cells;
    for (const Table& t : tables)
        for (const QStringList& r : t.rows)
            for (const QString& c : r) cells.insert(c);
    return cells;
}

// The words of a PDF or the cells of a workbook, as a reader of the file sees them.
QString textOfFile(const std::string& bytes, const char* suffix) {
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("export") + QLatin1String(suffix));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes.data(), qint64(bytes.size()));
    f.close();
    QProcess p;
    if (QLatin1String(suffix) == QLatin1String(".pdf")) {
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    } else {
        // The system's Python, which python3-openpyxl installs into.
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import openpyxl,sys\nfor r in openpyxl.load_workbook(sys.argv[1]).active.iter_rows(values_only=True):\n"
                                " print('\\t'.join('' if v is None else str(v) for v in r))"),
                 path});
    }
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Waits until the server's pool has no busy session; false after the limit.
bool poolIdleWithin(HttpsClient& manager, std::chrono::milliseconds limit) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < limit.count()) {
        const QJsonObject pool =
            QJsonDocument::fromJson(QByteArray::fromStdString(manager.get("/api/status").body)).object()["pool"].toObject();
        if (pool.contains("busy") && pool["busy"].toInt() == 0 && pool["waiting"].toInt() == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

class InquiryServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        plantOneOfEach(f.database, today);
        makeConnectionsPrivate(f.settings.path());
    }
    CatalogueFixture f;
    const QDate today = QDate::currentDate();
};

TEST_F(InquiryServerTest, EveryInquiryAnswersAsTheReportPrints) {
    ServerProcess server(f.settings.path());
    HttpsClient manager = server.manager();
    for (const Asked& a : everyInquiry(today)) {
        SCOPED_TRACE(inquiryTarget(a));
        const HttpAnswer answer = manager.get(inquiryTarget(a));
        ASSERT_EQ(answer.status, 200) << answer.body;
        EXPECT_EQ(answer.header("content-type"), "application/json; charset=utf-8");
        EXPECT_EQ(parseAnswerTables(answer.body), reportTables(f.settings.path(), a));
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(answer.body)).object();
        EXPECT_EQ(o["product"].toObject()["label"].toString(), QStringLiteral("A0001 紅茶"));
        EXPECT_FALSE(o["costControl"].toBool());
    }
    // 找商品 finds as the report's --find does.
    const ReportRun found = runReport({"--settings", f.settings.path(), "--format", "csv", "--find", "紅"});
    EXPECT_EQ(parseAnswerTables("{\"tables\":[" + manager.get("/api/find?text=%E7%B4%85").body + "]}"),
              parseCsv(found.out));
    // A barcode names the product as the window's label does.
    const HttpAnswer byBarcode = manager.get("/api/inquiry/sales?product=4710001");
    EXPECT_EQ(
        QJsonDocument::fromJson(QByteArray::fromStdString(byBarcode.body)).object()["product"].toObject()["label"].toString(),
        QStringLiteral("A0001 紅茶（條碼 4710001）"));
}

// A barcode or a temporary id of one product runs the tabs that match ids
// for that product, every label saying both keys; the tabs that match
// barcodes keep the key; a key of several products gets them to choose from.
TEST_F(InquiryServerTest, AKeyOfOneProductAnswersForItAndAKeyOfSeveralListsThem) {
    f.database.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PROD_BARCODE) VALUES ('C0003', '烏龍', '4719999')");
    f.database.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PROD_BARCODE) VALUES ('D0004', '包種', '4719999')");
    ServerProcess server(f.settings.path());
    HttpsClient manager = server.manager();
    auto object = [](const HttpAnswer& a) { return QJsonDocument::fromJson(QByteArray::fromStdString(a.body)).object(); };
    for (const Asked& a : everyInquiry(today)) {
        const std::string byId = std::string("/api/inquiry/") + a.label + "?product=A0001" + a.query;
        const std::vector<Table> tablesById = parseAnswerTables(manager.get(byId).body);
        for (const auto& [key, label] : {std::pair{"4710001", "A0001 紅茶（條碼 4710001）"},
                                         std::pair{"T0001", "A0001 紅茶（臨時編號 T0001）"}}) {
            const std::string target = std::string("/api/inquiry/") + a.label + "?product=" + key + a.query;
            SCOPED_TRACE(target);
            const HttpAnswer answer = manager.get(target);
            ASSERT_EQ(answer.status, 200) << answer.body;
            EXPECT_EQ(parseAnswerTables(answer.body), tablesById);
            EXPECT_EQ(object(answer)["product"].toObject()["label"].toString(), QString::fromUtf8(label));
            EXPECT_EQ(object(answer)["product"].toObject()["key"].toString(), QString::fromUtf8(key));
        }
    }
    // Several: the tabs that match ids list them; the receiving tab matches the barcode itself.
    const HttpAnswer several = manager.get("/api/inquiry/ledger?product=4719999");
    EXPECT_EQ(several.status, 300);
    EXPECT_EQ(errorOf(several), QStringLiteral("4719999 是 C0003 烏龍、D0004 包種 的條碼，請選一個商品"));
    const QJsonArray choices = object(several)["choices"].toObject()["rows"].toArray();
    ASSERT_EQ(choices.size(), 2);
    EXPECT_EQ(choices[0].toArray()[0].toString(), "C0003");
    EXPECT_EQ(choices[1].toArray()[0].toString(), "D0004");
    EXPECT_EQ(manager.get("/api/card?product=4719999").status, 300);
    EXPECT_EQ(manager.get("/api/inquiry/receiving?product=4719999").status, 200);
}

// The card answers as the report prints it, by any key of the product; a
// clerk's holds the stock on hand and no cost figure.
TEST_F(InquiryServerTest, TheCardAnswersAsTheReportPrintsAndAClerksHoldsNoCost) {
    ServerProcess server(f.settings.path());
    HttpsClient manager = server.manager();
    HttpsClient clerk = server.clerk();
    const ReportRun card = runReport({"--settings", f.settings.path(), "--format", "csv", "A0001", "card"});
    ASSERT_EQ(card.exitCode, 0) << card.err.toStdString();
    for (const char* key : {"A0001", "4710001", "T0001"}) {
        SCOPED_TRACE(key);
        const HttpAnswer answer = manager.get(std::string("/api/card?product=") + key);
        ASSERT_EQ(answer.status, 200) << answer.body;
        EXPECT_EQ(parseAnswerTables(answer.body), parseCsv(card.out));
    }
    // The clerk's card: the same stock, no figure of the manager's summary's cost columns.
    const std::vector<Table> summary = parseAnswerTables(manager.get("/api/inquiry/summary?product=A0001").body);
    QSet<QString> costs;
    for (const QStringList& row : summary[0].rows) costs << row[5] << row[7];
    costs.remove(QString());
    ASSERT_FALSE(costs.isEmpty());
    const HttpAnswer clerks = clerk.get("/api/card?product=4710001");
    ASSERT_EQ(clerks.status, 200) << clerks.body;
    const std::vector<Table> clerkCard = parseAnswerTables(clerks.body);
    EXPECT_TRUE(cellsOf(clerkCard).intersect(costs).isEmpty());
    for (const QString& cost : costs) EXPECT_EQ(clerks.body.find(cost.toStdString()), std::string::npos) << cost.toStdString();
    const std::vector<Table> managers = parseAnswerTables(manager.get("/api/card?product=A0001").body);
    ASSERT_EQ(clerkCard[0].rows.size(), managers[0].rows.size());
    for (size_t r = 0; r < managers[0].rows.size(); ++r)
        if (managers[0].rows[r][0] == QStringLiteral("庫存")) {
            EXPECT_EQ(clerkCard[0].rows[r][1], managers[0].rows[r][1]);
            EXPECT_EQ(managers[0].rows[r][1], summary[0].rows.back()[6]);
        }
}

TEST_F(InquiryServerTest, AClerkReceivesExactlyWhatCostControlShows) {
    ServerProcess server(f.settings.path());
    HttpsClient manager = server.manager();
    HttpsClient clerk = server.clerk();
    // The report under COST_CTRL=1 is what the window shows; the server read
    // its own settings (no cost control) when it started.
    f.settings.writeHalvernIni(QStringLiteral("[privite]\nCOST_CTRL=1\n"));

    for (const Asked& a : everyInquiry(today)) {
        SCOPED_TRACE(inquiryTarget(a));
        const HttpAnswer answer = clerk.get(inquiryTarget(a));
        if (QLatin1String(a.label) == QLatin1String("summary")) {
            EXPECT_EQ(answer.status, 403);
            EXPECT_EQ(errorOf(answer), QStringLiteral("成本管制中：不提供匯整資料"));
            for (const char* suffix : {".csv", ".xlsx", ".pdf"})
                EXPECT_EQ(clerk.get(inquiryTarget(a, "export", suffix)).status, 403);
            continue;
        }
        ASSERT_EQ(answer.status, 200) << answer.body;
        const std::vector<Table> shown = parseAnswerTables(answer.body);
        EXPECT_EQ(shown, reportTables(f.settings.path(), a));
        EXPECT_TRUE(QJsonDocument::fromJson(QByteArray::fromStdString(answer.body)).object()["costControl"].toBool());

        // Titles and values the manager sees and the clerk does not appear in
        // no export of the clerk's.
        const std::vector<Table> managers = parseAnswerTables(manager.get(inquiryTarget(a)).body);
        const QSet<QString> hidden = cellsOf(managers).subtract(cellsOf(shown));
        QSet<QString> hiddenTitles;
        for (const QString& title : managers.back().titles)
            if (!shown.back().titles.contains(title)) hiddenTitles.insert(title);
        for (const char* suffix : {".csv", ".xlsx", ".pdf"}) {
            SCOPED_TRACE(suffix);
            const HttpAnswer file = clerk.get(inquiryTarget(a, "export", suffix));
            ASSERT_EQ(file.status, 200) << file.body;
            EXPECT_NE(file.header("content-disposition").find("attachment;"), std::string::npos);
            const QString text = QLatin1String(suffix) == QLatin1String(".csv") ? file.text() : textOfFile(file.body, suffix);
            // Till lines leave under the titles a reader knows, as from the window.
            const QString firstTitle = shown.back().titles.value(0);
            EXPECT_TRUE(text.contains(inquiries::tillLineExportTitles().value(firstTitle, firstTitle))) << text.toStdString();
            for (const QString& title : hiddenTitles) EXPECT_FALSE(text.contains(title)) << title.toStdString();
            const QStringList words = text.split(QRegularExpression(QStringLiteral("[\\s,\"]+")), Qt::SkipEmptyParts);
            for (const QString& value : hidden) {
                if (!value.isEmpty()) {
                    EXPECT_FALSE(words.contains(value)) << value.toStdString();
                }
            }
        }
        if (QLatin1String(a.label) == QLatin1String("ledger") || QLatin1String(a.label) == QLatin1String("receiving")) {
            EXPECT_FALSE(hidden.isEmpty()) << "the fixture has cost figures to hide here";
        }
    }
    const QJsonObject me = QJsonDocument::fromJson(QByteArray::fromStdString(clerk.get("/api/me").body)).object();
    EXPECT_EQ(me["role"].toString(), QStringLiteral("clerk"));
    for (const QJsonValue& in : me["inquiries"].toArray())
        EXPECT_EQ(in.toObject()["withheld"].toBool(), in.toObject()["name"].toString() == QStringLiteral("summary"));
    // The manager's summary the server answers all the same.
    EXPECT_EQ(manager.get("/api/inquiry/summary?product=A0001").status, 200);
}

TEST_F(InquiryServerTest, CostControlInTheSettingsHidesCostFromManagersToo) {
    f.settings.writeHalvernIni(QStringLiteral("[privite]\nCOST_CTRL=1\n"));
    ServerProcess server(f.settings.path());
    HttpsClient manager = server.manager();
    EXPECT_EQ(manager.get("/api/inquiry/summary?product=A0001").status, 403);
    const HttpAnswer ledger = manager.get("/api/inquiry/ledger?product=A0001");
    EXPECT_EQ(parseAnswerTables(ledger.body), reportTables(f.settings.path(), {"ledger", {"ledger"}, ""}));
    EXPECT_FALSE(parseAnswerTables(ledger.body).at(0).titles.contains(QStringLiteral("進/銷價")));
}

TEST_F(InquiryServerTest, FailedSignInsAreSlowedThenRefusedForAWhile) {
    ServerProcess server(f.settings.path());
    HttpsClient guesser = server.client();
    for (int attempt = 1; attempt <= 5; ++attempt) {
        QElapsedTimer took;
        took.start();
        const HttpAnswer a = guesser.post("/api/signin", R"({"name":"clerk","password":"guess)" +
                                                             std::to_string(attempt) + "\"}");
        EXPECT_EQ(a.status, 401);
        EXPECT_EQ(errorOf(a), QStringLiteral("帳號或密碼不對"));
        EXPECT_GE(took.elapsed(), 900) << "a failure is answered late";
    }
    // Locked: even the right password waits, and the answer says how long.
    const HttpAnswer locked = guesser.post("/api/signin", R"({"name":"clerk","password":"clerk-password-1"})");
    EXPECT_EQ(locked.status, 429);
    EXPECT_GT(std::stoi(locked.header("retry-after").empty() ? "0" : locked.header("retry-after")), 0);
    EXPECT_TRUE(hasChinese(errorOf(locked)));
    EXPECT_TRUE(guesser.cookie.empty());
    // An unknown account is answered as a wrong password; another account is not locked.
    EXPECT_EQ(server.client().post("/api/signin", R"({"name":"nobody","password":"x"})").status, 401);
    EXPECT_NO_THROW(server.manager());
}

TEST_F(InquiryServerTest, SessionsEndAfterTheirIdleTimeAndAtSignOut) {
    ServerProcess server(f.settings.path(), {"SessionIdleMinutes=0.05"});  // 3 seconds
    HttpsClient clerk = server.client();
    const HttpAnswer signedIn = clerk.post("/api/signin", R"({"name":"clerk","password":"clerk-password-1"})");
    ASSERT_EQ(signedIn.status, 200);
    const std::string cookie = signedIn.header("set-cookie");
    for (const char* flag : {"HttpOnly", "Secure", "SameSite=Strict"}) EXPECT_NE(cookie.find(flag), std::string::npos);
    EXPECT_EQ(clerk.get("/api/me").status, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(clerk.get("/api/me").status, 200) << "a request keeps the session alive";
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    EXPECT_EQ(clerk.get("/api/me").status, 401);

    HttpsClient again = server.clerk();
    const std::string kept = again.cookie;
    EXPECT_EQ(again.post("/api/signout", "{}").status, 200);
    again.cookie = kept;  // the old token, sent again after sign-out
    EXPECT_EQ(again.get("/api/inquiry/name?product=A0001").status, 401);
}

TEST_F(InquiryServerTest, AClientGoneMidLedgerCancelsItsStatement) {
    makeTillLinesSlow(f.database);
    ServerProcess server(f.settings.path(), {"PoolSize=1"});
    HttpsClient manager = server.manager();
    manager.walkAway("/api/inquiry/ledger?product=A0001", std::chrono::milliseconds(1500));
    QElapsedTimer freed;
    freed.start();
    EXPECT_TRUE(poolIdleWithin(manager, std::chrono::seconds(5))) << server.log().toStdString();
    // The pool's only session answers the next request.
    EXPECT_EQ(manager.get("/api/inquiry/name?product=A0001").status, 200);
    EXPECT_LT(freed.elapsed(), 6000);
    EXPECT_TRUE(server.log().contains(QStringLiteral("inquiry=ledger product=A0001 rows=- ")));
    EXPECT_TRUE(server.log().contains(QStringLiteral("status=499")));
}

TEST_F(InquiryServerTest, AFullPoolAnswersBusyWithRetryAfter) {
    makeTillLinesSlow(f.database);
    ServerProcess server(f.settings.path(), {"PoolSize=1", "PoolWait=1"});
    HttpsClient manager = server.manager();
    HttpsClient slowClient = server.manager();
    std::thread slow([&] { slowClient.walkAway("/api/inquiry/ledger?product=A0001", std::chrono::seconds(5)); });
    // The pool's only session is taken by the slow ledger.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000 &&
           QJsonDocument::fromJson(QByteArray::fromStdString(manager.get("/api/status").body))
                   .object()["pool"].toObject()["busy"].toInt() != 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    QElapsedTimer took;
    took.start();
    const HttpAnswer busy = manager.get("/api/inquiry/name?product=A0001");
    EXPECT_EQ(busy.status, 503);
    EXPECT_EQ(busy.header("retry-after"), "5");
    EXPECT_TRUE(hasChinese(errorOf(busy)));
    EXPECT_LT(took.elapsed(), 3000);
    slow.join();
    EXPECT_TRUE(poolIdleWithin(manager, std::chrono::seconds(5)));
    EXPECT_EQ(manager.get("/api/inquiry/name?product=A0001").status, 200);
}

TEST_F(InquiryServerTest, AStoppedOrSilentDatabaseServerIsSaidAndTheNextRequestReconnects) {
    testsupport::PrivateServer* database = DatabaseFixture::server();
    if (!database) GTEST_SKIP() << "needs the database behind a server";
    ServerProcess server(f.settings.path(), {"QueryTimeout=2"});
    HttpsClient manager = server.manager();
    ASSERT_EQ(manager.get("/api/inquiry/ledger?product=A0001").status, 200);

    database->stop();
    const HttpAnswer lost = manager.get("/api/inquiry/ledger?product=A0001");
    EXPECT_EQ(lost.status, 502);
    EXPECT_TRUE(hasChinese(errorOf(lost))) << lost.body;
    database->start();
    EXPECT_EQ(manager.get("/api/inquiry/ledger?product=A0001").status, 200);
    EXPECT_EQ(manager.get("/api/inquiry/sales?product=A0001").status, 200);

    database->suspend();
    QElapsedTimer took;
    took.start();
    const HttpAnswer silent = manager.get("/api/inquiry/ledger?product=A0001");
    const qint64 waited = took.elapsed();
    database->resume();
    EXPECT_EQ(silent.status, 504) << "after " << waited << " ms";
    EXPECT_TRUE(errorOf(silent).contains(QStringLiteral("沒有回應"))) << silent.body;
    EXPECT_LT(waited, 15000);
    EXPECT_EQ(manager.get("/api/inquiry/ledger?product=A0001").status, 200);
    // No answer, log line or error names the database's credentials.
    const QString password = database->readerPassword();
    EXPECT_FALSE(server.log().contains(password));
    EXPECT_FALSE(lost.text().contains(password));
}

struct BadInput {
    const char* label;
    std::string request;  // the bytes after the TLS handshake
    int status;
};

TEST_F(InquiryServerTest, BadInputGetsAJsonErrorInChineseAndNothingElse) {
    ServerProcess server(f.settings.path());
    const std::string cookie = server.manager().cookie;
    auto get = [&](const std::string& target, const std::string& extra = {}) {
        return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookie + "\r\n" + extra +
               "Connection: close\r\n\r\n";
    };
    const std::vector<BadInput> cases = {
        {"unknown inquiry", get("/api/inquiry/nosuch?product=A0001"), 404},
        {"unknown option", get("/api/inquiry/ledger?product=A0001&colour=red"), 400},
        {"an option twice", get("/api/inquiry/ledger?product=A0001&product=A0002"), 400},
        {"no product", get("/api/inquiry/ledger"), 400},
        {"a key past the column width", get("/api/inquiry/ledger?product=" + std::string(41, 'A')), 400},
        {"a key Big5 cannot hold", get("/api/inquiry/ledger?product=%F0%9F%8D%B5"), 400},
        {"bytes that are not UTF-8", get("/api/inquiry/ledger?product=%FF%FE"), 400},
        {"a control character", get("/api/inquiry/ledger?product=A%00"), 400},
        {"a year that is no year", get("/api/inquiry/yearly?product=A0001&year=20x6"), 400},
        {"a month that is no month", get("/api/inquiry/yearly?product=A0001&month=2026-06"), 400},
        {"an unknown export", get("/api/export/ledger.exe?product=A0001"), 404},
        {"an unknown path", get("/api/nothing"), 404},
        {"a path up and out", get("/../../etc/passwd"), 404},
        {"a path up and out, encoded", get("/%2e%2e/%2e%2e/etc/passwd"), 404},
        {"out of the chart folder", get("/vendor/chart.js/..%2f..%2f..%2f..%2fetc/passwd"), 404},
        {"a hidden file", get("/.git/config"), 404},
        {"a Host with a space", "GET /api/me HTTP/1.1\r\nHost: a b\r\nConnection: close\r\n\r\n", 400},
        {"a Host with markup", "GET /api/me HTTP/1.1\r\nHost: <script>\r\nConnection: close\r\n\r\n", 400},
        {"no Host", "GET /api/me HTTP/1.1\r\nConnection: close\r\n\r\n", 400},
        {"oversized headers", get("/api/me", "X-Filler: " + std::string(10000, 'x') + "\r\n"), 431},
        {"an oversized body",
         "POST /api/signin HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n"
         "Connection: close\r\n\r\n" + std::string(100000, ' '),
         413},
        {"no HTTP at all", "HELLO THERE\r\n\r\n", 400},
        {"a sign-in that is no JSON",
         "POST /api/signin HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: 3\r\n"
         "Connection: close\r\n\r\n{{{",
         400},
        {"a sign-in from another site",
         "POST /api/signin HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: https://evil.example\r\nContent-Type: "
         "application/json\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}",
         403},
        {"a method the server has not", "DELETE /api/me HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", 405},
    };
    for (const BadInput& c : cases) {
        SCOPED_TRACE(c.label);
        const HttpAnswer a = server.client().raw(c.request);
        EXPECT_EQ(a.status, c.status) << a.body;
        EXPECT_EQ(a.header("content-type"), "application/json; charset=utf-8");
        EXPECT_TRUE(hasChinese(errorOf(a))) << a.body;
        EXPECT_EQ(a.body.find("root:"), std::string::npos);
    }
    // Nothing else happened: the server answers as before.
    EXPECT_EQ(server.manager().get("/api/inquiry/name?product=A0001").status, 200);
}

TEST_F(InquiryServerTest, EveryAnswerCarriesTheSecurityHeadersAndThePageHasItsAddresses) {
    ServerProcess server(f.settings.path());
    HttpsClient manager = server.manager();
    for (const std::string target : {"/", "/p/A0001/ledger", "/api/me", "/api/inquiry/name?product=A0001", "/nothing"}) {
        SCOPED_TRACE(target);
        const HttpAnswer a = manager.get(target);
        EXPECT_NE(a.status, 0);
        // WebAssembly (the barcode decoder) may compile; no other script than the page's own.
        EXPECT_NE(a.header("content-security-policy").find("script-src 'self' 'wasm-unsafe-eval';"), std::string::npos);
        EXPECT_EQ(a.header("content-security-policy").find("unsafe-eval'", a.header("content-security-policy").find("style-src")),
                  std::string::npos);
        EXPECT_NE(a.header("content-security-policy").find("frame-ancestors 'none'"), std::string::npos);
        EXPECT_EQ(a.header("x-content-type-options"), "nosniff");
        EXPECT_EQ(a.header("x-frame-options"), "DENY");
        EXPECT_NE(a.header("strict-transport-security"), "");
    }
    const HttpAnswer page = manager.get("/p/A0001/ledger");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.header("content-type"), "text/html; charset=utf-8");
    EXPECT_NE(page.body.find("zh-Hant-TW"), std::string::npos);
    EXPECT_EQ(server.client().get("/api/inquiry/ledger?product=A0001").status, 401);
    // The barcode decoder is the page's own file, vendored at build time.
    const HttpAnswer wasm = server.client().get("/vendor/barcode-detector/zxing_reader.wasm");
    EXPECT_EQ(wasm.status, 200);
    EXPECT_EQ(wasm.header("content-type"), "application/wasm");
    EXPECT_EQ(wasm.body.substr(0, 4), std::string("\0asm", 4));
    EXPECT_EQ(server.client().get("/vendor/barcode-detector/barcode-detector.js").status, 200);
}

TEST_F(InquiryServerTest, TheAccessLogSaysWhoAskedWhatAndNeverASecret) {
    ServerProcess server(f.settings.path());
    HttpsClient clerk = server.clerk();
    clerk.get("/api/inquiry/ledger?product=A0001");
    server.client().post("/api/signin", R"({"name":"clerk","password":"a-wrong-secret"})");
    const std::string token = clerk.cookie.substr(clerk.cookie.find('=') + 1);
    const QString log = server.log();
    EXPECT_TRUE(log.contains(QRegularExpression(
        QStringLiteral("account=clerk address=127\\.0\\.0\\.1 GET /api/inquiry/ledger inquiry=ledger product=A0001 "
                       "rows=[0-9]+ ms=[0-9]+ status=200"))))
        << log.toStdString();
    for (const QString& secret : {QStringLiteral("a-wrong-secret"), QString::fromLatin1(ServerProcess::kClerkPassword),
                                  QString::fromStdString(token), QStringLiteral("masterkey")})
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString();
}

TEST_F(InquiryServerTest, AccountsAreKeptByTheCommandsAndChangesCountAtOnce) {
    ServerProcess server(f.settings.path());
    const ServerProcess::Command list = server.command({"--list-users"});
    EXPECT_EQ(list.out, QStringLiteral("boss\tmanager\nclerk\tclerk\n"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(server.accountsFile()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QFile accounts(server.accountsFile());
    ASSERT_TRUE(accounts.open(QIODevice::ReadOnly));
    EXPECT_FALSE(accounts.readAll().contains("clerk-password-1"));
    EXPECT_EQ(server.command({"--add-user", "x", "--role", "admin"}, QStringLiteral("long-enough-1")).exitCode, 2);
    EXPECT_EQ(server.command({"--add-user", "short", "--role", "clerk"}, QStringLiteral("short")).exitCode, 1);

    HttpsClient clerk = server.clerk();
    // A new role counts from the next request; a removed account is out at once.
    ASSERT_EQ(server.command({"--add-user", "clerk", "--role", "manager"}, QStringLiteral("clerk-password-1")).exitCode, 0);
    EXPECT_EQ(clerk.get("/api/inquiry/summary?product=A0001").status, 200);
    ASSERT_EQ(server.command({"--remove-user", "clerk"}).exitCode, 0);
    EXPECT_EQ(clerk.get("/api/me").status, 401);

    // An accounts file others may read holds no account until it is private again.
    ::chmod(QFile::encodeName(server.accountsFile()).constData(), 0644);
    EXPECT_FALSE(server.client().signIn(ServerProcess::kManager, ServerProcess::kManagerPassword));
    EXPECT_TRUE(server.log().contains(QStringLiteral("accounts refused")));
    ::chmod(QFile::encodeName(server.accountsFile()).constData(), 0600);
    EXPECT_TRUE(server.client().signIn(ServerProcess::kManager, ServerProcess::kManagerPassword));
}

TEST_F(InquiryServerTest, PlainHttpOnlyBehindAProxyOfTheSameMachine) {
    ServerProcess server(f.settings.path(), {"PlainHttp=1"});
    HttpsClient proxied = server.client();
    ASSERT_TRUE(proxied.signIn(ServerProcess::kManager, ServerProcess::kManagerPassword));
    const HttpAnswer a = proxied.get("/api/inquiry/name?product=A0001", {{"X-Real-IP", "192.0.2.7"}});
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.header("strict-transport-security"), "");
    // The proxy's word for the client's address: in the log and for the sign-in limits.
    EXPECT_TRUE(server.log().contains(QStringLiteral("account=boss address=192.0.2.7 GET /api/inquiry/name")))
        << server.log().toStdString();

    // On an address others reach, passwords would cross the network in the clear: refused.
    f.settings.writeFile(QStringLiteral("server.ini"), "[Server]\nPlainHttp=1\nAddress=0.0.0.0\nPort=0\n");
    const ServerProcess::Command refused = server.command({});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("PlainHttp=1 is for a proxy on this machine alone"))) << refused.err.toStdString();
}

}  // namespace
