#include "inquiries/ledger.h"
#include "inquiries/ledger_roads.h"

#include "db/error.h"
#include "db/query.h"
#include "inquiries/open_table.h"
#include "inquiries/product.h"

#include "db/big5.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace inquiries {

namespace {

// The thirteen branches of the ledger union; %1 takes the columns the reduced
// till branch adds (empty in the ledger as first written), %2 the till branch.
const QString kLedgerBranches = QStringLiteral(R"(
SELECT 1 AS TP_CLASS, FLAG, BILL_DATE, MASTERBILLID, KEYINTIME,
       CAST(QTY + GIVE_QTY AS DOUBLE PRECISION) AS QTY, V_PRICE%1
FROM INSTORAGE_SUB
WHERE PROD_ID = :key
UNION ALL
SELECT 2, FLAG, BILL_DATE, MASTERBILLID, KEYINTIME, CAST(-(QTY + GIVE_QTY) AS DOUBLE PRECISION), V_PRICE%1
FROM INSTORAGEBK_SUB
WHERE PROD_ID = :key
UNION ALL
SELECT 3, FLAG, BILL_DATE, MASTERBILLID, KEYINTIME, CAST(-QTY AS DOUBLE PRECISION), V_PRICE%1
FROM SAL_SUB
WHERE PROD_ID = :key
UNION ALL
SELECT 4, FLAG, BILL_DATE, MASTERBILLID, KEYINTIME, CAST(QTY AS DOUBLE PRECISION), V_PRICE%1
FROM SALBK_SUB
WHERE PROD_ID = :key
UNION ALL
SELECT 5, CAST('調整' AS VARCHAR(10)), BILL_DATE, MASTERBILLID, KEYINTIME,
       CAST(E_QTY AS DOUBLE PRECISION), STD_COST%1
FROM CHGQTY_SUB
WHERE PROD_ID = :key
UNION ALL
SELECT 6, CAST('銷門市' AS VARCHAR(10)), a.SAL_DATE, CAST(a.SAL_NO AS VARCHAR(20)),
       CAST('999999-000000 000' AS VARCHAR(20)), CAST(-a.T_SALQTY AS DOUBLE PRECISION), b.STD_COST%1
FROM POS_SUB_DET a
  INNER JOIN PRODUCT b ON a.D_PROD_ID = b.PROD_ID
WHERE a.D_PROD_ID = :key
UNION ALL
%2
UNION ALL
SELECT 8, CAST('撥入' AS VARCHAR(10)), BILL_DATE, MASTERBILLID, KEYINTIME,
       CAST(QTY AS DOUBLE PRECISION), STD_COST%1
FROM TRNIN_SUB
WHERE PROD_ID = :key
UNION ALL
SELECT 9, CAST('撥出' AS VARCHAR(10)), BILL_DATE, MASTERBILLID, KEYINTIME,
       CAST(-QTY AS DOUBLE PRECISION), V_PRICE%1
FROM TRNOUT_SUB
WHERE PROD_ID = :key
UNION ALL
SELECT 10, a.FLAG, a.BILL_DATE, a.MASTERBILLID, a.KEYINTIME, CAST(-a.T_SALQTY AS DOUBLE PRECISION), b.STD_COST%1
FROM SAL_SUB_DET a
  INNER JOIN PRODUCT b ON a.D_PROD_ID = b.PROD_ID
WHERE a.D_PROD_ID = :key
UNION ALL
SELECT 11, a.FLAG, a.BILL_DATE, a.MASTERBILLID, a.KEYINTIME, CAST(a.T_SALQTY AS DOUBLE PRECISION), b.STD_COST%1
FROM SALBK_SUB_DET a
  INNER JOIN PRODUCT b ON a.D_PROD_ID = b.PROD_ID
WHERE a.D_PROD_ID = :key
UNION ALL
SELECT 12, FLAG, BILL_DATE, MASTERBILLID, KEYINTIME, CAST(-RU_QTY AS DOUBLE PRECISION), STD_COST%1
FROM ASMPROD_SRCSUB
WHERE PROD_ID = :key
UNION ALL
SELECT 13, CAST('拆解入庫' AS VARCHAR(10)), BILL_DATE, MASTERBILLID, KEYINTIME,
       CAST(QTY AS DOUBLE PRECISION), STD_COST%1
FROM ASMPROD_TARSUB
WHERE PROD_ID = :key
ORDER BY 3, 4)");

// Every till line on its own, merged per day on the client.
const QString kEveryTillLine = QStringLiteral(R"(SELECT 7, CAST('銷門市' AS VARCHAR(10)), a.SAL_DATE, CAST(a.SAL_NO AS VARCHAR(20)),
       CAST('999999-000000 000' AS VARCHAR(20)), CAST(-a.SAL_QTY AS DOUBLE PRECISION), a.U_PRICE
FROM POS_SUB a
  INNER JOIN PRODUCT b ON a.PROD_ID = b.PROD_ID
WHERE a.PROD_ID = :key)");

const QString kLedger = kLedgerBranches.arg(QString(), kEveryTillLine);

const QString kPrices = QStringLiteral(R"(
SELECT PSALE_PRICE, STD_COST
FROM PRODUCT
WHERE PROD_ID = :key)");

// The till lines of one product and one date text, reduced on the server to
// what merging them one by one on the client would leave: their quantities
// summed, the sale number that sorts last as text with the unit price of that
// line, the first sale number (where the first of them stands in the ledger's
// order) and their count. Each day comes as two rows: TILL_PART 1 where its
// first till line stands, 2 where its last one stands (3: one row for both).
// The price travels with the last sale number as text and is cast back to
// U_PRICE's own type, which gives exactly its value.
// A null price travels as "N". DATE_BYTES is null unless the day's dates are
// one text ("=" groups dates that differ in trailing blanks, which the merge
// keeps apart), every line has a sale number (a null one sorts apart), and
// the product has exactly one PRODUCT row (which the join of the lines one by
// one would otherwise multiply them by). LARGEST tells whether
// summing on the server is exact: the largest quantity, 1E300 for a fraction.
const QString kReducedTillLines = QStringLiteral(R"(SELECT 7, CAST('銷門市' AS VARCHAR(10)), t.SAL_DATE,
       CAST(IIF(k.PART = 2, t.LAST_NO, t.FIRST_NO) AS VARCHAR(20)),
       CAST('999999-000000 000' AS VARCHAR(20)), t.QTY, t.U_PRICE,
       IIF(t.FIRST_NO = t.LAST_NO, 3, k.PART), t.TILL_LINES, t.DATE_BYTES, t.LARGEST
FROM (SELECT g.SAL_DATE, g.FIRST_NO, g.QTY, g.TILL_LINES, g.LARGEST,
             IIF(g.LONGEST = OCTET_LENGTH(g.SAL_DATE) AND g.SAL_DATE NOT LIKE '% ' AND g.NUMBERED = g.TILL_LINES
                 AND (SELECT COUNT(*) FROM PRODUCT b WHERE b.PROD_ID = :key) = 1,
                 g.LONGEST, NULL) AS DATE_BYTES,
             SUBSTRING(g.LAST_KEY FROM 1 FOR POSITION(ASCII_CHAR(1) IN g.LAST_KEY) - 1) AS LAST_NO,
             IIF(SUBSTRING(g.LAST_KEY FROM POSITION(ASCII_CHAR(1) IN g.LAST_KEY) + 1) = 'N', NULL,
                 CAST(SUBSTRING(g.LAST_KEY FROM POSITION(ASCII_CHAR(1) IN g.LAST_KEY) + 1)
                      AS TYPE OF COLUMN POS_SUB.U_PRICE)) AS U_PRICE
      FROM (SELECT a.SAL_DATE,
                   MIN(CAST(a.SAL_NO AS VARCHAR(20))) AS FIRST_NO,
                   MAX(CAST(a.SAL_NO AS VARCHAR(20)) || ASCII_CHAR(1) || COALESCE(CAST(a.U_PRICE AS VARCHAR(40)), 'N'))
                     AS LAST_KEY,
                   COUNT(a.SAL_NO) AS NUMBERED,
                   SUM(CAST(-a.SAL_QTY AS DOUBLE PRECISION)) AS QTY,
                   COUNT(*) AS TILL_LINES,
                   MAX(OCTET_LENGTH(a.SAL_DATE)) AS LONGEST,
                   MAX(IIF(a.SAL_QTY <> TRUNC(a.SAL_QTY), 1E300, ABS(a.SAL_QTY))) AS LARGEST
            FROM POS_SUB a
            WHERE a.PROD_ID = :key
              AND EXISTS (SELECT 1 FROM PRODUCT b WHERE b.PROD_ID = :key)%DAYS%
            GROUP BY a.SAL_DATE) g) t
  LEFT JOIN (SELECT 1 AS PART
             FROM RDB$DATABASE
             UNION ALL
             SELECT 2
             FROM RDB$DATABASE) k ON k.PART = 1 OR t.FIRST_NO <> t.LAST_NO)");

// The same by number, where that is cheaper for the server: a sale number
// is a whole number, so the lowest and highest of a day are its first and
// last as text too when they have as many digits and none is negative, and
// the price of the highest travels in the low digits of one whole number
// (a price of at most two decimals under 100 000, none missing). A day where
// that does not hold comes as one row with TILL_PART 0, to be read as text.
// QTY is the exact sum, turned into a double only once.
const QString kTillLinesByNumber = QStringLiteral(R"(SELECT 7, CAST('銷門市' AS VARCHAR(10)), t.SAL_DATE,
       CAST(IIF(k.PART = 2, t.LAST_NO, t.FIRST_NO) AS VARCHAR(20)),
       CAST('999999-000000 000' AS VARCHAR(20)), CAST(-t.QTY AS DOUBLE PRECISION),
       CAST(MOD(t.LAST_KEY, 10000000) / 100.00 AS TYPE OF COLUMN POS_SUB.U_PRICE),
       IIF(t.IN_ORDER = 0, 0, IIF(t.FIRST_NO = t.LAST_NO, 3, k.PART)), t.TILL_LINES, t.DATE_BYTES, t.LARGEST
FROM (SELECT h.SAL_DATE, h.QTY, h.TILL_LINES, h.LARGEST, h.LAST_KEY,
             CAST(h.LO_NO AS VARCHAR(20)) AS FIRST_NO,
             CAST(h.LAST_KEY / 10000000 AS VARCHAR(20)) AS LAST_NO,
             IIF(h.LONGEST = OCTET_LENGTH(h.SAL_DATE) AND h.SAL_DATE NOT LIKE '% ' AND h.NUMBERED = h.TILL_LINES
                 AND (SELECT COUNT(*) FROM PRODUCT b WHERE b.PROD_ID = :key) = 1,
                 h.LONGEST, NULL) AS DATE_BYTES,
             IIF(h.LO_NO >= 0 AND h.PRICED = h.TILL_LINES AND h.LO_PRICE >= 0 AND h.HI_PRICE < 100000
                 AND CHAR_LENGTH(CAST(h.LO_NO AS VARCHAR(20)))
                     = CHAR_LENGTH(CAST(h.LAST_KEY / 10000000 AS VARCHAR(20))),
                 1, 0) AS IN_ORDER
      FROM (SELECT a.SAL_DATE,
                   MIN(a.SAL_NO) AS LO_NO,
                   MAX(a.SAL_NO * CAST(10000000 AS BIGINT) + CAST(a.U_PRICE * 100 AS BIGINT)) AS LAST_KEY,
                   MIN(a.U_PRICE) AS LO_PRICE,
                   MAX(a.U_PRICE) AS HI_PRICE,
                   COUNT(a.SAL_NO) AS NUMBERED,
                   COUNT(a.U_PRICE) AS PRICED,
                   SUM(a.SAL_QTY) AS QTY,
                   COUNT(*) AS TILL_LINES,
                   MAX(OCTET_LENGTH(a.SAL_DATE)) AS LONGEST,
                   MAX(IIF(a.SAL_QTY <> TRUNC(a.SAL_QTY), 1E300, ABS(a.SAL_QTY))) AS LARGEST
            FROM POS_SUB a
            WHERE a.PROD_ID = :key
              AND EXISTS (SELECT 1 FROM PRODUCT b WHERE b.PROD_ID = :key)
            GROUP BY a.SAL_DATE) h) t
  LEFT JOIN (SELECT 1 AS PART
             FROM RDB$DATABASE
             UNION ALL
             SELECT 2
             FROM RDB$DATABASE) k ON k.PART = 1 OR (t.IN_ORDER = 1 AND t.FIRST_NO <> t.LAST_NO))");

// The product's sale price and standard cost, with the lowest and highest
// sale number of each day in a sample of its till lines (the first few
// thousand in the order of the product index, so that the server walks those
// entries only): one round trip. The sale number and price keep their
// columns' types, which tell whether they can be read by number.
const QString kPricesAndTillSample = QStringLiteral(R"(
SELECT p.PSALE_PRICE, p.STD_COST, s.SAL_DATE, s.LO_NO, s.HI_NO, s.LO_PRICE
FROM PRODUCT p
  LEFT JOIN (SELECT x.SAL_DATE, MIN(x.SAL_NO) AS LO_NO, MAX(x.SAL_NO) AS HI_NO, MIN(x.U_PRICE) AS LO_PRICE
             FROM (SELECT FIRST 3000 a.SAL_DATE, a.SAL_NO, a.U_PRICE
                   FROM POS_SUB a
                   WHERE a.PROD_ID = :key
                   ORDER BY a.PROD_ID) x
             GROUP BY x.SAL_DATE) s ON 1 = 1
WHERE p.PROD_ID = :key)");

const QString kNoTillColumns = QStringLiteral(
    ", CAST(NULL AS INTEGER) AS TILL_PART, CAST(NULL AS INTEGER) AS TILL_LINES,"
    " CAST(NULL AS INTEGER) AS DATE_BYTES, CAST(NULL AS DOUBLE PRECISION) AS LARGEST");

const QString kDaysMarker = QStringLiteral("%DAYS%");
const QString kReducedLedger =
    kLedgerBranches.arg(kNoTillColumns, QString(kReducedTillLines).replace(kDaysMarker, QString()));
const QString kLedgerByNumber = kLedgerBranches.arg(kNoTillColumns, kTillLinesByNumber);

// The reduced ledger with its till lines read only on the given days, bound
// as :day0, :day1, ...
QString reducedLedgerOnDays(int days) {
    QStringList names;
    for (int i = 0; i < days; ++i) names << QStringLiteral(":day%1").arg(i);
    const QString filter = QStringLiteral("\n              AND a.SAL_DATE IN (%1)").arg(names.join(QStringLiteral(", ")));
    return kLedgerBranches.arg(kNoTillColumns, QString(kReducedTillLines).replace(kDaysMarker, filter));
}

// Where the supplier or customer of a document of movement class 1 to 4
// stands: the lines that name the document, its master table and the two
// columns of the remark.
struct RemarkSource {
    const char* lines;
    const char* master;
    const char* id;
    const char* name;
};
constexpr RemarkSource kRemarkSources[4] = {
    {"INSTORAGE_SUB", "INSTORAGE_MASTER", "PROVIDER_ID", "PROVIDER_NAME"},
    {"INSTORAGEBK_SUB", "INSTORAGEBK_MASTER", "PROVIDER_ID", "PROVIDER_NAME"},
    {"SAL_SUB", "SAL_MASTER", "CUST_ID", "CUST_NAME"},
    {"SALBK_SUB", "SALBK_MASTER", "CUST_ID", "CUST_NAME"},
};

// The remark of one document.
QString remarkSql(int movementClass) {
    const RemarkSource& r = kRemarkSources[movementClass - 1];
    return QStringLiteral("SELECT %1, %2\nFROM %3\nWHERE MASTERBILLID = :bill")
        .arg(QLatin1String(r.id), QLatin1String(r.name), QLatin1String(r.master));
}

// The remarks of every document of the product's lines of classes 1 to 4 in
// one statement (one round trip to a far server), TP_CLASS telling the class.
// A document without a master row comes with empty names.
const QString kRemarksOfAllClasses = [] {
    QStringList branches;
    for (int c = 1; c <= 4; ++c) {
        const RemarkSource& r = kRemarkSources[c - 1];
        branches << QStringLiteral("SELECT %1 AS TP_CLASS, s.MASTERBILLID, m.%2 AS ID, m.%3 AS NAME\n"
                                   "FROM (SELECT DISTINCT MASTERBILLID\n"
                                   "      FROM %4\n"
                                   "      WHERE PROD_ID = :key AND MASTERBILLID IS NOT NULL) s\n"
                                   "  LEFT JOIN %5 m ON m.MASTERBILLID = s.MASTERBILLID")
                        .arg(c)
                        .arg(QLatin1String(r.id), QLatin1String(r.name), QLatin1String(r.lines), QLatin1String(r.master));
    }
    return branches.join(QStringLiteral("\nUNION ALL\n"));
}();

enum Column { kClass, kFlag, kDate, kBill, kKeyInTime, kQty, kPrice, kTillPart, kTillLines, kDateBytes, kLargest };
constexpr int kTillLine = 7;
enum TillPart { kFirstTill = 1, kLastTill = 2, kFirstAndLastTill = 3 };
constexpr int kDateSize = 10;          // BILL_DATE of the ledger table
constexpr double kExactSums = 4503599627370496.0;  // 2^52: whole sums below it are exact in a double

// The classes whose V_PRICE is a purchase price (receipts and supplier
// returns) or the standard cost (adjustments, till details, transfers in,
// sales details): under cost control their prices do not show.
bool carriesCost(int movementClass) {
    switch (movementClass) {
    case 1: case 2: case 5: case 6: case 8: case 10: case 11: return true;
    default: return false;
    }
}

const QString kSno = QStringLiteral("sno");
const QString kFlagField = QStringLiteral("FLAG");
const QString kDateField = QStringLiteral("BILL_DATE");
const QString kBillField = QStringLiteral("MASTERBILLID");
const QString kQtyField = QStringLiteral("QTY");
const QString kSalePriceField = QStringLiteral("PSALE_PRICE");
const QString kCostPriceField = QStringLiteral("B_PRICE");
const QString kRemarkField = QStringLiteral("REMARK");

QString remarkText(const db::Value& id, const db::Value& name) { return id.text() + QLatin1Char('-') + name.text(); }

// One look-up per document and run: a document's lines all name the same
// supplier or customer, and the statement is prepared once.
class RemarkLookup {
public:
    explicit RemarkLookup(db::Query& query) : query_(query) {}
    QString remark(int movementClass, const QString& bill) {
        const QString cacheKey = QString::number(movementClass) + QLatin1Char('\n') + bill;
        auto it = cache_.constFind(cacheKey);
        if (it != cache_.constEnd()) return *it;
        query_.close();
        query_.setSql(remarkSql(movementClass));
        query_.clearBindings();
        query_.bind(QStringLiteral("bill"), bill);
        query_.open();
        const QString text = remarkText(query_.value(0), query_.value(1));
        cache_.insert(cacheKey, text);
        return text;
    }

private:
    db::Query& query_;
    QHash<QString, QString> cache_;
};

// Characters that more than one Big5 code decodes to: a document number
// holding one may be stored under the other code than the one it is bound as.
const QSet<char16_t>& twiceCodedCharacters() {
    static const QSet<char16_t> chars = [] {  // immutable once built
        QSet<char16_t> out;
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail > 0x7E && trail < 0xA1) continue;
                const char pair[2] = {char(lead), char(trail)};
                const QString c = db::fromBig5(pair, 2);
                if (c.size() == 1 && c.at(0) != QChar(0xFFFD) && db::toBig5(c) != QByteArray(pair, 2))
                    out.insert(c.at(0).unicode());
            }
        }
        return out;
    }();
    return chars;
}

