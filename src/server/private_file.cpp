/*
 * Writes and reads small files whole through raw file descriptors. Writing fills a temporary file
 * beside the target and renames it over the path once everything has succeeded. Reading opens
 * first and then judges the open descriptor, so the checks and the bytes concern the same file.
 * System errors become text through failureText, which reads errno and so must run before another
 * call changes it.
 */
#include "server/private_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace server {

namespace {
std::string failureText(const std::string& what) { return what + ": " + std::strerror(errno); }
}  // namespace

void writePrivateFile(const std::string& path, const std::string& text, const mode_t mode, const std::string& ownerOf) {
    // The name is the same at each write, so a leftover of an interrupted one is unlinked first;
    // O_EXCL would fail on it.
    const std::string temporary = path + ".new";
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) throw std::runtime_error(failureText(temporary));
    // fchmod: the mode asked for, whatever the umask took away.
    bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fchmod(fd, mode) == 0;
    // The owner is set before the rename, so the file does not appear under its final name with
    // the wrong one. For a user other than root, ownerOf has no effect.
    if (written && !ownerOf.empty() && ::geteuid() == 0) {
        struct stat owner {};
        written = ::stat(ownerOf.c_str(), &owner) == 0 && ::fchown(fd, owner.st_uid, owner.st_gid) == 0;
    }
    written = written && ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        // With written true it was the rename that failed and errno is its own; otherwise the
        // value saved before close is put back.
        errno = written ? errno : saved;
        const std::string why = failureText(path);
        ::unlink(temporary.c_str());
        throw std::runtime_error(why);
    }
}

std::optional<std::string> readPrivateFile(const std::string& path, size_t largest) {
    // O_NOFOLLOW refuses a symbolic link at the end of the path, and O_NONBLOCK keeps the open
    // from hanging on a FIFO before fstat can reject it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        throw std::runtime_error(failureText(path));
    }
    struct stat st {};
    std::string bytes;
    std::string problem;
    if (::fstat(fd, &st) != 0) problem = failureText(path);
    else if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) problem = path + " is not a file of the server's user";
    else if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) problem = path + " may be read by others: chmod 600 " + path;
    else if (size_t(st.st_size) > largest) problem = path + " is larger than it may be";
    if (problem.empty()) {
        bytes.resize(size_t(st.st_size));
        size_t got = 0;
        // One read may return fewer bytes than asked for, so reading goes on from got until the
        // size fstat gave is reached.
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                problem = failureText(path);
                break;
            }
            got += size_t(n);
        }
    }
    ::close(fd);
    // Problems are collected and thrown only here, after the close, so that no failure leaks the
    // descriptor.
    if (!problem.empty()) throw std::runtime_error(problem);
    return bytes;
}

}  // namespace server
