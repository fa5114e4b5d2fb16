#pragma once
// Yearly sales: the product's till sales, back-office sales and returns and
// receipts by month of a year, and by day of a clicked month.
#include "inquiries/presentation.h"

#include "db/session.h"

#include <QStringList>

#include <optional>

namespace inquiries {

// Shapes the month grid and fills rows 1..12 for the year text as typed.
void fillMonthGrid(db::Session& session, CellGrid& grid, const QString& yearText, const QString& key);
// Shapes the day grid and fills rows 1..31 for the month key (column 0 of the clicked row).
void fillDayGrid(db::Session& session, CellGrid& grid, const QString& monthKey, const QString& key);

// Why a month typed on a command line or in an address cannot be listed by
// day, in the clerk's words; nullopt for a month key "YYYY/MM" of a month
// that exists. The window's month keys come from its month grid and need no check.
std::optional<QString> typedMonthProblem(const QString& month);

// The grouped query behind each grid, every value column in one statement,
// with :key for the product key and :date for the dates' common prefix (the
// year text or month key and "/"). For timing it against other clients.
QString monthGridQuery(const QString& yearText);
QString dayGridQuery(const QString& monthKey);

}  // namespace inquiries
