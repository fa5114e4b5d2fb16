// The programs as a clerk runs them: not root, with a database copy of the
// clerk's own and the settings an administrator left. The test runs as root
// and starts each program in a child that has dropped to another uid.
#include "db/bounded_file.h"
#include "settings/settings.h"
#include "support/fixture_database.h"
#include "support/private_server.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Two uids no account uses: the clerks of these tests.
constexpr uid_t kClerk = 64001;
constexpr uid_t kOtherClerk = 64002;

void chownTree(const QString& path, uid_t uid) {
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), uid, uid), 0) << path.toStdString();
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
        for (const QFileInfo& entry : QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            chownTree(entry.absoluteFilePath(), uid);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

const QByteArray kCostTaxDat =
    "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"Cost_Tax\" fieldtype=\"string\" WIDTH=\"10\"/></FIELDS><PARAMS/></METADATA>"
    "<ROWDATA><ROW Cost_Tax=\"0\"/></ROWDATA></DATAPACKET>";

// A clerk's login: a home folder, a settings folder whose connections.ini
// names a database (by default a copy of the fixture's of the clerk's own).
class Clerk {
public:
    Clerk(uid_t uid, const QString& database) : uid_(uid) {
        EXPECT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);
        QDir().mkpath(home());
        QDir().mkpath(settings());
        QString db = database;
        if (db.isEmpty()) {
            db = dir_.file(QStringLiteral("erp.fdb"));
            QFile::copy(fixtureDatabase(), db);
        }
        writeFile(settings() + "/connections.ini",
                  "[Quenlo]\r\nDatabase=" + QFile::encodeName(db) + "\r\nUser_Name=SYSDBA\r\nPassword=masterkey\r\n");
        writeFile(settings() + "/Halvern.Dat", kCostTaxDat);
        chownTree(dir_.path(), uid);
        ::chmod(QFile::encodeName(settings() + "/connections.ini").constData(), 0600);
    }
    static QString fixtureDatabase() {
        static testsupport::FixtureDatabase* database = [] {
            auto* d = new testsupport::FixtureDatabase;
            d->exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PSALE_PRICE, STD_COST, BEFORE_QTY, FIRST_COST) "
                    "VALUES ('A0001', '紅茶', 50, 30.5, 0, 1)");
            return d;
        }();
        return database->path();
    }
    QString home() const { return dir_.file("home"); }
    QString settings() const { return dir_.file("settings"); }
    QString file(const QString& name) const { return dir_.file(name); }
    uid_t uid() const { return uid_; }

private:
    testsupport::TempDir dir_;
    uid_t uid_;
};

struct ChildRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// The clerk's environment: no FIREBIRD, no FIREBIRD_LOCK (the suite's own
// lock folder is root's), a home of the clerk's.
QProcessEnvironment clerkEnvironment(const Clerk& clerk, const QStringList& extra = {}) {
    QProcessEnvironment env;
    env.insert("PATH", "/usr/bin:/bin");
    env.insert("HOME", clerk.home());
    env.insert("LANG", "C.UTF-8");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // A sanitizer build's children keep the suite's sanitizer settings (what
    // the Firebird client leaks is its own, not the program's).
    const QProcessEnvironment suite = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (suite.contains(name)) env.insert(name, suite.value(name));
    for (const QString& pair : extra) env.insert(pair.section('=', 0, 0), pair.section('=', 1));
    return env;
}

void startAs(QProcess& process, uid_t uid, const QProcessEnvironment& env, const QString& program, const QStringList& args) {
    process.setProcessEnvironment(env);
    process.setWorkingDirectory("/");
    process.setChildProcessModifier([uid] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(126);
    });
    process.start(program, args);
}

