#include "inquiries/sale_number_key.h"

#include <functional>

namespace inquiries::ledger {

// LEX, for the numbers of up to D digits (2, 4 or 8) a day may hold: a number
// n of d digits becomes
//     LEX = n * 10^(9 - d) - (D - d),
// its digits padded with zeros to nine, less the digits it has fewer than D,
// so that a number comes just before the longer ones that begin with it. As
// text "10" < "5" < "50" < "6"; with D = 2 their LEXes are 100000000,
// 499999999, 500000000, 599999999. Going back, LEX's last digit tells D - d
// (0 where it is 0, else 10 less it), and n = (LEX + D - d) / 10^(9 - d).
//
// One day by number, D = 2, a decimal price (M = 20000000), its till lines as
// (SAL_NO, price): (9, 40), (10, 45), (10, -10). LEXes 899999999 and
// 100000000, keys 899999999 * M + 40, 100000000 * M + 45, 100000000 * M - 10.
// The day's largest key gives LAST_NO = FLOOR((key + M / 2) / M) = 899999999,
// the sale number 9, and its price key - LAST_NO * M = 40; the smallest LEX,
// FIRST_NO = 100000000, the sale number 10.

namespace {

// The term of the digit count d of `n` among fewest..most, found by halving:
// one comparison a step, so the longest numbers (the most common) take few.
// For D = 4:
//     IIF(n < 100, IIF(n < 10, <d = 1>, <d = 2>), IIF(n < 1000, <d = 3>, <d = 4>))
QString byDigitCount(const QString& n, int fewest, int most, const std::function<QString(int)>& termOf) {
    if (fewest == most) return termOf(most);
    const int middle = (fewest + most) / 2;
    return QStringLiteral("IIF(%1 < 1%2, %3, %4)")
        .arg(n, QString(middle, QLatin1Char('0')), byDigitCount(n, fewest, middle, termOf),
             byDigitCount(n, middle + 1, most, termOf));
}

}  // namespace

// LEX * times in one term per digit count, which spares the server a
// multiplication per line.
QString lexTimes(const QString& n, int longest, qint64 times, const QString& suffix) {
    return byDigitCount(n, 1, longest, [&](int digits) {
        qint64 factor = times;
        for (int i = digits; i < 9; ++i) factor *= 10;
        QString term = QStringLiteral("%1 * %2%3").arg(n).arg(factor).arg(suffix);
        if (digits < longest) term += QStringLiteral(" - %1%2").arg((longest - digits) * times).arg(suffix);
        return term;
    });
}

QString saleNumberOfLex(const QString& lex, int longest) {
    const QString fewer = QStringLiteral("IIF(MOD(%1, 10) = 0, 0, 10 - MOD(%1, 10))").arg(lex);
    return QStringLiteral("(%1 + %2) / POWER(10e0, 9 - %3 + %2)").arg(lex, fewer, QString::number(longest));
}

// The price in the key: as stored where it is a decimal of up to four places
// (dialect 3: exact arithmetic; an overflow fails the statement and the road
// goes as text); a double as the decimal of two places it must equal; in
// dialect 1 (no exact 64-bit arithmetic) in cents, in a double below 2^53,
// where it equals the decimal of two places (NUMERIC(9,2) is exact there; the
// server turns c/100 into the double c / 100e0 is, so the cents hold it).
// Within (-M / 2, M / 2) the key keeps the order of (LEX, price).
PriceTerms priceTermsOf(PriceKey key) {
    switch (key) {
    case PriceKey::Decimal:
        return {"a.U_PRICE", "ABS(a.U_PRICE) < 10000000", 20000000, "%1"};
    case PriceKey::DoubleAsDecimal:
        return {"CAST(a.U_PRICE AS NUMERIC(18,2))",
                "ABS(a.U_PRICE) < 10000000 AND a.U_PRICE = CAST(a.U_PRICE AS NUMERIC(18,2))", 20000000, "%1"};
    case PriceKey::Cents:
        break;
    }
    return {"CAST(a.U_PRICE * 100 AS INTEGER)", "ABS(a.U_PRICE) < 41943 AND a.U_PRICE = CAST(a.U_PRICE AS NUMERIC(9,2))",
            8388608, "(%1) / 100e0"};
}

}  // namespace inquiries::ledger