// Whether a look-up bound with this text finds the rows whose stored bytes it
// was read from: not where bytes were invalid or a character has two codes.
bool bindsAsStored(const QString& text) {
    const QSet<char16_t>& twice = twiceCodedCharacters();
    for (QChar c : text)
        if (c.unicode() == 0xFFFD || twice.contains(c.unicode())) return false;
    return true;
}

// "=" ignores trailing blanks: documents whose numbers differ only there share a master.
QString withoutTrailingBlanks(QString text) {
    while (text.endsWith(QLatin1Char(' '))) text.chop(1);
    return text;
}

// The remarks of every class read in one statement, on the first line of
// classes 1 to 4. A number that does not bind as stored is looked up on its
// own, as is one the statement did not bring.
class RemarksByClass {
public:
    RemarksByClass(db::Session& session, const QString& key, RemarkLookup& oneByOne)
        : session_(session), key_(key), oneByOne_(oneByOne) {}
    QString remark(int movementClass, const QString& bill) {
        if (!bindsAsStored(bill)) return oneByOne_.remark(movementClass, bill);
        if (!read_) read();
        const QHash<QString, QString>& remarks = classes_[movementClass - 1];
        auto it = remarks.constFind(withoutTrailingBlanks(bill));
        if (it == remarks.constEnd()) return oneByOne_.remark(movementClass, bill);
        return *it;
    }

private:
    void read() {
        db::Query query(session_);
        query.setSql(kRemarksOfAllClasses);
        query.bind(QStringLiteral("key"), searchKey(key_));
        query.open();
        for (; !query.eof(); query.next()) {
            const int movementClass = int(query.value(0).number());
            if (movementClass < 1 || movementClass > 4) continue;
            QHash<QString, QString>& remarks = classes_[movementClass - 1];
            const QString bill = withoutTrailingBlanks(query.value(1).text());
            if (!remarks.contains(bill)) remarks.insert(bill, remarkText(query.value(2), query.value(3)));
        }
        read_ = true;
    }
    db::Session& session_;
    QString key_;
    RemarkLookup& oneByOne_;
    bool read_ = false;
    QHash<QString, QString> classes_[4];
};

