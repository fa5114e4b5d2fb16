#pragma once
// A client of the inquiry server over real HTTPS, as a browser or a script
// talks to it: it checks the server's certificate against the one the test
// made, keeps the session cookie it is given, and can also send bytes as they
// are or walk away from a request half way.
#include <QString>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

struct HttpAnswer {
    int status = 0;  // 0: no answer (the connection failed or closed)
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    std::string header(const std::string& name) const;
    QString text() const { return QString::fromUtf8(body.data(), qsizetype(body.size())); }
};

class HttpsClient {
public:
    // An empty caFile speaks plain HTTP, as a proxy of the same machine does.
    HttpsClient(int port, std::string caFile) : port_(port), caFile_(std::move(caFile)) {}

    HttpAnswer get(const std::string& target, const std::vector<std::pair<std::string, std::string>>& headers = {});
    HttpAnswer post(const std::string& target, const std::string& json);
    HttpAnswer request(const std::string& method, const std::string& target, const std::string& body,
                       std::vector<std::pair<std::string, std::string>> headers);
    // The bytes as they are, over a new TLS connection; what comes back, parsed.
    HttpAnswer raw(const std::string& bytes);
    // Sends a GET and closes the connection after `after`, reading nothing:
    // a browser tab closed while its answer was being made.
    void walkAway(const std::string& target, std::chrono::milliseconds after);
    // Signs in; true when the server took the name and password.
    bool signIn(const std::string& name, const std::string& password);

    std::string cookie;  // "orlimar_session=…", from the last Set-Cookie

private:
    int port_;
    std::string caFile_;
};

}  // namespace testsupport
