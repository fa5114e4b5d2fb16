#pragma once
// The roads of the stock ledger, side by side for the tests and benchmarks
// that compare them. Callers of the catalogue see runStockLedger alone.
#include "db/client_table.h"
#include "db/session.h"

namespace inquiries {

enum class LedgerRoad {
    ReducedByNumber,  // till lines reduced per day on the server, the sale number read as a number
    Reduced,          // the same with the sale number read as text
    OneByOne,         // every till line, one remark look-up per document
};

// A reduced road, with the road one by one as its fallback; tells which road
// filled the table. Every road gives the same lines.
LedgerRoad fillStockLedger(db::Session& session, db::ClientTable& table, const QString& key, int costControl);

// The road one by one on its own.
void fillStockLedgerOneByOne(db::Session& session, db::ClientTable& table, const QString& key, int costControl);

// The reduced statement the product's till lines are read with first, its
// key written ":key".
QString reducedStockLedgerQueryText(db::Session& session, const QString& key);

}  // namespace inquiries