ChildRun finish(QProcess& process) {
    ChildRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

ChildRun reportAs(const Clerk& clerk, const QStringList& args, const QStringList& env = {}) {
    QProcess process;
    startAs(process, clerk.uid(), clerkEnvironment(clerk, env), ORLIMAR_REPORT_PATH,
            QStringList{"--settings", clerk.settings()} + args);
    return finish(process);
}

ChildRun windowAs(const Clerk& clerk, const QStringList& env = {}, const QStringList& more = {}) {
    QProcess process;
    startAs(process, clerk.uid(), clerkEnvironment(clerk, env), ORLIMAR_WINDOW_PROBE_PATH,
            QStringList{clerk.settings(), "A0001"} + more);
    return finish(process);
}

QString line(const ChildRun& run, const QString& key) {
    for (const QString& l : run.out.split('\n'))
        if (l.startsWith(key + ": ")) return l.mid(key.size() + 2);
    return {};
}

struct FolderState {
    uid_t owner = 0;
    int mode = -1;
};
FolderState stateOf(const QString& path) {
    struct stat s {};
    if (::lstat(QFile::encodeName(path).constData(), &s) != 0) return {};
    return {s.st_uid, int(s.st_mode & 07777)};
}

// Folders of a fresh name the program made in /tmp for a clerk.
void removeFreshFolders(uid_t uid) {
    const QString prefix = QStringLiteral("orlimar-%1-").arg(uid);
    for (const QString& name : QDir("/tmp").entryList({prefix + "??????"}, QDir::Dirs | QDir::NoSymLinks))
        QDir("/tmp/" + name).removeRecursively();
}

TEST(Clerk, RunsTheReportAndTheWindowOnADatabaseOfTheirOwn) {
    Clerk clerk(kClerk, {});
    const ChildRun report = reportAs(clerk, {"A0001", "name"});
    EXPECT_EQ(report.exitCode, 0) << report.err.toStdString();
    EXPECT_TRUE(report.out.contains("紅茶")) << report.out.toStdString();
    EXPECT_TRUE(report.err.isEmpty()) << report.err.toStdString();

    const ChildRun window = windowAs(clerk);
    EXPECT_EQ(window.exitCode, 0) << window.err.toStdString();
    EXPECT_EQ(line(window, "name"), "紅茶") << window.out.toStdString();
    EXPECT_EQ(line(window, "error"), "") << window.out.toStdString();
    EXPECT_EQ(line(window, "strip"), "") << window.out.toStdString();

    // The engine's folders: the clerk's own, made 0700, in the cache folder.
    const QString base = clerk.home() + "/.cache/orlimar";
    EXPECT_EQ(line(window, "FIREBIRD"), base + "/firebird-root");
    EXPECT_EQ(line(window, "FIREBIRD_LOCK"), base + "/firebird-lock");
    for (const QString& folder : {base, base + "/firebird-root", base + "/firebird-lock"}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_EQ(stateOf(folder).owner, kClerk);
        EXPECT_EQ(stateOf(folder).mode, 0700);
    }
}

TEST(Clerk, EngineFoldersGoToTheRuntimeFolderFirstAndToTmpOnlyWhenNothingElseServes) {
    Clerk clerk(kClerk, {});
    const QString runtime = clerk.file("run");
    QDir().mkpath(runtime);
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    chownTree(runtime, kClerk);
    ChildRun window = windowAs(clerk, {"XDG_RUNTIME_DIR=" + runtime});
    EXPECT_EQ(line(window, "FIREBIRD"), runtime + "/orlimar/firebird-root") << window.out.toStdString();
    EXPECT_EQ(line(window, "name"), "紅茶") << window.out.toStdString();

    // A service account: no home to write.
    const QString tmp = QStringLiteral("/tmp/orlimar-%1").arg(kClerk);
    QDir(tmp).removeRecursively();
    window = windowAs(clerk, {"HOME=/nonexistent"});
    EXPECT_EQ(line(window, "FIREBIRD"), tmp + "/firebird-root") << window.out.toStdString();
    EXPECT_EQ(line(window, "name"), "紅茶") << window.out.toStdString();
    EXPECT_EQ(stateOf(tmp).mode, 0700);
    EXPECT_EQ(stateOf(tmp).owner, kClerk);
    QDir(tmp).removeRecursively();
}

// Planted by another local user, or left open to others: never used, and
// when nothing else serves the clerk is told what to remove.
TEST(Clerk, EngineFolderOfAnotherUserOrOpenToOthersIsRefused) {
    struct Case {
        const char* name;
        const char* folder;  // below the clerk's home
        uid_t owner;
        int mode;
        bool symlink;
    };
    const Case cases[] = {
        {"root of another user", ".cache/orlimar/firebird-root", kOtherClerk, 0700, false},
        {"root writable by all", ".cache/orlimar/firebird-root", kClerk, 0777, false},
        {"lock folder of another user", ".cache/orlimar/firebird-lock", kOtherClerk, 0700, false},
        {"lock folder writable by the group", ".cache/orlimar/firebird-lock", kClerk, 0770, false},
        {"cache folder of another user", ".cache/orlimar", kOtherClerk, 0755, false},
        {"root a link to another user's folder", ".cache/orlimar/firebird-root", kOtherClerk, 0700, true},
    };
    const QString tmp = QStringLiteral("/tmp/orlimar-%1").arg(kClerk);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clerk clerk(kClerk, {});
        const QString planted = clerk.home() + "/" + c.folder;
        QString made = planted;
        if (c.symlink) {
            made = clerk.file("elsewhere");
            QDir().mkpath(QFileInfo(planted).path());
            ASSERT_TRUE(QFile::link(made, planted));
        }
        ASSERT_TRUE(QDir().mkpath(made));
        chownTree(clerk.home(), kClerk);
        // A library of the planter's where the engine would load one from.
        QDir().mkpath(made + "/intl");
        writeFile(made + "/intl/libfbintl.so", "planted");
        ASSERT_EQ(::chown(QFile::encodeName(made).constData(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(made).constData(), mode_t(c.mode)), 0);

        // /tmp planted too: nothing of the program's own serves.
        QDir(tmp).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(tmp));
        ASSERT_EQ(::chown(QFile::encodeName(tmp).constData(), kOtherClerk, kOtherClerk), 0);

        const ChildRun window = windowAs(clerk);
        EXPECT_NE(line(window, "FIREBIRD"), planted) << window.out.toStdString();
        EXPECT_NE(line(window, "FIREBIRD_LOCK"), planted) << window.out.toStdString();
        // A folder of a fresh name in /tmp serves instead, and the strip names what to remove.
        EXPECT_TRUE(line(window, "FIREBIRD").startsWith(tmp + "-")) << window.out.toStdString();
        EXPECT_EQ(line(window, "name"), "紅茶") << window.out.toStdString();
        EXPECT_TRUE(line(window, "strip").contains("本程式專用的資料庫引擎資料夾無法使用")) << window.out.toStdString();
        EXPECT_TRUE(line(window, "strip").contains(tmp)) << window.out.toStdString();

        const ChildRun report = reportAs(clerk, {"A0001", "name"});
        EXPECT_TRUE(report.err.contains("本程式專用的資料庫引擎資料夾無法使用")) << report.err.toStdString();
        EXPECT_TRUE(report.err.contains(c.symlink ? "symbolic link" : c.owner != kClerk ? "another user" : "writable by other"))
            << report.err.toStdString();
        EXPECT_TRUE(report.out.contains("紅茶")) << report.out.toStdString();
        QDir(tmp).removeRecursively();
        removeFreshFolders(kClerk);
    }
}

