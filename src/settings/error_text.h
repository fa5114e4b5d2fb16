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
// A run given up after that many seconds without an answer from the server
// (empty: the embedded engine).
QString noAnswerText(const QString& server, int seconds);
// A cancel the server did not answer: the connection is given up.
QString abandonedText(const QString& server);
// The executable's file name up to its first dot, every letter after the first in lower case.
QString applicationTitle(const QString& executablePath);

}  // namespace settings
