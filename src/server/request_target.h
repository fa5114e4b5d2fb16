#pragma once
// A request's target taken apart: the path and the query's parameters,
// percent-decoded and checked to be UTF-8 without control characters. Texts
// a client sends reach the routes only through here.
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace server {

struct RequestTarget {
    QString path;  // decoded, starting with "/"
    std::vector<std::pair<QString, QString>> query;

    // The value of a parameter given once; nullopt when absent.
    std::optional<QString> value(const QString& name) const;
    // Names given more than once or not among `known`: the first such name,
    // and whether it was given twice.
    struct Unexpected {
        QString name;
        bool repeated = false;
    };
    std::optional<Unexpected> unexpected(const QStringList& known) const;
};

// nullopt when the target is not a path, or a part of it decodes to bytes
// that are not UTF-8 or to a control character.
std::optional<RequestTarget> parseTarget(const std::string& target);

// Whether a Host header names a host as HTTP has it (a name or address and an
// optional port), nothing else.
bool validHostHeader(const std::string& host);

}  // namespace server