// Runs a program as the clerk in a mount namespace of its own whose /tmp is
// `tmp` (the clerk's files keep their paths): what another user planted in
// /tmp, without touching the machine's /tmp, where other programs live.
ChildRun runWithTmp(const Clerk& clerk, const QString& tmp, const QString& program, const QStringList& args,
                    const QStringList& env) {
    // What must stay where it is, bound at its own name inside the new /tmp:
    // the clerk's folder, and the program's own build when the checkout lives in /tmp.
    QStringList keep = {QFileInfo(clerk.settings()).path()};
    EXPECT_TRUE(keep.front().startsWith("/tmp/")) << keep.front().toStdString();
    const QString programPath = QFileInfo(program).canonicalFilePath();
    if (programPath.startsWith("/tmp/")) keep << "/tmp/" + programPath.section('/', 2, 2);
    std::vector<std::pair<QByteArray, QByteArray>> binds;
    for (const QString& folder : keep) {
        const QString seat = tmp + "/" + QFileInfo(folder).fileName();
        QDir().mkpath(seat);
        binds.emplace_back(QFile::encodeName(folder), QFile::encodeName(seat));
    }
    const QByteArray newTmp = QFile::encodeName(tmp);
    const uid_t uid = clerk.uid();
    QProcess process;
    process.setProcessEnvironment(clerkEnvironment(clerk, env));
    process.setWorkingDirectory("/");
    process.setChildProcessModifier([binds, newTmp, uid] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(125);
        for (const auto& [from, at] : binds)
            if (::mount(from.constData(), at.constData(), nullptr, MS_BIND | MS_REC, nullptr) != 0) ::_exit(125);
        if (::mount(newTmp.constData(), "/tmp", nullptr, MS_BIND | MS_REC, nullptr) != 0) ::_exit(125);
        if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(126);
    });
    process.start(program, args);
    return finish(process);
}

