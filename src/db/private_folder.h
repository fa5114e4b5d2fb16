#pragma once
// Folders of this user's alone, for what the program hands to the embedded
// engine (its root with the libraries it loads, its lock folder). Whoever can
// write such a folder can put code into the clerk's process or break the
// engine's locks, so every part the program makes is made with mode 0700 and
// every part is checked, each time, before the folder is used.
#include <QString>

#include <optional>

namespace db {

struct PrivateFolder {
    QString path;     // the folder, when it can be used
    QString problem;  // otherwise why not, naming the part at fault
    bool ok() const { return problem.isEmpty(); }
};

// base/relative, "relative" made part by part below base. base must exist and
// belong to the user or root, and be writable by no one else unless sticky
// (/tmp); every part below it must be a real folder (not a symbolic link)
// owned by the user and writable by no one else. Parts are walked by handle,
// so a link put in place between the check and the use is not followed.
PrivateFolder privateFolder(const QString& base, const QString& relative);

}  // namespace db
