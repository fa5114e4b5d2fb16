/*
 * Makes and checks a folder path one part at a time, starting from an open handle on the base.
 * Each part is created if absent, opened relative to its parent's handle, and checked for owner
 * and mode through its own handle. The first failure ends the walk with a problem text; folders
 * made before it stay.
 */
#include "db/private_folder.h"

#include "db/file_descriptor.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {
namespace {

PrivateFolder refused(const QString& path, const QString& why) { return {{}, QStringLiteral("%1: %2").arg(path, why)}; }

}  // namespace

PrivateFolder privateFolder(const QString& base, const QString& relative) {
    if (!base.startsWith(QLatin1Char('/'))) return refused(base, QStringLiteral("not an absolute path"));
    FileDescriptor dir(::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) return refused(base, systemWords(errno));
    struct stat info {};
    if (::fstat(dir.get(), &info) != 0) return refused(base, systemWords(errno));
    const uid_t me = ::getuid();
    if (info.st_uid != me && info.st_uid != 0) return refused(base, QStringLiteral("owned by another user"));
    // Sticky keeps other users from renaming or removing entries that are not theirs: mode 1777
    // passes, 0777 is refused.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) && !(info.st_mode & S_ISVTX))
        return refused(base, QStringLiteral("writable by other users"));

    QString path = base;
    for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..") || part == QLatin1String(".")) return refused(path, QStringLiteral("bad folder name"));
        path += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(part);
        // EEXIST is no failure, as the part may remain from an earlier run; old or new, it goes
        // through the same checks below.
        if (::mkdirat(dir.get(), name.constData(), 0700) != 0 && errno != EEXIST) return refused(path, systemWords(errno));
        FileDescriptor next(::openat(dir.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0) {
            // Saved because fstatat may overwrite errno. The second look only chooses the wording;
            // the part is refused either way.
            const int error = errno;
            struct stat what {};
            if (::fstatat(dir.get(), name.constData(), &what, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(what.st_mode))
                return refused(path, QStringLiteral("a symbolic link, not a folder"));
            return refused(path, error == ENOTDIR ? QStringLiteral("not a folder") : systemWords(error));
        }
        if (::fstat(next.get(), &info) != 0) return refused(path, systemWords(errno));
        if (info.st_uid != me) return refused(path, QStringLiteral("owned by another user (uid %1)").arg(info.st_uid));
        // Below the base there is no exception for sticky folders. The mode is shown as four octal
        // digits, such as 0775.
        if (info.st_mode & (S_IWGRP | S_IWOTH))
            return refused(path, QStringLiteral("writable by other users (mode %1)").arg(info.st_mode & 07777, 4, 8, QLatin1Char('0')));
        // The move swaps the handles: next closes the parent's at the end of this pass, and the
        // following part is looked up in the folder just checked.
        dir = std::move(next);
    }
    return {path, {}};
}

}  // namespace db
