#include "db/connection_settings.h"

#include "db/error.h"
#include "db/file_descriptor.h"
#include "db/format.h"
#include "db/ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace db {
namespace {
const QString kEntry = QStringLiteral("Quenlo");
// Where the business's own installation keeps the database when the entry names none.
const QString kDefaultDatabase = QStringLiteral("localhost:d:\\Quenlo\\Data\\Data68\\POSDATA.GDB");

// "host:path", "host/port:path" and "protocol://..." go to a server, which
// resolves the path itself; anything else is a file of this machine.
bool namesServer(const QString& database) {
    if (database.contains(QLatin1String("://"))) return true;
    return database.indexOf(QLatin1Char(':')) > 0 && !database.startsWith(QLatin1Char('/'));
}

// A relative file path belongs to the folder of the connection definitions,
// wherever the program was started from.
QString resolved(const QString& database, const QString& connectionsFile) {
    if (namesServer(database) || !QDir::isRelativePath(database)) return database;
    return QDir::cleanPath(QFileInfo(connectionsFile).absoluteDir().filePath(database));
}
}  // namespace

ConnectionSettings ConnectionSettings::load(const QString& connectionsFile) {
    if (!QFileInfo::exists(connectionsFile))
        throw ConnectionsFileMissing(QStringLiteral("Connection definitions file %1 not found").arg(connectionsFile));
    if (::access(QFile::encodeName(connectionsFile).constData(), R_OK) != 0 && errno == EACCES)
        throw ConnectionsFileUnreadable(
            QStringLiteral("Connection definitions file %1 cannot be read: %2").arg(connectionsFile, systemWords(errno)));
    const IniFile ini = IniFile::load(connectionsFile);
    if (!ini.hasSection(kEntry))
        throw Error(QStringLiteral("Connection %1 not found in %2").arg(kEntry, connectionsFile));

    ConnectionSettings s;
    s.database = ini.value(kEntry, QStringLiteral("Database"), kDefaultDatabase);
    s.user = ini.value(kEntry, QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
    s.password = ini.value(kEntry, QStringLiteral("Password"), QString());
    s.role = ini.value(kEntry, QStringLiteral("RoleName"), QString());
    if (s.role.compare(QStringLiteral("RoleName"), Qt::CaseInsensitive) == 0) s.role.clear();  // the tools' placeholder
    int dialect = 3;
    if (parseInt32(ini.value(kEntry, QStringLiteral("SQLDialect"), QStringLiteral("3")), dialect)) s.dialect = dialect;
    int timeout = 0;
    if (parseInt32(ini.value(kEntry, QStringLiteral("QueryTimeout"), QString()), timeout) && timeout >= 0)
        s.queryTimeout = timeout;
    if (s.database.isEmpty()) throw Error(QStringLiteral("Connection %1 in %2 names no database").arg(kEntry, connectionsFile));
    s.database = resolved(s.database, connectionsFile);
    return s;
}

int ConnectionSettings::queryTimeoutOf(const QString& connectionsFile) {
    try {
        return load(connectionsFile).queryTimeout;
    } catch (const Error&) {
        return kDefaultQueryTimeout;  // the run says what is wrong with the file
    }
}

bool ConnectionSettings::embedded() const { return !namesServer(database); }

QString ConnectionSettings::server() const {
    if (embedded()) return QString();
    const qsizetype scheme = database.indexOf(QLatin1String("://"));
    if (scheme >= 0) {  // inet://host:port/path and the like
        const QString rest = database.mid(scheme + 3);
        return rest.left(rest.indexOf(QLatin1Char('/')));
    }
    return database.left(database.indexOf(QLatin1Char(':')));
}

QString looseConnectionsFileWarning(const QString& connectionsFile) {
    const QFile::Permissions p = QFile::permissions(connectionsFile);
    QStringList problems;
    if (p & (QFile::WriteGroup | QFile::WriteOther))
        // Whoever may write it chooses which database, user and password the clerk's program uses.
        problems << QStringLiteral("其他使用者可以修改它");
    if (p & QFile::ReadOther) {
        QString password;
        try {
            password = IniFile::load(connectionsFile).value(kEntry, QStringLiteral("Password"), QString());
        } catch (const Error&) {
        }
        if (!password.isEmpty()) problems << QStringLiteral("其中的資料庫密碼這台電腦的每位使用者都可以讀取");
    }
    if (problems.isEmpty()) return {};
    return QStringLiteral("警告：%1 %2；請 IT 設為只有擁有者可寫入、只有使用本程式的群組可讀取"
                          "（chown root:群組 connections.ini；chmod 640 connections.ini）")
        .arg(connectionsFile, problems.join(QStringLiteral("，")));
}

}  // namespace db
