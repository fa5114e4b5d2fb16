#pragma once
// The stock movement summary: an opening row, then one row per group of
// movements with the moving average cost, the running stock and its value.
#include "inquiries/day_columns.h"
#include "inquiries/presentation.h"

#include "db/session.h"

namespace inquiries {

// The summary query for a tax-cost flag: receipts valued at NET_COST (0) or
// STD_COST (1); any other flag has no query text. Dates as `days` reads them.
QString summaryQueryText(int taxCost, const DayColumns& days = {});

// Runs the summary and the opening cost, then fills the grid. An error ends
// the run where it happens. Returns the rows filled under the titles.
int runStockSummary(db::Session& session, const QString& key, int taxCost, CellGrid& grid);

}  // namespace inquiries
