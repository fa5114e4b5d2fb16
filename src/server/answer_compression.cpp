/*
 * Decides whether an answer goes out gzipped and does the compressing. acceptsGzip reads the
 * client's header; encodeAnswer takes such a verdict, adjusts the headers and returns whether the
 * body must be compressed. gzipped then does a whole body at once and gzippedBody a stream piece
 * by piece, both through Deflater. tagMatches knows the gzip tag that encodeAnswer makes as well
 * as the plain one, so a client holding either is recognised.
 */
#include "server/answer_compression.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace server {

namespace {

// Below this a whole answer gains less than gzip's own head and tail.
constexpr long long kSmallestCompressed = 200;
// The ETag of a file sent gzipped: another representation, another tag.
constexpr std::string_view kGzipTagSuffix = "-gzip";

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool compressibleType(std::string_view contentType) {
    // Parameters are cut off first: "text/html; charset=utf-8" is judged as "text/html".
    const std::string type = lower(contentType.substr(0, contentType.find(';')));
    return type.rfind("text/", 0) == 0 || type == "application/json" || type == "application/manifest+json" ||
           type == "image/svg+xml" || type == "application/javascript";
}

std::string* headerOf(Headers& headers, std::string_view name) {
    for (auto& [n, v] : headers)
        if (lower(n) == lower(name)) return &v;
    return nullptr;
}

// One gzip stream per object: after a Z_FINISH it takes no more input. It is not copied because
// zlib's state points back at z_.
class Deflater {
public:
    Deflater() {
        // windowBits 15 + 16: a gzip wrapper, as browsers and curl take it.
        if (deflateInit2(&z_, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("zlib could not start a gzip stream");
    }
    ~Deflater() { deflateEnd(&z_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Appends to `out` what `in` gives under the flush mode.
    void deflate(std::string_view in, int flush, std::string& out) {
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z_.avail_in = uInt(in.size());
        for (;;) {
            const size_t at = out.size();
            const size_t room = std::max<size_t>(16 * 1024, in.size() / 4);
            out.resize(at + room);
            z_.next_out = reinterpret_cast<Bytef*>(out.data() + at);
            z_.avail_out = uInt(room);
            const int rc = ::deflate(&z_, flush);
            out.resize(at + room - z_.avail_out);
            if (rc == Z_STREAM_END) return;
            // Z_BUF_ERROR only says that no progress was possible, for instance when the round
            // before filled the buffer exactly and nothing was left; the stream stays usable.
            if (rc != Z_OK && rc != Z_BUF_ERROR) throw std::runtime_error("zlib failed to compress an answer");
            // A full buffer may mean pending output, so a flush is complete only once room is left
            // over. Z_FINISH goes on until Z_STREAM_END.
            if (z_.avail_out != 0 && z_.avail_in == 0 && flush != Z_FINISH) return;
        }
    }

private:
    z_stream z_{};
};

class GzipBody : public BodySource {
public:
    explicit GzipBody(std::unique_ptr<BodySource> plain) : plain_(std::move(plain)) {}
    bool next(std::string& piece) override {
        piece.clear();
        if (done_) return false;
        read_.clear();
        const bool more = plain_->next(read_);
        // The sync flush lets the client unpack each piece on arrival. The last piece comes
        // together with false: it holds any final plain bytes and the gzip trailer, so the caller
        // must send it even then.
        deflater_.deflate(read_, more ? Z_SYNC_FLUSH : Z_FINISH, piece);
        done_ = !more;
        return more;
    }

private:
    std::unique_ptr<BodySource> plain_;
    Deflater deflater_;
    std::string read_;
    bool done_ = false;
};

}  // namespace

bool acceptsGzip(std::string_view acceptEncoding) {
    std::string_view rest = acceptEncoding;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        std::string_view item = trimmed(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const size_t semicolon = item.find(';');
        const std::string coding = lower(trimmed(item.substr(0, semicolon)));
        // The first gzip or * item decides. In "br, gzip;q=0.5", br is passed over and the 5 shows
        // a weight above zero, so the answer is true; "gzip;q=0.000" has only zeros and gives
        // false.
        if (coding != "gzip" && coding != "*") continue;
        if (semicolon != std::string_view::npos) {
            std::string q = lower(trimmed(item.substr(semicolon + 1)));
            q.erase(std::remove(q.begin(), q.end(), ' '), q.end());
            if (q.rfind("q=0", 0) == 0 && q.find_first_not_of("q=0.") == std::string::npos) return false;
        }
        return true;
    }
    return false;
}

bool encodeAnswer(Headers& headers, int status, long long bodySize, bool clientTakesGzip) {
    const std::string* type = headerOf(headers, "Content-Type");
    if (!type || !compressibleType(*type) || headerOf(headers, "Content-Encoding")) return false;
    // Added even when the plain form goes out, since a cache must keep the two forms apart.
    headers.emplace_back("Vary", "Accept-Encoding");
    if (!clientTakesGzip) return false;
    std::string* tag = headerOf(headers, "ETag");
    // A negative size passes whatever the length turns out to be. A tagged answer is gzipped even
    // below 200 bytes, because a later 304 gets the gzip tag without a look at the size; a
    // 150-byte answer without a tag stays plain.
    const bool compress = status == 200 && bodySize != 0 && (bodySize < 0 || bodySize >= kSmallestCompressed || tag);
    // A 304 names the tag the client holds: the gzipped one.
    if (tag && (compress || status == 304) && tag->size() >= 2 && tag->back() == '"')
        tag->insert(tag->size() - 1, kGzipTagSuffix);
    if (compress) headers.emplace_back("Content-Encoding", "gzip");
    return compress;
}

std::string gzipped(std::string_view plain) {
    Deflater d;
    std::string out;
    out.reserve(plain.size() / 4 + 64);
    d.deflate(plain, Z_FINISH, out);
    return out;
}

std::unique_ptr<BodySource> gzippedBody(std::unique_ptr<BodySource> plain) {
    return std::make_unique<GzipBody>(std::move(plain));
}

// With the tag "abc", quotes included, the header W/"abc-gzip" matches: W/ is dropped for a weak
// comparison and the rest equals gzipTag. The tag itself must come without W/.
bool tagMatches(std::string_view ifNoneMatch, const std::string& tag) {
    if (tag.size() < 2) return false;
    const std::string gzipTag = tag.substr(0, tag.size() - 1) + std::string(kGzipTagSuffix) + '"';
    std::string_view rest = ifNoneMatch;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        std::string_view item = trimmed(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (item.rfind("W/", 0) == 0) item.remove_prefix(2);
        if (item == "*" || item == tag || item == gzipTag) return true;
    }
    return false;
}

}  // namespace server
