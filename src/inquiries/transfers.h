#pragma once
// Transfer requests and warehouse transfers that name the product; the table
// stands on its last row afterwards.
#include "inquiries/presentation.h"

#include "db/client_table.h"
#include "db/session.h"

namespace inquiries {

void openTransferRequests(db::ClientTable& table, db::Session& session, const QString& key);
void openWarehouseTransfers(db::ClientTable& table, db::Session& session, const QString& key);
const ColumnLayout& transferRequestColumns();
const ColumnLayout& warehouseTransferColumns();  // the constant CLOSED column does not show

}  // namespace inquiries
