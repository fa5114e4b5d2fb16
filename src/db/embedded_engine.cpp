#include "db/embedded_engine.h"

#include "db/file_descriptor.h"
#include "db/private_folder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <stdio.h>
#include <unistd.h>

#include <vector>

namespace db {
namespace {

// What the engine needs from the installed root besides firebird.conf.
// databases.conf keeps the installation's aliases working.
const char* const kLinkedFromInstallation[] = {"firebird.msg", "plugins", "plugins.conf", "databases.conf"};
// The character sets. A module here reached through a symbolic link leaves
// every character set but NONE and OCTETS "not installed" (tried), so the
// modules are copied and the rest linked.
const char* const kCharacterSetFolder = "intl";
const QString kTmp = QStringLiteral("/tmp");

bool isFirebirdRoot(const QString& dir) { return QFileInfo::exists(dir + QStringLiteral("/firebird.msg")); }

// The installed root, found from where the client library was loaded from.
// The library is not asked: asking would fix its root before FIREBIRD is set.
QString installedRoot() {
    QStringList candidates;
    Dl_info info{};
    if (void* entry = ::dlsym(RTLD_DEFAULT, "fb_get_master_interface"); entry && ::dladdr(entry, &info) && info.dli_fname) {
        const QString libDir = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalPath();
        candidates << libDir + QStringLiteral("/firebird/3.0") << libDir + QStringLiteral("/..");
    }
    candidates << QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0") << QStringLiteral("/opt/firebird");
    for (const QString& c : candidates)
        if (isFirebirdRoot(c)) return QDir(c).canonicalPath();
    return {};
}

QString firebirdConf(const QString& installed) {
    QString text = QStringLiteral(
        "# Written by orlimar: several of its processes may open one database file\n"
        "# with the embedded engine. The first setting of a name counts.\n"
        "ServerMode = SuperClassic\n");
    const QString conf = QFileInfo(installed + QStringLiteral("/firebird.conf")).canonicalFilePath();
    if (!conf.isEmpty()) text += QStringLiteral("include %1\n").arg(conf);
    return text;
}

// Other processes may be doing the same at the same moment: every file
// appears whole, by rename, and only when it differs from what is there.
bool writeIfChanged(const QString& path, const QByteArray& bytes) {
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes) return true;
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool copyIfChanged(const QString& path, const QString& from) {
    QFile source(from);
    return source.open(QIODevice::ReadOnly) && writeIfChanged(path, source.readAll());
}

bool linkIfChanged(const QString& link, const QString& target) {
    if (QFileInfo(link).symLinkTarget() == target) return true;
    const QByteArray temporary = QFile::encodeName(link + QStringLiteral(".%1").arg(::getpid()));
    ::unlink(temporary.constData());
    return ::symlink(QFile::encodeName(target).constData(), temporary.constData()) == 0 &&
           ::rename(temporary.constData(), QFile::encodeName(link).constData()) == 0;
}

bool makeRoot(const QString& root, const QString& installed) {
    for (const char* name : kLinkedFromInstallation) {
        const QString target = installed + QLatin1Char('/') + QLatin1String(name);
        if (QFileInfo::exists(target) && !linkIfChanged(root + QLatin1Char('/') + QLatin1String(name), target))
            return false;
    }
    const QString intl = root + QLatin1Char('/') + QLatin1String(kCharacterSetFolder);
    const QDir installedIntl(installed + QLatin1Char('/') + QLatin1String(kCharacterSetFolder));
    if (!QDir().mkpath(intl)) return false;
    for (const QFileInfo& file : installedIntl.entryInfoList(QDir::Files)) {
        const QString to = intl + QLatin1Char('/') + file.fileName();
        const bool module = file.fileName().endsWith(QLatin1String(".so"));
        if (!(module ? copyIfChanged(to, file.absoluteFilePath()) : linkIfChanged(to, file.absoluteFilePath())))
            return false;
    }
    return writeIfChanged(root + QStringLiteral("/firebird.conf"), firebirdConf(installed).toUtf8());
}

struct Base {
    QString folder;    // a folder the program does not make
    QString relative;  // the program's own part below it
};

// Where the engine's folders may go, best first: the user's runtime folder
// (private and local by design), the cache folder, then /tmp under the checks.
std::vector<Base> bases() {
    std::vector<Base> list;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(QLatin1Char('/'))) list.push_back({runtime, QStringLiteral("orlimar")});
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    const QString home = qEnvironmentVariable("HOME");
    if (cache.startsWith(QLatin1Char('/'))) list.push_back({cache, QStringLiteral("orlimar")});
    // HOME=/ is a user without a home (a service's): no cache folder there.
    else if (home.startsWith(QLatin1Char('/')) && home != QLatin1String("/"))
        list.push_back({home, QStringLiteral(".cache/orlimar")});
    list.push_back({kTmp, QStringLiteral("orlimar-%1").arg(::getuid())});
    return list;
}

// Folders made by mkdtemp below /tmp, when another user holds the usual
// name there: "orlimar-UID-" and six random characters.
QString freshPrefix() { return QStringLiteral("orlimar-%1-").arg(::getuid()); }

QStringList freshFolders() {
    return QDir(kTmp).entryList({freshPrefix() + QStringLiteral("??????")},
                                QDir::Dirs | QDir::NoSymLinks | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Makes and checks the two folders below base/relative, and points the
// engine at them; otherwise adds why not to problems.
bool useFolders(const Base& base, const QString& installed, bool wantRoot, bool wantLock, EngineFolders& result,
                QStringList& problems) {
    PrivateFolder root, lock;
    if (wantRoot && !(root = privateFolder(base.folder, base.relative + QStringLiteral("/firebird-root"))).ok()) {
        problems << root.problem;
        return false;
    }
    if (wantLock && !(lock = privateFolder(base.folder, base.relative + QStringLiteral("/firebird-lock"))).ok()) {
        problems << lock.problem;
        return false;
    }
    if (wantRoot && !makeRoot(root.path, installed)) {
        problems << QStringLiteral("%1: cannot write the engine's settings").arg(root.path);
        return false;
    }
    if (wantRoot) qputenv("FIREBIRD", QFile::encodeName(root.path));
    if (wantLock) qputenv("FIREBIRD_LOCK", QFile::encodeName(lock.path));
    result.root = root.path;
    result.lock = lock.path;
    return true;
}

// A folder of a fresh name below /tmp, when every usual place failed: an
// earlier run's that still passes the checks, else a new one. Two processes
// that make one at the same moment both take the first by name, so that
// they share one lock folder.
bool useFreshFolders(const QString& installed, bool wantRoot, bool wantLock, EngineFolders& result, QStringList& problems) {
    for (const QString& name : freshFolders())
        if (useFolders({kTmp, name}, installed, wantRoot, wantLock, result, problems)) return true;
    const PrivateFolder tmp = privateFolder(kTmp, {});
    if (!tmp.ok()) {
        problems << tmp.problem;
        return false;
    }
    QByteArray pattern = QFile::encodeName(kTmp + QLatin1Char('/') + freshPrefix() + QStringLiteral("XXXXXX"));
    if (!::mkdtemp(pattern.data())) {
        problems << QStringLiteral("%1: %2").arg(kTmp, systemWords(errno));
        return false;
    }
    const QString made = QFileInfo(QFile::decodeName(pattern)).fileName();
    for (const QString& name : freshFolders()) {
        if (!useFolders({kTmp, name}, installed, wantRoot, wantLock, result, problems)) continue;
        if (name != made) ::rmdir(pattern.constData());  // another process made one first
        return true;
    }
    return false;
}

QString refusalSentence(const QStringList& problems) {
    return QStringLiteral(
               "無法建立本程式專用的資料庫引擎資料夾，因此不以內嵌引擎開啟資料庫檔（改用共用的資料夾，別的使用者可以改寫此使用者的檔案）。"
               "請 IT 刪除下列資料夾或改正其擁有者與權限（應屬於此使用者，其他人不可寫入），"
               "或讓此使用者有可寫入的家目錄（HOME）或 XDG_RUNTIME_DIR；"
               "也可以改經由 Firebird 伺服器連線（connections.ini 的 Database 寫成 主機:路徑）：%1")
        .arg(problems.join(QStringLiteral("；")));
}

QString& refusal() {
    static QString text;
    return text;
}

}  // namespace

EngineFolders shareEmbeddedDatabases() {
    EngineFolders result;
    const QString installed = qEnvironmentVariableIsSet("FIREBIRD") ? QString() : installedRoot();
    // A root of the program's own only where the installed one is known;
    // the lock folder always, so that the engine never falls back to its
    // shared default /tmp/firebird.
    const bool wantRoot = !installed.isEmpty();
    const bool wantLock = !qEnvironmentVariableIsSet("FIREBIRD_LOCK");
    if (!wantRoot && !wantLock) return result;
    QStringList problems;
    for (const Base& base : bases())
        if (useFolders(base, installed, wantRoot, wantLock, result, problems)) return result;
    if (useFreshFolders(installed, wantRoot, wantLock, result, problems)) {
        result.notice = QStringLiteral(
                            "本程式專用的資料庫引擎資料夾無法使用，已改用新建的 %1。"
                            "請 IT 刪除下列資料夾或改正其擁有者與權限（應屬於此使用者，其他人不可寫入）：%2")
                            .arg(QFileInfo(wantLock ? result.lock : result.root).path(), problems.join(QStringLiteral("；")));
        return result;
    }
    if (!wantLock) {
        // The lock folder is the user's choice: the installed root serves, in
        // the engine's default mode.
        result.notice = QStringLiteral(
                            "無法建立本程式專用的資料庫引擎資料夾，改用引擎的預設設定（同一個資料庫檔一次只能由一個程式開啟）。"
                            "請 IT 刪除下列資料夾或改正其擁有者與權限（應屬於此使用者，其他人不可寫入）：%1")
                            .arg(problems.join(QStringLiteral("；")));
        return result;
    }
    result.refused = true;
    result.notice = refusal() = refusalSentence(problems);
    return result;
}

QString embeddedEngineRefusal() { return refusal(); }

}  // namespace db