// Finds the line a till sale merges into: the first line, in the table's
// order, of the same flag and date. Without a sort in force that is the
// first such line written, which a hash answers at once.
class MergeTarget {
public:
    explicit MergeTarget(db::ClientTable& table) : table_(table) {}
    bool sorted() const { return !table_.indexFieldNames().isEmpty() || !table_.indexName().isEmpty(); }
    bool find(const QString& flag, const QString& date) {
        if (sorted()) return table_.locate({kFlagField, kDateField}, {db::Value(flag), db::Value(date)});
        auto it = firstRow_.constFind(key(flag, date));
        if (it == firstRow_.constEnd()) return false;
        table_.moveTo(*it);
        return true;
    }
    // Lines appended so far with this flag and date (as stored).
    int count(const QString& flag, const QString& date) const { return lines_.value(key(flag, date)); }
    // Records a line once saved; returns its flag and date as stored.
    QString written(int row, bool appended) {
        const int f = table_.requireField(kFlagField);
        const int d = table_.requireField(kDateField);
        const QString k = key(table_.valueAt(row, f).text(), table_.valueAt(row, d).text());
        if (!firstRow_.contains(k)) firstRow_.insert(k, row);
        if (appended) lines_[k] += 1;
        return k;
    }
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

private:
    db::ClientTable& table_;
};

