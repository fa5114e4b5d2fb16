// orlimar-server: every inquiry over HTTPS for the shop's PCs and phones, with
// accounts that decide who sees cost; and the commands that keep the accounts.
#include "db/connection_settings.h"
#include "db/embedded_engine.h"
#include "db/termination_signals.h"
#include "server/accounts.h"
#include "server/http_listener.h"
#include "server/inquiry_server.h"
#include "server/secrets.h"
#include "server/server_settings.h"
#include "server/shop_certificate.h"
#include "settings/settings.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <mutex>

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Serves inquiries over HTTP or HTTPS until the listener stops, or carries out one account or
// certificate command and exits. The arguments are looked at twice: first to choose the kind of Qt
// application, then to fill one record holding the command, name, role and replace flag. Both ways
// need the random source started and the server settings loaded before they part. Account commands
// read the whole account list, change it in memory and write it back. Serving first checks that
// the accounts can be read and that the TLS key is not open to everybody, then hands each request
// from the listener to the inquiry server.
const char* kUsage =
    "usage: orlimar-server [--settings DIR]                      serve (settings: server.ini and the others)\n"
    "       orlimar-server [--settings DIR] --add-user NAME --role manager|clerk [--replace]\n"
    "       orlimar-server [--settings DIR] --set-password NAME\n"
    "       orlimar-server [--settings DIR] --remove-user NAME\n"
    "       orlimar-server [--settings DIR] --list-users\n"
    "       orlimar-server [--settings DIR] --renew-certificate\n"
    "A password is read from the environment variable ORLIMAR_PASSWORD, else asked for twice.\n"
    "--add-user of a name that is an account's asks before replacing it; without a terminal it needs --replace.\n"
    "A new password, a new role or a removal ends every session of that account at its next request.\n"
    "Settings: --settings DIR, else the folder of this program when it holds connections.ini, else /etc/orlimar.\n"
    "--renew-certificate makes the shop CA when there is none (beside the accounts file) and signs a new\n"
    "         certificate for every name and address of this machine (after a new address, or yearly);\n"
    "         a certificate of IT's own in Certificate= stays. Restart the server afterwards.\n"
    "--version prints the version.\n";

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// Lines on stderr (journald under the service), whole even when threads write at once.
void say(const std::string& line) {
    // The mutex is static so that all callers share it; the same function is handed to both the
    // inquiry server and the listener as their log.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

// Talks to the controlling terminal rather than stdin and stdout, so it works when those are
// redirected. An empty result can mean no terminal, end of input or just Enter; the callers treat
// them alike.
std::string promptedLine(const char* prompt) {
    FILE* tty = std::fopen("/dev/tty", "r+");
    if (!tty) return {};
    std::fputs(prompt, tty);
    // The stream is used for both directions, and C requires a flush between writing and reading.
    // It also puts the prompt on the screen before the wait.
    std::fflush(tty);
    termios old {};
    // Echo is switched off only when the current state could be read, because that state is what
    // gets restored afterwards.
    const bool terminal = ::tcgetattr(fileno(tty), &old) == 0;
    if (terminal) {
        termios quiet = old;
        // Only the echo bit is cleared, in a copy; the untouched original is kept for the restore.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(fileno(tty), TCSAFLUSH, &quiet);
    }
    char buffer[1024] = {};
    const bool read = std::fgets(buffer, sizeof buffer, tty) != nullptr;
    // Restored whether or not a line was read, otherwise the shell would be left without echo. The
    // flushing variant also discards input not yet read, such as the rest of an overlong line.
    if (terminal) ::tcsetattr(fileno(tty), TCSAFLUSH, &old);
    // The Enter that ended the input was not echoed, so the cursor is moved to a new line here.
    std::fputs("\n", tty);
    std::fclose(tty);
    std::string line = read ? buffer : "";
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

// A yes from the person at the terminal; none without one (a script says --replace).
bool confirmed(const std::string& question) {
    // Asks about stdin although the answer is read from the terminal device: a script with
    // redirected input counts as having nobody to ask, even when started from a terminal.
    if (!::isatty(STDIN_FILENO)) return false;
    FILE* tty = std::fopen("/dev/tty", "r+");
    if (!tty) return false;
    std::fputs(question.c_str(), tty);
    std::fflush(tty);
    char buffer[64] = {};
    const bool read = std::fgets(buffer, sizeof buffer, tty) != nullptr;
    std::fclose(tty);
    // Only the first character counts, so "yes" agrees, while Enter alone, a leading space or end
    // of input means no.
    return read && (buffer[0] == 'y' || buffer[0] == 'Y');
}

// Never from the command line, where every user of the machine can read it.
std::optional<std::string> newPassword() {
    // The variable wins as soon as it is set, and nothing is prompted for. Set but empty, it
    // yields an empty password, which the length check of the caller refuses.
    if (const char* given = std::getenv("ORLIMAR_PASSWORD")) return std::string(given);
    const std::string first = promptedLine("Password: ");
    if (first.empty()) return std::nullopt;
    // With echo off a typing error cannot be seen, so the second entry has to match the first
    // exactly.
    if (promptedLine("Password again: ") != first) {
        std::fputs("orlimar-server: the two passwords differ\n", stderr);
        return std::nullopt;
    }
    return first;
}

// Filled by main's argument loop. An empty command means serve; the name belongs to the three
// commands that take one, and role and replace are accepted only with --add-user.
struct AccountAsked {
    QString command;  // --add-user, --set-password, --remove-user, --list-users
    std::string name, role;
    bool replace = false;
};

// Both ways of setting a password go through here, so the minimum length holds for the environment
// variable as well as for the prompt.
std::optional<std::string> checkedPassword() {
    const std::optional<std::string> password = newPassword();
    if (!password || password->size() < 8) {
        std::fputs("orlimar-server: a password of at least 8 characters is needed (prompt or ORLIMAR_PASSWORD)\n", stderr);
        return std::nullopt;
    }
    return password;
}

// Returns the exit code of the program: 0 when done, 1 when refused or failed, 2 for a bad name or
// role. The file is written only as the last step of a change, so leaving earlier keeps the
// accounts as they were.
int accountCommand(const server::AccountFile& file, const AccountAsked& asked) {
    const std::string& name = asked.name;
    try {
        std::vector<server::Account> accounts = file.read();
        if (asked.command == "--list-users") {
            // One account per line, name and role separated by a tab; the password hash is not
            // shown.
            for (const server::Account& a : accounts) std::printf("%s\t%s\n", a.name.c_str(), server::roleName(a.role));
            return 0;
        }
        // An exact comparison, so names differing in case are different accounts. The iterator
        // points into the list and is used below to change the entry in place, so nothing may be
        // added to or removed from the list before that.
        const auto at = std::find_if(accounts.begin(), accounts.end(), [&](const auto& a) { return a.name == name; });
        if (asked.command == "--remove-user" || asked.command == "--set-password") {
            if (at == accounts.end()) {
                std::fprintf(stderr, "orlimar-server: no account %s\n", name.c_str());
                return 1;
            }
            if (asked.command == "--remove-user") {
                accounts.erase(at);
                file.write(accounts);
                std::printf("removed %s; its sessions end at their next request\n", name.c_str());
                return 0;
            }
            // Asked for only once the account is known to exist, so a mistyped name fails without
            // a prompt.
            const std::optional<std::string> password = checkedPassword();
            if (!password) return 1;
            // Only the hash changes; name and role stay.
            at->hash = server::hashPassword(*password);
            file.write(accounts);
            std::printf("new password for %s; its sessions end at their next request\n", name.c_str());
            return 0;
        }
        // Needed only when adding: the other commands look up a name that is already in the file.
        if (!server::validAccountName(name)) {
            std::fputs("orlimar-server: a name is 1 to 32 letters, digits or . _ - @\n", stderr);
            return 2;
        }
        const std::optional<server::Role> r = server::roleNamed(asked.role);
        if (!r) return usage();
        const bool replacing = at != accounts.end();
        // The order of the tests matters: the question appears only for an existing account and
        // only without --replace. It shows the role the account has now, not the one asked for.
        if (replacing && !asked.replace &&
            !confirmed("orlimar-server: " + name + " is an account (" + server::roleName(at->role) +
                       "); replace it and end its sessions? [y/N] ")) {
            std::fprintf(stderr,
                         "orlimar-server: %s is an account already; nothing changed. --set-password %s gives it a "
                         "new password; --add-user %s --role ROLE --replace replaces it.\n",
                         name.c_str(), name.c_str(), name.c_str());
            return 1;
        }
        // Comes after the name, the role and the confirmation, so nobody types a password for a
        // change that is then refused.
        const std::optional<std::string> password = checkedPassword();
        if (!password) return 1;
        server::Account account{name, *r, server::hashPassword(*password)};
        // An existing entry is overwritten where it stands, so the list keeps its order and the
        // name occurs once; a new account goes to the end.
        if (replacing) *at = account;
        else accounts.push_back(account);
        file.write(accounts);
        std::printf("%s %s (%s) in %s\n", replacing ? "replaced" : "added", name.c_str(), asked.role.c_str(),
                    file.path().c_str());
        return 0;
    } catch (const server::AccountsError& e) {
        std::fprintf(stderr, "orlimar-server: %s\n", e.what());
        return 1;
    }
}

int renewCertificate(const server::ServerSettings& settings) {
    try {
        const server::RenewedCertificate r = server::renewShopCertificate(settings);
        // Printed only when a CA was made in this call; a renewal under an existing CA reports
        // just the signed certificate.
        if (r.newCa) std::printf("made the shop CA %s\n", server::shopCaFiles(settings).certificate.toUtf8().constData());
        std::printf("signed %s until %s for %s\n", settings.certificate.toUtf8().constData(),
                    r.until.toString(Qt::ISODate).toUtf8().constData(),
                    (r.names + r.addresses).join(QLatin1Char(' ')).toUtf8().constData());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orlimar-server: %s\n", e.what());
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const db::EngineFolders engine = db::shareEmbeddedDatabases();
    db::endOnTerminationSignals();
    QStringList args;
    // Read from argv directly, since the kind of application object to create depends on the
    // arguments.
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    // Serving paints PDF pages (a GUI application with no display); the
    // account commands need no more than the core.
    const bool serving = !args.contains("--add-user") && !args.contains("--remove-user") &&
                         !args.contains("--list-users") && !args.contains("--set-password") &&
                         !args.contains("--renew-certificate");
    // Has to be set before the application object is made, because Qt chooses its platform plugin
    // then. A value already in the environment is respected.
    if (serving && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application(serving ? new QGuiApplication(argc, argv)
                                                          : new QCoreApplication(argc, argv));

    QString settingsDir = settings::settingsDir();
    AccountAsked asked;
    // These are references into the record, so the loop below fills what the account command later
    // receives.
    QString& command = asked.command;
    std::string& name = asked.name;
    std::string& role = asked.role;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Moves the loop index past the value it takes. When it returns false the branch does not
        // match, and the argument falls through to the usage at the end of the chain. The command
        // branches test for an empty command before calling it, so a second command is refused
        // without overwriting the name.
        auto next = [&](std::string& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i].toStdString();
            return true;
        };
        std::string v;
        if (a == "--settings" && next(v)) settingsDir = QString::fromStdString(v);
        else if ((a == "--add-user" || a == "--remove-user" || a == "--set-password") && command.isEmpty() && next(name))
            command = a;
        else if (a == "--replace" && !asked.replace) asked.replace = true;
        else if ((a == "--list-users" || a == "--renew-certificate") && command.isEmpty()) command = a;
        else if (a == "--role" && next(role)) {}
        else if (a == "--help" || a == "-h") { std::fputs(kUsage, stdout); return 0; }
        else if (a == "--version") { std::printf("orlimar-server %s\n", ORLIMAR_VERSION); return 0; }
        else return usage();
    }
    // Done before any command runs, since password hashing and certificates come later on the same
    // path.
    if (!server::initSecrets()) {
        say("orlimar-server: libsodium could not start (no random source)");
        return 1;
    }

    server::ServerSettings serverSettings;
    try {
        serverSettings = server::ServerSettings::load(settingsDir);
    } catch (const std::exception& e) {
        say(std::string("orlimar-server: ") + e.what());
        return 1;
    }
    if (command == "--renew-certificate") return role.empty() ? renewCertificate(serverSettings) : usage();
    if (!command.isEmpty()) {
        // The first test demands a role exactly when adding: --add-user without --role compares
        // true with false, and --list-users with --role compares false with true, so both end in
        // the usage.
        if ((command == "--add-user") != !role.empty() || (asked.replace && command != "--add-user")) return usage();
        return accountCommand(server::AccountFile(serverSettings.accounts.toStdString()), asked);
    }
    if (!role.empty() || asked.replace) return usage();
    // A server nobody can sign in to is no server: the failure shows where IT looks.
    try {
        // The accounts read are dropped; the call is made only for the error it throws.
        server::AccountFile(serverSettings.accounts.toStdString()).read();
    } catch (const server::AccountsError& e) {
        say(std::string("orlimar-server: accounts refused, nobody could sign in: ") + e.what());
        return 1;
    }

    if (!engine.notice.isEmpty()) say(engine.notice.toStdString());
    const QString connections = QDir(settingsDir).filePath(settings::kConnectionsFile);
    if (const QString warning = db::looseConnectionsFileWarning(connections); !warning.isEmpty())
        say(warning.toStdString());
    server::InquiryServer::Setup setup;
    setup.settingsDir = settingsDir;
    setup.settings = serverSettings;
    setup.flags = settings::readFlags(settingsDir);
    if (setup.flags.costControlNotice) say(setup.flags.costControlNotice->toStdString());
    // Over plain HTTP the listener is set up without TLS, so the permissions of the key do not
    // matter.
    if (!serverSettings.plainHttp) {
        // The key's whole worth is that nobody else has it.
        struct stat key {};
        const QByteArray keyPath = QFile::encodeName(serverSettings.key);
        // Only the read bit for others counts: mode 0644 & 0004 is not zero and stops the start,
        // while 0640 gives zero and goes on. A key that stat cannot find is not reported by this
        // check.
        if (::stat(keyPath.constData(), &key) == 0 && (key.st_mode & S_IROTH) != 0) {
            say("orlimar-server: the TLS key " + keyPath.toStdString() +
                " may be read by every user of this machine: chmod 640 (or 600) it, owned by root and the service's "
                "group");
            return 1;
        }
    }
    server::ListenerOptions options;
    options.address = serverSettings.address.toStdString();
    options.port = static_cast<unsigned short>(serverSettings.port);
    options.tls = !serverSettings.plainHttp;
    options.certificate = serverSettings.certificate.toStdString();
    options.key = serverSettings.key.toStdString();
    options.threads = serverSettings.threads;
    options.maxConnections = serverSettings.maxConnections;
    options.maxConnectionsPerAddress = serverSettings.maxConnectionsPerAddress;
    try {
        // Declared before the listener on purpose: the listener's callback holds a reference to
        // it, and locals are destroyed in reverse order, so the listener goes first.
        server::InquiryServer inquiries(setup, say);
        server::HttpListener listener(
            options, [&inquiries](server::HttpRequest r, std::shared_ptr<server::Responder> out) {
                inquiries.handle(std::move(r), std::move(out));
            },
            say);
        // An address with a colon is IPv6 and needs square brackets in a URL, otherwise its colons
        // would run into the one before the port.
        const std::string host = options.address.find(':') != std::string::npos ? "[" + options.address + "]"
                                                                                : options.address;
        // Logged only after the listener was built without throwing, and with the port the
        // listener itself reports.
        say("orlimar-server: listening on " + std::string(options.tls ? "https" : "http") + "://" + host + ":" +
            std::to_string(listener.port()) + "/");
        // Control stays here while the server runs; an exception from it is logged below and makes
        // the exit code 1.
        listener.run();
    } catch (const std::exception& e) {
        say(std::string("orlimar-server: ") + e.what());
        return 1;
    }
    return 0;
}
