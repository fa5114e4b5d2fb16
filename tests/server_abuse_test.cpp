// The inquiry server under what an attacker on the shop's network and a
// careless set-up try, through real HTTPS to a real server process: bursts of
// parallel guesses, idle sockets by the hundred, TLS suites without forward
// secrecy, input meant to flood the log, and files others may read.
#include "catalogue_fixture.h"
#include "every_table_rows.h"
#include "report_process.h"
#include "support/https_client.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::HttpAnswer;
using testsupport::HttpsClient;
using testsupport::ServerProcess;

// A TCP connection to the server that sends nothing (or what it is given) and
// stays open until it goes out of scope.
class RawSocket {
public:
    explicit RawSocket(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~RawSocket() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;
    bool connected() const { return connected_; }
    // Sends the bytes and reads until the server closes (or 10 s pass).
    std::string exchange(const std::string& bytes) {
        if (::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0) return {};
        timeval limit{10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        std::string got;
        char buffer[4096];
        for (ssize_t n; (n = ::recv(fd_, buffer, sizeof buffer, 0)) > 0;) got.append(buffer, size_t(n));
        return got;
    }

private:
    int fd_;
    bool connected_ = false;
};

// The statuses of `count` sign-ins sent at once, each from a thread of its own.
std::map<int, int> burstOfSignIns(const ServerProcess& server, int count, const std::function<std::string(int)>& body) {
    std::map<int, int> statuses;
    std::mutex mutex;
    std::vector<std::thread> threads;
    std::atomic<bool> go = false;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&, i] {
            HttpsClient c = server.client();
            while (!go) std::this_thread::yield();
            const int status = c.post("/api/signin", body(i)).status;
            std::lock_guard lock(mutex);
            ++statuses[status];
        });
    }
    go = true;
    for (std::thread& t : threads) t.join();
    return statuses;
}

int openDescriptors(qint64 pid) {
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::NoDotAndDotDot | QDir::System).size());
}

class ServerAbuseTest : public ::testing::Test {
protected:
    void SetUp() override {
        plantOneOfEach(f.database, QDate::currentDate());
        makeConnectionsPrivate(f.settings.path());
    }
    CatalogueFixture f;
};

TEST_F(ServerAbuseTest, ABurstOfParallelGuessesTestsNoMoreThanTheLimits) {
    ServerProcess server(f.settings.path());
    // 50 guesses of one account's password at once: 5 are checked.
    const std::map<int, int> one = burstOfSignIns(
        server, 50, [](int i) { return R"({"name":"clerk","password":"guess)" + std::to_string(i) + "\"}"; });
    EXPECT_LE(one.count(401) ? one.at(401) : 0, 5);
    EXPECT_GE(one.count(401) ? one.at(401) : 0, 1);
    EXPECT_EQ(one.count(200), 0u);
    // 50 more of made-up accounts from the same address: at most 20 in all.
    const std::map<int, int> many = burstOfSignIns(
        server, 50, [](int i) { return R"({"name":"nobody)" + std::to_string(i) + R"(","password":"guess"})"; });
    const int checked = (one.count(401) ? one.at(401) : 0) + (many.count(401) ? many.at(401) : 0);
    EXPECT_LE(checked, 20);
    for (const auto& [status, n] : many) EXPECT_TRUE(status == 401 || status == 429 || status == 503) << status;
}