// The product's sale price and standard cost, for classes 12 and 13.
struct ProductPrices {
    db::Value salePrice;
    db::Value standardCost;
};

// From a statement whose first two columns are PSALE_PRICE and STD_COST of
// the product; no row: no such product.
ProductPrices pricesOn(const db::Query& query, const QString& key) {
    if (query.eof()) throw ProductNotFound(key);
    return {db::Value(query.value(0).toDouble()), db::Value(query.value(1).toDouble())};
}

ProductPrices productPrices(db::Session& session, const QString& key) {
    db::Query priceQuery(session);
    priceQuery.setSql(kPrices);
    priceQuery.bind(QStringLiteral("key"), searchKey(key));
    priceQuery.open();
    return pricesOn(priceQuery, key);
}

// What every row writes on its line besides the quantity: sno, the texts,
// the prices by class and cost control, the remark. Saves the line.
using Row = std::vector<db::Value>;

template <class Remark>
void finishLine(db::ClientTable& table, const Row& row, int counter, int movementClass, const ProductPrices& prices,
                int costControl, Remark remarkOf) {
    table.setField(kSno, db::Value(qint64(counter)));
    table.setField(kFlagField, db::Value(row[kFlag].text()));
    table.setField(kDateField, db::Value(row[kDate].text()));
    table.setField(kBillField, db::Value(row[kBill].text()));
    table.setField(kSalePriceField, row[kPrice]);
    table.setField(kCostPriceField, row[kPrice]);
    QString remark;
    if (movementClass == kTillLine) {
        remark = QStringLiteral("門市");
    } else if (movementClass >= 1 && movementClass <= 4) {
        remark = remarkOf(movementClass, row[kBill].text());
    } else if (movementClass == 12 || movementClass == 13) {
        table.setField(kSalePriceField, prices.salePrice);
        table.setField(kCostPriceField, prices.standardCost);
    }
    if (costControl != 0 && carriesCost(movementClass)) {
        table.setField(kSalePriceField, db::Value());
        table.setField(kCostPriceField, db::Value());
    }
    table.setField(kRemarkField, db::Value(remark));
    table.post();
}

