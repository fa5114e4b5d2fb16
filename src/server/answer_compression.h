#pragma once
// gzip for the answers a client accepts it for: JSON, CSV and the page's text
// files, whole or piece by piece as they are streamed. Images, workbooks and
// PDFs are compressed already and leave as they are.
#include "server/http_types.h"

#include <memory>
#include <string>
#include <string_view>

namespace server {

// Whether an Accept-Encoding header takes gzip (named, or "*", without q=0).
bool acceptsGzip(std::string_view acceptEncoding);

// Readies the headers of an answer of this status and body size (-1:
// streamed) for a client that does or does not take gzip: the type is
// checked, Vary is added to every answer whose form depends on it,
// Content-Encoding and an ETag of its own to a compressed one. True when
// the body is to be compressed.
bool encodeAnswer(Headers& headers, int status, long long bodySize, bool clientTakesGzip);

// The whole body, gzipped.
std::string gzipped(std::string_view plain);
// The pieces of `plain`, gzipped as they come: each piece is flushed, so a
// client draws the rows of one piece before the next is made.
std::unique_ptr<BodySource> gzippedBody(std::unique_ptr<BodySource> plain);

// Whether an If-None-Match header names the file's tag, as sent plain or
// gzipped (a weak "W/" form too).
bool tagMatches(std::string_view ifNoneMatch, const std::string& tag);

}  // namespace server
