/*
 * Runs a separate Firebird server for a test out of a temporary root folder. The constructor picks
 * a port, copies the installed server's files into the folder, writes the configuration, sets the
 * passwords with isql and starts the server last; each step needs the ones before it. start()
 * launches the process and polls the port until a connection succeeds, and only then stores it in
 * process_, which the other controls check before they act. stop() and terminate() clear process_
 * again, so that start() can bring the server back with the same folder, port and passwords.
 * suspend() and resume() only send signals and leave process_ set.
 */
#include "support/private_server.h"

#include "support/fb_handles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace testsupport {
namespace {

using namespace std::chrono_literals;

[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

// Owns one descriptor. If socket() fails the constructor throws, so the destructor never sees a
// negative one.
class Socket {
public:
    // Close-on-exec keeps the descriptor out of programs started meanwhile, which could otherwise
    // hold the port open.
    Socket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        if (fd_ < 0) fail(QStringLiteral("socket() failed"));
    }
    ~Socket() { ::close(fd_); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Port and address are stored in network byte order; port 0 asks the kernel to choose when the
// address is bound.
sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A port nobody listens on right now: the kernel's choice for port 0.
int freeLoopbackPort() {
    // Closed on return, which frees the port for the server to bind. The socket never listened or
    // connected, so no old connection lingers on the port.
    Socket socket;
    sockaddr_in address = loopback(0);
    if (::bind(socket.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        fail(QStringLiteral("cannot bind a loopback port"));
    socklen_t size = sizeof address;
    // bind() leaves our copy of the address at port 0; the port the kernel chose has to be asked
    // for.
    if (::getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        fail(QStringLiteral("getsockname() failed"));
    return ntohs(address.sin_port);
}

// Proves only that something listens, not that a login would work. Each try takes a new socket,
// because one whose connect() failed is not reliably usable again.
bool accepts(int port) {
    Socket socket;
    const sockaddr_in address = loopback(port);
    return ::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

QString findProgram(const QString& name, const QStringList& extraPaths) {
    QString found = QStandardPaths::findExecutable(name);
    // The second call searches only extraPaths, so a program on PATH wins. Server programs often
    // sit in an sbin folder that an ordinary user's PATH lacks.
    if (found.isEmpty()) found = QStandardPaths::findExecutable(name, extraPaths);
    if (found.isEmpty()) fail(QStringLiteral("program %1 not found (package firebird3.0-server / -utils)").arg(name));
    return found;
}

void copyFile(const QString& from, const QString& to) {
    // QFile::copy() refuses to overwrite, so an earlier copy has to go first.
    QFile::remove(to);
    if (!QFile::copy(from, to)) fail(QStringLiteral("cannot copy %1 to %2").arg(from, to));
    // A copy takes over the permissions of its source, which may be read-only; the owner must be
    // able to write security3.fdb when the passwords are set.
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther |
                                  QFile::ExeOwner);
}

void copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    // Takes only the files directly in the folder, not its subfolders; a source that does not
    // exist yields an empty folder and no error.
    for (const QString& name : QDir(from).entryList(QDir::Files)) copyFile(from + u'/' + name, to + u'/' + name);
}

void writeText(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
        fail(QStringLiteral("cannot write %1").arg(path));
}

QString randomPassword() {
    QString password;
    // bounded(26) gives 0 to 25, hence 'a' to 'z'. Letters alone can stand between the single
    // quotes of the SQL in setPasswords() without escaping.
    for (int i = 0; i < 16; ++i) password += QChar(u'a' + QRandomGenerator::system()->bounded(26));
    return password;
}

// The firebird root folder and security database directory as the client
// library knows them (on Debian /usr/lib/<arch>/firebird/3.0 and
// /var/lib/firebird/3.0/system).
QString installedRoot() { return QString::fromLocal8Bit(fb::master()->getConfigManager()->getRootDirectory()); }

QString installedSecurityDatabase() {
    // The security database may lie outside the root folder, so its directory is asked for
    // separately.
    return QString::fromLocal8Bit(
               fb::master()->getConfigManager()->getDirectory(Firebird::IConfigManager::DIR_SECDB)) +
           QStringLiteral("/security3.fdb");
}

// Firebird keeps process-shared mutexes in files of its lock folder (by
// default /tmp/firebird, shared by every Firebird process of the machine). A
// killed server may die holding one and wedge every other Firebird process,
// so each server process gets a lock folder of its own. Two engines still
// cannot open one database file at once: that guard is a lock on the file.
QProcessEnvironment environmentFor(const QString& root, const QString& lockFolder) {
    if (!QDir().mkpath(lockFolder)) fail(QStringLiteral("cannot create %1").arg(lockFolder));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FIREBIRD"), root);
    environment.insert(QStringLiteral("FIREBIRD_LOCK"), lockFolder);
    // Firebird clients take these two as default credentials; values from the tester's shell must
    // not reach isql or the server.
    environment.remove(QStringLiteral("ISC_USER"));
    environment.remove(QStringLiteral("ISC_PASSWORD"));
    return environment;
}

// SYSDBA's password lives in the security database; isql must run with
// FIREBIRD pointing at our root so that the user management it does goes to
// our copy and not to the installed server's.
// The reader, the user a shop's program connects as (scripts/create-reader),
// is made at the same time; its rights are granted per database.
void setPasswords(const QString& root, const QString& password, const QString& readerPassword) {
    QProcess isql;
    isql.setProcessEnvironment(environmentFor(root, root + QStringLiteral("/lock-isql")));
    // One channel for both outputs, so that the check at the end sees error messages wherever isql
    // writes them.
    isql.setProcessChannelMode(QProcess::MergedChannels);
    // The database path has no host, so isql opens the file with the embedded engine, which asks
    // SYSDBA for no password. This way the old password need not be known. It also means the root
    // folder must already hold the plugins and configuration, and that our server must not be
    // running yet. With -b isql stops at the first error.
    isql.start(findProgram(QStringLiteral("isql-fb"), {QStringLiteral("/usr/bin"), QStringLiteral("/opt/firebird/bin")}),
               {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                root + QStringLiteral("/security3.fdb")});
    if (!isql.waitForStarted(10000)) fail(QStringLiteral("isql-fb did not start: ") + isql.errorString());
    isql.write(QStringLiteral("create or alter user SYSDBA password '%1';\n"
                              "create or alter user %2 password '%3';\ncommit;\n")
                   .arg(password, PrivateServer::readerUser(), readerPassword)
                   .toUtf8());
    // End of input is what makes isql finish; with the channel open it would wait for more until
    // the timeout.
    isql.closeWriteChannel();
    if (!isql.waitForFinished(30000)) {
        isql.kill();
        isql.waitForFinished();
        fail(QStringLiteral("isql-fb did not finish setting the SYSDBA password"));
    }
    const QString output = QString::fromLocal8Bit(isql.readAll());
    // With -q a successful run prints nothing, so output of any sort counts as failure even when
    // the exit code is 0.
    if (isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0 || !output.trimmed().isEmpty())
        fail(QStringLiteral("isql-fb failed to set the SYSDBA password: ") + output);
}

}  // namespace

PrivateServer::PrivateServer() : port_(freeLoopbackPort()), password_(randomPassword()), readerPassword_(randomPassword()) {
    const QString root = root_.path();
    const QString installed = installedRoot();
    copyFile(installed + QStringLiteral("/firebird.msg"), root + QStringLiteral("/firebird.msg"));
    copyFile(installed + QStringLiteral("/plugins.conf"), root + QStringLiteral("/plugins.conf"));
    copyFolder(installed + QStringLiteral("/plugins"), root + QStringLiteral("/plugins"));
    copyFolder(installed + QStringLiteral("/intl"), root + QStringLiteral("/intl"));
    copyFile(installedSecurityDatabase(), root + QStringLiteral("/security3.fdb"));
    writeText(root + QStringLiteral("/databases.conf"), QStringLiteral("# no aliases\n"));
    // The server listens on loopback only, and SecurityDatabase names the copy in this folder,
    // where setPasswords() puts the users.
    writeText(root + QStringLiteral("/firebird.conf"), QStringLiteral("RemoteServicePort = %1\n"
                                                                      "RemoteBindAddress = 127.0.0.1\n"
                                                                      "SecurityDatabase = %2/security3.fdb\n")
                                                           .arg(QString::number(port_), root));
    setPasswords(root, password_, readerPassword_);
    start();
}

// Defined here because the header only declares QProcess, and destroying process_ needs the full
// type. The server is gone before root_ is destroyed with the files it had open.
PrivateServer::~PrivateServer() { stop(); }

int PrivateServer::port() const { return port_; }

QString PrivateServer::password() const { return password_; }

QString PrivateServer::readerUser() { return QStringLiteral("ORLIMAR_READER"); }

QString PrivateServer::readerPassword() const { return readerPassword_; }

QString PrivateServer::readerGrants() {
    QFile file(QStringLiteral(ORLIMAR_SOURCE_DIR "/scripts/reader-grants.sql"));
    if (!file.open(QIODevice::ReadOnly)) fail(QStringLiteral("cannot read scripts/reader-grants.sql"));
    return QString::fromUtf8(file.readAll());
}

QString PrivateServer::databaseUrl(const QString& path) const {
    return QStringLiteral("127.0.0.1/%1:%2").arg(QString::number(port_), path);
}

void PrivateServer::start() {
    if (process_) return;
    // Held locally until the port answers: if a step below throws, process_ stays empty and
    // QProcess's destructor kills the child.
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(
        environmentFor(root_.path(), root_.file(QStringLiteral("lock-%1").arg(QString::number(++starts_)))));
    process->setWorkingDirectory(root_.path());
    // A file, not a pipe: nobody reads the server's output while it runs.
    process->setStandardOutputFile(root_.file(QStringLiteral("server.out")), QIODevice::Append);
    // Both outputs append to one file, so what earlier runs wrote survives a restart.
    process->setStandardErrorFile(root_.file(QStringLiteral("server.out")), QIODevice::Append);
    process->setStandardInputFile(QProcess::nullDevice());
    // A test that crashes must not leave its server behind.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // On Linux the death signal set above follows the thread that started the child: a server
    // started from a thread that ends is killed with it.
    process->start(findProgram(QStringLiteral("firebird"), {QStringLiteral("/usr/sbin"), QStringLiteral("/opt/firebird/bin")}),
                   QStringList());
    if (!process->waitForStarted(10000)) fail(QStringLiteral("firebird did not start: ") + process->errorString());

    // Counted from here, after the up to 10 seconds allowed for launching the program.
    const QDeadlineTimer deadline(15s);
    while (!accepts(port_)) {
        // Waiting for the process to end doubles as the pause between tries.
        if (process->waitForFinished(20))
            fail(QStringLiteral("firebird exited with code %1 before accepting connections:\n%2")
                     .arg(QString::number(process->exitCode()), serverOutput()));
        if (deadline.hasExpired()) {
            process->kill();
            process->waitForFinished();
            fail(QStringLiteral("firebird did not accept connections on port %1 within 15 s:\n%2")
                     .arg(QString::number(port_), serverOutput()));
        }
    }
    process_ = std::move(process);
}

void PrivateServer::stop() {
    if (!process_) return;
    process_->kill();  // SIGKILL ends a suspended process too
    // No time limit: on return the process is gone, and with it its hold on the port and the
    // database files.
    process_->waitForFinished(-1);
    process_.reset();
}

void PrivateServer::terminate() {
    if (!process_) return;
    ::kill(pid_t(process_->processId()), SIGCONT);
    // SIGCONT went first because a suspended process does not act on SIGTERM until it is
    // continued.
    process_->terminate();
    // After 15 seconds without an end the server is killed, so the wait below cannot hang.
    if (!process_->waitForFinished(15000)) process_->kill();
    process_->waitForFinished(-1);
    process_.reset();
}

// The kernel still completes TCP connections for a stopped process, so clients may connect and
// then get no reply.
void PrivateServer::suspend() {
    if (process_) ::kill(pid_t(process_->processId()), SIGSTOP);
}

void PrivateServer::resume() {
    if (process_) ::kill(pid_t(process_->processId()), SIGCONT);
}

// Files that cannot be opened are skipped, so the text may be empty. It is meant for failure
// messages and covers all runs so far.
QString PrivateServer::serverOutput() const {
    QString text;
    for (const QString& name : {QStringLiteral("server.out"), QStringLiteral("firebird.log")}) {
        QFile file(root_.file(name));
        if (file.open(QIODevice::ReadOnly)) text += name + QStringLiteral(":\n") + QString::fromLocal8Bit(file.readAll());
    }
    return text;
}

}  // namespace testsupport
