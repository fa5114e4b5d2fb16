#pragma once
// The receiving and sales document lines that name the product.
#include "inquiries/presentation.h"

#include "db/client_table.h"
#include "db/session.h"

namespace inquiries {

// Receipts and supplier returns, by warehouse and document number.
void openReceivingDocuments(db::ClientTable& table, db::Session& session, const QString& key);
const ColumnLayout& receivingColumns();

// Sales and customer returns, newest document number first.
void openSalesDocuments(db::ClientTable& table, db::Session& session, const QString& key);
const ColumnLayout& salesColumns();

}  // namespace inquiries
