#pragma once
// The stock ledger: every stock movement of the product in date order, till
// sales merged per day, with the supplier or customer of each document.
#include "inquiries/presentation.h"

#include "db/client_table.h"
#include "db/session.h"

namespace inquiries {

// Defines the ledger table's fields and its "IntIndex" on sno, and creates it empty.
void defineLedgerTable(db::ClientTable& table);
// Captions and widths of the ledger grid; "進/銷價" hides under cost control.
const ColumnLayout& ledgerColumns();
// The ledger query as it runs where the dates are texts, the product key
// written ":key" (for timing it against other clients).
const QString& stockLedgerQueryText();

// Runs the ledger query, the product's prices and the remark look-ups, and
// fills the table. An error ends the run where it happens; lines saved
// before it stay. Under cost control (non-zero) the prices of lines that
// carry a purchase price or a standard cost stay empty.
void runStockLedger(db::Session& session, db::ClientTable& table, const QString& key, int costControl);

}  // namespace inquiries
