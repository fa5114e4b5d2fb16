#pragma once
// The latest purchase-order and sales-order lines of the product: the ten
// with the greatest order numbers, or all of them.
#include "db/client_table.h"
#include "db/session.h"

namespace inquiries {

enum class HistoryChoice { Recent, All };

// The fields the two lists keep, whatever their queries return.
std::vector<db::FieldDef> purchaseListFields();
std::vector<db::FieldDef> orderListFields();
// The grids' stored columns: field names in column order.
QStringList purchaseListColumns();
QStringList orderListColumns();
// Widths of the stored columns (-1: the grid's default for the field).
const std::vector<int>& historyColumnWidths();
inline constexpr int kPurchasePriceColumn = 5;  // hidden under cost control

void openPurchaseList(db::ClientTable& table, db::Session& session, const QString& key, HistoryChoice choice);
void openOrderList(db::ClientTable& table, db::Session& session, const QString& key, HistoryChoice choice);

}  // namespace inquiries
