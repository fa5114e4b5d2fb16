#pragma once
// orlimar-server as a shop runs it, started by a test: its own server.ini in
// the fixture's settings folder (a loopback address, any free port, a
// certificate the test made, an accounts file of its own), a manager and a
// clerk added with the program's own account commands, and its stderr (the
// access log) kept for the test to read.
#include "support/https_client.h"
#include "support/temp_dir.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include <sys/types.h>

namespace testsupport {

class ServerProcess {
public:
    static constexpr const char* kManager = "boss";
    static constexpr const char* kManagerPassword = "boss-password-1";
    static constexpr const char* kClerk = "clerk";
    static constexpr const char* kClerkPassword = "clerk-password-1";

    // serverIni: further lines of its [Server] section ("PoolSize=1");
    // user: a uid to run the server and its commands as (a service user,
    // not root), with a home of its own and its own copy of the certificate;
    // 0: this process's user. Throws when the server does not start.
    explicit ServerProcess(const QString& settingsDir, const QStringList& serverIni = {}, uid_t user = 0);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const { return port_; }
    QString accountsFile() const { return state_.file(QStringLiteral("accounts")); }
    // Everything the server wrote to stderr so far.
    QString log();
    // A client with no session, or one signed in as the manager or the clerk.
    HttpsClient client() const;
    HttpsClient manager() const;
    HttpsClient clerk() const;
    // orlimar-server with these arguments against the same settings; its exit
    // code, stdout and stderr.
    struct Command {
        int exitCode = -1;
        QString out, err;
    };
    Command command(const QStringList& arguments, const QString& password = {}) const;
    void stop();
    // Stops the server and starts it again on the same settings and accounts
    // (an upgrade or a reboot), doing whileStopped in between; it listens on
    // another port after.
    void restart(const std::function<void()>& whileStopped = {});
    qint64 pid() const;

    // The certificate every server of this test process serves.
    static QString certificateFile();

private:
    void startProcess(QProcess& process, const QStringList& arguments, const QString& password) const;
    void startServing();

    QString settingsDir_;
    uid_t user_ = 0;
    TempDir state_;
    std::unique_ptr<QProcess> process_;
    QString log_;
    int port_ = 0;
    bool tls_ = true;
};

}  // namespace testsupport
