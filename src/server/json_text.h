#pragma once
// Small JSON pieces for answers written piece by piece, and the server's
// error answer: {"error": "…"} with the status.
#include "server/http_types.h"

#include <QString>

#include <string>

namespace server {

// A JSON string literal, quotes included (UTF-8).
std::string jsonString(const QString& text);
std::string jsonString(const std::string& utf8);

// An answer of JSON text (Cache-Control: no-store).
HttpResponse jsonResponse(int status, std::string json);
// {"error": message} with the status; message in the clerk's words.
HttpResponse errorResponse(int status, const QString& message);

}  // namespace server
