// The database password stays in the connection definitions file: no run of
// orlimar-report prints it, whatever goes wrong, and the file that holds it
// is readable by its owner alone or named in a warning.
#include "db/connection_settings.h"
#include "support/fixture_database.h"
#include "support/private_server.h"
#include "support/settings_folder.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Starts the real orlimar-report on a settings folder made for the case and searches the raw bytes
// of both output streams for the password. One test varies the database address and password
// against a private server, another varies the mode of the connections file, and the last runs the
// demo-settings script and inspects what it wrote. ReportRun carries one run's result, with both
// streams joined by all so that a single search covers them.
struct ReportRun {
    // Stays -1 when the process did not exit normally, a value none of the tests expects.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QByteArray all() const { return out + err; }
};

// Blocks until the process ends, for at most 60 seconds. ADD_FAILURE records a timeout but lets
// the function go on, as it must return a value.
ReportRun runReport(const QString& settingsDir, const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(ORLIMAR_REPORT_PATH), QStringList{"--settings", settingsDir} + arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        // Waits for the kill to take effect, so that the exit status read below is settled.
        process.waitForFinished();
        ADD_FAILURE() << "orlimar-report did not finish";
    }
    const bool normal = process.exitStatus() == QProcess::NormalExit;
    return {normal ? process.exitCode() : -1, process.readAllStandardOutput(), process.readAllStandardError()};
}

// The mask drops the file type bits that stat puts in the same number. A file that cannot be
// examined gives -1, which equals no mode.
int modeOf(const QString& path) {
    struct stat s {};
    if (::stat(QFile::encodeName(path).constData(), &s) != 0) return -1;
    return int(s.st_mode & 07777);
}

// A failing ASSERT here leaves only this helper; the calling test goes on.
void setMode(const QString& path, int mode) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0); }

TEST(Secrets, NoRunOfTheReportPrintsThePassword) {
    testsupport::FixtureDatabase database;
    database.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME) VALUES ('A0001', '紅茶')");
    testsupport::PrivateServer server;
    const QString good = server.password();
    struct Case {
        const char* name;
        QString database;
        QString password;
        int exitCode;
        const char* says;
    };
    // Both wrong passwords contain the right one, so a message quoting either would be caught by
    // both searches below.
    const Case cases[] = {
        {"wrong password", server.databaseUrl(database.path()), "wrong-" + good, 1, "password"},
        {"wrong password of odd characters", server.databaseUrl(database.path()), "p w;=\"x'" + good, 1, "password"},
        {"no such database", server.databaseUrl(database.path() + ".gone"), good, 1, ".gone"},
        {"nobody listening", "127.0.0.1/1:" + database.path(), good, 1, "127.0.0.1"},
        {"the right password", server.databaseUrl(database.path()), good, 0, "紅茶"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::SettingsFolder settings(c.database, c.password);
        settings.writeCostTaxDat(QStringLiteral("0"));
        // Set after the folder has been written and before the first run, so no permissions
        // warning mixes with the output.
        setMode(settings.path() + "/connections.ini", 0600);
        for (const char* format : {"text", "csv", "json"}) {
            const ReportRun run = runReport(settings.path(), {"--format", format, "A0001", "name"});
            EXPECT_EQ(run.exitCode, c.exitCode) << run.all().toStdString();
            // The expected word has to appear, so a run that printed nothing cannot pass as having
            // kept the secret.
            EXPECT_TRUE(run.all().contains(QByteArray(c.says))) << run.all().toStdString();
            EXPECT_FALSE(run.all().contains(c.password.toUtf8())) << run.all().toStdString();
            EXPECT_FALSE(run.all().contains(good.toUtf8())) << run.all().toStdString();
        }
    }
}

TEST(Secrets, ConnectionsFileOthersMayReadIsNamedInAWarningWithoutThePassword) {
    testsupport::FixtureDatabase database;
    const QString password = QStringLiteral("pw-never-shown");
    testsupport::SettingsFolder settings(database.path(), password);
    settings.writeCostTaxDat(QStringLiteral("0"));
    const QString file = settings.path() + "/connections.ini";
    struct Case {
        int mode;
        bool warned;
    };
    // Reading by the group is accepted, as 0640 shows; writing by the group (0660) or reading by
    // others (0604, 0644) brings the warning.
    const Case cases[] = {{0600, false}, {0400, false}, {0700, false}, {0640, false},
                          {0604, true},  {0644, true},  {0660, true}};
    for (const Case& c : cases) {
        // The trace prints the mode in decimal: 0644 appears as 420.
        SCOPED_TRACE(c.mode);
        setMode(file, c.mode);
        EXPECT_EQ(!db::looseConnectionsFileWarning(file).isEmpty(), c.warned);
        const ReportRun run = runReport(settings.path(), {"A0001", "name"});
        // The warning does not stop the run or change its exit code.
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.err.contains(file.toUtf8()), c.warned) << run.err.toStdString();
        EXPECT_EQ(run.err.contains("chmod 640"), c.warned) << run.err.toStdString();
        EXPECT_FALSE(run.all().contains(password.toUtf8()));
    }
}

// scripts/demo-settings on a build folder whose demo database already exists.
TEST(Secrets, DemoSettingsWriteTheConnectionsFileForItsOwnerAlone) {
    testsupport::TempDir build;
    ASSERT_TRUE(QDir().mkpath(build.file("src")));
    ASSERT_TRUE(QDir().mkpath(build.file("demo-data")));
    QFile database(build.file("demo-data/erp.fdb"));
    ASSERT_TRUE(database.open(QIODevice::WriteOnly));
    database.close();

    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    // Under umask 022 a newly created file normally gets 0644, so finding 0600 shows that the
    // script narrows the mode itself. With bash -c, the first argument after the command is $0,
    // here the script, and the next is $1, the build folder.
    script.start("bash", {"-c", "umask 022 && bash \"$0\" \"$1\"",
                          QStringLiteral(ORLIMAR_SOURCE_DIR "/scripts/demo-settings"), build.path()});
    ASSERT_TRUE(script.waitForFinished(60000));
    ASSERT_EQ(script.exitCode(), 0) << script.readAll().toStdString();

    const QString connections = build.file("src/connections.ini");
    EXPECT_EQ(modeOf(connections), 0600);
    EXPECT_TRUE(db::looseConnectionsFileWarning(connections).isEmpty());
    const db::ConnectionSettings s = db::ConnectionSettings::load(connections);
    // The canonical path is expected, with symbolic links resolved, which matters where the
    // temporary folder is reached through one.
    EXPECT_EQ(s.database, QFileInfo(database).canonicalFilePath());
    // The other settings are no secret.
    EXPECT_EQ(modeOf(build.file("src/Halvern.ini")), 0644);
}

}  // namespace