// A service account's run (no runtime folder, no home it may write) after
// another user has taken /tmp/orlimar-UID and made /tmp/firebird 0777 with
// links, named as the engine names its lock, trace and monitor files, to a
// file of the clerk's: a folder of a fresh name serves in a sticky /tmp;
// under a /tmp without the sticky bit the program refuses the embedded
// engine and says what to do. Never is the engine handed the shared
// /tmp/firebird, and nothing is written through the links.
TEST(Clerk, TmpFoldersPlantedByAnotherUserNeverReceiveTheClerksEngineFiles) {
    Clerk clerk(kClerk, {});
    // The names the engine gives its files, from a run in a lock folder of the clerk's.
    const QString learn = clerk.file("learn-lock");
    ASSERT_TRUE(QDir().mkpath(learn));
    chownTree(learn, kClerk);
    ::chmod(QFile::encodeName(learn).constData(), 0700);
    QStringList names;
    {
        // The files exist while a connection is open (they name the database's file id).
        QProcess holder;
        startAs(holder, clerk.uid(), clerkEnvironment(clerk, {"FIREBIRD_LOCK=" + learn}), ORLIMAR_WINDOW_PROBE_PATH,
                {clerk.settings(), "A0001", "--hold"});
        QByteArray said;
        while (!said.contains("holding") && holder.waitForReadyRead(30000)) said += holder.readAllStandardOutput();
        ASSERT_TRUE(said.contains("name: 紅茶")) << said.toStdString();
        names = QDir(learn).entryList(QDir::Files | QDir::Hidden | QDir::System);
        holder.closeWriteChannel();
        EXPECT_EQ(finish(holder).exitCode, 0);
    }
    ASSERT_TRUE(names.join(' ').contains("fb_lock_")) << names.join(' ').toStdString();
    for (const char* known : {"fb_init", "fb_guard", "fb12_trace", "fb_lock_mgr"})
        if (!names.contains(known)) names << known;

    const QString victim = clerk.file("own-notes.txt");
    writeFile(victim, "the clerk's own");
    chownTree(victim, kClerk);
    ::chmod(QFile::encodeName(victim).constData(), 0600);

    struct Case {
        const char* name;
        int tmpMode;
        bool served;
    };
    for (const Case& c : {Case{"sticky /tmp", 01777, true}, Case{"/tmp without the sticky bit", 0777, false}}) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir fakeTmp;
        ASSERT_EQ(::chmod(QFile::encodeName(fakeTmp.path()).constData(), mode_t(c.tmpMode)), 0);
        const QString taken = fakeTmp.file(QStringLiteral("orlimar-%1").arg(kClerk));
        const QString shared = fakeTmp.file("firebird");
        ASSERT_TRUE(QDir().mkpath(taken));
        ASSERT_TRUE(QDir().mkpath(shared));
        for (const QString& name : names) ASSERT_TRUE(QFile::link(victim, shared + "/" + name)) << name.toStdString();
        chownTree(taken, kOtherClerk);
        chownTree(shared, kOtherClerk);
        ::chmod(QFile::encodeName(taken).constData(), 0755);
        ::chmod(QFile::encodeName(shared).constData(), 0777);

        const QStringList env = {"HOME=/"};
        const ChildRun report = runWithTmp(clerk, fakeTmp.path(), ORLIMAR_REPORT_PATH,
                                           {"--settings", clerk.settings(), "A0001", "name"}, env);
        const ChildRun window = runWithTmp(clerk, fakeTmp.path(), ORLIMAR_WINDOW_PROBE_PATH, {clerk.settings(), "A0001"}, env);
        EXPECT_NE(report.exitCode, 125) << "no mount namespace";
        const QString lock = line(window, "FIREBIRD_LOCK");
        if (c.served) {
            EXPECT_EQ(report.exitCode, 0) << report.err.toStdString();
            EXPECT_TRUE(report.out.contains("紅茶")) << report.out.toStdString();
            EXPECT_EQ(line(window, "name"), "紅茶") << window.out.toStdString();
            EXPECT_TRUE(lock.startsWith(QStringLiteral("/tmp/orlimar-%1-").arg(kClerk))) << window.out.toStdString();
            const QString made = fakeTmp.path() + lock.mid(4);  // as seen from outside the namespace
            EXPECT_EQ(stateOf(QFileInfo(made).path()).owner, kClerk);
            EXPECT_EQ(stateOf(QFileInfo(made).path()).mode, 0700);
            EXPECT_FALSE(QDir(made).isEmpty()) << "the engine's files are in the fresh folder";
        } else {
            EXPECT_EQ(report.exitCode, 1) << report.out.toStdString();
            for (const QString& said : {report.err, line(window, "error")}) {
                EXPECT_TRUE(said.contains("無法建立本程式專用的資料庫引擎資料夾")) << said.toStdString();
                EXPECT_TRUE(said.contains("Firebird 伺服器")) << said.toStdString();
            }
            EXPECT_TRUE(lock.isEmpty()) << window.out.toStdString();
        }
        EXPECT_NE(lock, "/tmp/firebird");
        // Nothing of the clerk's written through a link; nothing of the engine's in the planted folders.
        QFile own(victim);
        ASSERT_TRUE(own.open(QIODevice::ReadOnly));
        EXPECT_EQ(own.readAll(), QByteArray("the clerk's own"));
        EXPECT_EQ(stateOf(victim).mode, 0600);
        EXPECT_EQ(QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(), names.size());
        EXPECT_TRUE(QDir(taken).isEmpty());
    }
}

