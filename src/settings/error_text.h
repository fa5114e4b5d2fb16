#pragma once
// The words of the error box.
#include <QString>

namespace settings {

// The message with a full stop appended when its last character sorts after ".".
QString errorBoxText(const QString& message);
// The executable's file name up to its first dot, every letter after the first in lower case.
QString applicationTitle(const QString& executablePath);

}  // namespace settings
