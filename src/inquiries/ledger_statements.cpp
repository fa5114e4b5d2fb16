#include "inquiries/ledger_statements.h"

#include "inquiries/sale_number_key.h"

#include <QStringList>

namespace inquiries::ledger {

namespace {

// The thirteen branches of the ledger union; %1 takes the columns the reduced
// forms add (empty in the plain form), %2 the till branch. [[TABLE.COLUMN]]
// is a date, read as its day (DayColumns), here and in the till forms.
//
// Order, total so that no road can be told from another by its lines:
//   BILL_DATE, MASTERBILLID (the ledger's own order: texts, as the server compares
//   them), then TP_CLASS, FLAG, V_PRICE, QTY, nulls first as the server puts
//   them. So a till detail line (class 6) comes before a till line (7) of the
//   same sale number, and a document before or after a till line of its
//   number by its class; the till lines of one sale number come by price, so
//   the line a day's till lines merge into shows the highest price of the
//   sale that sorts last. Rows still equal differ in nothing the ledger shows.
const QString kLedgerBranches = QStringLiteral(R"(
SELECT 1 AS TP_CLASS, FLAG, [[INSTORAGE_SUB.BILL_DATE]] AS BILL_DATE, MASTERBILLID, KEYINTIME,
       CAST(QTY + GIVE_QTY AS DOUBLE PRECISION) AS QTY, V_PRICE%1
FROM INSTORAGE_SUB
WHERE PROD_ID = :key
UNION ALL
SELECT 2, FLAG, [[INSTORAGEBK_SUB.BILL_DATE]], MASTERBILLID, KEYINTIME, CAST(-(QTY + GIVE_QTY) AS DOUBLE PRECISION), V_PRICE%1
FROM INSTORAGEBK_SUB
WHERE PROD_ID = :key
UNION ALL
SELECT 3, FLAG, [[SAL_SUB.BILL_DATE]], MASTERBILLID, KEYINTIME, CAST(-QTY AS DOUBLE PRECISION), V_PRICE%1
FROM SAL_SUB
WHERE PROD_ID = :key
UNION ALL
SELECT 4, FLAG, [[SALBK_SUB.BILL_DATE]], MASTERBILLID, KEYINTIME, CAST(QTY AS DOUBLE PRECISION), V_PRICE%1
FROM SALBK_SUB
WHERE PROD_ID = :key
UNION ALL
SELECT 5, CAST('調整' AS VARCHAR(10)), [[CHGQTY_SUB.BILL_DATE]], MASTERBILLID, KEYINTIME,
       CAST(E_QTY AS DOUBLE PRECISION), STD_COST%1
FROM CHGQTY_SUB
WHERE PROD_ID = :key
UNION ALL
SELECT 6, CAST('銷門市' AS VARCHAR(10)), [[a:POS_SUB_DET.SAL_DATE]], CAST(a.SAL_NO AS VARCHAR(20)),
       CAST('999999-000000 000' AS VARCHAR(20)), CAST(-a.T_SALQTY AS DOUBLE PRECISION), b.STD_COST%1
FROM POS_SUB_DET a
  INNER JOIN PRODUCT b ON a.D_PROD_ID = b.PROD_ID
WHERE a.D_PROD_ID = :key
UNION ALL
%2
UNION ALL
SELECT 8, CAST('撥入' AS VARCHAR(10)), [[TRNIN_SUB.BILL_DATE]], MASTERBILLID, KEYINTIME,
       CAST(QTY AS DOUBLE PRECISION), STD_COST%1
FROM TRNIN_SUB
WHERE PROD_ID = :key
UNION ALL
SELECT 9, CAST('撥出' AS VARCHAR(10)), [[TRNOUT_SUB.BILL_DATE]], MASTERBILLID, KEYINTIME,
       CAST(-QTY AS DOUBLE PRECISION), V_PRICE%1
FROM TRNOUT_SUB
WHERE PROD_ID = :key
UNION ALL
SELECT 10, a.FLAG, [[a:SAL_SUB_DET.BILL_DATE]], a.MASTERBILLID, a.KEYINTIME, CAST(-a.T_SALQTY AS DOUBLE PRECISION), b.STD_COST%1
FROM SAL_SUB_DET a
  INNER JOIN PRODUCT b ON a.D_PROD_ID = b.PROD_ID
WHERE a.D_PROD_ID = :key
UNION ALL
SELECT 11, a.FLAG, [[a:SALBK_SUB_DET.BILL_DATE]], a.MASTERBILLID, a.KEYINTIME, CAST(a.T_SALQTY AS DOUBLE PRECISION), b.STD_COST%1
FROM SALBK_SUB_DET a
  INNER JOIN PRODUCT b ON a.D_PROD_ID = b.PROD_ID
WHERE a.D_PROD_ID = :key
UNION ALL
SELECT 12, FLAG, [[ASMPROD_SRCSUB.BILL_DATE]], MASTERBILLID, KEYINTIME, CAST(-RU_QTY AS DOUBLE PRECISION), STD_COST%1
FROM ASMPROD_SRCSUB
WHERE PROD_ID = :key
UNION ALL
SELECT 13, CAST('拆解入庫' AS VARCHAR(10)), [[ASMPROD_TARSUB.BILL_DATE]], MASTERBILLID, KEYINTIME,
       CAST(QTY AS DOUBLE PRECISION), STD_COST%1
FROM ASMPROD_TARSUB
WHERE PROD_ID = :key
ORDER BY 3, 4, 1, 2, 7, 6)");

const QString kReducedColumns = QStringLiteral(
    ", CAST(NULL AS INTEGER) AS TILL_PART, CAST(NULL AS INTEGER) AS TILL_LINES,"
    " CAST(NULL AS DOUBLE PRECISION) AS LARGEST");

// Every till line on its own; %1: the reduced forms' columns, %2: a filter.
const QString kEveryTillLine = QStringLiteral(R"(SELECT 7, CAST('銷門市' AS VARCHAR(10)), [[a:POS_SUB.SAL_DATE]], CAST(a.SAL_NO AS VARCHAR(20)),
       CAST('999999-000000 000' AS VARCHAR(20)), CAST(-a.SAL_QTY AS DOUBLE PRECISION), a.U_PRICE%1
FROM POS_SUB a
  INNER JOIN PRODUCT b ON a.PROD_ID = b.PROD_ID
WHERE a.PROD_ID = :key%2)");

// What a day must hold for its reduction to be what merging its lines one by
// one gives: one text for its date ("=" groups dates that differ in trailing
// blanks, which the merge keeps apart) no longer than the ledger keeps. (One
// PRODUCT row, which the join of the lines one by one needs not to multiply
// them, the plan checks once.) Each form adds what its own figures need.
// %1: the figures' alias.
const QString kDayHolds = QStringLiteral(
    "%1.LONGEST = OCTET_LENGTH(%1.SAL_DATE) AND %1.LONGEST <= 10\n"
    "                   AND %1.SAL_DATE NOT LIKE '% '");

// The aggregates of every reduced form: %1 takes its own. A figure costs the
// server an evaluation per till line, so each form asks for no more than it
// needs (and nothing twice); the join with PRODUCT that the lines one by one
// make, the plan stands for (it found one row), as a subquery here would be
// asked again for every line.
const QString kTillAggregates = QStringLiteral(R"(SELECT [[a:POS_SUB.SAL_DATE]] AS SAL_DATE,%1
                         COUNT(*) AS TILL_LINES,
                         MAX(OCTET_LENGTH([[a:POS_SUB.SAL_DATE]])) AS LONGEST,
                         MAX(IIF(a.SAL_QTY <> TRUNC(a.SAL_QTY), 1E300, ABS(a.SAL_QTY))) AS LARGEST
                  FROM POS_SUB a
                  WHERE a.PROD_ID = :key
                  GROUP BY [[a:POS_SUB.SAL_DATE]])");

// One day reduced, as an example. The till lines of 2009/05/01, as
// (SAL_NO, SAL_QTY, U_PRICE): (9, 1, 40), (10, 2, 45), (10, 1, -10). As text
// "10" sorts before "9", so the road one by one starts the day's line at the
// first "10" and ends with the quantity -4 and the sale number and price of
// the last line, "9" at 40. The day's figures: FIRST_NO and LAST_NO stand for
// "10" and "9", QTY 4, U_PRICE 40, TILL_LINES 3, IN_ORDER 1; the branch
// gives two rows,
//   7, 銷門市, 2009/05/01, '10', ..., -4, 40, TILL_PART 1, TILL_LINES 3, ...
//   7, 銷門市, 2009/05/01, '9',  ..., -4, 40, TILL_PART 2, TILL_LINES 3, ...
// which the union's order puts where "10" and "9" stand among the day's
// documents: the merge adds -4 at the first, and at the second gives the line
// its sno and the sale number "9" (ledger_merge.cpp).
//
// The reduced till branch around a day's figures t (SAL_DATE, FIRST_NO,
// LAST_NO, QTY, U_PRICE, IN_ORDER, TILL_LINES, LARGEST): a day comes as two
// rows, TILL_PART 1 where its first till line stands and 2 where its last one
// stands (3: one row for both, one sale number), or as one row 0 when it is
// not in order. %1: the sale number's text, %2: the figures. (The join on
// an equality lets the server hash the three rows of k once rather than read
// them again for every day.)
const QString kReducedTill = QStringLiteral(R"(SELECT 7, CAST('銷門市' AS VARCHAR(10)), t.SAL_DATE,
       %1,
       CAST('999999-000000 000' AS VARCHAR(20)), CAST(t.QTY AS DOUBLE PRECISION), t.U_PRICE,
       IIF(t.IN_ORDER = 0, 0, IIF(t.FIRST_NO = t.LAST_NO, 3, k.PART)), t.TILL_LINES, t.LARGEST
FROM (%2) t
  INNER JOIN (SELECT 1 AS ROWS_OF_DAY, 1 AS PART
              FROM RDB$DATABASE
              UNION ALL
              SELECT 2, 1
              FROM RDB$DATABASE
              UNION ALL
              SELECT 2, 2
              FROM RDB$DATABASE) k ON k.ROWS_OF_DAY = IIF(t.IN_ORDER = 1 AND t.FIRST_NO <> t.LAST_NO, 2, 1))");

// As text: the first and last sale number as text; the price where the day
// has one (or none), else the day is read line by line. A sale number with
// trailing blanks (equal to another as the server compares, not as shown)
// sends its day there too.
const QString kDayAsText = QStringLiteral(R"(SELECT h.SAL_DATE, h.FIRST_NO, h.LAST_NO, -h.QTY AS QTY, h.TILL_LINES, h.LARGEST,
             IIF(h.PRICED = 0, NULL, h.HI_PRICE) AS U_PRICE,
             IIF(%1
                   AND h.NUMBERED = h.TILL_LINES AND h.BLANKS = 0
                   AND (h.PRICED = 0 OR (h.PRICED = h.TILL_LINES AND h.LO_PRICE = h.HI_PRICE)),
                 1, 0) AS IN_ORDER
      FROM (%2) h)");

const QString kTextAggregates = QStringLiteral(R"(
                         MIN(CAST(a.SAL_NO AS VARCHAR(20))) AS FIRST_NO,
                         MAX(CAST(a.SAL_NO AS VARCHAR(20))) AS LAST_NO,
                         MAX(IIF(CAST(a.SAL_NO AS VARCHAR(20)) LIKE '% ', 1, 0)) AS BLANKS,
                         SUM(CAST(a.SAL_QTY AS DOUBLE PRECISION)) AS QTY,
                         COUNT(a.SAL_NO) AS NUMBERED,
                         COUNT(a.U_PRICE) AS PRICED,
                         MIN(a.U_PRICE) AS LO_PRICE,
                         MAX(a.U_PRICE) AS HI_PRICE,)");

// By number: the sale number becomes a number that orders as its text does
// (LEX), and the price rides below it in one key, LEX * M + price, so that a
// day's largest key is the sale number that sorts last as text with its
// highest price, as the ledger's order has them; the smallest LEX is the
// first (sale_number_key.cpp, with one day worked through). Where a day's
// numbers keep to one length, as running numbers do but on a few days, the
// number itself is its LEX. A number of more digits than the form holds, a
// negative one, a line without a sale number or price, or a price the key
// does not hold exactly shows in the day's figures and sends the day to be
// read line by line.

// A day's figures by number, read from the inside out: h, the day's
// aggregates (KEYED counts the lines with a sale number and a price the key
// holds: one condition a line, where a count and a range of the prices took
// three); m adds its largest LEX; then the figures kReducedTill takes, with
// FIRST_NO and LAST_NO as LEXes, turned into sale numbers only where a row
// shows one. %1 what the day holds, %2 the LEXes in range, %3 the price from
// the key's remainder, %4 the largest LEX from the largest key, %5 h.
const QString kDayByNumber = QStringLiteral(R"(SELECT m.SAL_DATE, -m.QTY AS QTY, m.TILL_LINES, m.LARGEST,
             IIF(%1
                   AND m.KEYED = m.TILL_LINES AND m.LO_LEX >= 0 AND %2, 1, 0) AS IN_ORDER,
             m.LO_LEX AS FIRST_NO,
             m.HI_LEX AS LAST_NO,
             CAST(%3 AS TYPE OF COLUMN POS_SUB.U_PRICE) AS U_PRICE
      FROM (SELECT h.*, %4 AS HI_LEX
            FROM (%5) h) m)");

// %1 LEX, %2 LEX * M, %3 the price in the key, %4 the line is keyed.
const QString kKeyAggregates = QStringLiteral(R"(
                         MIN(%1) AS LO_LEX,
                         MAX(%2 + %3) AS HI_KEY,
                         COUNT(IIF(%4, a.SAL_NO, NULL)) AS KEYED,
                         SUM(a.SAL_QTY) AS QTY,)");

QString dayByNumber(const NumberForm& form) {
    const PriceTerms p = priceTermsOf(form.price);
    const bool dialect1 = form.price == PriceKey::Cents;
    const bool oneLength = form.digits == 0;
    const QString suffix = dialect1 ? QStringLiteral("e0") : QString();  // dialect 1: doubles
    const QString modulus = QString::number(p.modulus) + suffix, half = QString::number(p.modulus / 2) + suffix;
    const QString n = QStringLiteral("a.SAL_NO");
    const QString lex = oneLength ? n : lexTimes(n, form.digits, 1, suffix);
    const QString lexTimesModulus = oneLength ? QStringLiteral("%1 * %2").arg(n, modulus)
                                              : lexTimes(n, form.digits, p.modulus, suffix);
    // A whole number (dialect 3: exact arithmetic to the end).
    QString hiLex = QStringLiteral("FLOOR((h.HI_KEY + %1) / %2)").arg(half, modulus);
    if (!dialect1) hiLex = QStringLiteral("CAST(%1 AS BIGINT)").arg(hiLex);
    // A number past the lengths the LEX holds (in cents, past 2^30) comes out
    // larger than any it holds. Where the numbers keep to one length, the
    // day's first and last must (the last as the column's type: in dialect 1
    // the key is a double).
    QString inRange;
    if (!oneLength) inRange = QStringLiteral("m.HI_LEX < 1000000000");  // 10^8 and more: at least 10^9
    else
        inRange = QStringLiteral("%1CHAR_LENGTH(CAST(m.LO_LEX AS VARCHAR(20))) = "
                                 "CHAR_LENGTH(CAST(CAST(m.HI_LEX AS TYPE OF COLUMN POS_SUB.SAL_NO) AS VARCHAR(20)))")
                      .arg(dialect1 ? QStringLiteral("m.HI_LEX < 1073741824 AND ") : QString());
    const QString price = QString::fromLatin1(p.toPrice).arg(QStringLiteral("m.HI_KEY - m.HI_LEX * %1").arg(modulus));
    const QString aggregates = kKeyAggregates.arg(lex, lexTimesModulus, QLatin1String(p.inKey), QLatin1String(p.keyed));
    return kDayByNumber.arg(kDayHolds.arg(QLatin1Char('m')), inRange, price, hiLex, kTillAggregates.arg(aggregates));
}

QString ledgerWithTill(const DayColumns& days, const QString& columns, const QString& till) {
    return days.inStatement(kLedgerBranches.arg(columns, till));
}

}  // namespace

QString ledgerOneByOne(const DayColumns& days) {
    return ledgerWithTill(days, QString(), kEveryTillLine.arg(QString(), QString()));
}

QString ledgerByNumber(const NumberForm& form, const DayColumns& days) {
    const QString lex = QStringLiteral("IIF(k.PART = 2, t.LAST_NO, t.FIRST_NO)");
    return ledgerWithTill(
        days, kReducedColumns,
        kReducedTill.arg(QStringLiteral("CAST(CAST(%1 AS TYPE OF COLUMN POS_SUB.SAL_NO) AS VARCHAR(20))").arg(form.digits == 0 ? lex : saleNumberOfLex(lex, form.digits)),
                         dayByNumber(form)));
}

QString ledgerAsText(const DayColumns& days) {
    return ledgerWithTill(
        days, kReducedColumns,
        kReducedTill.arg(QStringLiteral("CAST(IIF(k.PART = 2, t.LAST_NO, t.FIRST_NO) AS VARCHAR(20))"),
                         kDayAsText.arg(kDayHolds.arg(QLatin1Char('h')), kTillAggregates.arg(kTextAggregates))));
}

// An undated day is read as one: a bound text never equals a null.
QString ledgerOnDays(int dayCount, bool undated, const DayColumns& days) {
    QStringList conditions;
    if (dayCount > 0) {
        QStringList names;
        for (int i = 0; i < dayCount; ++i) names << QStringLiteral(":day%1").arg(i);
        conditions << QStringLiteral("[[a:POS_SUB.SAL_DATE]] IN (%1)").arg(names.join(QStringLiteral(", ")));
    }
    if (undated) conditions << QStringLiteral("a.SAL_DATE IS NULL");
    const QString filter = QStringLiteral("\n  AND (%1)").arg(conditions.join(QStringLiteral(" OR ")));
    const QString oneLine = QStringLiteral(", 4, 1, CAST(NULL AS DOUBLE PRECISION)");
    return ledgerWithTill(days, kReducedColumns, kEveryTillLine.arg(oneLine, filter));
}

const QString& productPrices() {
    static const QString text = QStringLiteral(R"(
SELECT PSALE_PRICE, STD_COST
FROM PRODUCT
WHERE PROD_ID = :key)");
    return text;
}

// With the lowest and highest sale number of each day in a sample of the
// till lines (the first few thousand in the order of the product index, so
// that the server walks those entries only); the columns keep their types.
QString pricesAndTillSample(const DayColumns& days) {
    return days.inStatement(QStringLiteral(R"(
SELECT p.PSALE_PRICE, p.STD_COST, s.LO_NO, s.U_PRICE, s.HI_NO,
       (SELECT COUNT(*) FROM PRODUCT c WHERE c.PROD_ID = :key) AS PRODUCTS
FROM PRODUCT p
  LEFT JOIN (SELECT x.SAL_DATE, MIN(x.SAL_NO) AS LO_NO, MAX(x.SAL_NO) AS HI_NO, MIN(x.U_PRICE) AS U_PRICE
             FROM (SELECT FIRST 3000 [[a:POS_SUB.SAL_DATE]] AS SAL_DATE, a.SAL_NO, a.U_PRICE
                   FROM POS_SUB a
                   WHERE a.PROD_ID = :key
                   ORDER BY a.PROD_ID) x
             GROUP BY x.SAL_DATE) s ON 1 = 1
WHERE p.PROD_ID = :key)"));
}

namespace {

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

}  // namespace

QString remarkOfDocument(int movementClass) {
    const RemarkSource& r = kRemarkSources[movementClass - 1];
    return QStringLiteral("SELECT %1, %2\nFROM %3\nWHERE MASTERBILLID = :bill")
        .arg(QLatin1String(r.id), QLatin1String(r.name), QLatin1String(r.master));
}

// A document without a master row comes with empty names.
const QString& remarksOfAllClasses() {
    static const QString text = [] {
        QStringList branches;
        for (int c = 1; c <= 4; ++c) {
            const RemarkSource& r = kRemarkSources[c - 1];
            branches << QStringLiteral("SELECT %1 AS TP_CLASS, s.MASTERBILLID, m.%2 AS ID, m.%3 AS NAME\n"
                                       "FROM (SELECT DISTINCT MASTERBILLID\n"
                                       "      FROM %4\n"
                                       "      WHERE PROD_ID = :key AND MASTERBILLID IS NOT NULL) s\n"
                                       "  LEFT JOIN %5 m ON m.MASTERBILLID = s.MASTERBILLID")
                            .arg(c)
                            .arg(QLatin1String(r.id), QLatin1String(r.name), QLatin1String(r.lines),
                                 QLatin1String(r.master));
        }
        return branches.join(QStringLiteral("\nUNION ALL\n"));
    }();
    return text;
}

}  // namespace inquiries::ledger
