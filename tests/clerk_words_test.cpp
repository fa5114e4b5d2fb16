// The failures a shop meets are said in the clerk's words first, the
// engine's own text on the next line; a connection lost during a run is said
// as such, never as the log-in error of a fallback's reconnect.
#include "catalogue_fixture.h"
#include "report_process.h"

#include "db/error.h"
#include "db/query.h"
#include "settings/error_text.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>

#include <grp.h>
#include <sys/stat.h>
#include <pwd.h>
#include <unistd.h>

#include <iostream>
#include <thread>

namespace {

using testsupport::PrivateServer;
using testsupport::SettingsFolder;
using testsupport::TempDir;

// Runs one inquiry for product A0001 on a session the caller keeps, and returns the text the error
// box would show. The run is closed on both paths, so the same session can be used again after a
// failure. When nothing is thrown the result is a marker, which tests compare against directly and
// which no expected sentence equals.
QString lookupFailure(db::Session& session, const QString& inquiry = QStringLiteral("name")) {
    session.beginRun();
    try {
        inquiries::runToTables(inquiries::inquiryNamed(inquiry),
                               {session, QStringLiteral("A0001"), {}, {}, QDate(2008, 3, 31)});
    } catch (const std::exception& e) {
        session.endRun();
        // Only a DatabaseError carries status codes. Other exceptions skip the printout but still
        // get their error box text.
        if (const auto* d = dynamic_cast<const db::DatabaseError*>(&e)) {  // for the record
            std::cout << "status codes:";
            for (long c : d->status().codes) std::cout << ' ' << c;
            std::cout << ", errno " << d->status().systemError << '\n';
        }
        return settings::errorBoxText(e);
    }
    session.endRun();
    return QStringLiteral("<no failure>");
}

// What the error box says when the product's name is looked up.
QString lookupFailure(const QString& settingsDir) {
    // The session lives for this one call, so each lookup by folder reads its settings and
    // connects afresh. Tests that need a connection to outlast a failure use the other overload.
    db::Session session(QDir(settingsDir).filePath(settings::kConnectionsFile));
    return lookupFailure(session);
}

// For "a\nb\nc" this gives "a", and engineLines gives "b\nc". A text with no line break leaves
// engineLines empty, which then fails the full-stop check in expectWords.
QString firstLine(const QString& text) { return text.section(QLatin1Char('\n'), 0, 0); }
QString engineLines(const QString& text) { return text.section(QLatin1Char('\n'), 1); }

// The row that every lookupFailure call asks for. Without it a working connection would have no
// A0001 to find.
void addProduct(testsupport::FixtureDatabase& db) {
    db.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME) VALUES ('A0001', '高山烏龍茶')");
}

// The header of a database file claiming the on-disk structure of Firebird
// 2.5 (ODS 11), as a shop's file copied from an old server does.
void markAsOds11(const QString& path) {
    // ReadWrite keeps the file's contents. WriteOnly alone would truncate it, and the engine would
    // then meet a stub instead of an old database.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(18));  // page header (16 bytes), page size (2), then the ODS version
    // 11 | 0x8000 is 0x800B, written in the machine's own byte order: 0B 80 on a little-endian
    // one. The ASSERTs here end only this function, so the calling test carries on after a
    // failure.
    const unsigned short ods = 11 | 0x8000;
    ASSERT_EQ(file.write(reinterpret_cast<const char*>(&ods), 2), 2);
}

// Both strings are UTF-8 bytes and go through QString::fromUtf8 before any comparison.
struct Expected {
    const char* sentence;     // the first line, exactly
    const char* engineWords;  // a part of the engine's text on the next line
};