// Raised by the reduced road where it cannot vouch for giving the lines the
// road one by one gives; that road then runs from the start.
struct NotTheSameLines {};

// Whether adding up a day's till quantities in any order gives what adding
// them one by one to the line gives: whole numbers, every partial sum exact.
bool sumIsExact(double base, double tillLines, double largest) {
    if (tillLines <= 1) return true;  // one addition, as one by one
    return base == std::trunc(base) && std::fabs(base) + tillLines * largest <= kExactSums;
}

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

// "=" ignores trailing blanks, and so does the ledger's order: rows whose
// dates differ only there stand together.
QString dayOf(const Row& row) { return withoutTrailingBlanks(row[kDate].text()); }

// The product's prices, and whether reading its till lines by number is
// worth trying: the sale number is a whole number no larger than an INTEGER,
// the price has at most two decimals, and in a sample of the lines most days
// keep to one number of digits (a shop that numbers its sales from 1 every
// day would have most of its days read again as text).
struct TillPlan {
    ProductPrices prices;
    bool byNumber = false;
};

TillPlan planTillLines(db::Session& session, const QString& key) {
    db::Query q(session);
    q.setSql(kPricesAndTillSample);
    q.bind(QStringLiteral("key"), searchKey(key));
    q.open();
    TillPlan plan{pricesOn(q, key), false};
    const db::ColumnInfo& saleNo = q.columns()[3];
    const db::ColumnInfo& price = q.columns()[5];
    if (!saleNo.exact || saleNo.decimals != 0 || saleNo.bytes > 4 || !price.exact || price.decimals < 0 ||
        price.decimals > 2)
        return plan;
    int days = 0, mixed = 0;
    for (; !q.eof(); q.next()) {
        if (q.value(2).isNull() && q.value(3).isNull()) continue;  // no till lines
        ++days;
        const auto low = qint64(q.value(3).number()), high = qint64(q.value(4).number());
        if (q.value(3).isNull() || low < 0 || QString::number(low).size() != QString::number(high).size()) ++mixed;
    }
    plan.byNumber = mixed * 4 <= days;
    return plan;
}

