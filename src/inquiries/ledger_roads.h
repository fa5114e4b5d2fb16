#pragma once
// The two roads of the stock ledger, side by side for the tests that compare
// them. Callers of the catalogue see runStockLedger alone.
#include "db/client_table.h"
#include "db/session.h"

namespace inquiries {

enum class LedgerRoad {
    ReducedByNumber,  // as Reduced, the till lines of most days read by number
    Reduced,   // remarks read by class, till lines reduced per day on the server
    OneByOne,  // every till line and one remark look-up per document
};

// The reduced road, with the road one by one as its fallback; tells which
// road filled the table.
LedgerRoad fillStockLedger(db::Session& session, db::ClientTable& table, const QString& key, int costControl);

// The road one by one on its own.
void fillStockLedgerOneByOne(db::Session& session, db::ClientTable& table, const QString& key, int costControl);

// The reduced ledger query as it runs, the product key written ":key".
const QString& reducedStockLedgerQueryText();

}  // namespace inquiries