// One file, two clerks, each with a lock folder of their own: the second is
// told to use a server; two programs of one clerk share the file.
TEST(Clerk, SecondClerkOnOneEmbeddedFileIsSentToAServer) {
    testsupport::TempDir shared;
    ::chmod(QFile::encodeName(shared.path()).constData(), 0777);
    const QString database = shared.file("erp.fdb");
    ASSERT_TRUE(QFile::copy(Clerk::fixtureDatabase(), database));
    ::chmod(QFile::encodeName(database).constData(), 0666);
    Clerk first(kClerk, database);
    Clerk second(kOtherClerk, database);

    QProcess holder;
    startAs(holder, first.uid(), clerkEnvironment(first), ORLIMAR_WINDOW_PROBE_PATH, {first.settings(), "A0001", "--hold"});
    ASSERT_TRUE(holder.waitForStarted(10000));
    QByteArray said;
    while (!said.contains("holding") && holder.waitForReadyRead(30000)) said += holder.readAllStandardOutput();
    ASSERT_TRUE(said.contains("name: 紅茶")) << said.toStdString();

    const ChildRun same = reportAs(first, {"A0001", "name"});
    EXPECT_EQ(same.exitCode, 0) << same.err.toStdString();
    EXPECT_TRUE(same.out.contains("紅茶"));

    const ChildRun other = reportAs(second, {"A0001", "name"});
    EXPECT_EQ(other.exitCode, 1) << other.out.toStdString();
    EXPECT_TRUE(other.err.contains("另一位使用者")) << other.err.toStdString();
    EXPECT_TRUE(other.err.contains("Firebird 伺服器")) << other.err.toStdString();
    const ChildRun otherWindow = windowAs(second);
    EXPECT_TRUE(line(otherWindow, "error").contains("Firebird 伺服器")) << otherWindow.out.toStdString();

    holder.closeWriteChannel();
    EXPECT_EQ(finish(holder).exitCode, 0);
    const ChildRun after = reportAs(second, {"A0001", "name"});
    EXPECT_EQ(after.exitCode, 0) << after.err.toStdString();
    EXPECT_TRUE(after.out.contains("紅茶"));
}

