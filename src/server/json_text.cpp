/*
 * Builds JSON answers as plain strings: text is escaped into a quoted literal, the literal set
 * into a body, and the body wrapped in a response with its status and headers.
 */
#include "server/json_text.h"

namespace server {

std::string jsonString(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

std::string jsonString(const QString& text) { return jsonString(text.toStdString()); }

HttpResponse jsonResponse(int status, std::string json) {
    HttpResponse r;
    r.status = status;
    r.headers = {{"Content-Type", "application/json; charset=utf-8"}, {"Cache-Control", "no-store"}};
    r.body = std::move(json);
    return r;
}

HttpResponse errorResponse(int status, const QString& message) {
    return jsonResponse(status, "{\"error\":" + jsonString(message) + "}\n");
}

}  // namespace server
