#include "db/embedded_engine.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <dlfcn.h>
#include <stdio.h>
#include <unistd.h>

namespace db {
namespace {

// What the engine needs from the installed root besides firebird.conf.
// databases.conf keeps the installation's aliases working.
const char* const kLinkedFromInstallation[] = {"firebird.msg", "plugins", "plugins.conf", "databases.conf"};
// The character sets. A module here reached through a symbolic link leaves
// every character set but NONE and OCTETS "not installed" (tried), so the
// modules are copied and the rest linked.
const char* const kCharacterSetFolder = "intl";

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
    if (!QDir().mkpath(root)) return false;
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

}  // namespace

void shareEmbeddedDatabases() {
    if (qEnvironmentVariableIsSet("FIREBIRD")) return;
    const QString installed = installedRoot();
    if (installed.isEmpty()) return;  // the engine's own default, one process per file
    const QString folder = QStringLiteral("/orlimar/firebird-root");
    for (const QString& base : {QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation),
                                QDir::tempPath() + QStringLiteral("/orlimar-%1").arg(::getuid())}) {
        if (base.isEmpty()) continue;
        const QString root = base + folder;
        if (makeRoot(root, installed)) {
            qputenv("FIREBIRD", QFile::encodeName(root));
            return;
        }
    }
}

}  // namespace db
