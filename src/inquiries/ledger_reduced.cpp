// The reduced roads of the stock ledger. A best seller has a million till
// lines, which the plain road fetches one by one only to merge them into one
// line per day; here the server reduces each day to the two rows that tell
// where its first and last till line stand, and the client merge takes those
// as it takes single lines. By number where the sale number is a whole
// number and the price fits the key (the server's cost is its steps per
// line, and that road takes the fewest: ledger_statements.cpp), else as text.
// A day the reduction cannot vouch for comes flagged and is read again line
// by line; too many such days, or anything else the merge cannot vouch for,
// and the road one by one runs instead (ledger.cpp).
#include "inquiries/ledger_merge.h"
#include "inquiries/ledger_roads.h"
#include "inquiries/ledger_statements.h"
#include "inquiries/open_table.h"
#include "inquiries/product.h"

#include "db/error.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace inquiries {

using namespace ledger;

namespace {

// Every row of a statement, bound with the product key and the given names.
std::vector<Row> allRows(db::Session& session, const QString& sql, const QString& key, const Params& more = {}) {
    db::Query query(session);
    query.setSql(sql);
    query.bind(QStringLiteral("key"), searchKey(key));
    for (const auto& [name, value] : more) query.bind(name, value);
    std::vector<Row> rows;
    for (query.open(); !query.eof(); query.next()) rows.push_back(query.row());
    return rows;
}

// The product's prices, and how its till lines can be read: by number where
// the sale number is a whole number and the key can hold the price (see
// NumberForm); as the numbers stand where in a sample at most a quarter of
// the days mix sale numbers of two lengths, else in the order of their text
// for as many digits as the sample's numbers have.
struct TillPlan {
    DayColumns days;
    ProductPrices prices;
    std::optional<NumberForm> byNumber;
};

std::optional<PriceKey> priceKeyOf(const db::ColumnInfo& price, unsigned dialect) {
    if (price.exact && price.decimals >= 0 && price.decimals <= (dialect == 1 ? 2 : 4))
        return dialect == 1 ? PriceKey::Cents : PriceKey::Decimal;
    if (!price.exact && price.kind == db::Value::Kind::Double)
        return dialect == 1 ? PriceKey::Cents : PriceKey::DoubleAsDecimal;
    return std::nullopt;
}

TillPlan planTillLines(db::Session& session, const QString& key) {
    DayColumns dayColumns = DayColumns::of(session);
    db::Query q(session);
    q.setSql(pricesAndTillSample(dayColumns));
    q.bind(QStringLiteral("key"), searchKey(key));
    q.open();
    TillPlan plan{std::move(dayColumns), pricesOn(q, key), std::nullopt};
    // More rows than one would multiply the lines the road one by one joins.
    if (q.value(5).number() != 1) throw NotTheSameLines{};
    const db::ColumnInfo& saleNo = q.columns()[2];
    const std::optional<PriceKey> price = priceKeyOf(q.columns()[3], session.dialect());
    if (!saleNo.exact || saleNo.decimals != 0 || !price) return plan;
    int days = 0, mixed = 0;
    qsizetype digits = 1;
    for (; !q.eof(); q.next()) {
        if (q.value(2).isNull()) continue;  // no till lines
        ++days;
        const QString low = QString::number(qint64(q.value(2).number())), high = QString::number(qint64(q.value(4).number()));
        if (low.startsWith(QLatin1Char('-')) || low.size() != high.size()) ++mixed;
        digits = std::max(digits, high.size());
    }
    int lexDigits = 0;
    if (mixed * 4 > days) {
        // A text order times a price of more than two places leaves 64 bits.
        if (*price == PriceKey::Decimal && q.columns()[3].decimals > 2) return plan;
        lexDigits = digits <= 2 ? 2 : digits <= 4 ? 4 : 8;
    }
    plan.byNumber = NumberForm{*price, lexDigits};
    return plan;
}

// A day's key: its date without trailing blanks ("=" ignores them, and so
// does the ledger's order: rows whose dates differ only there stand
// together); the undated day a key of its own, which no such text can be.
const QString kUndated = QStringLiteral(" ");
QString dayOf(const Row& row) { return row[kDate].isNull() ? kUndated : withoutTrailingBlanks(row[kDate].text()); }

bool isTillLine(const Row& row) { return int(row[kClass].number()) == kTillLine; }

constexpr int kMostDaysReadAgain = 200;

// A day the reduction did not vouch for: the till lines it counted there,
// and the day's rows read again.
struct FlaggedDay {
    double counted = 0;
    std::vector<Row> rows;
};

// The rows of a reduced statement with its flagged days read again line by
// line and put in their place (each such day's rows, till lines and others,
// come from that one statement, in its order). Too many such days: none. A
// day read again must bring back the till lines the reduction counted there,
// or the road cannot vouch for the ledger.
std::optional<std::vector<Row>> withFlaggedDaysReadAgain(db::Session& session, const QString& key,
                                                         const DayColumns& days, std::vector<Row> rows) {
    QStringList dates;
    bool undated = false;
    QHash<QString, FlaggedDay> flagged;
    for (const Row& row : rows) {
        if (!isTillLine(row) || int(row[kTillPart].number()) != kFlaggedDay) continue;
        const QString day = dayOf(row);
        if (!flagged.contains(day)) {
            if (day == kUndated) undated = true;
            else dates << row[kDate].text();
        }
        flagged[day].counted += row[kTillLines].number();
    }
    if (flagged.isEmpty()) return rows;
    if (flagged.size() > kMostDaysReadAgain) return std::nullopt;
    Params bound;
    for (int i = 0; i < dates.size(); ++i) bound.emplace_back(QStringLiteral("day%1").arg(i), dates[i]);
    for (Row& row : allRows(session, ledgerOnDays(int(dates.size()), undated, days), key, bound)) {
        auto day = flagged.find(dayOf(row));
        if (day != flagged.end()) day->rows.push_back(std::move(row));
    }
    for (const FlaggedDay& day : std::as_const(flagged))
        if (std::count_if(day.rows.begin(), day.rows.end(), isTillLine) != qsizetype(day.counted))
            throw NotTheSameLines{};
    std::vector<Row> spliced;
    spliced.reserve(rows.size());
    for (Row& row : rows) {
        auto day = flagged.find(dayOf(row));
        if (day == flagged.end()) {
            spliced.push_back(std::move(row));
        } else if (!day->rows.empty()) {  // the day's first row: the whole day read again, once
            for (Row& r : day->rows) spliced.push_back(std::move(r));
            day->rows.clear();
        }
    }
    return spliced;
}

}  // namespace