// Checks one box text three ways: the exact first line, a fragment of the engine's text below it,
// and a full stop at the very end. A trailing newline would break the last check, so callers trim
// process output first. These are EXPECTs, so one run reports every mismatch, and the label tells
// the cases apart.
void expectWords(const QString& box, const Expected& expected, const char* what) {
    std::cout << what << ":\n" << box.toStdString() << "\n\n";
    EXPECT_EQ(firstLine(box), QString::fromUtf8(expected.sentence)) << what;
    EXPECT_TRUE(engineLines(box).contains(QString::fromUtf8(expected.engineWords))) << what << ": " << box.toStdString();
    EXPECT_TRUE(engineLines(box).endsWith(QLatin1Char('.'))) << "the full-stop rule, " << what;
}

TEST(ClerkWords, FilesTheEngineCannotOpenAreSaidInChineseBeforeTheEnginesText) {
    TempDir folder;
    testsupport::FixtureDatabase old;
    markAsOds11(old.path());
    QFile junk(folder.file(QStringLiteral("junk.fdb")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 16384 bytes give the engine something long enough to read and reject in its own words. The
    // much shorter stubs in the next test are expected to be reported by their size instead.
    junk.write(QByteArray(16384, 'x'));
    // Closing flushes the bytes to disk before the engine opens the file. fileName() stays valid
    // afterwards.
    junk.close();
    struct Case {
        const char* what;
        QString database;
        Expected expected;
    } cases[] = {
        {"no such file", folder.file(QStringLiteral("no-such.fdb")),
         {"找不到資料庫檔案，請檢查 connections.ini 的 Database 路徑。", "no-such.fdb"}},
        {"not a database", junk.fileName(),
         {"這個檔案不是資料庫，請檢查 connections.ini 的 Database 路徑。", "not a valid database"}},
        {"older on-disk structure", old.path(),
         {"資料庫檔案是舊版資料庫引擎的格式：請用新版資料庫引擎的 gbak 還原這個資料庫的備份檔。",
          "unsupported on-disk structure"}},
    };
    for (const Case& c : cases) {
        SettingsFolder settings(c.database);
        expectWords(lookupFailure(settings.path()), c.expected, c.what);
    }
}

// What is no database file at all: never a hang, never "missing", never the
// engine's English alone; the same words in the library, the report and the
// window's start.
TEST(ClerkWords, FoldersPipesDevicesStubsAndOverlongPathsAreSaidInChinese) {
    TempDir folder;
    // Opening a pipe for reading normally blocks until a writer appears, and none ever does here,
    // so a program that simply opened the path would hang.
    const QString fifo = folder.file(QStringLiteral("pipe.fdb"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Makes a file of the given size and returns its path. The QFile is destroyed on return, which
    // flushes and closes it before any case runs.
    auto stub = [&folder](const char* name, int size) {
        QFile file(folder.file(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
        return file.fileName();
    };
    QDir().mkpath(folder.file(QStringLiteral("a-folder.fdb")));
    const char* notADatabase = "這個檔案不是資料庫，請檢查 connections.ini 的 Database 路徑。";
    const char* notRegular = "connections.ini 的 Database 指的不是一般檔案（而是管線或裝置），不是資料庫：請檢查 Database 路徑。";
    // The overlong path is one slash plus 99999 letters, hence the "100000 characters" expected.
    // Each case goes through all three programs below and must give the same sentence and engine
    // fragment.
    struct Case {
        const char* what;
        QString database;
        Expected expected;
    } cases[] = {
        {"a folder", folder.file(QStringLiteral("a-folder.fdb")),
         {"connections.ini 的 Database 指的是一個資料夾，不是資料庫檔案：請寫上資料庫檔案的完整路徑。", "is a folder"}},
        {"a named pipe", fifo, {notRegular, "named pipe"}},
        {"/dev/zero", QStringLiteral("/dev/zero"), {notRegular, "character device"}},
        {"an empty file", stub("empty.fdb", 0), {notADatabase, "0 bytes"}},
        {"23 bytes", stub("short.fdb", 23), {notADatabase, "23 bytes"}},
        {"a path of 100 000 characters", QStringLiteral("/") + QString(99999, QLatin1Char('d')),
         {"connections.ini 的 Database 路徑太長，系統無法開啟：請檢查 Database 路徑。", "100000 characters"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsFolder settings(c.database);
        // No time limit: a program that waits on the file would wait for ever.
        settings.writeFile(QStringLiteral("connections.ini"),
                           QStringLiteral("[Quenlo]\nDatabase=%1\nUser_Name=SYSDBA\nQueryTimeout=0\n").arg(c.database).toUtf8());
        // The report warns on standard error when others may read connections.ini, and that
        // warning would come before the sentence expected on the first line. The file has just
        // been rewritten, so this has to follow the write.
        makeConnectionsPrivate(settings.path());
        settings.writeCostTaxDat(QStringLiteral("0"));
        expectWords(lookupFailure(settings.path()), c.expected, c.what);

        const ReportRun report = runReport({QStringLiteral("--settings"), settings.path(), QStringLiteral("A0001"), QStringLiteral("name")});
        EXPECT_EQ(report.exitCode, 1) << report.err.toStdString();
        // Standard error is compared as a whole box text. Trimming drops the final newline so that
        // the full-stop check sees the last character.
        expectWords(report.err.trimmed(), c.expected, c.what);

        QProcess window;
        window.start(QStringLiteral(ORLIMAR_WINDOW_PROBE_PATH), {settings.path(), QStringLiteral("A0001")});
        // A fatal check, since there is no output to read from a probe that is still running.
        // Leaving the test destroys the QProcess, which kills the child.
        ASSERT_TRUE(window.waitForFinished(60000)) << "the window's start hangs";
        const QString said = QString::fromUtf8(window.readAllStandardOutput());
        // Takes what follows the first "error: " up to the end of that line. The probe puts the
        // whole box text on one line, so the sentence is followed by a space instead of a line
        // break, and the engine's words are looked for in the same line.
        const QString error = said.section(QStringLiteral("error: "), 1).section(QLatin1Char('\n'), 0, 0);
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.expected.sentence) + QLatin1Char(' '))) << said.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.expected.engineWords))) << said.toStdString();
    }
}

TEST(ClerkWords, ServersThatCannotBeReachedOrRefuseTheUserAreSaidInChinese) {
    testsupport::FixtureDatabase database;
    PrivateServer server;
    database.connectThrough(server.databaseUrl(database.path()), server.password());
    addProduct(database);
    // CLERK can log in but is granted nothing on PRODUCT, so the last case gets past the password
    // and fails on reading the table.
    database.exec("CREATE USER CLERK PASSWORD 'clerk'");

    // Each case fails at a different stage. Port 1 on the local machine has no server listening,
    // the .invalid domain is reserved and never resolves, and the prefixed password always differs
    // from the real one.
    struct Case {
        const char* what;
        QString database;
        QString user;
        QString password;
        Expected expected;
    } cases[] = {
        {"refused", "127.0.0.1/1:" + database.path(), "SYSDBA", "pw",
         {"連不到資料庫伺服器：伺服器沒有啟動、連接埠不對，或網路不通。", "127.0.0.1"}},
        {"host unknown", "no-such-host.invalid:" + database.path(), "SYSDBA", "pw",
         {"找不到資料庫伺服器：主機名稱不明，請檢查 connections.ini 的伺服器名稱。", "no-such-host.invalid"}},
        {"wrong password", server.databaseUrl(database.path()), "SYSDBA", "wrong-" + server.password(),
         {"使用者名稱或密碼不對，請檢查 connections.ini。", "password"}},
        {"no permission on a table", server.databaseUrl(database.path()), "CLERK", "clerk",
         {"這個使用者沒有讀取這個資料表的權限，請洽系統管理員。", "PRODUCT"}},
    };
    for (const Case& c : cases) {
        SettingsFolder settings(c.database);
        // Passing all three values to one arg() call substitutes them together, so a percent sign
        // followed by a digit in a path or password is not taken for a later placeholder.
        settings.writeFile(QStringLiteral("connections.ini"),
                           QStringLiteral("[Quenlo]\nDatabase=%1\nUser_Name=%2\nPassword=%3\n")
                               .arg(c.database, c.user, c.password)
                               .toUtf8());
        expectWords(lookupFailure(settings.path()), c.expected, c.what);
    }
}

// Run as nobody, as a clerk's log-in runs: a database file or an engine
// folder that only root may open.
TEST(ClerkWords, PermissionDeniedOnTheFileOrTheEnginesFolderIsSaidInChinese) {
    // The child process has to change its user, which only root may do. The test therefore needs
    // to run as root.
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    testsupport::FixtureDatabase database;
    addProduct(database);
    ASSERT_TRUE(QFile::setPermissions(database.path(), QFile::ReadOwner | QFile::WriteOwner));
    TempDir settingsDir, privateLock;
    QFile::setPermissions(settingsDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                                  QFile::ExeOther);
    // the folders above the file let anyone pass; the file itself is root's alone
    QFile::setPermissions(QFileInfo(database.path()).path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                                 QFile::ReadOther | QFile::ExeOther);
    QFile ini(settingsDir.file(QStringLiteral("connections.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Quenlo]\nDatabase=%1\nUser_Name=SYSDBA\nPassword=masterkey\n").arg(database.path()).toUtf8());
    ini.close();
    // Others may read this file because nobody has to get past the settings to reach the database
    // error. The price is the warning that runAsNobody cuts off.
    ini.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    // Only the owner can enter this folder, so it serves as the engine folder that the child
    // cannot use.
    QFile::setPermissions(privateLock.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Runs the report as nobody and returns its error text from the expected sentence on. An empty
    // argument leaves FIREBIRD_LOCK unset, so the engine falls back on its default folder and the
    // failure comes from the database file.
    auto runAsNobody = [&](const QString& lockFolder) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), QStringLiteral("/nonexistent"));
        // A value inherited from the test's own environment could send the engine to another
        // folder and change which error comes first.
        environment.remove(QStringLiteral("FIREBIRD"));
        if (lockFolder.isEmpty()) environment.remove(QStringLiteral("FIREBIRD_LOCK"));
        else environment.insert(QStringLiteral("FIREBIRD_LOCK"), lockFolder);
        process.setProcessEnvironment(environment);
        // Copied out before the fork, so the child's modifier captures plain numbers and not the
        // pointer into getpwnam's static storage.
        const uid_t uid = nobody->pw_uid;
        const gid_t gid = nobody->pw_gid;
        // Runs in the child between fork and exec. Groups and gid must change before uid, because
        // after setuid the process no longer has the right to change them. _exit skips the
        // parent's exit handlers and buffers, and status 99 fails the exit code check below.
        process.setChildProcessModifier([uid, gid] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(99);
        });
        process.start(QStringLiteral(ORLIMAR_REPORT_PATH),
                      {QStringLiteral("--settings"), settingsDir.path(), QStringLiteral("A0001"), QStringLiteral("name")});
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 1);
        // The text is cut at the first of the two known openings that occurs. If neither does, all
        // of it is returned and the comparison fails with the full output shown.
        QString err = QString::fromUtf8(process.readAllStandardError());
        // the warning about a connections.ini others may read comes first
        for (const QString& start : {QStringLiteral("沒有權限"), QStringLiteral("此使用者無法使用")})
            if (const qsizetype at = err.indexOf(start); at >= 0) return err.mid(at).trimmed();
        return err;
    };
    expectWords(runAsNobody(QString()), {"沒有權限開啟資料庫檔案，請洽系統管理員。", "Permission denied"},
                "the file is root's");
    // Here only the opening and some fragments are checked, not the whole sentence as for the file
    // above.
    const QString folder = runAsNobody(privateLock.path());
    EXPECT_TRUE(firstLine(folder).startsWith(QStringLiteral("此使用者無法使用資料庫引擎的資料夾"))) << folder.toStdString();
    EXPECT_TRUE(firstLine(folder).contains(QStringLiteral("Firebird 伺服器"))) << folder.toStdString();
    EXPECT_TRUE(engineLines(folder).contains(QStringLiteral("Permission denied"))) << folder.toStdString();
}

