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
// connection is ever shut under a program that goes on.
//
// The process ends only after its connections are closed (at most a few
// seconds): processes sharing an embedded database share the engine's
// tables in memory, and one killed in the middle of a call may leave them
// locked, so that every other process on that file waits forever. A second
// signal ends it at once. Call it early in main, after
// shareEmbeddedDatabases().
void endOnTerminationSignals();

// Whether a termination signal has arrived: the program is closing its
// connections and is about to end, and the errors that causes are not
// the user's to see.
bool endingBySignal();

// For a thread that met such an error: waits for the end, never returns.
[[noreturn]] void awaitEndBySignal();

// Closes every connection of the process, waiting at most the given time:
// calls under way return with an error and new ones are refused. For the
// way out of a program.
void closeEveryConnection(unsigned milliseconds);

}  // namespace db
