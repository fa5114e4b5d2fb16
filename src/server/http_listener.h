#pragma once
// HTTP/1.1 over TLS (or plain, on a loopback address behind a proxy) on
// Boost.Beast: the only part of the server that knows the library. It reads
// requests within bounds (header and body size, time), hands each to the
// handler with a responder, writes the answer whole or piece by piece (gzipped
// when the client takes it and the type gains by it), adds
// the security headers to every answer, notices a client that goes away
// while its answer is being made, and writes one access log line a request.
#include "server/http_types.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace server {

struct ListenerOptions {
    std::string address = "127.0.0.1";
    unsigned short port = 8443;  // 0: any free port
    bool tls = true;
    std::string certificate;  // PEM chain
    std::string key;          // PEM private key
    int threads = 2;
    size_t headerLimit = 8 * 1024;
    size_t bodyLimit = 64 * 1024;        // larger bodies are answered 413
    size_t bodyReadLimit = 1024 * 1024;  // read (and dropped) before that answer, so the client hears it
    // Connections at most, in all and from one address. Past either, a new
    // connection closes the one idle longest (a handshake or a request not
    // yet sent, or waiting for the next one), or is refused when none is idle:
    // idle sockets cannot starve a real request, nor hold memory past a bound.
    int maxConnections = 1024;
    int maxConnectionsPerAddress = 256;
    std::chrono::seconds handshakeTimeout{5};
    std::chrono::seconds requestTimeout{10};  // the first request of a connection
    std::chrono::seconds keepAlive{30};       // waiting for the next one
    std::chrono::seconds writeTimeout{60};    // each piece of an answer
};

class HttpListener {
public:
    using Log = std::function<void(const std::string& line)>;
    // Binds at once; throws std::runtime_error when the address, port,
    // certificate or key cannot be used.
    HttpListener(const ListenerOptions& options, RequestHandler handler, Log accessLog);
    ~HttpListener();
    HttpListener(const HttpListener&) = delete;
    HttpListener& operator=(const HttpListener&) = delete;

    unsigned short port() const;
    // Serves on the options' threads (this one among them) until stop().
    void run();
    void stop();  // from any thread, or a signal's handler thread

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace server
