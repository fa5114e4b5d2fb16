// The programs as a shop runs them: a window left open while orlimar-report
// reads the same embedded database, ended by SIGTERM at log-out or by Ctrl-C,
// and started from any folder.
#include "db/query.h"
#include "db/session.h"
#include "support/fixture_database.h"
#include "support/private_server.h"
#include "support/settings_folder.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

using namespace std::chrono_literals;

void product(testsupport::FixtureDatabase& db) {
    db.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PSALE_PRICE, STD_COST, BEFORE_QTY, FIRST_COST) "
            "VALUES ('A0001', '紅茶', 50, 30.5, 0, 1)");
    db.exec("INSERT INTO INSTORAGE_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, GIVE_QTY, V_PRICE) "
            "VALUES ('IN001', '2008/01/05', '進貨', 'k', 'A0001', 10, 0, 20)");
}

// A child with the default action for both signals, however the test was started.
void startWithDefaultSignals(QProcess& process, const QString& program, const QStringList& arguments) {
    process.setChildProcessModifier([] {
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
    });
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForStarted(10000)) << process.errorString().toStdString();
}

struct Finished {
    bool finished = false;
    QProcess::ExitStatus status = QProcess::NormalExit;
    int code = -1;  // the exit code, or the signal that ended it
    QString out;
    QString err;
};

Finished waitFor(QProcess& process, int milliseconds) {
    Finished f;
    f.finished = process.waitForFinished(milliseconds);
    if (!f.finished) {
        process.kill();
        process.waitForFinished();
    }
    f.status = process.exitStatus();
    f.code = process.exitCode();
    f.out = QString::fromUtf8(process.readAllStandardOutput());
    f.err = QString::fromUtf8(process.readAllStandardError());
    return f;
}

Finished runReport(const QStringList& arguments, const QString& workingDirectory = {}) {
    QProcess process;
    if (!workingDirectory.isEmpty()) process.setWorkingDirectory(workingDirectory);
    startWithDefaultSignals(process, QStringLiteral(ORLIMAR_REPORT_PATH), arguments);
    return waitFor(process, 120000);
}

// Whether the process holds an attachment to the database: the monitoring
// tables of the shared engine list every process's.
bool attached(db::Session& session, qint64 pid) {
    db::Query q(session);
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SERVER_PID = :pid"));
    q.bind(QStringLiteral("pid"), QString::number(pid));
    q.open();
    return q.value(0).number() > 0;
}

bool waitUntilAttached(db::Session& session, qint64 pid) {
    const QDeadlineTimer deadline(60s);
    while (!deadline.hasExpired()) {
        if (attached(session, pid)) return true;
        session.disconnect();  // a fresh snapshot of the monitoring tables
        QThread::msleep(50);
    }
    return false;
}

TEST(SharedDatabase, AReportRunsWhileTheWindowHoldsTheEmbeddedDatabase) {
    if (WindowFixture::server()) GTEST_SKIP() << "about the embedded engine";
    WindowFixture f;
    product(f.database);
    ui::FormOrlimar& w = f.open({QStringLiteral("A0001")});
    ASSERT_TRUE(w.session().isConnected());  // the name look-up opened the file

    const Finished report = runReport({"--settings", f.settings.path(), "A0001", "name"});
    ASSERT_TRUE(report.finished);
    EXPECT_EQ(report.status, QProcess::NormalExit);
    EXPECT_EQ(report.code, 0) << report.err.toStdString();
    EXPECT_TRUE(report.out.contains(QStringLiteral("紅茶"))) << report.out.toStdString();
    EXPECT_TRUE(w.session().isConnected());
    EXPECT_TRUE(f.errors.empty());
}

TEST(SharedDatabase, ARelativeDatabasePathIsTakenFromTheSettingsFolder) {
    testsupport::FixtureDatabase database;
    product(database);
    testsupport::SettingsFolder settings(QStringLiteral("data/erp.fdb"));
    settings.writeCostTaxDat(QStringLiteral("0"));
    ASSERT_TRUE(QDir(settings.path()).mkdir(QStringLiteral("data")));
    ASSERT_TRUE(QFile::copy(database.path(), settings.path() + QStringLiteral("/data/erp.fdb")));
    testsupport::TempDir elsewhere;

    const Finished report = runReport({"--settings", settings.path(), "A0001", "name"}, elsewhere.path());
    ASSERT_TRUE(report.finished);
    EXPECT_EQ(report.code, 0) << report.err.toStdString();
    EXPECT_TRUE(report.out.contains(QStringLiteral("紅茶"))) << report.out.toStdString();
}

