#pragma once
// What a clerk is to do when the embedded engine cannot use one of its
// folders (typically the shared lock folder /tmp/firebird, which the engine
// keeps for the firebird group alone): said in Chinese ahead of the engine's
// own words.
#include <QString>

namespace settings {

// The advice followed by the engine's message, or the message as it is when
// it is not about the engine's folders.
QString withEngineFolderAdvice(const QString& message);

}  // namespace settings