// The rows of the reduced ledger, in its order: read by number where that
// holds, and the days where it does not read again as text and put in their
// place (each day's rows, till rows and others, come from one statement, so
// the day is in that statement's order). Too many such days: all as text.
constexpr int kMostDaysReadAgain = 200;

std::vector<Row> reducedRows(db::Session& session, const QString& key, bool byNumber, LedgerRoad& road) {
    road = LedgerRoad::Reduced;
    if (!byNumber) return allRows(session, kReducedLedger, key);
    std::vector<Row> rows;
    try {
        rows = allRows(session, kLedgerByNumber, key);
    } catch (const db::Error&) {
        // E.g. a sale number the server will not multiply: as text, which
        // fails in turn where the failure is not about reading by number.
        return allRows(session, kReducedLedger, key);
    }
    // The days flagged to be read as text, by their dates as read.
    QStringList dates;
    QHash<QString, std::vector<Row>> textDays;
    for (const Row& row : rows)
        if (int(row[kClass].number()) == kTillLine && int(row[kTillPart].number()) == 0 &&
            !textDays.contains(dayOf(row))) {
            textDays.insert(dayOf(row), {});
            dates << row[kDate].text();
        }
    road = LedgerRoad::ReducedByNumber;
    if (dates.isEmpty()) return rows;
    if (dates.size() > kMostDaysReadAgain) {
        road = LedgerRoad::Reduced;
        return allRows(session, kReducedLedger, key);
    }
    Params days;
    for (int i = 0; i < dates.size(); ++i) days.emplace_back(QStringLiteral("day%1").arg(i), dates[i]);
    for (Row& row : allRows(session, reducedLedgerOnDays(int(dates.size())), key, days)) {
        auto day = textDays.find(dayOf(row));
        if (day != textDays.end()) day->push_back(std::move(row));
    }
    for (const std::vector<Row>& day : textDays)
        if (std::none_of(day.begin(), day.end(), [](const Row& r) { return int(r[kClass].number()) == kTillLine; }))
            throw NotTheSameLines{};  // its date did not bind as stored
    std::vector<Row> spliced;
    spliced.reserve(rows.size());
    for (Row& row : rows) {
        auto day = textDays.find(dayOf(row));
        if (day == textDays.end()) {
            spliced.push_back(std::move(row));
        } else if (!day->empty()) {  // the day's first row: the whole day as text, once
            for (Row& r : *day) spliced.push_back(std::move(r));
            day->clear();
        }
    }
    return spliced;
}

