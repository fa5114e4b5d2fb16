#pragma once
// A look at a database file of this machine before the embedded engine opens
// it: what is not a regular file, or far too short to be a database, would
// otherwise hang the program (a named pipe), be called missing (a device) or
// be answered with the engine's English alone.
#include "db/error.h"

#include <QString>

namespace db {

// The file named is no database file; the kind says why, the message names
// the file in English (the clerk's words are chosen from the kind).
class DatabaseFileError : public Error {
public:
    enum class Kind { Folder, NotRegular, TooShort, PathTooLong };
    DatabaseFileError(Kind kind, const QString& message) : Error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// Throws DatabaseFileError for a folder, a named pipe, a device or socket, a
// file shorter than the smallest database page, or a path the system refuses
// as too long. The file is opened without blocking and looked at through
// that handle. Files that cannot be opened otherwise (missing, no
// permission) are left to the engine, whose words say so.
void checkDatabaseFile(const QString& path);

}  // namespace db
