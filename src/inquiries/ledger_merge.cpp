#include "inquiries/ledger_merge.h"

#include "inquiries/ledger_statements.h"
#include "inquiries/product.h"

#include <cmath>

namespace inquiries::ledger {

namespace {

const QString kSno = QStringLiteral("sno");
const QString kFlagField = QStringLiteral("FLAG");
const QString kDateField = QStringLiteral("BILL_DATE");
const QString kBillField = QStringLiteral("MASTERBILLID");
const QString kQtyField = QStringLiteral("QTY");
const QString kSalePriceField = QStringLiteral("PSALE_PRICE");
const QString kCostPriceField = QStringLiteral("B_PRICE");
const QString kRemarkField = QStringLiteral("REMARK");

constexpr double kExactSums = 4503599627370496.0;  // 2^52: whole sums below it are exact in a double

// The classes whose V_PRICE is a purchase price (receipts and supplier
// returns), the standard cost (adjustments, till details, transfers in,
// sales details) or the transfer-out price, which shops set at cost: under
// cost control their prices do not show.
bool carriesCost(int movementClass) {
    switch (movementClass) {
    case 1: case 2: case 5: case 6: case 8: case 9: case 10: case 11: return true;
    default: return false;
    }
}

// Whether adding up a day's till quantities in any order gives what adding
// them one by one to the line gives: whole numbers, every partial sum exact.
bool sumIsExact(double base, double tillLines, double largest) {
    if (tillLines <= 1) return true;  // one addition, as one by one
    return base == std::trunc(base) && std::fabs(base) + tillLines * largest <= kExactSums;
}

}  // namespace

ProductPrices pricesOn(const db::Query& query, const QString& key) {
    if (query.eof()) throw ProductNotFound(key);
    return {db::Value(query.value(0).toDouble()), db::Value(query.value(1).toDouble())};
}

bool MergeTarget::sorted() const { return !table_.indexFieldNames().isEmpty() || !table_.indexName().isEmpty(); }

bool MergeTarget::find(const QString& flag, const QString& date) {
    if (sorted()) return table_.locate({kFlagField, kDateField}, {db::Value(flag), db::Value(date)});
    auto it = firstRow_.constFind(key(flag, date));
    if (it == firstRow_.constEnd()) return false;
    table_.moveTo(*it);
    return true;
}

QString MergeTarget::written(int row, bool appended) {
    const int f = table_.requireField(kFlagField);
    const int d = table_.requireField(kDateField);
    const QString k = key(table_.valueAt(row, f).text(), table_.valueAt(row, d).text());
    if (!firstRow_.contains(k)) firstRow_.insert(k, row);
    if (appended) lines_[k] += 1;
    return k;
}

LedgerFill::LedgerFill(db::ClientTable& table, db::Session& session, const QString& key, ProductPrices prices,
                       int costControl, Remarks remarks)
    : table_(table), guard_(table), prices_(std::move(prices)), costControl_(costControl), merge_(table) {
    if (remarks == Remarks::ByClass) byClass_.emplace(session, key);
    else oneByOne_.emplace(session);
    table_.emptyDataSet();
}

QString LedgerFill::remarkOf(int movementClass, const QString& bill) {
    return byClass_ ? byClass_->remark(movementClass, bill) : oneByOne_->remark(movementClass, bill);
}

void LedgerFill::add(const Row& row) {
    const int movementClass = int(row[kClass].number());
    if (movementClass != kTillLine) {
        ++counter_;
        table_.append();
        table_.setField(kQtyField, row[kQty]);
        finishLine(row, movementClass);
        if (merge_.written(table_.recNo(), true) == openDay_ && merge_.sorted()) throw NotTheSameLines{};
        return;
    }
    const int part = int(row.size()) > kTillPart ? int(row[kTillPart].number()) : kOneTillLine;
    if (part == kOneTillLine) addTillLine(row);
    else addReducedDay(row, part);
}

// As the ledger merges a till line: into its day's line, else a new line.
void LedgerFill::addTillLine(const Row& row) {
    const bool merged = merge_.find(row[kFlag].text(), row[kDate].text());
    if (merged) {
        table_.edit();
        table_.setField(kQtyField, db::Value(table_.field(kQtyField).number() + row[kQty].number()));
    } else {
        ++counter_;
        table_.append();
        table_.setField(kQtyField, row[kQty]);
    }
    finishLine(row, kTillLine);
    merge_.written(table_.recNo(), !merged);
}

// A day's till lines reduced: the first row adds them all where the first
// of them stands, with the price and sale number of the last; the last row
// gives the line the number and sale number of where that one stands.
void LedgerFill::addReducedDay(const Row& row, int part) {
    const QString flag = row[kFlag].text();
    const QString date = row[kDate].text();
    if (part == kLastTill) {
        if (!merge_.find(flag, date)) throw NotTheSameLines{};
        table_.edit();
        table_.setField(kSno, db::Value(qint64(counter_)));
        table_.setField(kBillField, db::Value(row[kBill].text()));
        table_.post();
        merge_.written(table_.recNo(), false);
        openDay_.clear();
        return;
    }
    if (part != kFirstTill && part != kFirstAndLastTill) throw NotTheSameLines{};
    const double tillLines = row[kTillLines].number();
    const double largest = row[kLargest].number();
    if (merge_.sorted() && tillLines > 1 && merge_.count(flag, date) > 1) throw NotTheSameLines{};
    const bool merged = merge_.find(flag, date);
    if (merged) {
        table_.edit();
        const double base = table_.field(kQtyField).number();
        if (!sumIsExact(base, tillLines, largest)) throw NotTheSameLines{};
        table_.setField(kQtyField, db::Value(base + row[kQty].number()));
    } else {
        if (!sumIsExact(0, tillLines, largest)) throw NotTheSameLines{};
        ++counter_;
        table_.append();
        table_.setField(kQtyField, tillLines > 1 ? db::Value(row[kQty].number()) : row[kQty]);  // one null stays null
    }
    finishLine(row, kTillLine);
    const QString stored = merge_.written(table_.recNo(), !merged);
    if (part == kFirstTill) openDay_ = stored;
}

// What every row writes on its line besides the quantity: sno, the texts,
// the prices by class and cost control, the remark. Saves the line.
void LedgerFill::finishLine(const Row& row, int movementClass) {
    table_.setField(kSno, db::Value(qint64(counter_)));
    table_.setField(kFlagField, db::Value(row[kFlag].text()));
    table_.setField(kDateField, db::Value(row[kDate].text()));
    table_.setField(kBillField, db::Value(row[kBill].text()));
    table_.setField(kSalePriceField, row[kPrice]);
    table_.setField(kCostPriceField, row[kPrice]);
    QString remark;
    if (movementClass == kTillLine) {
        remark = QStringLiteral("門市");
    } else if (movementClass >= 1 && movementClass <= 4) {
        remark = remarkOf(movementClass, row[kBill].text());
    } else if (movementClass == 12 || movementClass == 13) {
        table_.setField(kSalePriceField, prices_.salePrice);
        table_.setField(kCostPriceField, prices_.standardCost);
    }
    if (costControl_ != 0) {
        // 進/銷價 does not show, and holds nothing a copy could carry out either.
        table_.setField(kCostPriceField, db::Value());
        if (carriesCost(movementClass)) table_.setField(kSalePriceField, db::Value());
    }
    table_.setField(kRemarkField, db::Value(remark));
    table_.post();
}

}  // namespace inquiries::ledger
