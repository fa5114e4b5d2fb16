#pragma once
// Splits an isql-style SQL script into the statements to execute one by one.
#include <QString>
#include <QStringList>

namespace testsupport {

// Statements end at the terminator (";" unless "SET TERM" changed it) outside
// quotes and comments. Comments are dropped. isql's own commands that the
// fixture does by itself (COMMIT, SET SQL DIALECT, SET NAMES, SET AUTODDL) are
// skipped; "SET TERM" is obeyed, so procedures and triggers can be written as
// isql would take them.
QStringList splitSqlScript(const QString& script);

}  // namespace testsupport
