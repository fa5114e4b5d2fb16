#pragma once
// The page's own files, served from the installed folder: the page itself for
// its addresses (/, /p/…), every other path a file below the folder, and
// Chart.js from Debian's package under /vendor/chart.js/, the barcode
// decoder vendored at build time under /vendor/barcode-detector/. A path that
// leaves its folder, by "..", a link or otherwise, is not found. Each file is
// tagged by its content, so a browser asks again and gets 304 while it is the
// same; the service worker is given the version and the list of the files
// it keeps.
#include "server/http_types.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace server {

class StaticFiles {
public:
    StaticFiles(QString webRoot, QString chartRoot, QString decoderRoot = {});

    // The answer to a GET of the decoded path.
    HttpResponse answer(const QString& path, const std::string& ifNoneMatch) const;
    // Whether the path is one of the page's own addresses (answered with index.html).
    static bool isPageAddress(const QString& path);

private:
    HttpResponse file(const QString& root, const QString& relative, const std::string& ifNoneMatch) const;
    // Every file the page is made of, by its address ("/" for the page).
    std::vector<std::pair<QString, QByteArray>> pageFiles() const;
    std::optional<QByteArray> serviceWorker() const;
    QString webRoot_;
    QString chartRoot_;
    QString decoderRoot_;
};

}  // namespace server
