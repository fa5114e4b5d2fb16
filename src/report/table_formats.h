#pragma once
// The three printed forms of a table of texts.
#include "db/text_table.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <vector>

namespace report {

using db::TextTable;

// An aligned table for a terminal; wide characters count as two columns.
QString toText(const std::vector<TextTable>& tables);
// Records as db::csvRecord writes them; tables apart by an empty line.
QString toCsv(const std::vector<TextTable>& tables);
// An array of objects keyed by the titles; several tables: an object of such arrays by name.
QString toJson(const std::vector<TextTable>& tables);
// The same as a JSON value, to go into a larger document.
QJsonValue toJsonValue(const std::vector<TextTable>& tables);

// Columns a character takes on a terminal.
int displayWidth(const QString& text);

}  // namespace report