// The server dies during a ledger run: the run ends saying the connection was
// lost, with the engine's text of the loss, not the log-in error of the
// fallback's reconnect; the next run reconnects.
TEST(ClerkWords, AServerKilledOrStoppedDuringARunEndsItAsALostConnection) {
    // Each round builds its own fixture and server, so the state left by a killed server does not
    // reach the round with an orderly stop.
    for (const bool kill : {true, false}) {
        CatalogueFixture f;
        addProduct(f.database);
        PrivateServer server;
        f.database.connectThrough(server.databaseUrl(f.database.path()), server.password());
        f.settings.writeConnections(server.databaseUrl(f.database.path()), server.password());
        db::Session& session = f.session();
        // This successful lookup leaves the session connected. Without it the next run would fail
        // while connecting, which is a different error from losing a connection.
        ASSERT_EQ(lookupFailure(session), QStringLiteral("<no failure>"));
        if (kill) server.stop();
        else server.terminate();
        const QString box = lookupFailure(session, QStringLiteral("ledger"));
        expectWords(box, {"與資料庫伺服器的連線中斷了：請確認伺服器與網路後再查詢一次。", ""},
                    kill ? "SIGKILL" : "SIGTERM");
        // These words belong to a failed reconnect. Finding them would mean that the fallback's
        // error had replaced the original loss.
        EXPECT_FALSE(box.contains(QStringLiteral("login"), Qt::CaseInsensitive)) << box.toStdString();
        EXPECT_FALSE(box.contains(QStringLiteral("establish"), Qt::CaseInsensitive)) << box.toStdString();
        const QString shots = qEnvironmentVariable("ORLIMAR_SCREENSHOTS");
        if (kill && !shots.isEmpty()) {  // the standard error box with that text, to look at
            QMessageBox shown(QMessageBox::Critical, QStringLiteral("Orlimar"), box, QMessageBox::Ok);
            // show() returns at once, where exec() would wait for a click. grab() renders the box
            // into a pixmap.
            shown.show();
            shown.grab().save(shots + QStringLiteral("/lost-connection-box.png"));
        }
        // The settings are not rewritten, so the restarted server has to answer at the same
        // address. The lookup reuses the same session object, which proves that it recovers
        // without being rebuilt.
        server.start();
        EXPECT_EQ(lookupFailure(session), QStringLiteral("<no failure>"));
    }
}

TEST(ClerkWords, ACancelledStatementIsSaidInChinese) {
    CatalogueFixture f;
    db::Session& session = f.session();
    session.beginRun();
    db::Query slow(session);
    // With no join condition the rows multiply: 100 rows in the table would make 100^4, or 100
    // million, combinations to count. That keeps the statement running well past the moment of the
    // cancel.
    slow.setSql(QStringLiteral("SELECT COUNT(*) FROM RDB$FIELDS A, RDB$FIELDS B, RDB$FIELDS C, RDB$FIELDS D"));
    // Called for its effect, with the result unused: the connection is made before the timer
    // starts, so the 300 ms run against the statement and not against connecting.
    session.attachment();
    // open() blocks this thread until the statement ends, so the cancel has to come from another
    // one.
    std::thread canceller([&session] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        session.cancel();
    });
    // Stays empty if open() returns normally, and the comparison of the first line then fails.
    QString box;
    try {
        slow.open();
    } catch (const std::exception& e) {
        box = settings::errorBoxText(e);
    }
    // The thread holds a reference to the session and must finish before the session goes.
    // Destroying a std::thread that is still joinable would also end the program.
    canceller.join();
    expectWords(box, {"查詢已取消。", "cancelled"}, "cancelled");
}

}  // namespace
