#pragma once
// How this program's processes share a database file opened by the embedded
// engine.
//
// The engine's default mode (Super) locks a file for one process: a second
// window, or orlimar-report beside an open window, is refused with "Database
// already opened with engine instance, incompatible with current". In
// SuperClassic mode several processes work on one file, coordinated by the
// lock files in FIREBIRD_LOCK. Processes of different lock folders would
// not see each other's locks: see embedded_file_guard.h. The mode comes from the firebird.conf of the
// client library's root, the folder named by the environment variable
// FIREBIRD, which the library reads once, when it starts.
#include <QString>

namespace db {

struct EngineFolders {
    QString root;    // the root FIREBIRD now names, empty when left alone
    QString lock;    // the lock folder FIREBIRD_LOCK now names, empty when left alone
    QString notice;  // why the program's usual folders could not be used; said once at start
    bool refused = false;  // no private folder served: embedded databases are not opened
};

// Points FIREBIRD at a root of the program's own whose firebird.conf says
// "ServerMode = SuperClassic" and otherwise includes the installed one, with
// links to the installed messages, plugins and character sets, and
// FIREBIRD_LOCK at a lock folder of the user's own beside it. Both are
// private folders (see private_folder.h), in the runtime folder, the cache
// folder or /tmp, checked on every start; a folder that fails the checks is
// never used. When another user holds the usual name in /tmp a folder of a
// fresh name is made there; when nothing serves and FIREBIRD_LOCK names no
// folder of the user's choice, no embedded database is opened (see
// embeddedEngineRefusal), since the engine's own default lock folder
// /tmp/firebird is shared by everyone. Call it first thing in main,
// before anything touches the client library. A FIREBIRD already set is
// left alone, and so is FIREBIRD_LOCK; a FIREBIRD without FIREBIRD_LOCK gets
// a lock folder of the program's. Connections through a server are not
// affected: the client side of a server connection reads no setting that
// differs.
EngineFolders shareEmbeddedDatabases();

// Why embedded databases are refused in this process (in Chinese, saying
// what to do); empty when they are not.
QString embeddedEngineRefusal();

}  // namespace db
