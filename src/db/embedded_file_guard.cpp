#include "db/embedded_file_guard.h"

#include "db/error.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace db {
namespace {

// Far beyond the end of any database; one byte per lock folder in a range of 2^40.
constexpr off_t kMarkBase = off_t(1) << 52;
constexpr off_t kMarkRange = off_t(1) << 40;

off_t markOf(const QString& lockFolder) {
    // FNV-1a of the folder's canonical path.
    const QString canonical = QFileInfo(lockFolder).canonicalFilePath();
    const QByteArray bytes = QFile::encodeName(canonical.isEmpty() ? QDir::cleanPath(lockFolder) : canonical);
    quint64 hash = 1469598103934665603ull;
    for (const char c : bytes) hash = (hash ^ uchar(c)) * 1099511628211ull;
    return kMarkBase + off_t(hash % quint64(kMarkRange));
}

bool lockedByOthers(int fd, off_t start, off_t length) {
    if (length <= 0) return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = start;
    probe.l_len = length;
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0) return false;
    return probe.l_type != F_UNLCK;
}

}  // namespace

QString EmbeddedFileGuard::engineLockFolder() {
    const QString given = qEnvironmentVariable("FIREBIRD_LOCK");
    return given.isEmpty() ? QStringLiteral("/tmp/firebird") : given;  // the engine's default on Linux
}

EmbeddedFileGuard EmbeddedFileGuard::acquire(const QString& databaseFile, const QString& lockFolder) {
    const int fd = ::open(QFile::encodeName(databaseFile).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {};
    EmbeddedFileGuard guard(fd);
    const off_t mark = markOf(lockFolder);
    // Mark first, then look: of two processes that start together at least
    // one sees the other.
    struct flock own {};
    own.l_type = F_RDLCK;
    own.l_whence = SEEK_SET;
    own.l_start = mark;
    own.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &own) != 0) return guard;  // a file system without such locks
    if (lockedByOthers(fd, kMarkBase, mark - kMarkBase) || lockedByOthers(fd, mark + 1, kMarkBase + kMarkRange - mark - 1))
        throw Error(QStringLiteral(
                        "資料庫檔 %1 已由另一位使用者（或另一組資料庫引擎設定）以內嵌引擎開啟；"
                        "兩位使用者同時直接開啟同一個資料庫檔可能損壞它，因此本程式不開啟。"
                        "多位使用者要同時查詢同一個資料庫，請改經由 Firebird 伺服器連線"
                        "（connections.ini 的 Database 寫成 主機:路徑），或等對方關閉程式後再試。")
                        .arg(databaseFile));
    return guard;
}

EmbeddedFileGuard::~EmbeddedFileGuard() {
    if (fd_ >= 0) ::close(fd_);
}

EmbeddedFileGuard::EmbeddedFileGuard(EmbeddedFileGuard&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

EmbeddedFileGuard& EmbeddedFileGuard::operator=(EmbeddedFileGuard&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
}

}  // namespace db
