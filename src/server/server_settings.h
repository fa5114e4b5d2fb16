#pragma once
// The inquiry server's own settings: section [Server] of server.ini in the
// settings folder (beside connections.ini, Halvern.ini and Halvern.Dat).
#include <QString>

#include <chrono>
#include <stdexcept>

namespace server {

inline const QString kServerSettingsFile = QStringLiteral("server.ini");

// What cost control leaves out of a clerk's answers: the cost figures (parts),
// or also the amounts and prices a cost can be worked out from (none).
enum class ClerkCost { Parts, None };

struct ServerSettings {
    QString address = QStringLiteral("0.0.0.0");  // Address
    int port = 8443;                              // Port (0: any free port, said at start)
    bool plainHttp = false;     // PlainHttp: no TLS, only on a loopback address (behind a proxy)
    QString certificate;        // Certificate: PEM chain; default server.crt in the settings folder
    QString key;                // Key: PEM private key; default server.key in the settings folder
    int poolSize = 4;           // PoolSize: database sessions at most
    std::chrono::milliseconds poolWait{10000};  // PoolWait (seconds): a request waits this long for a session
    int queryTimeout = -1;      // QueryTimeout (seconds); -1: the one of connections.ini
    std::chrono::milliseconds sessionIdle{8 * 3600 * 1000};  // SessionIdleMinutes
    QString accounts = QStringLiteral("/var/lib/orlimar/accounts");  // Accounts
    QString web = QStringLiteral("/usr/share/orlimar/web");           // Web: the page's files
    QString decoder = QStringLiteral("/usr/share/orlimar/decoder");   // Decoder: the page's barcode decoder
    int threads = 2;            // Threads: connections are served by this many threads
    ClerkCost clerkCost = ClerkCost::Parts;  // ClerkCost: parts or none
    int maxExports = 2;         // MaxExports: exports made at once; the rest wait up to PoolWait, then 503
    int maxConnections = 1024;            // MaxConnections: open connections at most
    int maxConnectionsPerAddress = 256;   // MaxConnectionsPerAddress: of one client address

    // Throws std::runtime_error for a value that cannot be used (and for
    // plain HTTP on an address others can reach).
    static ServerSettings load(const QString& settingsDir);
};

// Whether the text is an IPv4 or IPv6 address.
bool isIpAddress(const QString& address);
// Whether the address is of this machine alone (127.0.0.0/8, ::1, localhost).
bool isLoopback(const QString& address);

}  // namespace server
