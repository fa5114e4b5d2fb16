#pragma once
// What the server's routes see of HTTP, without the library under it: a
// parsed request, a whole answer, a streamed one, and the responder through
// which a route answers once, from any thread.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace server {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method;
    std::string target;  // as sent: path and query, still percent-encoded
    std::string host;
    std::string cookie;
    std::string contentType;
    std::string origin;
    std::string ifNoneMatch;
    std::string body;
    std::string remoteAddress;  // behind a proxy of this machine: the X-Real-IP it sets
    bool secure = false;  // came over TLS
};

struct HttpResponse {
    int status = 200;
    Headers headers;  // Content-Type among them
    std::string body;
    // Failed sign-ins are answered late, on the connection's timer.
    std::chrono::milliseconds delay{0};
};

// A long answer, made piece by piece on the connection's thread as the client
// takes each piece, so that it is never held whole in memory.
class BodySource {
public:
    static constexpr size_t kPiece = 64 * 1024;  // the size a source makes its pieces

    virtual ~BodySource() = default;
    // The next piece into `piece` (replacing it); false when there is none.
    virtual bool next(std::string& piece) = 0;
};

// What the access log says of a request beyond what the connection knows.
struct LogNote {
    std::string account;
    std::string inquiry;
    std::string product;
    long long rows = -1;
};

class Responder {
public:
    virtual ~Responder() = default;
    // One of send and stream, once, from any thread.
    virtual void send(HttpResponse response) = 0;
    virtual void stream(int status, Headers headers, std::unique_ptr<BodySource> body) = 0;
    // Called once if the client goes away before the answer is sent.
    virtual void onGone(std::function<void()> gone) = 0;
    // For the access log line; set before answering.
    virtual void note(LogNote note) = 0;
};

using RequestHandler = std::function<void(HttpRequest, std::shared_ptr<Responder>)>;

}  // namespace server
