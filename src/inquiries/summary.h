#pragma once
// The stock movement summary: an opening row, then one row per group of
// movements with the moving average cost, the running stock and its value.
#include "inquiries/presentation.h"

#include "db/query.h"

namespace inquiries {

// The summary query for a tax-cost flag: receipts valued at NET_COST (0) or
// STD_COST (1); any other flag has no query text.
QString summaryQueryText(int taxCost);

// Runs the summary on `summaryQuery` and the opening cost on `openingQuery`,
// then fills the grid. An error ends the run where it happens.
void runStockSummary(db::Query& summaryQuery, db::Query& openingQuery, const QString& key, int taxCost,
                     CellGrid& grid);

}  // namespace inquiries
