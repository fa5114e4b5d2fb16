/*
 * Serves HTTP or HTTPS on one address with a pool of threads. The listener accepts a socket, asks
 * the connection table for room and starts a Connection, which loops through reading a request,
 * handing it to the handler, writing the answer and reading again. A connection's own state is
 * touched on its strand; the handler answers through a responder that may be called from other
 * threads and posts back to that strand. Connections live by the shared pointers their pending
 * operations and responders hold, while the table keeps weak ones. Options, handler, log, table
 * and TLS context belong to Impl and must outlive the connections.
 */
#include "server/http_listener.h"

#include "server/answer_compression.h"
#include "server/json_text.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <QDateTime>

#include <atomic>
#include <limits>
#include <list>
#include <mutex>
#include <unordered_map>
#include <optional>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <poll.h>

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// How often a connection waiting for its answer looks whether its client left.
constexpr auto kGoneLook = std::chrono::milliseconds(200);

// Of a value from outside, a log line holds this many bytes at most.
constexpr size_t kMostLoggedBytes = 100;
// TLS 1.2 suites with forward secrecy and an AEAD cipher alone (the usual
// "intermediate" server recommendation); TLS 1.3 keeps its own set.
const char* const kTls12Ciphers =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-GCM-SHA384:"
    "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";

std::string logTime() { return QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString(); }

// Every answer, whoever made it: the page runs no script but its own files
// (and the barcode decoder's WebAssembly, compiled from its own file), is
// framed by nobody, and nothing is guessed from its content.
void addSecurityHeaders(http::fields& h, bool tls) {
    // set replaces a field of the same name, and prepare calls this after the handler's own
    // headers, so these values win.
    h.set("Content-Security-Policy",
          "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self' data: blob:; "
          "connect-src 'self'; font-src 'self'; media-src 'self' blob:; object-src 'none'; base-uri 'none'; "
          "form-action 'self'; frame-ancestors 'none'");
    h.set("X-Content-Type-Options", "nosniff");
    h.set("X-Frame-Options", "DENY");
    h.set("Referrer-Policy", "no-referrer");
    h.set("Cross-Origin-Opener-Policy", "same-origin");
    h.set("Cross-Origin-Resource-Policy", "same-origin");
    h.set("Permissions-Policy", "camera=(self), microphone=(), geolocation=()");
    // Sent over TLS alone, since browsers ignore it on plain HTTP; the age is one year in seconds.
    if (tls) h.set("Strict-Transport-Security", "max-age=31536000");
}

