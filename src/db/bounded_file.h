#pragma once
// Reading a settings file whole, within a bound. A settings file is a few
// hundred bytes; one over the bound is refused before a byte of it is read,
// so that memory never depends on what someone left in the settings folder.
#include <QByteArray>
#include <QString>

namespace db {

inline constexpr qint64 kSettingsFileLimit = qint64(1) << 20;  // 1 MB

struct BoundedRead {
    enum class Status {
        Read,        // bytes holds the whole file
        Absent,      // no such file (nor folder on the way to it)
        Unreadable,  // there, but not readable: permissions, a read error, a folder, too large
    };
    Status status = Status::Absent;
    QByteArray bytes;
    QString problem;  // for Unreadable: why, in the system's words
};

BoundedRead readBoundedFile(const QString& path, qint64 limit = kSettingsFileLimit);

}  // namespace db
