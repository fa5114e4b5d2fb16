#pragma once
// Till sales of the product: quantity, amount and average unit price for
// today, this month and the last 90 days, and today's till lines; for all
// stores or one warehouse.
#include "db/client_table.h"
#include "db/query.h"
#include "db/session.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <optional>

namespace inquiries {

enum class Period { Today, Month, Last90Days };

struct PeriodFigures {
    QString quantity;  // the sums as the data layer's text, "" when no line matches
    QString amount;
    QString average;
};

// nullopt: all stores.
using Warehouse = std::optional<QString>;

PeriodFigures periodFigures(db::Session& session, const QString& key, Period period, const QDate& today,
                            const Warehouse& warehouse);
struct AllPeriodFigures {
    PeriodFigures today, month, last90Days;
};
// The three periods in one statement; nullopt where that statement fails, and
// the periods one by one then give the figures and the errors.
std::optional<AllPeriodFigures> allPeriodFigures(db::Session& session, const QString& key, const QDate& today,
                                                 const Warehouse& warehouse);

void openTillLines(db::ClientTable& table, db::Session& session, const QString& key, const QDate& today,
                   const Warehouse& warehouse);

// The titles today's till lines take when they leave the program (copy,
// export, print), by field name: the grid shows the query's own names.
const QHash<QString, QString>& tillLineExportTitles();
// The till lines' numbers that name a sale rather than count anything: they
// leave the program as text, as the ledger's 單號 does (an Excel sheet would
// otherwise take 102731 for a figure to add up).
const QSet<QString>& tillLineTextFields();

// "0" when the quantity is 0 (or empty); an empty amount counts as 1; "%.2f".
QString averageUnitPrice(const db::Value& quantity, const db::Value& amount);

// The fixed warehouse list of the lookup box.
void openWarehouseList(db::ClientTable& table, db::Session& session);

}  // namespace inquiries
