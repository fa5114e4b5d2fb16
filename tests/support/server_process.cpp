/*
 * Runs the orlimar-server program for a test and hands out clients for it. The constructor writes
 * server.ini, runs the program twice with --add-user to make a manager and a clerk, and then
 * starts it to serve. startServing() reads the port and the protocol from the server's own log
 * line, and client() relies on both. Short commands and the serving process go through
 * startProcess(), so they share settings folder, user and environment. log_ collects the output of
 * successive runs, while a restart may bring a new port, so clients should be taken anew after it.
 */
#include "support/server_process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <stdexcept>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

namespace {

struct Certificate {
    TempDir dir;
    Certificate() {
        QProcess openssl;
        // Self-signed, so clients can use the certificate file itself as their CA. The address is
        // listed as an IP name because HttpsClient checks the certificate against 127.0.0.1.
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                       "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout", dir.file("server.key"),
                       "-out", dir.file("server.crt")});
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            throw std::runtime_error("openssl could not make a certificate: " +
                                     openssl.readAllStandardError().toStdString());
    }
};

// One certificate serves the whole test process, as making a key takes time. If making it throws,
// the next call tries again.
const Certificate& certificate() {
    static const Certificate made;
    return made;
}

}  // namespace

QString ServerProcess::certificateFile() { return certificate().dir.file(QStringLiteral("server.crt")); }

ServerProcess::ServerProcess(const QString& settingsDir, const QStringList& serverIni, uid_t user)
    : settingsDir_(settingsDir), user_(user) {
    ::chmod(QFile::encodeName(state_.path()).constData(), 0700);
    QString certificate = certificateFile();
    // The local variable hides the function of the same name, hence the qualified call.
    QString key = testsupport::certificate().dir.file(QStringLiteral("server.key"));
    // User 0 means no change of user. For another one the test must run as root, and copies are
    // handed over so that the shared certificate keeps its owner.
    if (user_ != 0) {  // the service user's own copies, in its own folder
        QFile::copy(certificate, state_.file(QStringLiteral("server.crt")));
        QFile::copy(key, state_.file(QStringLiteral("server.key")));
        certificate = state_.file(QStringLiteral("server.crt"));
        key = state_.file(QStringLiteral("server.key"));
        for (const QString& path : {state_.path(), certificate, key})
            if (::chown(QFile::encodeName(path).constData(), user_, user_) != 0)
                throw std::runtime_error("cannot give the test's files to the service user");
    }
    // The test's own lines first: of repeated keys the first counts.
    QStringList ini = QStringList{QStringLiteral("[Server]")} + serverIni;
    // Port=0 lets the system choose a free port, which startServing() then finds in the log.
    ini += {QStringLiteral("Address=127.0.0.1"), QStringLiteral("Port=0"),
                       QStringLiteral("Certificate=") + certificate, QStringLiteral("Key=") + key,
                       QStringLiteral("Accounts=") + accountsFile(),
            QStringLiteral("Web=") + QStringLiteral(ORLIMAR_SOURCE_DIR "/web"),
            QStringLiteral("Decoder=") + QStringLiteral(ORLIMAR_BINARY_DIR "/decoder")};
    QFile file(QDir(settingsDir).filePath(QStringLiteral("server.ini")));
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write server.ini");
    file.write((ini.join(QStringLiteral("\n")) + QStringLiteral("\n")).toUtf8());
    file.close();
    // The accounts are made before the server runs; each password goes through the environment,
    // not the command line.
    if (command({"--add-user", kManager, "--role", "manager"}, kManagerPassword).exitCode != 0 ||
        command({"--add-user", kClerk, "--role", "clerk"}, kClerkPassword).exitCode != 0)
        throw std::runtime_error("orlimar-server --add-user failed");
    startServing();
}

// Settings and accounts stay on disk, so the callback can change them before the next run reads
// them.
void ServerProcess::restart(const std::function<void()>& whileStopped) {
    stop();
    if (whileStopped) whileStopped();
    startServing();
}

qint64 ServerProcess::pid() const { return process_ ? process_->processId() : 0; }