// The window and a report running ledgers over and over, each ended by
// SIGTERM and by SIGINT while it holds its connection.
TEST(SharedDatabase, TerminationSignalsEndTheWindowAndALongReport) {
    struct Case {
        const char* program;
        int signal;
    };
    const Case cases[] = {{"window", SIGTERM}, {"window", SIGINT}, {"report", SIGTERM}, {"report", SIGINT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + ::sigabbrev_np(c.signal));
        testsupport::FixtureDatabase database;
        product(database);
        testsupport::SettingsFolder settings(database.path());
        settings.writeCostTaxDat(QStringLiteral("0"));
        const QString connections = QDir(settings.path()).filePath(QStringLiteral("connections.ini"));
        // Attached from before the child starts to the end: when a process's
        // last attachment to a file ends, the engine removes the file's
        // monitoring area, and a child attaching at that moment writes into
        // the removed one and never shows in the observer's fresh snapshots.
        db::Session keeper(connections);
        ASSERT_FALSE(attached(keeper, 0));
        db::Session observer(connections);

        QProcess process;
        if (QByteArrayView(c.program) == "window") {
            // The window reads its settings beside its executable.
            const QString window = settings.path() + QStringLiteral("/orlimar");
            ASSERT_TRUE(QFile::copy(QStringLiteral(ORLIMAR_WINDOW_PATH), window));
            startWithDefaultSignals(process, window, {QStringLiteral("A0001")});
        } else {
            // Ledgers over and over until the signal, so that it comes in the
            // middle of the work; nobody reads them, and through a pipe the
            // report would soon stand still on the full pipe.
            process.setStandardOutputFile(QProcess::nullDevice());
            startWithDefaultSignals(process, QStringLiteral(ORLIMAR_REPORT_PATH),
                                    {"--settings", settings.path(), "--repeat", "1000000", "A0001", "ledger"});
        }
        const qint64 pid = process.processId();
        ASSERT_TRUE(waitUntilAttached(observer, pid));
        observer.disconnect();

        ::kill(pid_t(pid), c.signal);
        const Finished ended = waitFor(process, 10000);
        EXPECT_TRUE(ended.finished) << "still running 10 s after the signal";
        EXPECT_EQ(ended.status, QProcess::CrashExit);
        EXPECT_EQ(ended.code, c.signal) << ended.err.toStdString();
        EXPECT_FALSE(ended.err.contains(QStringLiteral("shutdown"))) << ended.err.toStdString();
        // It closed its connection before it ended, whatever it was doing:
        // the file stays usable for the processes that share it.
        EXPECT_FALSE(attached(observer, pid));
    }
}

// Closing the connections first must not keep a program alive that waits
// on a server gone silent in the middle of its ledgers.
TEST(SharedDatabase, ASignalEndsAReportWaitingOnASilentServer) {
    testsupport::FixtureDatabase database;
    product(database);
    testsupport::PrivateServer server;
    const QString url = server.databaseUrl(database.path());
    database.connectThrough(url, server.password());
    testsupport::SettingsFolder settings(url);
    settings.writeConnections(url, server.password());
    settings.writeCostTaxDat(QStringLiteral("0"));

    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    startWithDefaultSignals(process, QStringLiteral(ORLIMAR_REPORT_PATH),
                            {"--settings", settings.path(), "--repeat", "1000000", "A0001", "ledger"});
    // Most likely running by then; if still connecting, it waits on the
    // silent server all the same.
    QThread::msleep(1500);
    server.suspend();
    QThread::msleep(300);
    ::kill(pid_t(process.processId()), SIGTERM);
    const Finished ended = waitFor(process, 10000);
    server.resume();
    EXPECT_TRUE(ended.finished) << "still running 10 s after the signal";
    EXPECT_EQ(ended.status, QProcess::CrashExit);
    EXPECT_EQ(ended.code, SIGTERM) << ended.err.toStdString();
    EXPECT_FALSE(ended.err.contains(QStringLiteral("shutdown"))) << ended.err.toStdString();
}

}  // namespace