// The reduced road: remarks by class, till lines by day.
LedgerRoad fillReduced(db::Session& session, db::ClientTable& table, const QString& key, int costControl) {
    LedgerRoad road = LedgerRoad::Reduced;
    const TillPlan plan = planTillLines(session, key);
    const std::vector<Row> rows = reducedRows(session, key, plan.byNumber, road);
    const ProductPrices& prices = plan.prices;

    FillGuard guard(table);
    table.emptyDataSet();
    int counter = 0;
    db::Query remarkQuery(session);
    RemarkLookup oneByOne(remarkQuery);
    RemarksByClass remarks(session, key, oneByOne);
    MergeTarget merge(table);
    auto remarkOf = [&](int c, const QString& bill) { return remarks.remark(c, bill); };
    // Under a sort a till row merges into the first line of its flag and date
    // in that order, which each merge can change: a day is reduced there only
    // while it has one such line.
    QString openDay;  // flag and date of a day whose last till row is still to come

    for (const Row& row : rows) {
        const int movementClass = int(row[kClass].number());
        const QString flag = row[kFlag].text();
        const QString date = row[kDate].text();
        const db::Value& qty = row[kQty];

        if (movementClass != kTillLine) {
            ++counter;
            table.append();
            table.setField(kQtyField, qty);
            finishLine(table, row, counter, movementClass, prices, costControl, remarkOf);
            if (merge.written(table.recNo(), true) == openDay && merge.sorted()) throw NotTheSameLines{};
            continue;
        }
        // A longer date is cut when stored, and the day's later rows never find its line.
        const db::Value& dateBytes = row[kDateBytes];
        if (dateBytes.isNull() || dateBytes.number() > kDateSize) throw NotTheSameLines{};
        const int part = int(row[kTillPart].number());
        if (part == kLastTill) {
            // Where the day's last till row stands: its sale number and the
            // counter of that moment.
            if (!merge.find(flag, date)) throw NotTheSameLines{};
            table.edit();
            table.setField(kSno, db::Value(qint64(counter)));
            table.setField(kBillField, db::Value(row[kBill].text()));
            table.post();
            merge.written(table.recNo(), false);
            openDay.clear();
            continue;
        }
        if (part != kFirstTill && part != kFirstAndLastTill) throw NotTheSameLines{};
        const double tillLines = row[kTillLines].number();
        const double largest = row[kLargest].number();
        if (merge.sorted() && tillLines > 1 && merge.count(flag, date) > 1) throw NotTheSameLines{};
        const bool merged = merge.find(flag, date);
        if (merged) {
            table.edit();
            const double base = table.field(kQtyField).number();
            if (!sumIsExact(base, tillLines, largest)) throw NotTheSameLines{};
            table.setField(kQtyField, db::Value(base + qty.number()));
        } else {
            if (!sumIsExact(0, tillLines, largest)) throw NotTheSameLines{};
            ++counter;
            table.append();
            table.setField(kQtyField, tillLines > 1 ? db::Value(qty.number()) : qty);  // one null stays null
        }
        finishLine(table, row, counter, movementClass, prices, costControl, remarkOf);
        const QString stored = merge.written(table.recNo(), !merged);
        if (part == kFirstTill) openDay = stored;
    }
    return road;
}

}  // namespace

