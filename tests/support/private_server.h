#pragma once
// A Firebird server of the test's own: its own root folder (configuration,
// plugins, security database), a free loopback port and a random SYSDBA
// password. It never touches the machine's installed server.
//
// The server opens database files itself: a file must not be attached by the
// embedded engine of the test process at the same time (FixtureDatabase keeps
// no attachment open between calls). While a client of the server holds the
// file, an embedded attach fails at once with "Database already opened with
// engine instance, incompatible with current"; once the last client detaches,
// or the server is stopped, the fixture can write to the file again.
#include "support/temp_dir.h"

#include <QString>

#include <memory>

class QProcess;

namespace testsupport {

class PrivateServer {
public:
    // Starts the server and waits until it accepts connections; throws
    // std::runtime_error when it does not come up within about 15 seconds.
    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    int port() const;
    QString password() const;
    QString databaseUrl(const QString& path) const;  // "127.0.0.1/<port>:<path>"
    // The user the program connects as in a shop (scripts/create-reader),
    // present on this server from the start, and the SQL that gives it
    // SELECT on the tables the program reads (scripts/reader-grants.sql),
    // to run in each database as SYSDBA.
    static QString readerUser();
    QString readerPassword() const;
    static QString readerGrants();

    // Kills the server process and waits for it; a client then finds nobody
    // listening. start() brings it back on the same port.
    void stop();
    void start();
    // SIGTERM, as a system shutdown ends it, and waits for it to go.
    void terminate();
    // SIGSTOP and SIGCONT: a server that stops answering without closing
    // anything, as behind a VPN that drops silently.
    void suspend();
    void resume();

private:
    QString serverOutput() const;

    TempDir root_;
    int port_ = 0;
    QString password_;
    QString readerPassword_;
    int starts_ = 0;  // each server process gets a fresh lock folder
    std::unique_ptr<QProcess> process_;
};

}  // namespace testsupport
