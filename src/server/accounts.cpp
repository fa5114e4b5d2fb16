/*
 * Reads, checks and writes the tab-separated accounts file, and turns roles and accounts into text
 * and back. read opens the file first and checks the open descriptor, so the file it vets is the
 * one it parses; one bad line then refuses the whole file. write puts out the layout that read
 * expects. stamp lets a caller notice a change without reading.
 */
#include "server/accounts.h"

#include "db/file_descriptor.h"
#include "server/private_file.h"
#include "server/secrets.h"

#include <QString>

#include <cerrno>
#include <cstring>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace server {

namespace {

constexpr off_t kLargestAccountsFile = 1 << 20;
const char* const kHeading = "# orlimar-server accounts: name, role, Argon2id hash. Keep mode 0600.\n";

// A bare name gives ".", "/accounts" gives "/", and "/srv/x/accounts" gives "/srv/x".
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string systemText(const std::string& what) { return what + ": " + std::strerror(errno); }

// The folder must not let anyone else swap the file.
void checkFolder(const std::string& path) {
    struct stat st {};
    const std::string folder = folderOf(path);
    if (::stat(folder.c_str(), &st) != 0) throw AccountsError(systemText(folder));
    // In a sticky folder others may add files but not rename or remove this one, so mode 1777
    // passes where 0775 is refused.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0)
        throw AccountsError(folder + " may be written by others: make it the service user's alone (chmod go-w)");
}

void checkFile(const struct stat& st, const std::string& path) {
    if (!S_ISREG(st.st_mode)) throw AccountsError(path + " is not a regular file");
    // Root may keep the service user's accounts; anyone else only their own.
    if (st.st_uid != ::geteuid() && ::geteuid() != 0)
        throw AccountsError(path + " belongs to another user: the server's user must own it");
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        throw AccountsError(path + " may be read or written by others: chmod 600 " + path);
    if (st.st_size > kLargestAccountsFile) throw AccountsError(path + " is larger than an accounts file may be");
}

}  // namespace

std::optional<Role> roleNamed(const std::string& name) {
    if (name == "manager") return Role::Manager;
    if (name == "clerk") return Role::Clerk;
    return std::nullopt;
}

const char* roleName(Role role) { return role == Role::Manager ? "manager" : "clerk"; }

// A valid name holds no tab, so the joined fields cannot run into one another and two different
// accounts do not give the same input.
std::string accountGeneration(const Account& account) {
    return tokenDigest(account.name + '\t' + roleName(account.role) + '\t' + account.hash).substr(0, 16);
}

bool validAccountName(const std::string& name) {
    const QString text = QString::fromUtf8(name);
    // fromUtf8 puts replacement characters for invalid bytes, so such a name does not survive the
    // way back.
    if (text.toUtf8() != QByteArray::fromStdString(name)) return false;  // not UTF-8
    if (text.isEmpty() || text.size() > 32) return false;
    for (const QChar c : text)
        if (!c.isLetterOrNumber() && !QStringLiteral("._-@").contains(c)) return false;
    return true;
}

std::vector<Account> AccountFile::read() const {
    // O_NOFOLLOW makes a symbolic link fail here, and O_NONBLOCK keeps a FIFO from holding up the
    // open before checkFile can refuse it.
    const db::FileDescriptor fd(::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) return {};
        throw AccountsError(systemText(path_));
    }
    struct stat st {};
    std::string bytes;
    if (::fstat(fd.get(), &st) != 0) throw AccountsError(systemText(path_));
    checkFile(st, path_);
    checkFolder(path_);
    bytes.resize(size_t(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw AccountsError(systemText(path_));
        got += size_t(n);
    }

    std::vector<Account> accounts;
    std::istringstream lines(bytes);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Account a;
        std::string role;
        // The hash runs to the end of the line; a missing or empty one makes the last getline
        // fail. The number counts blank and comment lines too, so it matches what an editor shows.
        if (!std::getline(fields, a.name, '\t') || !std::getline(fields, role, '\t') || !std::getline(fields, a.hash) ||
            !validAccountName(a.name) || !roleNamed(role))
            throw AccountsError(path_ + ": line " + std::to_string(number) + " is not an account");
        a.role = *roleNamed(role);
        accounts.push_back(std::move(a));
    }
    return accounts;
}

void AccountFile::write(const std::vector<Account>& accounts) const {
    checkFolder(path_);
    std::string text = kHeading;
    // Names go out unchecked: callers must pass ones that validAccountName accepts, or read will
    // not take the file back.
    for (const Account& a : accounts) text += a.name + '\t' + roleName(a.role) + '\t' + a.hash + '\n';

    // Root keeps the accounts of the service user: the file goes to the folder's owner.
    try {
        writePrivateFile(path_, text, 0600, folderOf(path_));
    } catch (const std::runtime_error& e) {
        throw AccountsError(e.what());
    }
}

std::optional<AccountFile::Stamp> AccountFile::stamp() const {
    struct stat st {};
    // Any failure, not only an absent file, gives nullopt. lstat stamps a link itself, in keeping
    // with read, which does not follow one.
    if (::lstat(path_.c_str(), &st) != 0) return std::nullopt;
    return Stamp{st.st_dev, st.st_ino, st.st_size, (long long)st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec};
}

}  // namespace server
