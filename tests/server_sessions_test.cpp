// The inquiry server's sessions as IT and an intruder meet them, through real
// HTTPS to a real server process: every change to an account (a new
// password, a new role, a removal and a re-add) ends the sessions signed in
// before; one browser holds one session; sessions outlive a restart; and a
// session that ended says why.
#include "catalogue_fixture.h"
#include "every_table_rows.h"
#include "report_process.h"
#include "support/https_client.h"
#include "support/server_process.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <thread>

#include <sys/stat.h>

namespace {

using testsupport::HttpAnswer;
using testsupport::HttpsClient;
using testsupport::ServerProcess;

QJsonObject jsonOf(const HttpAnswer& a) { return QJsonDocument::fromJson(QByteArray::fromStdString(a.body)).object(); }
QString reasonOf(const HttpAnswer& a) { return jsonOf(a).value("reason").toString(); }

// A client sending the cookie another one holds: the old cookie kept by an intruder.
HttpsClient holding(const ServerProcess& server, const std::string& cookie) {
    HttpsClient c = server.client();
    c.cookie = cookie;
    return c;
}

class ServerSessionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        plantOneOfEach(f.database, QDate::currentDate());
        makeConnectionsPrivate(f.settings.path());
    }
    CatalogueFixture f;
};

struct AccountChange {
    const char* label;
    std::vector<QStringList> commands;  // each given the clerk's password
};

TEST_F(ServerSessionsTest, EveryChangeOfAnAccountEndsItsSessionsAtTheirNextRequest) {
    ServerProcess server(f.settings.path());
    HttpsClient manager = server.manager();
    const QString password = QString::fromLatin1(ServerProcess::kClerkPassword);
    const std::vector<AccountChange> changes = {
        {"a new password", {{"--set-password", "clerk"}}},
        {"the same password set again", {{"--set-password", "clerk"}}},
        {"a new role", {{"--add-user", "clerk", "--role", "manager", "--replace"}}},
        {"removed and added again", {{"--remove-user", "clerk"}, {"--add-user", "clerk", "--role", "clerk"}}},
    };
    for (const AccountChange& change : changes) {
        SCOPED_TRACE(change.label);
        HttpsClient clerk = server.clerk();
        ASSERT_EQ(clerk.get("/api/me").status, 200);
        for (const QStringList& command : change.commands) {
            const ServerProcess::Command done = server.command(command, password);
            ASSERT_EQ(done.exitCode, 0) << done.err.toStdString();
        }
        const HttpAnswer old = clerk.get("/api/me");
        EXPECT_EQ(old.status, 401);
        EXPECT_EQ(reasonOf(old), QStringLiteral("accountChanged"));
        EXPECT_EQ(clerk.get("/api/inquiry/name?product=A0001").status, 401) << "and stays ended";
        // Another account's session goes on; the clerk signs in afresh.
        EXPECT_EQ(manager.get("/api/me").status, 200);
        EXPECT_EQ(server.clerk().get("/api/me").status, 200);
    }
    EXPECT_EQ(jsonOf(server.clerk().get("/api/me")).value("role").toString(), QStringLiteral("clerk"));
}

TEST_F(ServerSessionsTest, AnAccountIsReplacedOnlyWhenAskedTo) {
    ServerProcess server(f.settings.path());
    HttpsClient clerk = server.clerk();
    // No terminal to ask at: refused, and said how to do it.
    const ServerProcess::Command refused =
        server.command({"--add-user", "clerk", "--role", "manager"}, QStringLiteral("another-password-1"));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("--replace"))) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("--set-password"))) << refused.err.toStdString();
    EXPECT_EQ(clerk.get("/api/me").status, 200) << "nothing changed";
    EXPECT_EQ(server.command({"--list-users"}).out, QStringLiteral("boss\tmanager\nclerk\tclerk\n"));
    // --set-password of no account, --replace with another command: refused.
    EXPECT_EQ(server.command({"--set-password", "nobody"}, QStringLiteral("long-enough-1")).exitCode, 1);
    EXPECT_EQ(server.command({"--remove-user", "clerk", "--replace"}).exitCode, 2);
    EXPECT_EQ(clerk.get("/api/me").status, 200);
}