void ServerProcess::startServing() {
    // If earlier runs left 500 characters, the search starts at 500; otherwise the old "listening"
    // line would match and give the old port.
    const qsizetype from = log_.size();  // a restart's log goes on after the last run's
    process_ = std::make_unique<QProcess>();
    startProcess(*process_, {}, {});
    QElapsedTimer waited;
    waited.start();
    static const QRegularExpression listening(QStringLiteral("listening on (https?)://127\\.0\\.0\\.1:([0-9]+)/"));
    while (waited.elapsed() < 60000) {
        process_->waitForReadyRead(200);
        log_ += QString::fromUtf8(process_->readAllStandardError());
        // Searches all of this run's text, because the line may arrive in pieces. The slash at the
        // end of the pattern makes sure the port is whole: ":401" alone does not match, ":40123/"
        // does.
        const QRegularExpressionMatch m = listening.match(log_, from);
        if (m.hasMatch()) {
            tls_ = m.captured(1) == QLatin1String("https");
            port_ = m.captured(2).toInt();
            return;
        }
        // Checked after reading, so the last words of a server that exited early are in the error
        // below.
        if (process_->state() == QProcess::NotRunning) break;
    }
    throw std::runtime_error("orlimar-server did not start: " + log_.toStdString());
}

ServerProcess::~ServerProcess() { stop(); }

void ServerProcess::stop() {
    if (!process_ || process_->state() == QProcess::NotRunning) return;
    process_->terminate();
    if (!process_->waitForFinished(10000)) {
        process_->kill();
        process_->waitForFinished();
    }
    // process_ is kept after the end, so log() still works on a stopped server.
    log_ += QString::fromUtf8(process_->readAllStandardError());
}

// Reads until the server has been silent for 100 ms, so one that keeps writing holds the call up.
QString ServerProcess::log() {
    // What the server wrote a moment ago may still be in the pipe.
    while (process_ && process_->state() == QProcess::Running && process_->waitForReadyRead(100))
        log_ += QString::fromUtf8(process_->readAllStandardError());
    if (process_) log_ += QString::fromUtf8(process_->readAllStandardError());
    return log_;
}

// An empty CA file makes the client speak plain HTTP, matching a server that announced http.
HttpsClient ServerProcess::client() const {
    return HttpsClient(port_, tls_ ? certificateFile().toStdString() : std::string());
}

// Signs in anew at each call, so every client returned has a cookie of its own.
HttpsClient ServerProcess::manager() const {
    HttpsClient c = client();
    if (!c.signIn(kManager, kManagerPassword)) throw std::runtime_error("the manager could not sign in");
    return c;
}

HttpsClient ServerProcess::clerk() const {
    HttpsClient c = client();
    if (!c.signIn(kClerk, kClerkPassword)) throw std::runtime_error("the clerk could not sign in");
    return c;
}

void ServerProcess::startProcess(QProcess& process, const QStringList& arguments, const QString& password) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (user_ != 0) {
        // As a service starts it: a home of its own, no lock folder of root's.
        env = QProcessEnvironment();
        const QProcessEnvironment suite = QProcessEnvironment::systemEnvironment();
        // The service user's environment starts empty; only these variables pass from the test's
        // own.
        for (const char* name : {"PATH", "LANG", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
            if (suite.contains(name)) env.insert(name, suite.value(name));
        env.insert(QStringLiteral("HOME"), state_.path());
        const uid_t user = user_;
        process.setChildProcessModifier([user] {
            // Runs in the child before the program is loaded. Groups and group id go first, since
            // after setuid() the right to change them is gone. If a step fails the child exits
            // with 126 and never runs the server as root.
            if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0) ::_exit(126);
        });
        // The service user may have no access to the folder the test runs in.
        process.setWorkingDirectory(QStringLiteral("/"));
    }
    // Removed when not given, so that a value from the tester's shell never reaches the server.
    if (!password.isEmpty()) env.insert(QStringLiteral("ORLIMAR_PASSWORD"), password);
    else env.remove(QStringLiteral("ORLIMAR_PASSWORD"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ORLIMAR_SERVER_PATH), QStringList{"--settings", settingsDir_} + arguments);
}

ServerProcess::Command ServerProcess::command(const QStringList& arguments, const QString& password) const {
    QProcess p;
    startProcess(p, arguments, password);
    Command c;
    // After 60 seconds the program is killed and the result returned as constructed, without its
    // output.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return c;
    }
    // QProcess gives no valid exit code after a crash, so -1 stands for it and differs from
    // success.
    c.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    c.out = QString::fromUtf8(p.readAllStandardOutput());
    c.err = QString::fromUtf8(p.readAllStandardError());
    return c;
}

}  // namespace testsupport
