#pragma once
// Yearly sales: the product's till sales, back-office sales and returns and
// receipts by month of a year, and by day of a clicked month.
#include "inquiries/presentation.h"

#include "db/query.h"

namespace inquiries {

// Shapes the month grid and fills rows 1..12 for the year text as typed.
void fillMonthGrid(db::Query& query, CellGrid& grid, const QString& yearText, const QString& key);
// Shapes the day grid and fills rows 1..31 for the month key (column 0 of the clicked row).
void fillDayGrid(db::Query& query, CellGrid& grid, const QString& monthKey, const QString& key);

}  // namespace inquiries