TEST_F(ServerSessionsTest, SigningInAgainInTheSameBrowserEndsTheSessionItHeld) {
    ServerProcess server(f.settings.path());
    HttpsClient browser = server.clerk();
    const std::string clerksCookie = browser.cookie;
    ASSERT_TRUE(browser.signIn(ServerProcess::kManager, ServerProcess::kManagerPassword));
    EXPECT_EQ(jsonOf(browser.get("/api/me")).value("name").toString(), QStringLiteral("boss"));
    const HttpAnswer old = holding(server, clerksCookie).get("/api/me");
    EXPECT_EQ(old.status, 401);
    EXPECT_EQ(reasonOf(old), QStringLiteral("replaced"));
}

TEST_F(ServerSessionsTest, AnEndedSessionSaysWhy) {
    ServerProcess server(f.settings.path(), {"SessionIdleMinutes=0.05"});  // 3 seconds
    EXPECT_EQ(reasonOf(server.client().get("/api/me")), QStringLiteral("none"));
    EXPECT_EQ(reasonOf(holding(server, "orlimar_session=made-up").get("/api/me")), QStringLiteral("restarted"));

    HttpsClient idle = server.clerk();
    std::this_thread::sleep_for(std::chrono::milliseconds(4500));
    const HttpAnswer expired = idle.get("/api/me");
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(reasonOf(expired), QStringLiteral("expired"));
    EXPECT_TRUE(jsonOf(expired).value("error").toString().contains(QStringLiteral("逾時")));

    HttpsClient leaving = server.clerk();
    const std::string kept = leaving.cookie;
    ASSERT_EQ(leaving.post("/api/signout", "{}").status, 200);
    const HttpAnswer signedOut = holding(server, kept).get("/api/me");
    EXPECT_EQ(reasonOf(signedOut), QStringLiteral("signedOut"));
    EXPECT_TRUE(jsonOf(signedOut).value("error").toString().contains(QStringLiteral("已登出")));
}

TEST_F(ServerSessionsTest, SessionsOutliveARestartAndAccountChangesStillEndThem) {
    ServerProcess server(f.settings.path());
    HttpsClient clerk = server.clerk();
    HttpsClient manager = server.manager();
    const std::string token = clerk.cookie.substr(clerk.cookie.find('=') + 1);
    server.restart();
    EXPECT_EQ(holding(server, clerk.cookie).get("/api/me").status, 200) << server.log().toStdString();
    EXPECT_EQ(holding(server, manager.cookie).get("/api/inquiry/name?product=A0001").status, 200);

    // Kept beside the accounts, the server's alone, and never a token.
    const QString kept = QFileInfo(server.accountsFile()).path() + QStringLiteral("/sessions");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains(QByteArray::fromStdString(token)));
    EXPECT_TRUE(text.contains("\tclerk\t"));

    // A new password while the server was stopped ends the session all the same.
    server.restart([&] {
        ASSERT_EQ(server.command({"--set-password", "clerk"}, QStringLiteral("clerk-password-2")).exitCode, 0);
    });
    const HttpAnswer changed = holding(server, clerk.cookie).get("/api/me");
    EXPECT_EQ(changed.status, 401);
    EXPECT_EQ(reasonOf(changed), QStringLiteral("accountChanged"));
    EXPECT_EQ(holding(server, manager.cookie).get("/api/me").status, 200);

    // Sessions the server lost (their file gone) are said as a restart.
    server.restart([&] { ASSERT_TRUE(QFile::remove(kept)); });
    const HttpAnswer lost = holding(server, manager.cookie).get("/api/me");
    EXPECT_EQ(lost.status, 401);
    EXPECT_EQ(reasonOf(lost), QStringLiteral("restarted"));
    EXPECT_TRUE(jsonOf(lost).value("error").toString().contains(QStringLiteral("伺服器重新啟動")));
}

}  // namespace
