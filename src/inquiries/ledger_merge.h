#pragma once
// The one merge of the stock ledger: rows of any road, in the union's order,
// become the lines of the ledger table. A till row merges into the first line
// of its flag and date; other rows append a line.
#include "db/client_table.h"
#include "db/query.h"
#include "db/session.h"
#include "inquiries/ledger_remarks.h"

#include <QHash>

#include <optional>
#include <vector>

namespace inquiries::ledger {

using Row = std::vector<db::Value>;

// Raised where a reduced road cannot vouch for the lines the road one by one
// gives; that road then runs from the start.
struct NotTheSameLines {};

// The product's sale price and standard cost, for classes 12 and 13.
struct ProductPrices {
    db::Value salePrice;
    db::Value standardCost;
};
// From a statement whose first two columns are PSALE_PRICE and STD_COST of
// the product; no row: no such product.
ProductPrices pricesOn(const db::Query& query, const QString& key);

// Finds the line a till sale merges into: the first line, in the table's
// order, of the same flag and date. Without a sort in force that is the
// first such line written, which a hash answers at once.
class MergeTarget {
public:
    explicit MergeTarget(db::ClientTable& table) : table_(table) {}
    bool sorted() const;
    bool find(const QString& flag, const QString& date);
    // Lines appended so far with this flag and date (as stored).
    int count(const QString& flag, const QString& date) const { return lines_.value(key(flag, date)); }
    // Records a line once saved; returns its flag and date as stored.
    QString written(int row, bool appended);
    static QString key(const QString& flag, const QString& date) { return flag + QLatin1Char('\n') + date; }

private:
    db::ClientTable& table_;
    QHash<QString, int> firstRow_;
    QHash<QString, int> lines_;
};

// Holds the table's signals back during a fill and drops an unfinished line.
class FillGuard {
public:
    explicit FillGuard(db::ClientTable& table) : table_(table) { table_.disableControls(); }
    ~FillGuard() {
        table_.cancel();
        table_.enableControls();
    }
    FillGuard(const FillGuard&) = delete;
    FillGuard& operator=(const FillGuard&) = delete;

private:
    db::ClientTable& table_;
};

// Empties the table and takes the rows one at a time. A row of the plain
// form (seven columns) or a single till line is merged as the ledger merges
// it; a reduced day's first and last rows stand for all its till lines.
class LedgerFill {
public:
    enum class Remarks { OneByOne, ByClass };
    LedgerFill(db::ClientTable& table, db::Session& session, const QString& key, ProductPrices prices,
               int costControl, Remarks remarks);
    void add(const Row& row);

private:
    void addTillLine(const Row& row);
    void addReducedDay(const Row& row, int part);
    void finishLine(const Row& row, int movementClass);
    QString remarkOf(int movementClass, const QString& bill);

    db::ClientTable& table_;
    FillGuard guard_;
    ProductPrices prices_;
    int costControl_;
    std::optional<RemarkLookup> oneByOne_;
    std::optional<RemarksByClass> byClass_;
    MergeTarget merge_;
    int counter_ = 0;
    // Under a sort a till row merges into the first line of its flag and
    // date in that order, which each merge can change: a day is reduced there
    // only while it has one such line.
    QString openDay_;  // flag and date of a day whose last till row is still to come
};

}  // namespace inquiries::ledger
