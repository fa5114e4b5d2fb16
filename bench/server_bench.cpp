// server_bench: the inquiry server under measurement, as clients reach it
// (HTTPS, a signed-in session, keep-alive connections).
//
//   server_bench PORT CA ratio NAME PASSWORD SETTINGS REPORT ROUNDS TARGET...
//       each TARGET (an API path) ROUNDS times through the server against
//       orlimar-report --repeat on the same settings, in alternating rounds;
//       medians and ratios.
//   server_bench PORT CA load NAME PASSWORD CLIENTS SECONDS EXPECTED_DIR TARGET...
//       CLIENTS connections each asking the TARGETs in turn for SECONDS; every
//       answer's tables compared with EXPECTED_DIR/<n>.json (the tables part of
//       an answer checked against the report beforehand); p50, p99, errors.
//   server_bench PORT CA once NAME PASSWORD TARGET OUT
//       one answer into OUT, its size and time.
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

struct Setup {
    unsigned short port = 0;
    std::string ca;
    std::string cookie;
};

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double percentile(std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))];
}

// The "tables" part of an answer: what must equal the report's, run after run.
std::string tablesOf(const std::string& body) {
    const size_t at = body.find("\"tables\":");
    return at == std::string::npos ? std::string() : body.substr(at);
}

// A blocking client on one keep-alive connection.
class Client {
public:
    explicit Client(const Setup& s) : setup_(s), tls_(asio::ssl::context::tls_client), stream_(io_, tls_) {
        tls_.load_verify_file(s.ca);
        tls_.set_verify_mode(asio::ssl::verify_peer);
        beast::get_lowest_layer(stream_).connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), s.port));
        stream_.handshake(asio::ssl::stream_base::client);
    }
    http::response<http::string_body> ask(http::verb verb, const std::string& target, const std::string& body = {}) {
        http::request<http::string_body> req(verb, target, 11);
        req.set(http::field::host, "127.0.0.1");
        if (!setup_.cookie.empty()) req.set(http::field::cookie, setup_.cookie);
        if (!body.empty()) {
            req.set(http::field::content_type, "application/json");
            req.body() = body;
            req.prepare_payload();
        }
        http::write(stream_, req);
        http::response_parser<http::string_body> parser;
        parser.body_limit(1ull << 32);
        http::read(stream_, buffer_, parser);
        return parser.release();
    }

private:
    const Setup& setup_;
    asio::io_context io_;
    asio::ssl::context tls_;
    beast::ssl_stream<beast::tcp_stream> stream_;
    beast::flat_buffer buffer_;
};

void signIn(Setup& s, const std::string& name, const std::string& password) {
    Client c(s);
    auto res = c.ask(http::verb::post, "/api/signin", "{\"name\":\"" + name + "\",\"password\":\"" + password + "\"}");
    const std::string set(res[http::field::set_cookie]);
    if (res.result_int() != 200 || set.empty()) throw std::runtime_error("sign-in failed: " + res.body());
    s.cookie = set.substr(0, set.find(';'));
}

double reportSeconds(const std::string& report, const std::string& settings, const std::string& args, int repeat) {
    const std::string command = report + " --settings " + settings + " --format json --repeat " +
                                std::to_string(repeat) + " " + args + " > /dev/null";
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
    return ms(Clock::now() - start);
}

