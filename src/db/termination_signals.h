#pragma once
// SIGINT and SIGTERM end the program.
//
// The Firebird client library installs handlers for both on its first
// connection; left alone they shut every connection down and leave the
// program running, every later query failing with "connection shutdown".
namespace db {

// From now on SIGINT and SIGTERM end the process by the signal's own default
// action, as in a program that never caught them: killed by that signal,
// 128 + its number to a shell. A signal the program was started with ignored
// stays ignored. The library's own shutdown on a signal is refused, so no
// connection is ever shut under a program that goes on. Call it early in
// main, after shareEmbeddedDatabases().
void endOnTerminationSignals();

}  // namespace db
