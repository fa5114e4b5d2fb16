#pragma once
// The parameters of the one database connection, taken from the entry
// "Quenlo" of the connection definitions file each time the connection opens.
#include "db/error.h"

#include <QString>

namespace db {

// connections.ini is there but this user may not read it (a file kept for
// IT alone, or for a group the user is not in).
class ConnectionsFileUnreadable : public FileError {
public:
    using FileError::FileError;
};

// There is no connections.ini in the settings folder.
class ConnectionsFileMissing : public FileError {
public:
    using FileError::FileError;
};

struct ConnectionSettings {
    // A file of this machine (embedded engine; a relative path is taken from
    // the folder of the connection definitions file), "host:path" or
    // "host/port:path" (a server).
    QString database;
    QString user;
    QString password;  // never logged, shown or put into a message
    QString role;      // empty: none
    int dialect = 3;
    // Key "QueryTimeout": seconds a run may go without an answer from the
    // database before it is cancelled (window and report); 0: no limit.
    int queryTimeout = kDefaultQueryTimeout;
    static constexpr int kDefaultQueryTimeout = 120;

    // Whether the database is a file of this machine, opened by the embedded engine.
    bool embedded() const;
    // The server part of Database ("127.0.0.1/3050" of "127.0.0.1/3050:/db/erp.fdb");
    // empty for the embedded engine.
    QString server() const;

    // Throws db::Error when the file has no entry "Quenlo".
    static ConnectionSettings load(const QString& connectionsFile);
    // The time limit alone; the default when the file cannot be read.
    static int queryTimeoutOf(const QString& connectionsFile);
};

// The warning text for a connection definitions file that others may change,
// or that every user of the machine may read while it holds a password;
// empty when neither. A file the group of the clerks reads (0640, owned by a
// group) is how a shop with several clerks must keep it: no warning. Names
// the file, never the password.
QString looseConnectionsFileWarning(const QString& connectionsFile);

}  // namespace db
