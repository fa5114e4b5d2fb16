#pragma once
// Two processes that open one database file with the embedded engine share
// it safely only through one lock folder: in SuperClassic mode the engine
// takes just a shared lock on the file itself and coordinates pages through
// the lock tables in FIREBIRD_LOCK. Each user has a lock folder of their own
// (embedded_engine.h), so a second user on the same file would work beside
// the first with separate lock tables and could corrupt it.
//
// The guard marks the file, for as long as the connection lasts, with an
// advisory byte-range lock far beyond its end at an offset given by the lock
// folder, and refuses the connection when the file carries the mark of
// another lock folder. The marks are open-file-description locks: the
// engine's own flock() on the file does not meet them, and the engine's
// opening and closing of the file does not drop them.
#include <QString>

namespace db {

class EmbeddedFileGuard {
public:
    EmbeddedFileGuard() = default;
    // Throws db::Error, with the remedy in the words, when another lock
    // folder's process has the file open. A file that cannot be opened is
    // left for the engine to report.
    static EmbeddedFileGuard acquire(const QString& databaseFile, const QString& lockFolder);
    // The lock folder the engine of this process uses.
    static QString engineLockFolder();

    ~EmbeddedFileGuard();
    EmbeddedFileGuard(EmbeddedFileGuard&& other) noexcept;
    EmbeddedFileGuard& operator=(EmbeddedFileGuard&& other) noexcept;
    EmbeddedFileGuard(const EmbeddedFileGuard&) = delete;
    EmbeddedFileGuard& operator=(const EmbeddedFileGuard&) = delete;

private:
    explicit EmbeddedFileGuard(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace db
