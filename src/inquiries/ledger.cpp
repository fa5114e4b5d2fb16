// The stock ledger: its table, its grid and the choice of road. Three roads
// give the same lines: two reduce the till lines per day on the server
// (ledger_reduced.cpp), the third is the plain one, every till line fetched
// and merged here, one remark look-up per document. All three read the union
// in one total order (ledger_statements.cpp) and fill the table through one
// merge (ledger_merge.cpp).
#include "inquiries/ledger.h"
#include "inquiries/ledger_roads.h"

#include "db/error.h"
#include "db/query.h"
#include "inquiries/ledger_merge.h"
#include "inquiries/ledger_statements.h"
#include "inquiries/product.h"

namespace inquiries {

using namespace ledger;

LedgerRoad fillReduced(db::Session& session, db::ClientTable& table, const QString& key, int costControl);

void defineLedgerTable(db::ClientTable& table) {
    using K = db::Value::Kind;
    table.setFieldDefs({{QStringLiteral("sno"), K::Integer, 0, {}},
                        {QStringLiteral("FLAG"), K::Text, 10, {}},
                        {QStringLiteral("BILL_DATE"), K::Text, 10, {}},
                        {QStringLiteral("MASTERBILLID"), K::Text, 20, {}},
                        {QStringLiteral("QTY"), K::Double, 0, {}},
                        {QStringLiteral("PSALE_PRICE"), K::Double, 0, {}},
                        {QStringLiteral("B_PRICE"), K::Double, 0, {}},
                        {QStringLiteral("REMARK"), K::Text, 100, {}}});
    table.clearIndexDefs();
    table.addIndexDef({QStringLiteral("IntIndex"), {QStringLiteral("sno")}, {}, false});
    table.createDataSet();
}

const ColumnLayout& ledgerColumns() {
    static const ColumnLayout layout = {
        {"序", 20}, {"單別", 50}, {"日期", 80}, {"單號", 100}, {"數量", 50}, {"售價", 50}, {"進/銷價", 50, true}, {"備註"},
    };
    return layout;
}

const QString& stockLedgerQueryText() {
    static const QString text = ledgerOneByOne(DayColumns{});
    return text;
}

void runStockLedger(db::Session& session, db::ClientTable& table, const QString& key, int costControl) {
    fillStockLedger(session, table, key, costControl);
}

// A reduced road first. Where it cannot vouch for the same lines (quantities
// whose sum a double would round differently line by line, a sort in force
// with more than one line of a day to merge into, too many days to read
// again) or a statement fails (one the server refuses, a missing master
// table), the road one by one runs from the start and ends as it always did,
// errors and the lines saved before them included. A lost connection is not
// a failure of the road: it ends the run, with no second connection.
LedgerRoad fillStockLedger(db::Session& session, db::ClientTable& table, const QString& key, int costControl) {
    try {
        return fillReduced(session, table, key, costControl);
    } catch (const NotTheSameLines&) {
    } catch (const db::Error&) {
        if (!session.isConnected()) throw;
        // Its own failure or one the road one by one meets too: that road
        // decides which lines stay and what the message says.
    }
    fillStockLedgerOneByOne(session, table, key, costControl);
    return LedgerRoad::OneByOne;
}

void fillStockLedgerOneByOne(db::Session& session, db::ClientTable& table, const QString& key, int costControl) {
    db::Query ledgerQuery(session);
    ledgerQuery.setSql(ledgerOneByOne(DayColumns::of(session)));
    ledgerQuery.bind(QStringLiteral("key"), searchKey(key));
    ledgerQuery.open();
    db::Query priceQuery(session);
    priceQuery.setSql(productPrices());
    priceQuery.bind(QStringLiteral("key"), searchKey(key));
    priceQuery.open();
    LedgerFill fill(table, session, key, pricesOn(priceQuery, key), costControl, LedgerFill::Remarks::OneByOne);
    for (; !ledgerQuery.eof(); ledgerQuery.next()) fill.add(ledgerQuery.row());
}

}  // namespace inquiries
