/*
 * Opens the path once without blocking, then judges type and size by fstat on that same
 * descriptor, so both answers describe the file that was opened. The first check that fails
 * throws.
 */
#include "db/database_file.h"

#include "db/file_descriptor.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {
namespace {

// The header page alone of the smallest page size the engine ever wrote.
constexpr off_t kSmallestDatabase = 1024;

QString kindOfFile(mode_t mode) {
    if (S_ISFIFO(mode)) return QStringLiteral("a named pipe");
    if (S_ISCHR(mode)) return QStringLiteral("a character device");
    if (S_ISBLK(mode)) return QStringLiteral("a block device");
    if (S_ISSOCK(mode)) return QStringLiteral("a socket");
    return QStringLiteral("not a regular file");
}

}  // namespace

void checkDatabaseFile(const QString& path) {
    using Kind = DatabaseFileError::Kind;
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: opening a named pipe waits for a writer otherwise.
    const FileDescriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENAMETOOLONG)
            throw DatabaseFileError(Kind::PathTooLong,
                                    QStringLiteral("Database path of %1 characters is too long").arg(path.size()));
        // A normal return therefore does not prove that the file exists or can be read.
        return;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return;
    // Type is tested before size, because st_size tells a content length only for some types. A
    // regular file of 1023 bytes is TooShort, one of 1024 passes.
    if (S_ISDIR(info.st_mode)) throw DatabaseFileError(Kind::Folder, QStringLiteral("%1 is a folder").arg(path));
    if (!S_ISREG(info.st_mode))
        throw DatabaseFileError(Kind::NotRegular, QStringLiteral("%1 is %2").arg(path, kindOfFile(info.st_mode)));
    if (info.st_size < kSmallestDatabase)
        throw DatabaseFileError(Kind::TooShort,
                                QStringLiteral("%1 is %2 bytes long, too short for a database").arg(path).arg(info.st_size));
}

}  // namespace db
