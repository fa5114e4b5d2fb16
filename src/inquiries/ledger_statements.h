#pragma once
// The statements of the stock ledger: the union of the thirteen movement
// classes in one total order, its till branch in the forms the roads read,
// the product's prices and the remarks of the document classes.
#include "inquiries/day_columns.h"

#include <QString>

namespace inquiries::ledger {

// Columns of every form of the union, in order. The reduced forms add the
// last three; the plain form stops at the price.
enum Column { kClass, kFlag, kDate, kBill, kKeyInTime, kQty, kPrice, kTillPart, kTillLines, kLargest };

// What a till row of a reduced form stands for.
enum TillPart {
    kFlaggedDay = 0,        // a day the reduction does not vouch for: read it again line by line
    kFirstTill = 1,         // where the day's first till line stands
    kLastTill = 2,          // where its last one stands
    kFirstAndLastTill = 3,  // both, one sale number
    kOneTillLine = 4,       // one till line as stored
};

constexpr int kTillLine = 7;  // TP_CLASS of the till lines

// Every statement reads the date columns as days (see DayColumns).

// The plain union, every till line on its own, in the total order.
QString ledgerOneByOne(const DayColumns& days);
// How the reduction by number holds a day's last sale number and its price:
// the price as a decimal (dialect 3, a fixed-point price of up to four
// places), a double as the decimal of two places it must equal (dialect 3),
// or in cents (dialect 1); the sale number as it is (digits 0: the form for
// numbers that keep to one length on most days) or in an order of its text
// for numbers of up to `digits` digits (2, 4 or 8).
enum class PriceKey { Decimal, DoubleAsDecimal, Cents };
struct NumberForm {
    PriceKey price = PriceKey::Decimal;
    int digits = 0;
};

// Till lines reduced per day with the sale number read as a number (a
// whole-number column) or as text (any column).
QString ledgerByNumber(const NumberForm& form, const DayColumns& days);
QString ledgerAsText(const DayColumns& days);
// Every till line of the days bound as :day0, :day1, ... (and of the undated
// day), the other classes whole.
QString ledgerOnDays(int dayCount, bool undated, const DayColumns& days);

// PSALE_PRICE, STD_COST of the product; and once more, each row with the
// lowest and highest sale number (columns 2 and 4) and the lowest price
// (column 3) of one day of a sample of its till lines, and how many PRODUCT
// rows have its key (column 5).
const QString& productPrices();
QString pricesAndTillSample(const DayColumns& days);

// The remark of one document of class 1 to 4 (":bill"), and those of every
// document of the product's lines in one statement: TP_CLASS, MASTERBILLID, ID, NAME.
QString remarkOfDocument(int movementClass);
const QString& remarksOfAllClasses();

}  // namespace inquiries::ledger
