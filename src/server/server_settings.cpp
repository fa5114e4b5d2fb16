/*
 * Reads the server's ini file into a ServerSettings, keeping a default wherever a key is absent or
 * empty. Numbers go through a range check, and a value that is refused ends the load with an
 * exception naming its key. The address is checked last, together with PlainHttp, once both have
 * been read. The address helpers rest on inet_pton, so they recognise numeric forms and look up no
 * host names.
 */
#include "server/server_settings.h"

#include "db/error.h"
#include "db/ini_file.h"

#include <QDir>

#include <algorithm>

#include <arpa/inet.h>

namespace server {

namespace {

const QString kSection = QStringLiteral("Server");

[[noreturn]] void refuse(const QString& key, const QString& value) {
    throw std::runtime_error(QStringLiteral("%1: %2=%3 cannot be used").arg(kServerSettingsFile, key, value).toStdString());
}

double number(const db::IniFile& ini, const QString& key, double fallback, double least, double most) {
    const std::optional<QString> text = ini.value(kSection, key);
    // The fallback is returned without the range check, so a default has to be usable as it
    // stands.
    if (!text || text->isEmpty()) return fallback;
    bool ok = false;
    const double v = text->toDouble(&ok);
    if (!ok || v < least || v > most) refuse(key, *text);
    return v;
}

QString text(const db::IniFile& ini, const QString& key, const QString& fallback) {
    const std::optional<QString> v = ini.value(kSection, key);
    return v && !v->isEmpty() ? *v : fallback;
}

}  // namespace

bool isIpAddress(const QString& address) {
    // inet_pton writes 4 bytes for IPv4 and 16 for IPv6, so one buffer of 16 serves both tries.
    const QByteArray a = address.toLatin1();
    unsigned char buffer[16];
    return ::inet_pton(AF_INET, a.constData(), buffer) == 1 || ::inet_pton(AF_INET6, a.constData(), buffer) == 1;
}

bool isLoopback(const QString& address) {
    if (address.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QByteArray a = address.toLatin1();
    unsigned char v4[4], v6[16];
    if (::inet_pton(AF_INET, a.constData(), v4) == 1) return v4[0] == 127;
    static const unsigned char one[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    // IPv6 has a single loopback address. Comparing bytes instead of text lets each spelling
    // match, "::1" as well as "0:0:0:0:0:0:0:1".
    return ::inet_pton(AF_INET6, a.constData(), v6) == 1 && std::equal(v6, v6 + 16, one);
}

ServerSettings ServerSettings::load(const QString& settingsDir) {
    db::IniFile ini;
    try {
        ini = db::IniFile::load(QDir(settingsDir).filePath(kServerSettingsFile));
    } catch (const db::Error& e) {
        // Rethrown as the type refuse throws, so a caller meets one kind of exception for an
        // unreadable file and a bad value.
        throw std::runtime_error(e.message().toStdString());
    }
    ServerSettings s;
    s.address = text(ini, QStringLiteral("Address"), s.address);
    // number returns a double and int drops the fraction, so 8443.9 would become 8443.
    s.port = int(number(ini, QStringLiteral("Port"), s.port, 0, 65535));
    s.plainHttp = number(ini, QStringLiteral("PlainHttp"), 0, 0, 1) != 0;
    // The fallbacks lie in the settings folder; a path given in the file is taken as written.
    s.certificate = text(ini, QStringLiteral("Certificate"), QDir(settingsDir).filePath(QStringLiteral("server.crt")));
    s.key = text(ini, QStringLiteral("Key"), QDir(settingsDir).filePath(QStringLiteral("server.key")));
    s.poolSize = int(number(ini, QStringLiteral("PoolSize"), s.poolSize, 1, 64));
    // Seconds are multiplied before the conversion, so fractions survive: 0.5 gives 500 ms, and
    // the default of 10 gives 10000 ms.
    s.poolWait = std::chrono::milliseconds(qint64(number(ini, QStringLiteral("PoolWait"), 10, 0, 600) * 1000));
    s.queryTimeout = int(number(ini, QStringLiteral("QueryTimeout"), -1, -1, 86400));
    // Minutes become milliseconds: 480 gives 28800000, eight hours, and the least, 0.01, gives
    // 600. The most, 31 days, is 2678400000 and would overflow a 32-bit int, hence qint64.
    s.sessionIdle = std::chrono::milliseconds(
        qint64(number(ini, QStringLiteral("SessionIdleMinutes"), 480, 0.01, 60 * 24 * 31) * 60000));
    s.accounts = text(ini, QStringLiteral("Accounts"), s.accounts);
    s.web = text(ini, QStringLiteral("Web"), s.web);
    s.decoder = text(ini, QStringLiteral("Decoder"), s.decoder);
    s.threads = int(number(ini, QStringLiteral("Threads"), s.threads, 1, 64));
    // Lowered first, so "None" and "none" mean the same; any other word is refused instead of
    // falling back to a default.
    const QString clerkCost = text(ini, QStringLiteral("ClerkCost"), QStringLiteral("parts")).toLower();
    if (clerkCost != QLatin1String("parts") && clerkCost != QLatin1String("none")) refuse("ClerkCost", clerkCost);
    s.clerkCost = clerkCost == QLatin1String("none") ? ClerkCost::None : ClerkCost::Parts;
    s.maxExports = int(number(ini, QStringLiteral("MaxExports"), s.maxExports, 1, 32));
    // The unit allows 8 192 open files; the database, the log and the page's files need a few.
    s.maxConnections = int(number(ini, QStringLiteral("MaxConnections"), s.maxConnections, 1, 7000));
    s.maxConnectionsPerAddress =
        int(number(ini, QStringLiteral("MaxConnectionsPerAddress"), s.maxConnectionsPerAddress, 1, 7000));
    // localhost is the one name let through, and only in lower case, although isLoopback ignores
    // case.
    if (!isIpAddress(s.address) && s.address != QStringLiteral("localhost")) refuse("Address", s.address);
    // Passwords and session cookies cross the network only encrypted.
    if (s.plainHttp && !isLoopback(s.address))
        throw std::runtime_error(
            "server.ini: PlainHttp=1 is for a proxy on this machine alone; set Address=127.0.0.1 (or ::1)");
    return s;
}

}  // namespace server
