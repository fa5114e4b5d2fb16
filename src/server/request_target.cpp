/*
 * Splits a request target into a decoded path and query pairs, and checks Host headers.
 * parseTarget cuts the raw text at its separators first and decodes each piece afterwards, so an
 * escaped separator stays part of its name or value. One piece that cannot be decoded rejects the
 * whole target. The parser lets repeated and unknown names through; unexpected is what reports
 * them, while value simply returns the first match.
 */
#include "server/request_target.h"

#include <QStringList>

namespace server {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoded text; '+' is a space in a query. nullopt for a broken
// escape, bytes that are not UTF-8, or a control character.
std::optional<QString> decoded(std::string_view part, bool query) {
    std::string bytes;
    bytes.reserve(part.size());
    for (size_t i = 0; i < part.size(); ++i) {
        const char c = part[i];
        if (c == '%') {
            // For "%4a" hi is 4 and lo is 10, giving 74, the letter J. An escape cut short by the
            // end of the part counts as -1 and is refused.
            const int hi = i + 1 < part.size() ? hexDigit(part[i + 1]) : -1;
            const int lo = i + 2 < part.size() ? hexDigit(part[i + 2]) : -1;
            if (hi < 0 || lo < 0) return std::nullopt;
            bytes += char(hi * 16 + lo);
            i += 2;
        } else {
            bytes += (query && c == '+') ? ' ' : c;
        }
    }
    const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    // fromUtf8 replaces invalid bytes instead of failing, so the text is turned back and must give
    // the same bytes.
    if (text.toUtf8() != QByteArray(bytes.data(), qsizetype(bytes.size()))) return std::nullopt;
    for (const QChar ch : text)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f) return std::nullopt;
    return text;
}

}  // namespace

std::optional<QString> RequestTarget::value(const QString& name) const {
    for (const auto& [k, v] : query)
        if (k == name) return v;
    return std::nullopt;
}

std::optional<RequestTarget::Unexpected> RequestTarget::unexpected(const QStringList& known) const {
    QStringList seen;
    for (const auto& [k, v] : query) {
        // Unknown is tested before repeated, so an unknown name given twice is reported as
        // unknown, at its first place.
        if (!known.contains(k)) return Unexpected{k, false};
        if (seen.contains(k)) return Unexpected{k, true};
        seen << k;
    }
    return std::nullopt;
}

std::optional<RequestTarget> parseTarget(const std::string& target) {
    if (target.empty() || target[0] != '/') return std::nullopt;
    const size_t mark = target.find('?');
    const std::string_view whole(target);
    RequestTarget out;
    // Without a '?' mark is npos, and substr then takes the whole target. A '+' in the path stays
    // a plus.
    const std::optional<QString> path = decoded(whole.substr(0, mark), false);
    if (!path) return std::nullopt;
    out.path = *path;
    if (mark == std::string::npos) return out;
    std::string_view rest = whole.substr(mark + 1);
    while (!rest.empty()) {
        const size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        // Empty pairs are skipped, so "a=1&&b=2" gives two parameters.
        if (pair.empty()) continue;
        // The first '=' splits: "a=b=c" gives the name a and the value "b=c". A name without '='
        // gets an empty value, not an absent one.
        const size_t eq = pair.find('=');
        const std::optional<QString> name = decoded(pair.substr(0, eq), true);
        const std::optional<QString> value =
            decoded(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1), true);
        if (!name || !value) return std::nullopt;
        out.query.emplace_back(*name, *value);
    }
    return out;
}

bool validHostHeader(const std::string& host) {
    if (host.empty() || host.size() > 255) return false;
    size_t end = host.size();
    const size_t colon = host.rfind(':');
    const bool bracketed = host[0] == '[';
    // The last colon starts a port unless it lies inside brackets. In "[::1]" it follows another
    // colon, so the whole text is the name; in "[::1]:8080" it follows ']' and the port is cut
    // off.
    if (colon != std::string::npos && (!bracketed || (colon > 0 && host[colon - 1] == ']'))) {
        const std::string port = host.substr(colon + 1);
        if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
        end = colon;
    }
    const std::string name = host.substr(0, end);
    // From index 1 on, the first character outside the address set must be the closing bracket at
    // the very end; a second bracket or a zone suffix fails.
    if (bracketed)
        return name.size() > 2 && name.back() == ']' &&
               name.find_first_not_of("0123456789abcdefABCDEF:.", 1) == name.size() - 1;
    return !name.empty() &&
           name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") == std::string::npos;
}

}  // namespace server