// The report's arguments for an API target: /api/inquiry/ledger?product=B0001&month=2026/06
std::string reportArguments(const std::string& target) {
    const std::string path = target.substr(0, target.find('?'));
    const std::string name = path.substr(path.rfind('/') + 1);
    std::string product, options;
    std::istringstream query(target.find('?') == std::string::npos ? "" : target.substr(target.find('?') + 1));
    for (std::string pair; std::getline(query, pair, '&');) {
        const std::string key = pair.substr(0, pair.find('=')), value = pair.substr(pair.find('=') + 1);
        std::string plain;
        for (size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '%' && i + 2 < value.size()) {
                plain += char(std::stoi(value.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                plain += value[i];
            }
        }
        if (key == "product") product = plain;
        else if (key == "all") options += " --all";
        else options += " --" + key + " '" + plain + "'";
    }
    return options + " '" + product + "' " + name;
}

int ratio(Setup& s, const std::string& settings, const std::string& report, int rounds,
          const std::vector<std::string>& targets) {
    Client client(s);
    for (const std::string& target : targets) {
        for (int warm = 0; warm < 3; ++warm) client.ask(http::verb::get, target);
        const std::string args = reportArguments(target);
        std::vector<double> server, printed, ratios;
        for (int r = 0; r < rounds; ++r) {
            const auto start = Clock::now();
            const auto res = client.ask(http::verb::get, target);
            if (res.result_int() != 200) throw std::runtime_error(target + ": " + res.body());
            server.push_back(ms(Clock::now() - start));
            // One run of the report over its warm connection: (1 + k runs less 1) / k.
            constexpr int k = 3;
            const double once = reportSeconds(report, settings, args, 1);
            const double more = reportSeconds(report, settings, args, 1 + k);
            printed.push_back(std::max(0.001, (more - once) / k));
            ratios.push_back(server.back() / printed.back());
        }
        std::printf("%s\n  server %.1f ms, report %.1f ms (medians of %d rounds): ratio %.2f (median of the rounds' %.2f)\n",
                    target.c_str(), median(server), median(printed), rounds, median(server) / median(printed),
                    median(ratios));
    }
    return 0;
}

struct LoadResult {
    std::vector<double> latencies;
    long errors = 0;
    long mismatches = 0;
};

int load(Setup& s, int clients, int seconds, const std::string& expectedDir, const std::vector<std::string>& targets) {
    std::vector<std::string> expected;
    for (size_t i = 0; i < targets.size(); ++i) {
        std::ifstream in(expectedDir + "/" + std::to_string(i) + ".json");
        std::stringstream text;
        text << in.rdbuf();
        expected.push_back(text.str());
    }
    asio::io_context io;
    asio::ssl::context tls(asio::ssl::context::tls_client);
    tls.load_verify_file(s.ca);
    tls.set_verify_mode(asio::ssl::verify_peer);
    LoadResult result;
    const auto end = Clock::now() + std::chrono::seconds(seconds);

    struct Conn : std::enable_shared_from_this<Conn> {
        Conn(asio::io_context& io, asio::ssl::context& tls) : stream(io, tls) {}
        beast::ssl_stream<beast::tcp_stream> stream;
        beast::flat_buffer buffer;
        http::request<http::empty_body> req;
        std::optional<http::response_parser<http::string_body>> parser;
        size_t next = 0;
        Clock::time_point sent;
    };
    std::function<void(std::shared_ptr<Conn>)> ask;
    ask = [&](std::shared_ptr<Conn> c) {
        if (Clock::now() >= end) return;
        const size_t which = c->next++ % targets.size();
        c->req = http::request<http::empty_body>(http::verb::get, targets[which], 11);
        c->req.set(http::field::host, "127.0.0.1");
        c->req.set(http::field::cookie, s.cookie);
        c->sent = Clock::now();
        http::async_write(c->stream, c->req, [&, c, which](beast::error_code ec, size_t) {
            if (ec) {
                ++result.errors;
                return;
            }
            c->parser.emplace();
            c->parser->body_limit(1ull << 32);
            http::async_read(c->stream, c->buffer, *c->parser, [&, c, which](beast::error_code ec, size_t) {
                if (ec) {
                    ++result.errors;
                    return;
                }
                result.latencies.push_back(ms(Clock::now() - c->sent));
                const auto& res = c->parser->get();
                if (res.result_int() != 200) ++result.errors;
                else if (tablesOf(res.body()) != expected[which]) ++result.mismatches;
                ask(c);
            });
        });
    };
    for (int i = 0; i < clients; ++i) {
        auto c = std::make_shared<Conn>(io, tls);
        c->next = size_t(i);
        beast::get_lowest_layer(c->stream).async_connect(
            tcp::endpoint(asio::ip::make_address("127.0.0.1"), s.port), [&, c](beast::error_code ec) {
                if (ec) {
                    ++result.errors;
                    return;
                }
                c->stream.async_handshake(asio::ssl::stream_base::client, [&, c](beast::error_code ec) {
                    if (ec) {
                        ++result.errors;
                        return;
                    }
                    ask(c);
                });
            });
    }
    io.run();
    std::sort(result.latencies.begin(), result.latencies.end());
    std::printf("%d clients, %d s: %zu answers (%.0f a second), %ld errors, %ld answers unlike the report's\n", clients,
                seconds, result.latencies.size(), double(result.latencies.size()) / seconds, result.errors,
                result.mismatches);
    std::printf("latency p50 %.1f ms, p99 %.1f ms, max %.1f ms\n", percentile(result.latencies, 0.5),
                percentile(result.latencies, 0.99), result.latencies.empty() ? 0 : result.latencies.back());
    return result.errors == 0 && result.mismatches == 0 ? 0 : 1;
}

int once(Setup& s, const std::string& target, const std::string& out) {
    Client client(s);
    const auto start = Clock::now();
    const auto res = client.ask(http::verb::get, target);
    const double took = ms(Clock::now() - start);
    std::ofstream(out) << res.body();
    std::printf("%s: status %u, %zu bytes in %.0f ms\n", target.c_str(), res.result_int(), res.body().size(), took);
    return res.result_int() == 200 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() < 5) {
        std::fputs("usage: see the head of bench/server_bench.cpp\n", stderr);
        return 2;
    }
    Setup s;
    s.port = static_cast<unsigned short>(std::stoi(a[0]));
    s.ca = a[1];
    const std::string mode = a[2];
    try {
        signIn(s, a[3], a[4]);
        if (mode == "ratio" && a.size() >= 9)
            return ratio(s, a[5], a[6], std::stoi(a[7]), std::vector<std::string>(a.begin() + 8, a.end()));
        if (mode == "load" && a.size() >= 9)
            return load(s, std::stoi(a[5]), std::stoi(a[6]), a[7], std::vector<std::string>(a.begin() + 8, a.end()));
        if (mode == "once" && a.size() == 7) return once(s, a[5], a[6]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "server_bench: %s\n", e.what());
        return 1;
    }
    std::fputs("usage: see the head of bench/server_bench.cpp\n", stderr);
    return 2;
}