TEST_F(ServerAbuseTest, TheLogNamesOnlyAccountsAndHoldsLittleOfAnyInput) {
    ServerProcess server(f.settings.path());
    HttpsClient manager = server.manager();
    // A password typed into the name box, and a wrong password of a real account.
    server.client().post("/api/signin", R"({"name":"Typed-Secret-1","password":"x"})");
    server.client().post("/api/signin", R"({"name":"clerk","password":"a-wrong-secret"})");
    // A product key of 8 000 characters.
    manager.get("/api/inquiry/ledger?product=" + std::string(8000, 'Q'));
    // Plain text to the TLS port.
    RawSocket plain(server.port());
    ASSERT_TRUE(plain.connected());
    plain.exchange("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");

    const QString log = server.log();
    EXPECT_FALSE(log.contains(QStringLiteral("Typed-Secret-1")));
    EXPECT_FALSE(log.contains(QStringLiteral("a-wrong-secret")));
    EXPECT_TRUE(log.contains(QRegularExpression(QStringLiteral("account=\\? address=127\\.0\\.0\\.1 POST /api/signin .*status=401"))))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QRegularExpression(QStringLiteral("account=clerk address=127\\.0\\.0\\.1 POST /api/signin .*status=401"))));
    EXPECT_FALSE(log.contains(QString(200, QLatin1Char('Q'))));
    EXPECT_TRUE(log.contains(QStringLiteral("...(8000B)"))) << "a cut value says how long it was";
    for (const QString& line : log.split(QLatin1Char('\n'))) EXPECT_LT(line.size(), 1000) << line.left(200).toStdString();
    EXPECT_TRUE(log.contains(QRegularExpression(QStringLiteral("address=127\\.0\\.0\\.1 TLS handshake failed: "))))
        << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("address=- "))) << log.toStdString();
}

TEST_F(ServerAbuseTest, IdleSocketsPastTheCapNeitherStarveARealRequestNorHoldTheServer) {
    ServerProcess server(f.settings.path(), {"MaxConnections=60", "MaxConnectionsPerAddress=50"});
    HttpsClient manager = server.manager();
    const int before = openDescriptors(server.pid());
    std::vector<std::unique_ptr<RawSocket>> idle;
    for (int i = 0; i < 300; ++i) idle.push_back(std::make_unique<RawSocket>(server.port()));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the server takes them all in
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer took;
        took.start();
        EXPECT_EQ(manager.get("/api/inquiry/name?product=A0001").status, 200);
        EXPECT_LT(took.elapsed(), 1000);
    }
    // The server holds the cap and no more (a few more for the database and the log).
    EXPECT_LE(openDescriptors(server.pid()), before + 50 + 5);
    EXPECT_TRUE(server.log().contains(QStringLiteral("connections at their cap"))) << server.log().toStdString();
}