// The engine's shared lock folder as the README's set-up as root leaves it
// (firebird:firebird 0770), named by FIREBIRD_LOCK: the clerk is told what to do.
TEST(Clerk, EngineLockFolderTheClerkMayNotUseIsExplainedInChinese) {
    Clerk clerk(kClerk, {});
    const QString lock = clerk.file("engine-lock");
    ASSERT_TRUE(QDir().mkpath(lock));
    ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0770), 0);  // root's, as the engine leaves /tmp/firebird
    const ChildRun report = reportAs(clerk, {"A0001", "name"}, {"FIREBIRD_LOCK=" + lock});
    EXPECT_EQ(report.exitCode, 1);
    EXPECT_TRUE(report.err.startsWith("此使用者無法使用資料庫引擎的資料夾")) << report.err.toStdString();
    EXPECT_TRUE(report.err.contains("Firebird 伺服器")) << report.err.toStdString();
    EXPECT_TRUE(report.err.contains("Permission denied")) << report.err.toStdString();  // the engine's words kept
}

TEST(Clerk, SettingsFileTheClerkCannotReadKeepsCostsHidden) {
    Clerk clerk(kClerk, {});
    const QString ini = clerk.settings() + "/Halvern.ini";
    // The administrator's file: no cost control asked for, and yet unreadable.
    writeFile(ini, "[privite]\r\nCOST_CTRL=0\r\n");
    ASSERT_EQ(::chown(QFile::encodeName(ini).constData(), 0, 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0600), 0);

    const ChildRun summary = reportAs(clerk, {"A0001", "summary"});
    EXPECT_EQ(summary.exitCode, 1);
    EXPECT_TRUE(summary.out.contains("成本管制中") || summary.err.contains("成本管制中")) << summary.err.toStdString();
    EXPECT_EQ(summary.err.count("無法讀取設定檔"), 1) << summary.err.toStdString();
    EXPECT_TRUE(summary.err.contains("Permission denied")) << summary.err.toStdString();

    const ChildRun window = windowAs(clerk);
    EXPECT_EQ(line(window, "cost"), "1");
    EXPECT_EQ(line(window, "summary"), "disabled");
    EXPECT_TRUE(line(window, "strip").contains("無法讀取設定檔")) << window.out.toStdString();

    // Readable again: the file's own value.
    ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0644), 0);
    EXPECT_EQ(line(windowAs(clerk), "cost"), "0");
}

