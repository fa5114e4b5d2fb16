// orlimar-server as the service runs it: as a user of its own, not root, on
// an embedded database file of that user's, with its accounts in its own
// folder; an accounts file of another user holds no account.
#include "every_table_rows.h"
#include "support/fixture_database.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A uid no account uses: the service user of this test.
constexpr uid_t kService = 64003;

struct Owned {
    uid_t owner = 0;
    unsigned mode = 0;
};
Owned ownedOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return {uid_t(-1), 0};
    return {st.st_uid, unsigned(st.st_mode & 07777)};
}

void giveTo(const QString& path, uid_t uid, unsigned mode) {
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), uid, uid), 0) << path.toStdString();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// The service's settings and database, as IT would leave them for it.
struct ServiceFolders {
    testsupport::TempDir dir;
    QString settings;
    QString database;
};

void makeServiceFolders(ServiceFolders& s, testsupport::FixtureDatabase& fixture) {
    ::chmod(QFile::encodeName(s.dir.path()).constData(), 0755);
    s.settings = s.dir.file(QStringLiteral("settings"));
    QDir().mkpath(s.settings);
    s.database = s.dir.file(QStringLiteral("erp.fdb"));
    ASSERT_TRUE(QFile::copy(fixture.path(), s.database));
    QFile connections(s.settings + QStringLiteral("/connections.ini"));
    ASSERT_TRUE(connections.open(QIODevice::WriteOnly));
    connections.write("[Quenlo]\r\nDatabase=" + QFile::encodeName(s.database) + "\r\nUser_Name=SYSDBA\r\n");
    connections.close();
    QFile dat(s.settings + QStringLiteral("/Halvern.Dat"));
    ASSERT_TRUE(dat.open(QIODevice::WriteOnly));
    dat.write("<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
              "<FIELD attrname=\"Cost_Tax\" fieldtype=\"string\" WIDTH=\"10\"/></FIELDS><PARAMS/></METADATA>"
              "<ROWDATA><ROW Cost_Tax=\"0\"/></ROWDATA></DATAPACKET>");
    dat.close();
    giveTo(s.settings, kService, 0700);
    giveTo(s.settings + QStringLiteral("/connections.ini"), kService, 0600);
    giveTo(s.settings + QStringLiteral("/Halvern.Dat"), kService, 0600);
    giveTo(s.database, kService, 0600);
}

TEST(ServerAsItsOwnUser, ServesFromItsOwnFilesAndFoldersAlone) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
    testsupport::FixtureDatabase fixture;
    plantOneOfEach(fixture, QDate::currentDate());
    ServiceFolders folders;
    makeServiceFolders(folders, fixture);
    const QString& settings = folders.settings;

    testsupport::ServerProcess server(settings, {}, kService);
    // Its accounts are its own and private.
    EXPECT_EQ(ownedOf(server.accountsFile()).owner, kService);
    EXPECT_EQ(ownedOf(server.accountsFile()).mode, 0600u);
    testsupport::HttpsClient manager = server.manager();
    const testsupport::HttpAnswer ledger = manager.get("/api/inquiry/ledger?product=A0001");
    EXPECT_EQ(ledger.status, 200) << ledger.body;
    EXPECT_NE(ledger.body.find("\"rowCount\":"), std::string::npos);
    EXPECT_EQ(manager.get("/api/export/ledger.pdf?product=A0001").status, 200);
    // The embedded engine's folders were made below its home, for it alone.
    const QString home = QFileInfo(server.accountsFile()).path();
    const Owned engine = ownedOf(home + QStringLiteral("/.cache/orlimar"));
    EXPECT_EQ(engine.owner, kService);
    EXPECT_EQ(engine.mode, 0700u);

    // An accounts file of another user's holds no account for it.
    ASSERT_EQ(::chown(QFile::encodeName(server.accountsFile()).constData(), 0, 0), 0);
    EXPECT_FALSE(server.client().signIn(testsupport::ServerProcess::kManager,
                                        testsupport::ServerProcess::kManagerPassword));
    EXPECT_TRUE(server.log().contains(QStringLiteral("accounts refused"))) << server.log().toStdString();
    ASSERT_EQ(::chown(QFile::encodeName(server.accountsFile()).constData(), kService, kService), 0);
    EXPECT_TRUE(server.client().signIn(testsupport::ServerProcess::kManager,
                                       testsupport::ServerProcess::kManagerPassword));

    // Root may keep the service's accounts: the file stays the service user's.
    QProcess root;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORLIMAR_PASSWORD"), QStringLiteral("anna-password-1"));
    root.setProcessEnvironment(env);
    root.start(QStringLiteral(ORLIMAR_SERVER_PATH), {"--settings", settings, "--add-user", "anna", "--role", "clerk"});
    ASSERT_TRUE(root.waitForFinished(60000));
    EXPECT_EQ(root.exitCode(), 0) << root.readAllStandardError().toStdString();
    EXPECT_EQ(ownedOf(server.accountsFile()).owner, kService);
    EXPECT_EQ(ownedOf(server.accountsFile()).mode, 0600u);
    EXPECT_TRUE(server.client().signIn("anna", "anna-password-1"));
}

QString errorOf(const testsupport::HttpAnswer& a) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(a.body)).object().value("error").toString();
}

TEST(ServerAsItsOwnUser, KeepsItsSessionsAcrossARestartAndSaysWhatItCannotUse) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
    testsupport::FixtureDatabase fixture;
    plantOneOfEach(fixture, QDate::currentDate());
    ServiceFolders folders;
    makeServiceFolders(folders, fixture);
    testsupport::ServerProcess server(folders.settings, {}, kService);
    testsupport::HttpsClient manager = server.manager();

    // Its sessions, kept in its own folder for it alone, outlive a restart.
    server.restart();
    testsupport::HttpsClient again = server.client();
    again.cookie = manager.cookie;
    EXPECT_EQ(again.get("/api/me").status, 200) << server.log().toStdString();
    const QString sessions = QFileInfo(server.accountsFile()).path() + QStringLiteral("/sessions");
    EXPECT_EQ(ownedOf(sessions).owner, kService);
    EXPECT_EQ(ownedOf(sessions).mode, 0600u);

    // An accounts file its group may read: it does not start, and says why.
    server.stop();
    giveTo(server.accountsFile(), kService, 0640);
    const testsupport::ServerProcess::Command refused = server.command({});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("chmod 600"))) << refused.err.toStdString();
    giveTo(server.accountsFile(), kService, 0600);

    // A database file it may only read: the embedded engine needs to write it, and says so.
    giveTo(folders.database, kService, 0400);
    server.restart();
    again = server.client();
    again.cookie = manager.cookie;
    const testsupport::HttpAnswer readOnly = again.get("/api/inquiry/name?product=A0001");
    EXPECT_EQ(readOnly.status, 502) << readOnly.body;
    EXPECT_TRUE(errorOf(readOnly).contains(QStringLiteral("資料庫引擎需要寫入資料庫檔案"))) << readOnly.body;
}

}  // namespace
