#pragma once
// The latest purchase-order and sales-order lines of the product: the ten
// with the greatest order numbers, or all of them.
#include "inquiries/presentation.h"

#include "db/client_table.h"
#include "db/session.h"

namespace inquiries {

enum class HistoryChoice { Recent, All };

// The fields the two lists keep, whatever their queries return.
std::vector<db::FieldDef> purchaseListFields();
std::vector<db::FieldDef> orderListFields();
// The grids' own columns, each naming its field; the purchase price is a
// cost figure.
const ColumnLayout& purchaseListColumns();
const ColumnLayout& orderListColumns();

void openPurchaseList(db::ClientTable& table, db::Session& session, const QString& key, HistoryChoice choice);
void openOrderList(db::ClientTable& table, db::Session& session, const QString& key, HistoryChoice choice);

}  // namespace inquiries
