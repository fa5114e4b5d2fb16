#pragma once
// The inquiry pattern of the tabs: close the client table, give it the query
// with its parameters, open it. A failure leaves the table closed.
#include "db/client_table.h"
#include "db/session.h"

#include <utility>
#include <vector>

namespace inquiries {

using Params = std::vector<std::pair<QString, QString>>;

inline void openTable(db::ClientTable& table, db::Session& session, const QString& sql, const Params& params) {
    table.close();
    table.setCommandText(sql);
    table.clearParams();
    for (const auto& [name, value] : params) table.setParam(name, value);
    table.open(session);
}

}  // namespace inquiries