void defineLedgerTable(db::ClientTable& table) {
    using K = db::Value::Kind;
    table.setFieldDefs({{kSno, K::Integer, 0, {}},
                        {kFlagField, K::Text, 10, {}},
                        {kDateField, K::Text, 10, {}},
                        {kBillField, K::Text, 20, {}},
                        {kQtyField, K::Double, 0, {}},
                        {kSalePriceField, K::Double, 0, {}},
                        {kCostPriceField, K::Double, 0, {}},
                        {kRemarkField, K::Text, 100, {}}});
    table.clearIndexDefs();
    table.addIndexDef({QStringLiteral("IntIndex"), {kSno}, {}, false});
    table.createDataSet();
}

const ColumnLayout& ledgerColumns() {
    static const ColumnLayout layout = {
        {"序", 20}, {"單別", 50}, {"日期", 80}, {"單號", 100}, {"數量", 50}, {"售價", 50}, {"進/銷價", 50, true}, {"備註"},
    };
    return layout;
}

const QString& stockLedgerQueryText() { return kLedger; }

const QString& reducedStockLedgerQueryText() { return kReducedLedger; }

void runStockLedger(db::Session& session, db::ClientTable& table, const QString& key, int costControl) {
    fillStockLedger(session, table, key, costControl);
}

// The reduced road first. Where it cannot vouch for the same lines (a date
// longer than the table keeps, quantities whose sum a double would round
// differently line by line, a sort in force with more than one line of a day
// to merge into) or fails in any way (a statement the server refuses, a
// missing master table), the road one by one runs from the start and ends as
// it always did, errors and the lines saved before them included.
LedgerRoad fillStockLedger(db::Session& session, db::ClientTable& table, const QString& key, int costControl) {
    try {
        return fillReduced(session, table, key, costControl);
    } catch (const NotTheSameLines&) {
    } catch (const db::Error&) {
        // Its own failure or one the road one by one meets too: that road
        // decides which lines stay and what the message says.
    }
    fillStockLedgerOneByOne(session, table, key, costControl);
    return LedgerRoad::OneByOne;
}

// As first written: every till line fetched and merged into its day here, one
// remark look-up per document.
void fillStockLedgerOneByOne(db::Session& session, db::ClientTable& table, const QString& key, int costControl) {
    db::Query ledgerQuery(session);
    db::Query remarkQuery(session);
    ledgerQuery.setSql(kLedger);
    ledgerQuery.clearBindings();
    ledgerQuery.bind(QStringLiteral("key"), searchKey(key));
    ledgerQuery.open();
    const ProductPrices prices = productPrices(session, key);

    FillGuard guard(table);
    table.emptyDataSet();
    int counter = 0;
    RemarkLookup remarks(remarkQuery);
    MergeTarget merge(table);
    auto remarkOf = [&](int c, const QString& bill) { return remarks.remark(c, bill); };

    for (; !ledgerQuery.eof(); ledgerQuery.next()) {
        const int movementClass = int(ledgerQuery.value(kClass).number());
        const QString flag = ledgerQuery.value(kFlag).text();
        const QString date = ledgerQuery.value(kDate).text();
        const db::Value& qty = ledgerQuery.value(kQty);

        bool merged = false;
        if (movementClass == kTillLine) {
            merged = merge.find(flag, date);
            if (merged) {
                table.edit();
                table.setField(kQtyField, db::Value(table.field(kQtyField).number() + qty.number()));
            }
        }
        if (!merged) {
            ++counter;
            table.append();
            table.setField(kQtyField, qty);
        }
        finishLine(table, ledgerQuery.row(), counter, movementClass, prices, costControl, remarkOf);
        merge.written(table.recNo(), !merged);
    }
}

}  // namespace inquiries