TEST(SettingsFiles, ThereButNotReadableGiveCostControlAbsentGivesNone) {
    struct Case {
        const char* name;
        bool directory;
        qint64 size;  // of padding ahead of the key, -1: no file
        int flag;
        bool notice;
    };
    const Case cases[] = {
        {"absent", false, -1, 0, false},
        {"small", false, 0, 0, false},
        {"just under the bound", false, db::kSettingsFileLimit - 100, 0, false},
        {"over the bound", false, db::kSettingsFileLimit + 1, 1, true},
        {"a folder", true, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const QString ini = dir.file(settings::kSettingsFile);
        if (c.directory) QDir().mkpath(ini);
        else if (c.size >= 0) writeFile(ini, QByteArray(c.size, ';') + "\n[privite]\nCOST_CTRL=0\n");
        const settings::Flags flags = settings::readFlags(dir.path());
        EXPECT_EQ(flags.costControl, c.flag);
        EXPECT_EQ(flags.costControlNotice.has_value(), c.notice);
    }
}

// Peak memory of a child, from the kernel's account of it.
long peakKilobytes(const QStringList& command) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<QByteArray> bytes;
        for (const QString& a : command) bytes.push_back(a.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& b : bytes) argv.push_back(b.data());
        argv.push_back(nullptr);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    return usage.ru_maxrss;
}

TEST(SettingsFiles, FiftyMegabyteSettingsFileIsRefusedWithinBoundedMemory) {
    testsupport::FixtureDatabase database;
    database.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME) VALUES ('A0001', '紅茶')");
    testsupport::TempDir dir;
    writeFile(dir.file("connections.ini"), "[Quenlo]\nDatabase=" + QFile::encodeName(database.path()) + "\n");
    ::chmod(QFile::encodeName(dir.file("connections.ini")).constData(), 0600);
    writeFile(dir.file(settings::kSettingsFile), "[privite]\nCOST_CTRL=0\n");
    const QStringList command{ORLIMAR_REPORT_PATH, "--settings", dir.path(), "A0001", "name"};
    const long small = peakKilobytes(command);

    {
        QFile big(dir.file(settings::kSettingsFile));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        const QByteArray block(1 << 20, 'x');
        for (int i = 0; i < 50; ++i) ASSERT_EQ(big.write(block), block.size());
    }
    const ChildRun run = [&] {
        QProcess p;
        p.start(ORLIMAR_REPORT_PATH, command.mid(1));
        return finish(p);
    }();
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("無法讀取設定檔")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("檔案有 52428800 位元組")) << run.err.toStdString();
    const long large = peakKilobytes(command);
    EXPECT_LT(large - small, 4096) << "peak " << small << " kB with a small file, " << large << " kB with 50 MB";
}

