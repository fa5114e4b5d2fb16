#include "support/https_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <algorithm>
#include <thread>

namespace testsupport {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

struct Tls {
    // The stream uses io and context, so it is declared after them and destroyed before them.
    asio::io_context io;
    asio::ssl::context context{asio::ssl::context::tls_client};
    std::unique_ptr<beast::ssl_stream<beast::tcp_stream>> stream;

    Tls(int port, const std::string& caFile) {
        context.load_verify_file(caFile);
        context.set_verify_mode(asio::ssl::verify_peer);
        // Made only after the context is set up, because a TLS session takes over the context's
        // verify settings when it is created.
        stream = std::make_unique<beast::ssl_stream<beast::tcp_stream>>(io, context);
        // Checks the address against the certificate's names; the chain check alone would accept a
        // certificate issued for another host.
        stream->set_verify_callback(asio::ssl::host_name_verification("127.0.0.1"));
        beast::get_lowest_layer(*stream).expires_after(std::chrono::seconds(120));
        beast::get_lowest_layer(*stream).connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
        stream->handshake(asio::ssl::stream_base::client);
    }
};

// Moves the body out of res, which is spent afterwards.
HttpAnswer answerOf(http::response<http::string_body>& res) {
    HttpAnswer a;
    a.status = int(res.result_int());
    for (const auto& field : res) {
        std::string name(field.name_string());
        std::transform(name.begin(), name.end(), name.begin(), ::tolower);
        std::string& value = a.headers[name];
        // Repeated headers share one entry, a line each: values "a=1" and "b=2" become "a=1\nb=2".
        value += (value.empty() ? "" : "\n") + std::string(field.value());
    }
    a.body = std::move(res.body());
    return a;
}

}  // namespace

// The name must be given in lower case, as the keys are stored; a missing header and an empty one
// look the same.
std::string HttpAnswer::header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

template <class Stream>
HttpAnswer readAnswer(Stream& stream) {
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // 2,147,483,648 bytes; past the parser's much smaller default a long answer would end in a
    // read error.
    parser.body_limit(1ull << 31);
    beast::error_code ec;
    http::read(stream, buffer, parser, ec);
    // An answer cut off half way is dropped whole, status and headers included.
    if (ec) return {};
    return answerOf(parser.get());
}

HttpAnswer HttpsClient::request(const std::string& method, const std::string& target, const std::string& body,
                                std::vector<std::pair<std::string, std::string>> headers) {
    try {
        http::request<http::string_body> req(http::string_to_verb(method), target, 11);
        req.set(http::field::host, "127.0.0.1:" + std::to_string(port_));
        if (!cookie.empty()) req.set(http::field::cookie, cookie);
        // set() replaces, so a caller's Host or Cookie header wins over the ones set above.
        for (const auto& [name, value] : headers) req.set(name, value);
        req.body() = body;
        // Sets Content-Length; a POST without a body needs it too, as 0.
        if (!body.empty() || method == "POST") req.prepare_payload();
        req.keep_alive(false);
        HttpAnswer a;
        if (caFile_.empty()) {  // plain HTTP, as a proxy of the same machine speaks it
            asio::io_context io;
            beast::tcp_stream plain(io);
            plain.expires_after(std::chrono::seconds(120));
            plain.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_));
            http::write(plain, req);
            a = readAnswer(plain);
        } else {
            Tls tls(port_, caFile_);
            http::write(*tls.stream, req);
            a = readAnswer(*tls.stream);
        }
        const std::string set = a.header("set-cookie");
        if (!set.empty()) {
            const std::string pair = set.substr(0, set.find(';'));
            // "orlimar_session=abc; Path=/" is kept as "orlimar_session=abc"; Max-Age=0 is how a
            // server deletes a cookie, so it empties ours.
            cookie = set.find("Max-Age=0") != std::string::npos ? std::string() : pair;
        }
        return a;
    } catch (const std::exception&) {
        return {};
    }
}

HttpAnswer HttpsClient::get(const std::string& target, const std::vector<std::pair<std::string, std::string>>& headers) {
    return request("GET", target, {}, headers);
}

HttpAnswer HttpsClient::post(const std::string& target, const std::string& json) {
    return request("POST", target, json, {{"Content-Type", "application/json"}});
}

// Neither sends nor updates the cookie; the caller writes the whole request, blank line included.
HttpAnswer HttpsClient::raw(const std::string& bytes) {
    try {
        Tls tls(port_, caFile_);
        asio::write(*tls.stream, asio::buffer(bytes));
        return readAnswer(*tls.stream);
    } catch (const std::exception&) {
        return {};
    }
}

void HttpsClient::walkAway(const std::string& target, std::chrono::milliseconds after) {
    Tls tls(port_, caFile_);
    http::request<http::empty_body> req(http::verb::get, target, 11);
    req.set(http::field::host, "127.0.0.1:" + std::to_string(port_));
    if (!cookie.empty()) req.set(http::field::cookie, cookie);
    http::write(*tls.stream, req);
    std::this_thread::sleep_for(after);
    beast::error_code ignored;
    // Closes the TCP connection beneath TLS without a TLS goodbye; an error is ignored because the
    // server may have closed first.
    beast::get_lowest_layer(*tls.stream).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(*tls.stream).close();
}

// On success the session cookie is already stored by request(), so the same client can go on
// signed in.
bool HttpsClient::signIn(const std::string& name, const std::string& password) {
    const std::string body = "{\"name\":\"" + name + "\",\"password\":\"" + password + "\"}";
    return post("/api/signin", body).status == 200;
}

}  // namespace testsupport
