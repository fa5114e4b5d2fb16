#pragma once
// How this program's processes share a database file opened by the embedded
// engine.
//
// The engine's default mode (Super) locks a file for one process: a second
// window, or orlimar-report beside an open window, is refused with "Database
// already opened with engine instance, incompatible with current". In
// SuperClassic mode several processes work on one file, coordinated by the
// lock files in FIREBIRD_LOCK. The mode comes from the firebird.conf of the
// client library's root, the folder named by the environment variable
// FIREBIRD, which the library reads once, when it starts.
namespace db {

// Points FIREBIRD at a root of the program's own (a folder in the user's
// cache) whose firebird.conf says "ServerMode = SuperClassic" and otherwise
// includes the installed one, with links to the installed messages, plugins
// and character sets. Call it first thing in main, before anything touches
// the client library. A FIREBIRD already set is left alone, and so is
// FIREBIRD_LOCK. Connections through a server are not affected: the client
// side of a server connection reads no setting that differs.
void shareEmbeddedDatabases();

}  // namespace db