// Declared in ledger.cpp's fallback: the reduced roads, or NotTheSameLines.
LedgerRoad fillReduced(db::Session& session, db::ClientTable& table, const QString& key, int costControl) {
    const TillPlan plan = planTillLines(session, key);
    std::optional<std::vector<Row>> rows;
    LedgerRoad road = LedgerRoad::ReducedByNumber;
    if (plan.byNumber) {
        try {
            rows = withFlaggedDaysReadAgain(session, key, plan.days,
                                            allRows(session, ledgerByNumber(*plan.byNumber, plan.days), key));
        } catch (const db::DatabaseError&) {
            // A statement the server refuses goes as text; never a lost connection.
            if (!session.isConnected()) throw;
        }
    }
    if (!rows) {
        road = LedgerRoad::Reduced;
        rows = withFlaggedDaysReadAgain(session, key, plan.days, allRows(session, ledgerAsText(plan.days), key));
    }
    if (!rows) throw NotTheSameLines{};
    LedgerFill fill(table, session, key, plan.prices, costControl, LedgerFill::Remarks::ByClass);
    for (const Row& row : *rows) fill.add(row);
    return road;
}

QString reducedStockLedgerQueryText(db::Session& session, const QString& key) {
    const TillPlan plan = planTillLines(session, key);
    return plan.byNumber ? ledgerByNumber(*plan.byNumber, plan.days) : ledgerAsText(plan.days);
}

}  // namespace inquiries
