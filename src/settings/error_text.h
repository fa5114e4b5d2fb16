#pragma once
// The words of the error box and of the report's errors.
#include "db/error.h"

#include <QString>

#include <exception>

namespace settings {

// The message with a full stop appended when its last character sorts after
// "." and is no Chinese punctuation (a sentence ending in 。 keeps it alone).
QString errorBoxText(const QString& message);
// What a clerk reads of a failure: for the failures a shop meets (no such
// file, no permission, server unreachable, wrong password, lost connection,
// ...) a short sentence in Chinese first, then on the next line the engine's
// own message, unchanged but for the full stop above. Other failures: the
// message alone, as errorBoxText words it.
QString errorBoxText(const std::exception& error);
// The sentence alone; empty when the failure is not one of those.
QString clerkSentence(const db::Error& error);
// What became of a run stopped at its time limit, besides the run itself.
enum class AfterTimeLimit {
    Stopped,           // the server answered the cancel
    ConnectionGivenUp, // it did not: the connection is never used again
    RestNotRun,        // the report: the runs left on its command line
};
// A run stopped after that many seconds without an answer from the server
// (empty: the embedded engine), in the clerk's words: what happened, then
// what to do (try again later; IT may raise the limit, which `limitSetting`
// names, e.g. "connections.ini 的 QueryTimeout"). Ends in a full-width stop.
QString timeLimitText(const QString& server, int seconds, const QString& limitSetting,
                      AfterTimeLimit after = AfterTimeLimit::Stopped);
// A cancel the server did not answer: the connection is given up.
QString abandonedText(const QString& server);
// The executable's file name up to its first dot, every letter after the first in lower case.
QString applicationTitle(const QString& executablePath);

}  // namespace settings