TEST_F(ServerAbuseTest, ExportsPastTheirNumberWaitThenHearBusy) {
    makeTillLinesSlow(f.database);
    ServerProcess server(f.settings.path(), {"MaxExports=1", "PoolWait=1"});
    HttpsClient manager = server.manager();
    HttpsClient slowClient = server.manager();
    // The only export turn is held by a ledger that runs until its client leaves.
    std::thread slow([&] { slowClient.walkAway("/api/export/ledger.xlsx?product=A0001", std::chrono::seconds(4)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    QElapsedTimer took;
    took.start();
    const HttpAnswer busy = manager.get("/api/export/name.csv?product=A0001");
    EXPECT_EQ(busy.status, 503) << busy.body;
    EXPECT_FALSE(busy.header("retry-after").empty());
    EXPECT_GE(took.elapsed(), 800) << "it waited for a turn first";
    EXPECT_LT(took.elapsed(), 3000);
    // An inquiry is no export: answered meanwhile.
    EXPECT_EQ(manager.get("/api/inquiry/name?product=A0001").status, 200);
    slow.join();
    // The client gone gives its turn back.
    QElapsedTimer again;
    again.start();
    int status = 0;
    while (again.elapsed() < 10000 && (status = manager.get("/api/export/name.csv?product=A0001").status) != 200)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(status, 200);
}

TEST_F(ServerAbuseTest, ASetUpErrorIsSaidInChineseFirstAndToAClerkWithoutItsPath) {
    ServerProcess server(f.settings.path());
    HttpsClient manager = server.manager();
    HttpsClient clerk = server.clerk();
    f.settings.removeFile(QStringLiteral("connections.ini"));
    const auto errorOf = [](const HttpAnswer& a) {
        return QJsonDocument::fromJson(QByteArray::fromStdString(a.body)).object().value("error").toString();
    };
    const HttpAnswer managers = manager.get("/api/inquiry/name?product=A0001");
    EXPECT_EQ(managers.status, 502);
    EXPECT_TRUE(errorOf(managers).startsWith(QStringLiteral("找不到連線設定檔 connections.ini"))) << managers.body;
    EXPECT_TRUE(errorOf(managers).contains(QStringLiteral("\nConnection definitions file"))) << managers.body;
    const HttpAnswer clerks = clerk.get("/api/inquiry/name?product=A0001");
    EXPECT_EQ(clerks.status, 502);
    EXPECT_TRUE(errorOf(clerks).startsWith(QStringLiteral("找不到連線設定檔 connections.ini"))) << clerks.body;
    EXPECT_FALSE(errorOf(clerks).contains(f.settings.path())) << clerks.body;
    EXPECT_FALSE(errorOf(clerks).contains(QLatin1Char('/'))) << clerks.body;
    // The log keeps the whole of it for IT.
    EXPECT_TRUE(server.log().contains(QStringLiteral("Connection definitions file"))) << server.log().toStdString();
}

// Whether openssl s_client completes a TLS 1.2 handshake with only this suite.
bool handshakes(int port, const QString& cipher) {
    QProcess s;
    s.start(QStringLiteral("openssl"), {"s_client", "-connect", QStringLiteral("127.0.0.1:%1").arg(port), "-tls1_2",
                                         "-cipher", cipher, "-CAfile", ServerProcess::certificateFile()});
    s.closeWriteChannel();
    if (!s.waitForFinished(30000)) {
        s.kill();
        s.waitForFinished();
        return false;
    }
    return s.exitCode() == 0 && s.readAllStandardOutput().contains("Cipher is " + cipher.toLatin1());
}

TEST_F(ServerAbuseTest, Tls12OffersOnlyForwardSecretAeadSuites) {
    ServerProcess server(f.settings.path());
    for (const char* refused : {"AES128-SHA", "AES256-SHA256", "AES128-GCM-SHA256", "ECDHE-RSA-AES128-SHA",
                                "DHE-RSA-AES128-GCM-SHA256"})
        EXPECT_FALSE(handshakes(server.port(), QString::fromLatin1(refused))) << refused;
    for (const char* offered : {"ECDHE-RSA-AES128-GCM-SHA256", "ECDHE-RSA-AES256-GCM-SHA384", "ECDHE-RSA-CHACHA20-POLY1305"})
        EXPECT_TRUE(handshakes(server.port(), QString::fromLatin1(offered))) << offered;
}

TEST_F(ServerAbuseTest, AnAccountsFileOrKeyOthersMayReadStopsTheStart) {
    ServerProcess server(f.settings.path());
    server.stop();
    ::chmod(QFile::encodeName(server.accountsFile()).constData(), 0644);
    const ServerProcess::Command accounts = server.command({});
    EXPECT_EQ(accounts.exitCode, 1);
    EXPECT_TRUE(accounts.err.contains(QStringLiteral("chmod 600"))) << accounts.err.toStdString();
    EXPECT_FALSE(accounts.err.contains(QStringLiteral("listening on")));
    ::chmod(QFile::encodeName(server.accountsFile()).constData(), 0600);

    // A key every user may read.
    testsupport::TempDir dir;
    const QString key = dir.file(QStringLiteral("server.key"));
    ASSERT_TRUE(QFile::copy(QFileInfo(ServerProcess::certificateFile()).path() + QStringLiteral("/server.key"), key));
    ::chmod(QFile::encodeName(key).constData(), 0644);
    QFile ini(f.settings.path() + QStringLiteral("/server.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    QByteArray text = ini.readAll();
    ini.close();
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(text.replace("[Server]\n", "[Server]\nKey=" + QFile::encodeName(key) + "\n"));
    ini.close();
    const ServerProcess::Command readableKey = server.command({});
    EXPECT_EQ(readableKey.exitCode, 1);
    EXPECT_TRUE(readableKey.err.contains(QStringLiteral("TLS key"))) << readableKey.err.toStdString();
}

}  // namespace
