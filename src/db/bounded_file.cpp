#include "db/bounded_file.h"

#include "db/file_descriptor.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {
namespace {

BoundedRead unreadable(const QString& problem) { return {BoundedRead::Status::Unreadable, {}, problem}; }

}  // namespace

BoundedRead readBoundedFile(const QString& path, qint64 limit) {
    // Non-blocking open: a FIFO planted under a settings name must not hang the start.
    const FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        const int error = errno;
        // Only a file that is not there is absent; a folder that cannot be
        // searched hides whether it is, and counts as unreadable.
        if (error == ENOENT || error == ENOTDIR) return {};
        return unreadable(systemWords(error));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return unreadable(systemWords(errno));
    if (!S_ISREG(info.st_mode)) return unreadable(QStringLiteral("不是一般檔案"));
    if (info.st_size > limit)
        return unreadable(QStringLiteral("檔案有 %1 位元組，超過設定檔上限 %2 位元組")
                              .arg(qint64(info.st_size))
                              .arg(limit));

    // The file may grow while it is read: never more than the bound.
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total > limit) return unreadable(QStringLiteral("超過設定檔上限 %1 位元組").arg(limit));
            bytes.resize(qsizetype(std::min(limit + 1, total + 4096)));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + total, size_t(bytes.size() - total));
        if (n < 0) {
            if (errno == EINTR) continue;
            return unreadable(systemWords(errno));
        }
        if (n == 0) break;
        total += n;
    }
    if (total > limit) return unreadable(QStringLiteral("超過設定檔上限 %1 位元組").arg(limit));
    bytes.truncate(qsizetype(total));
    return {BoundedRead::Status::Read, bytes, {}};
}

}  // namespace db
