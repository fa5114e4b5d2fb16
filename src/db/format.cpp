#include "db/format.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace db {

QString formatFixed(double value, int decimals) {
    if (!std::isfinite(value)) return QString::number(value);
    // glibc prints the exact binary value; we round its digit string ourselves
    // so that an exact tie goes away from zero rather than to even.
    constexpr int kGuard = 40;
    const int digitsAfter = decimals + kGuard;
    std::string exact(512 + digitsAfter, '\0');
    const int n = std::snprintf(exact.data(), exact.size(), "%.*f", digitsAfter, std::fabs(value));
    exact.resize(size_t(n));
    const size_t dot = exact.find('.');
    std::string intPart = exact.substr(0, dot);
    std::string frac = exact.substr(dot + 1);
    std::string digits = intPart + frac.substr(0, size_t(decimals));
    const bool roundUp = frac[size_t(decimals)] >= '5';
    if (roundUp) {
        int i = int(digits.size()) - 1;
        while (i >= 0 && digits[size_t(i)] == '9') digits[size_t(i--)] = '0';
        if (i < 0) digits.insert(digits.begin(), '1');
        else ++digits[size_t(i)];
    }
    const size_t intLen = digits.size() - size_t(decimals);
    std::string out = digits.substr(0, intLen);
    if (decimals > 0) {
        // Appended in place: `"." + digits.substr(...)` draws a false -Wrestrict from GCC 12 at -O3.
        out.push_back('.');
        out.append(digits, intLen, std::string::npos);
    }
    const bool allZero = digits.find_first_not_of('0') == std::string::npos;
    if (value < 0 && !allZero) out.insert(out.begin(), '-');
    return QString::fromStdString(out);
}

QString formatNumber(double value) {
    if (value == 0) return QStringLiteral("0");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return QString::fromLatin1(buf);
}

bool parseNumber(const QString& text, double& out) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    bool ok = false;
    const double v = t.toDouble(&ok);  // C locale: "." decimal point, no separators
    if (!ok) return false;
    out = v;
    return true;
}

bool parseInt32(const QString& text, int& out) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok) return false;
    out = v;
    return true;
}

}  // namespace db
