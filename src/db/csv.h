#pragma once
// CSV records as spreadsheets read them (RFC 4180): the one writer for the
// report command and the grids' export.
#include <QString>
#include <QStringList>

namespace db {

// One record with its CRLF line end; a field is quoted when it holds a comma,
// a quote or a line break, its quotes doubled.
QString csvRecord(const QStringList& fields);

}  // namespace db