// The access log's text of a value that came from outside: no space, quote or
// control character can forge another field or line.
// A long value is cut (at a character's start) and says how long it was.
std::string logged(const std::string& value) {
    if (value.empty()) return "-";
    // A cut must not split a UTF-8 character, so it moves back over continuation bytes. For 40
    // characters of 3 bytes, 120 in all, byte 100 lies inside the 34th character; the cut falls
    // back to 99 and the text ends in "...(120B)".
    size_t keep = std::min(value.size(), kMostLoggedBytes);
    while (keep > 0 && keep < value.size() && (static_cast<unsigned char>(value[keep]) & 0xC0) == 0x80) --keep;
    std::string out;
    for (const char ch : value.substr(0, keep)) {
        const auto c = static_cast<unsigned char>(ch);
        // A space becomes \x20 and a line feed \x0a. The backslash is escaped as well, so that a
        // literal "\x20" in the value cannot be mistaken for an escaped space. Bytes from 0x80 up
        // pass unchanged, which keeps UTF-8 readable.
        if (c <= 0x20 || c == 0x7f || c == '"' || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    if (keep < value.size()) out += "...(" + std::to_string(value.size()) + "B)";
    return out;
}

// The query is left out of the log; without a '?' find gives npos and the whole target is kept.
std::string pathOf(const std::string& target) { return target.substr(0, target.find('?')); }

bool isTls(const beast::tcp_stream&) { return false; }
bool isTls(const beast::ssl_stream<beast::tcp_stream>&) { return true; }

// What the connection table knows of a connection: whether it is idle (no
// request being answered) since when, and how to close it from outside.
class Tracked {
public:
    virtual ~Tracked() = default;
    virtual void evict() = 0;  // from any thread
    // One atomic holds both state and time, because the table reads it from other threads. The
    // busy mark is the largest value, so a busy connection can never look like the one idle
    // longest.
    void idle(bool is) {
        idleSince_ = is ? Clock::now().time_since_epoch().count() : kBusy;
    }
    bool isIdle() const { return idleSince_ != kBusy; }
    Clock::rep idleSince() const { return idleSince_; }

private:
    static constexpr Clock::rep kBusy = std::numeric_limits<Clock::rep>::max();
    // A connection counts as idle from its making, so one still in its TLS handshake can be closed
    // to make room.
    std::atomic<Clock::rep> idleSince_ = Clock::now().time_since_epoch().count();
};

// Every connection now open, by address, within the caps of the options.
class ConnectionTable {
public:
    ConnectionTable(const ListenerOptions& options, const HttpListener::Log& log) : options_(options), log_(log) {}

    // Whether a new connection from the address may be served; past a cap,
    // the connection idle longest (of the address, else of all) is closed
    // to make room.
    bool admit(const std::string& address) {
        std::shared_ptr<Tracked> victim;
        std::string said;
        {
            std::lock_guard lock(mutex_);
            // The address's own cap goes first: when it is reached, only connections of that
            // address are candidates below, so one busy client cannot push out the others.
            const bool addressFull = byAddress_[address] >= options_.maxConnectionsPerAddress;
            const bool allFull = int(entries_.size()) >= options_.maxConnections;
            if (!addressFull && !allFull) return true;
            Clock::rep oldest = std::numeric_limits<Clock::rep>::max();
            Tracked* chosen = nullptr;
            for (auto& [raw, entry] : entries_) {
                if (addressFull && entry.address != address) continue;
                auto held = entry.connection.lock();
                if (!held || !held->isIdle() || held->idleSince() >= oldest) continue;
                oldest = held->idleSince();
                chosen = raw;
                victim = std::move(held);
            }
            // Forgotten at once, so the counts have room before the closing has actually happened.
            // The victim's destructor calls remove later, which then finds no entry and does not
            // count down twice.
            if (chosen) forget(chosen);
            const auto at = Clock::now();
            // At most one such line a minute, however many connections are turned away. It is
            // composed under the lock but written after it, so a slow log does not hold up the
            // table.
            if (at >= nextSaid_) {
                nextSaid_ = at + std::chrono::minutes(1);
                said = logTime() + " connections at their cap (" +
                       (addressFull ? std::to_string(options_.maxConnectionsPerAddress) + " from address=" + logged(address)
                                    : std::to_string(options_.maxConnections) + " in all") +
                       "): " + (victim ? "the one idle longest closed" : "new ones refused, none is idle");
            }
        }
        if (!said.empty()) log_(said);
        // With no idle connection to give up, the caller closes the new socket.
        if (!victim) return false;
        victim->evict();
        return true;
    }
    // Called from start and not from the constructor, as a weak pointer to the connection exists
    // only once a shared one owns it.
    void add(Tracked* raw, std::weak_ptr<Tracked> connection, const std::string& address) {
        std::lock_guard lock(mutex_);
        entries_[raw] = {std::move(connection), address};
        ++byAddress_[address];
    }
    void remove(Tracked* raw) {
        std::lock_guard lock(mutex_);
        forget(raw);
    }

private:
    void forget(Tracked* raw) {  // with mutex_ held
        const auto it = entries_.find(raw);
        if (it == entries_.end()) return;
        const auto count = byAddress_.find(it->second.address);
        // An address is dropped with its last connection, so the map does not grow with each
        // client that ever came.
        if (count != byAddress_.end() && --count->second <= 0) byAddress_.erase(count);
        entries_.erase(it);
    }

    struct Entry {
        std::weak_ptr<Tracked> connection;
        std::string address;
    };
    const ListenerOptions& options_;
    const HttpListener::Log& log_;
    std::mutex mutex_;
    std::unordered_map<Tracked*, Entry> entries_;
    std::unordered_map<std::string, int> byAddress_;
    Clock::time_point nextSaid_{};
};

// One client's connection, plain or TLS by the stream type. The state below is changed on the
// stream's strand, so it needs no lock; what other threads may touch sits in Shared or goes
// through post. Each asynchronous step captures a shared pointer to the connection, and when the
// last one is gone the destructor takes it out of the table.
template <class Stream>
class Connection : public Tracked, public std::enable_shared_from_this<Connection<Stream>> {
public:
    Connection(Stream stream, const ListenerOptions& options, const RequestHandler& handler,
               const HttpListener::Log& log, ConnectionTable& table, std::string peer)
        : stream_(std::move(stream)), options_(options), handler_(handler), log_(log), table_(table),
          goneTimer_(stream_.get_executor()), delayTimer_(stream_.get_executor()), peer_(std::move(peer)) {}
    ~Connection() override { table_.remove(this); }

    void evict() override {
        asio::post(stream_.get_executor(), [self = this->shared_from_this()] { self->close(); });
    }

    void start() {
        auto self = this->shared_from_this();
        table_.add(this, std::static_pointer_cast<Tracked>(self), peer_);
        if constexpr (std::is_same_v<Stream, beast::ssl_stream<beast::tcp_stream>>) {
            beast::get_lowest_layer(stream_).expires_after(options_.handshakeTimeout);
            stream_.async_handshake(asio::ssl::stream_base::server, [self](beast::error_code ec) {
                // When the connection was closed from outside, the handshake fails as a result,
                // and no line is written for that.
                if (ec) {
                    // Said as what it is: no request was ever read.
                    if (!self->closed_)
                        self->log_(logTime() + " address=" + logged(self->peer_) + " TLS handshake failed: " +
                                   (ec == beast::error::timeout ? std::string("no handshake within ") +
                                                                      std::to_string(self->options_.handshakeTimeout.count()) + " s"
                                                                : logged(ec.message())));
                    return self->close();
                }
                self->readRequest();
            });
        } else {
            asio::dispatch(stream_.get_executor(), [self] { self->readRequest(); });
        }
    }

    // --- called through the responder, from any thread ---------------------
    void post(std::function<void()> f) {
        asio::post(stream_.get_executor(), [self = this->shared_from_this(), f = std::move(f)] { f(); });
    }

    // Made anew for each request, so a handler that keeps an old responder cannot change the log
    // note or the gone callback of the next request. The mutex is needed because the handler may
    // work on another thread.
    struct Shared {  // what the responder and the connection both touch
        std::mutex mutex;
        std::function<void()> onGone;
        bool gone = false;
        LogNote note;
    };

    // The handler's way back to the connection. The first send or stream wins and later ones are
    // dropped without a word. Holding the connection keeps it alive while an answer is being made,
    // even if the client has left.
    class ResponderImpl : public Responder {
    public:
        ResponderImpl(std::shared_ptr<Connection> c, std::shared_ptr<Shared> s) : c_(std::move(c)), s_(std::move(s)) {}
        void send(HttpResponse response) override {
            if (answered_.exchange(true)) return;
            auto r = std::make_shared<HttpResponse>(std::move(response));
            c_->post([c = c_, r] { c->writeWhole(std::move(*r)); });
        }
        void stream(int status, Headers headers, std::unique_ptr<BodySource> body) override {
            if (answered_.exchange(true)) return;
            // The body is wrapped in a shared pointer because post takes a std::function, which
            // must be copyable, and a lambda holding a unique_ptr is not.
            auto b = std::make_shared<std::unique_ptr<BodySource>>(std::move(body));
            auto h = std::make_shared<Headers>(std::move(headers));
            c_->post([c = c_, status, h, b] { c->writeStreamed(status, std::move(*h), std::move(*b)); });
        }
        void onGone(std::function<void()> gone) override {
            std::unique_lock lock(s_->mutex);
            // If the client left before the callback was given, it runs right here on the caller's
            // thread. The lock is let go first, so the callback may use the responder. Otherwise
            // it is kept, replacing an earlier one.
            if (s_->gone) {
                lock.unlock();
                gone();
                return;
            }
            s_->onGone = std::move(gone);
        }
        void note(LogNote note) override {
            std::lock_guard lock(s_->mutex);
            s_->note = std::move(note);
        }

    private:
        std::shared_ptr<Connection> c_;
        std::shared_ptr<Shared> s_;
        std::atomic<bool> answered_ = false;
    };

private:
    beast::tcp_stream& tcp() { return beast::get_lowest_layer(stream_); }

    void readRequest() {
        idle(true);
        // A parser serves one message only. buffer_ is kept between requests, as it may already
        // hold the first bytes of the next one.
        parser_.emplace();
        parser_->header_limit(std::uint32_t(options_.headerLimit));
        // Two limits apply to a body: the parser stops reading at bodyReadLimit, while bodyLimit
        // is compared in onRead once the message is complete.
        parser_->body_limit(options_.bodyReadLimit);
        // The first request has requestTimeout to arrive; later ones have keepAlive, which covers
        // both the idle wait and the reading of the message.
        tcp().expires_after(requests_ == 0 ? options_.requestTimeout : options_.keepAlive);
        http::async_read(stream_, buffer_, *parser_,
                         [self = this->shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
    }

    void onRead(beast::error_code ec) {
        // These mean that the client left, stayed silent too long or was closed from here. There
        // is no request to answer or log, so the connection just closes.
        if (ec == http::error::end_of_stream || ec == asio::error::eof || ec == beast::error::timeout ||
            ec == asio::ssl::error::stream_truncated || ec == asio::error::connection_reset ||
            ec == asio::error::operation_aborted)
            return close();
        // From here until the next readRequest the table cannot pick this connection to make room.
        idle(false);
        startedAt_ = Clock::now();
        ++requests_;
        gzip_ = false;
        shared_ = std::make_shared<Shared>();
        if (ec) {
            // Nothing of a request that broke the rules is handled; the
            // connection ends after the answer.
            keepAlive_ = false;
            method_ = "-";
            target_ = "-";
            if (ec == http::error::header_limit) return writeWhole(errorResponse(431, QStringLiteral("要求的標頭太大")));
            if (ec == http::error::body_limit) return writeWhole(errorResponse(413, QStringLiteral("要求的內容太大")));
            return writeWhole(errorResponse(400, QStringLiteral("無法解讀的要求")));
        }
        const auto& m = parser_->get();
        keepAlive_ = m.keep_alive();
        gzip_ = acceptsGzip(std::string(m[http::field::accept_encoding]));
        if (m.body().size() > options_.bodyLimit) {
            keepAlive_ = false;
            method_ = std::string(m.method_string());
            target_ = std::string(m.target());
            return writeWhole(errorResponse(413, QStringLiteral("要求的內容太大")));
        }
        // Everything is copied, since the parser's message is replaced by the next request and the
        // handler may go on using the request on its own thread.
        HttpRequest request;
        request.method = std::string(m.method_string());
        request.target = std::string(m.target());
        request.host = std::string(m[http::field::host]);
        request.cookie = std::string(m[http::field::cookie]);
        request.contentType = std::string(m[http::field::content_type]);
        request.origin = std::string(m[http::field::origin]);
        request.ifNoneMatch = std::string(m[http::field::if_none_match]);
        // Behind a proxy of this machine (plain HTTP only ever listens on
        // loopback), the client's address is the one the proxy names.
        const std::string realIp(m["X-Real-IP"]);
        request.body = m.body();
        request.secure = isTls(stream_);
        beast::error_code addressError;
        const tcp::endpoint peer = tcp().socket().remote_endpoint(addressError);
        // The socket can no longer name its peer when the client has already gone, and the address
        // noted on accepting stands in. The connection caps go by that accepted address, not by
        // one a proxy names.
        request.remoteAddress = addressError ? peer_ : peer.address().to_string();
        if (!isTls(stream_) && !addressError && peer.address().is_loopback() && !realIp.empty() && realIp.size() <= 64)
            request.remoteAddress = realIp;
        address_ = request.remoteAddress;
        method_ = request.method;
        target_ = request.target;
        // Has to come before watchForGone, whose timer stops as soon as it finds an answer begun,
        // and before the handler, since writeWhole and writeStreamed drop an answer while this is
        // true.
        answered_ = false;
        // A client that leaves while its answer is being made is noticed.
        tcp().expires_never();
        watchForGone();
        auto responder = std::make_shared<ResponderImpl>(this->shared_from_this(), shared_);
        handler_(std::move(request), std::move(responder));
    }

    void watchForGone() {
        goneTimer_.expires_after(kGoneLook);
        goneTimer_.async_wait([self = this->shared_from_this()](beast::error_code ec) {
            if (ec || self->answered_) return;
            // Asks the kernel instead of reading, as a read would swallow bytes of a following
            // request. The zero timeout makes poll return at once, so no thread waits here.
            // POLLRDHUP also reports a client that has closed only its sending side.
            pollfd p{self->tcp().socket().native_handle(), POLLRDHUP, 0};
            if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) return self->clientGone();
            self->watchForGone();
        });
    }

    void clientGone() {
        std::function<void()> gone;
        {
            std::lock_guard lock(shared_->mutex);
            // The flag is set and the callback taken under one lock, so a callback given at the
            // same moment is run either here or by onGone, and not lost. It is called after the
            // lock, because it may use the responder itself. An answer that still arrives later is
            // dropped by the closed_ check.
            shared_->gone = true;
            gone = std::move(shared_->onGone);
        }
        if (gone) gone();
        logLine(499);
        close();
    }

    template <class Message>
    void prepare(Message& res, const Headers& headers) {
        // The number is Beast's form of HTTP/1.1. keep_alive comes after the handler's headers and
        // sets the Connection field to suit keepAlive_.
        res.version(11);
        for (const auto& [name, value] : headers) res.set(name, value);
        addSecurityHeaders(res, isTls(stream_));
        res.keep_alive(keepAlive_);
    }

    void writeWhole(HttpResponse response) {
        if (answered_ || closed_) return;
        // Set before any delay, so the watch for a leaving client ends here and no second answer
        // can slip in while the timer runs. The delay holds only this connection, not a thread.
        answered_ = true;
        goneTimer_.cancel();
        if (response.delay.count() <= 0) return writeNow(std::move(response));
        auto r = std::make_shared<HttpResponse>(std::move(response));
        delayTimer_.expires_after(r->delay);
        delayTimer_.async_wait([self = this->shared_from_this(), r](beast::error_code ec) {
            if (!ec && !self->closed_) self->writeNow(std::move(*r));
        });
    }

    void writeNow(HttpResponse response) {
        auto res = std::make_shared<http::response<http::string_body>>();
        res->result(static_cast<unsigned>(response.status));
        // Runs on the plain body's size and may change the headers, so it must come before prepare
        // copies them into the message.
        if (encodeAnswer(response.headers, response.status, (long long)response.body.size(), gzip_))
            response.body = gzipped(response.body);
        prepare(*res, response.headers);
        res->body() = std::move(response.body);
        // Works out Content-Length from the body, so the final, perhaps compressed, body must be
        // in place by now.
        res->prepare_payload();
        status_ = response.status;
        tcp().expires_after(options_.writeTimeout);
        // The callback holds the message because async_write only refers to it until the write is
        // done.
        http::async_write(stream_, *res, [self = this->shared_from_this(), res](beast::error_code ec, std::size_t) {
            self->written(ec);
        });
    }

    void writeStreamed(int status, Headers headers, std::unique_ptr<BodySource> body) {
        if (answered_ || closed_) return;
        answered_ = true;
        goneTimer_.cancel();
        status_ = status;
        if (encodeAnswer(headers, status, -1, gzip_)) body = gzippedBody(std::move(body));
        // Body, head and serializer are members because the writes that use them go on after this
        // function returns; written lets them go.
        body_ = std::move(body);
        streamHead_.emplace();
        streamHead_->result(static_cast<unsigned>(status));
        prepare(*streamHead_, headers);
        // The length is not known in advance, so the body goes out in chunks, each with its own
        // size.
        streamHead_->chunked(true);
        headSerializer_.emplace(*streamHead_);
        tcp().expires_after(options_.writeTimeout);
        http::async_write_header(stream_, *headSerializer_,
                                 [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                                     if (ec) return self->written(ec);
                                     self->nextPiece();
                                 });
    }

    // Each piece is made only when the one before is on its way.
    void nextPiece() {
        piece_.clear();
        bool more = false;
        try {
            // This runs on one of the server's io threads, so a source that takes long over a
            // piece occupies that thread meanwhile.
            more = body_->next(piece_);
        } catch (const std::exception&) {
            // The status is out already: the answer is cut off, which the
            // client sees as a broken transfer, never as a whole one.
            keepAlive_ = false;
            logLine(500);
            return close();
        }
        // The time limit starts anew with each piece, so a long export may take as long as it
        // needs while the client keeps reading.
        tcp().expires_after(options_.writeTimeout);
        auto self = this->shared_from_this();
        // A piece may come with more == false, as the last rows of a CSV do, and is still sent
        // before the end mark. An empty piece is never written, because a chunk of size 0 is the
        // end of the body in HTTP.
        if (!piece_.empty()) {
            asio::async_write(stream_, http::make_chunk(asio::buffer(piece_)),
                              [self, more](beast::error_code ec, std::size_t) {
                                  if (ec) return self->written(ec);
                                  if (more) return self->nextPiece();
                                  self->lastPiece();
                              });
        } else if (more) {
            nextPiece();
        } else {
            lastPiece();
        }
    }

    void lastPiece() {
        asio::async_write(stream_, http::make_chunk_last(),
                          [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                              self->written(ec);
                          });
    }

    void written(beast::error_code ec) {
        // The source goes first, and with it whatever it holds, such as an export's running slot;
        // an idle kept-alive connection would otherwise keep it. The serializer refers to the head
        // and so is dropped before it.
        body_.reset();
        headSerializer_.reset();
        streamHead_.reset();
        piece_ = std::string();
        if (ec) {
            // 499 in the log marks an answer that did not reach the client, whatever status had
            // been sent.
            logLine(499);
            return close();
        }
        logLine(status_);
        if (!keepAlive_) return shutdown();
        readRequest();
    }

    void logLine(int status) {
        // One line a request: both counters are equal once it is written, so an ending reported
        // along two paths is logged only the first time.
        if (logged_ == requests_) return;
        logged_ = requests_;
        LogNote note;
        {
            std::lock_guard lock(shared_->mutex);
            note = shared_->note;
        }
        // Measured from the moment the request was fully read until its answer was written, so a
        // slow client and a set delay count too.
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - startedAt_).count();
        std::string line = logTime();
        line += " account=" + logged(note.account) + " address=" + logged(address_.empty() ? peer_ : address_) + ' ' + logged(method_) + ' ' +
                logged(pathOf(target_)) + " inquiry=" + logged(note.inquiry) + " product=" + logged(note.product) +
                " rows=" + (note.rows >= 0 ? std::to_string(note.rows) : std::string("-")) +
                " ms=" + std::to_string(ms) + " status=" + std::to_string(status);
        log_(line);
    }

    void shutdown() {
        if constexpr (std::is_same_v<Stream, beast::ssl_stream<beast::tcp_stream>>) {
            // The TLS goodbye waits for the client's reply, so it gets five seconds; the
            // connection is closed after that whether it succeeded or not.
            tcp().expires_after(std::chrono::seconds(5));
            stream_.async_shutdown([self = this->shared_from_this()](beast::error_code) { self->close(); });
        } else {
            close();
        }
    }

    void close() {
        // May be reached several times, from an eviction, a timeout or a failed write; only the
        // first has effect. Closing the socket and cancelling the timers makes the pending
        // operations finish with an error and release their hold on this object.
        if (closed_) return;
        closed_ = true;
        goneTimer_.cancel();
        delayTimer_.cancel();
        beast::error_code ignored;
        tcp().socket().shutdown(tcp::socket::shutdown_both, ignored);
        tcp().close();
    }

    Stream stream_;
    const ListenerOptions& options_;
    const RequestHandler& handler_;
    const HttpListener::Log& log_;
    ConnectionTable& table_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    asio::steady_timer goneTimer_;
    asio::steady_timer delayTimer_;
    std::shared_ptr<Shared> shared_;
    bool keepAlive_ = true;
    bool gzip_ = false;  // the request's client takes gzip
    // Touched on the strand only; the responder has an atomic of its own for calls from other
    // threads.
    bool answered_ = false;
    bool closed_ = false;
    int status_ = 0;
    long long requests_ = 0;
    long long logged_ = 0;
    Clock::time_point startedAt_{};
    const std::string peer_;  // the TCP peer's address, known before any request
    std::string address_, method_, target_;
    std::unique_ptr<BodySource> body_;
    std::optional<http::response<http::empty_body>> streamHead_;
    std::optional<http::response_serializer<http::empty_body>> headSerializer_;
    std::string piece_;
};

}  // namespace

// Owns everything the connections refer to. Members are destroyed in reverse order: the io_context
// goes before the TLS context, table, log, handler and options, and destroys the waiting callbacks
// with the connections they hold while those are still there. Keep that order when adding members.
struct HttpListener::Impl {
    Impl(const ListenerOptions& o, RequestHandler h, Log l)
        : options(o), handler(std::move(h)), log(std::move(l)), connections(options, log), tls(asio::ssl::context::tls_server), io(o.threads),
          acceptor(io) {}

    void accept() {
        // Each connection gets its own strand, so its callbacks never run at the same time even
        // with several threads.
        acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
            // serve enters the connection into the table before the next accept begins, so admit
            // counts all earlier ones. A failed accept does not end the loop; a closed acceptor
            // does.
            if (!ec) serve(std::move(socket));
            if (acceptor.is_open()) accept();
        });
    }

    void serve(tcp::socket socket) {
        beast::error_code ignored;
        const tcp::endpoint peer = socket.remote_endpoint(ignored);
        const std::string address = ignored ? std::string("-") : peer.address().to_string();
        if (!connections.admit(address)) {
            socket.close(ignored);
            return;
        }
        // An answer goes out in a few writes (head, pieces, end): none may wait for an acknowledgement.
        socket.set_option(tcp::no_delay(true), ignored);
        // A peer gone without a word (a phone out of reach) is found within about two minutes.
        socket.set_option(asio::socket_base::keep_alive(true), ignored);
        // In seconds: the first probe after 60 of silence, then 4 probes 15 apart, which makes 60
        // + 4 * 15 = 120.
        const int idle = 60, interval = 15, probes = 4;
        ::setsockopt(socket.native_handle(), IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
        ::setsockopt(socket.native_handle(), IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
        ::setsockopt(socket.native_handle(), IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
        if (options.tls) {
            std::make_shared<Connection<beast::ssl_stream<beast::tcp_stream>>>(
                beast::ssl_stream<beast::tcp_stream>(beast::tcp_stream(std::move(socket)), tls), options, handler, log,
                connections, address)
                ->start();
        } else {
            std::make_shared<Connection<beast::tcp_stream>>(beast::tcp_stream(std::move(socket)), options, handler,
                                                            log, connections, address)
                ->start();
        }
    }

    const ListenerOptions options;
    const RequestHandler handler;
    const Log log;
    ConnectionTable connections;  // outlives the connections, as the context below does
    asio::ssl::context tls;  // outlives the connections, which the io_context holds
    asio::io_context io;
    tcp::acceptor acceptor;
};

// Does all that can fail at startup and throws std::runtime_error with the file, address or port
// concerned. Connections are served only once run is called.
HttpListener::HttpListener(const ListenerOptions& options, RequestHandler handler, Log accessLog)
    : d_(std::make_unique<Impl>(options, std::move(handler), std::move(accessLog))) {
    if (options.tls) {
        SSL_CTX_set_min_proto_version(d_->tls.native_handle(), TLS1_2_VERSION);
        // Governs TLS 1.2 and below; OpenSSL sets the TLS 1.3 suites by another call.
        if (SSL_CTX_set_cipher_list(d_->tls.native_handle(), kTls12Ciphers) != 1)
            throw std::runtime_error("the TLS library offers none of the ciphers the server uses");
        SSL_CTX_set_options(d_->tls.native_handle(), SSL_OP_NO_RENEGOTIATION);
        d_->tls.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                            asio::ssl::context::no_sslv3 | asio::ssl::context::single_dh_use);
        beast::error_code ec;
        d_->tls.use_certificate_chain_file(options.certificate, ec);
        if (ec) throw std::runtime_error("certificate " + options.certificate + ": " + ec.message());
        // Loaded after the certificate, so OpenSSL also reports a key that does not belong to it.
        d_->tls.use_private_key_file(options.key, asio::ssl::context::pem, ec);
        if (ec) throw std::runtime_error("key " + options.key + ": " + ec.message());
    }
    beast::error_code ec;
    // make_address takes numeric addresses only and looks up no names, which is why localhost is
    // translated by hand.
    const auto address = asio::ip::make_address(options.address == "localhost" ? "127.0.0.1" : options.address, ec);
    if (ec) throw std::runtime_error("address " + options.address + ": " + ec.message());
    const tcp::endpoint endpoint(address, options.port);
    // Each step runs only if the one before succeeded, so ec keeps the first failure.
    // reuse_address must be set before bind, so a restart is not refused while old connections of
    // the port linger.
    d_->acceptor.open(endpoint.protocol(), ec);
    if (!ec) d_->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) d_->acceptor.bind(endpoint, ec);
    if (!ec) d_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        throw std::runtime_error("cannot listen on " + options.address + " port " + std::to_string(options.port) +
                                 ": " + ec.message());
    d_->accept();
}

HttpListener::~HttpListener() { stop(); }

// Asks the socket and not the options, so with port 0 it gives the one the system chose.
unsigned short HttpListener::port() const { return d_->acceptor.local_endpoint().port(); }

// The calling thread is one of the pool: with 4 threads, 3 are started here. It returns after
// stop, once each of them has finished its current callback.
void HttpListener::run() {
    std::vector<std::thread> more;
    for (int i = 1; i < d_->options.threads; ++i) more.emplace_back([this] { d_->io.run(); });
    d_->io.run();
    for (std::thread& t : more) t.join();
}

// Does not wait: callbacks not yet run stay queued, and answers on their way are broken off. run
// must have returned before the listener is destroyed.
void HttpListener::stop() { d_->io.stop(); }

}  // namespace server
