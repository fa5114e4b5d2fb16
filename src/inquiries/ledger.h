#pragma once
// The stock ledger: every stock movement of the product in date order, till
// sales merged per day, with the supplier or customer of each document.
#include "inquiries/presentation.h"

#include "db/client_table.h"
#include "db/query.h"

namespace inquiries {

// Defines the ledger table's fields and its "IntIndex" on sno, and creates it empty.
void defineLedgerTable(db::ClientTable& table);
// Captions and widths of the ledger grid; "進/銷價" hides under cost control.
const ColumnLayout& ledgerColumns();
// The ledger query as it runs, the product key written ":key" (for timing it
// against other clients).
const QString& stockLedgerQueryText();

// Runs the ledger query on `ledgerQuery`, the product's prices on
// `priceQuery`, the remark look-ups on `remarkQuery`, and fills the table.
// An error ends the run where it happens; lines saved before it stay.
void runStockLedger(db::Query& ledgerQuery, db::Query& priceQuery, db::Query& remarkQuery, db::ClientTable& table,
                    const QString& key);

}  // namespace inquiries
