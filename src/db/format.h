#pragma once
// Number texts as the window shows them. One place for every format.
#include <QString>

namespace db {

// Fixed decimals ("%.2f", "%.3f", "%.f"): a value exactly halfway rounds away
// from zero (0.125 -> "0.13", 2.5 -> "3"), a result that rounds to zero has no
// minus sign, no thousands separator.
QString formatFixed(double value, int decimals);

// Shortest general form with up to 15 significant digits ("%.15g"), never "-0".
QString formatNumber(double value);

// A text read as a number the way the data layer reads it: surrounding spaces
// ignored, "." as the decimal point. Returns false when the text is no number.
bool parseNumber(const QString& text, double& out);

// Whole-number text to a signed 32-bit integer; false for anything else
// (the empty text, fractions, out of range).
bool parseInt32(const QString& text, int& out);

}  // namespace db