// scripts/create-reader as IT runs it: the user it makes runs every inquiry
// and can change nothing.
TEST(ReaderUser, CreatedByTheScriptReadsEveryInquiryAndMayWriteNothing) {
    testsupport::FixtureDatabase database;
    database.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PSALE_PRICE, STD_COST, BEFORE_QTY, FIRST_COST) "
                  "VALUES ('A0001', '紅茶', 50, 30.5, 0, 1)");
    testsupport::PrivateServer server;
    const QString url = server.databaseUrl(database.path());
    QProcess script;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ISC_PASSWORD", server.password());
    env.insert("ORLIMAR_READER_PASSWORD", "reader-pw");
    script.setProcessEnvironment(env);
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start("bash", {QStringLiteral(ORLIMAR_SOURCE_DIR "/scripts/create-reader"), url});
    ASSERT_TRUE(script.waitForFinished(60000));
    ASSERT_EQ(script.exitCode(), 0) << script.readAll().toStdString();

    testsupport::TempDir dir;
    writeFile(dir.file("connections.ini"), "[Quenlo]\nDatabase=" + url.toUtf8() + "\nUser_Name=ORLIMAR_READER\nPassword=reader-pw\n");
    ::chmod(QFile::encodeName(dir.file("connections.ini")).constData(), 0600);
    writeFile(dir.file("Halvern.Dat"), kCostTaxDat);
    QProcess report;
    report.start(ORLIMAR_REPORT_PATH, {"--settings", dir.path(), "A0001", "all"});
    const ChildRun all = finish(report);
    EXPECT_EQ(all.exitCode, 0) << all.err.toStdString();
    EXPECT_TRUE(all.out.contains("紅茶"));

    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start("isql-fb", {"-q", "-user", "ORLIMAR_READER", "-password", "reader-pw", url});
    isql.write("UPDATE PRODUCT SET PROD_NAME = 'x';\nINSERT INTO PRODUCT (PROD_ID) VALUES ('Z');\n");
    isql.closeWriteChannel();
    ASSERT_TRUE(isql.waitForFinished(30000));
    const QString said = QString::fromUtf8(isql.readAll());
    EXPECT_EQ(said.count("no permission for UPDATE"), 1) << said.toStdString();
    EXPECT_EQ(said.count("no permission for INSERT"), 1) << said.toStdString();
}

// The strip says once what the report says on stderr; a password nobody set
// is no secret, a file others may change is a risk all the same.
TEST(ConnectionsFileWarning, SaysSoInTheStripWhenOthersMayReadAPasswordOrChangeTheFile) {
    struct Case {
        int mode;
        const char* password;
        bool warned;
    };
    const Case cases[] = {{0600, "pw", false}, {0644, "pw", true}, {0640, "pw", false}, {0644, "", false},
                          {0620, "", true},    {0602, "", true},   {0400, "pw", false}, {0604, "pw", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        WindowFixture f;
        f.settings.writeConnections(f.settings.path() + "/../none.fdb", QString::fromLatin1(c.password));
        const QString file = f.settings.path() + "/connections.ini";
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode_t(c.mode)), 0);
        ui::FormOrlimar& w = f.open();
        EXPECT_EQ(w.StatusLabel->text().contains(file), c.warned) << w.StatusLabel->text().toStdString();
        EXPECT_EQ(w.StatusLabel->text().contains("chmod 640"), c.warned);
        EXPECT_FALSE(w.StatusLabel->text().contains("chmod 600"));
        EXPECT_FALSE(w.StatusLabel->text().contains("pw\""));
    }
}

// A shop with several clerks keeps connections.ini for a group (root, group
// of the clerks, 0640): a clerk of the group runs without a warning; one
// outside it is told in Chinese what IT must do.
TEST(ConnectionsFileWarning, AFileOfTheClerksGroupServesTheGroupAndTellsOthersWhatToAskFor) {
    Clerk clerk(kClerk, {});
    const QString file = clerk.settings() + "/connections.ini";
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 0, kClerk), 0);  // the clerk's group
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    const ChildRun member = reportAs(clerk, {"A0001", "name"});
    EXPECT_EQ(member.exitCode, 0) << member.err.toStdString();
    EXPECT_TRUE(member.out.contains("紅茶"));
    EXPECT_TRUE(member.err.isEmpty()) << member.err.toStdString();

    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 0, 0), 0);  // IT's group, not the clerk's
    const ChildRun outsider = reportAs(clerk, {"A0001", "name"});
    EXPECT_EQ(outsider.exitCode, 1);
    EXPECT_TRUE(outsider.err.startsWith("此使用者不能讀取 connections.ini")) << outsider.err.toStdString();
    EXPECT_TRUE(outsider.err.contains("chmod 640")) << outsider.err.toStdString();
    EXPECT_TRUE(outsider.err.contains("Permission denied")) << outsider.err.toStdString();
}

}  // namespace
