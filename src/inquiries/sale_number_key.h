#pragma once
// The key in which the reduction by number keeps a day's last till line: its
// sale number as a number that orders as the number's text does (LEX), and
// its price below it, LEX * M + price. The SQL expressions that build the key
// from a line and read the sale number and price back from it.
#include "inquiries/ledger_statements.h"

#include <QString>

namespace inquiries::ledger {

struct PriceTerms {
    const char* inKey;    // a line's price as the key holds it
    const char* keyed;    // the price lies in (-M / 2, M / 2) and the key holds it exactly
    qint64 modulus;       // M
    const char* toPrice;  // the key's remainder back to the price (%1: the remainder)
};
PriceTerms priceTermsOf(PriceKey key);

// LEX * times of the whole number `n` for numbers of up to `longest` digits;
// `suffix` ("e0" in dialect 1) makes the constants doubles.
QString lexTimes(const QString& n, int longest, qint64 times, const QString& suffix);
// The sale number a LEX of numbers of up to `longest` digits holds.
QString saleNumberOfLex(const QString& lex, int longest);

}  // namespace inquiries::ledger
