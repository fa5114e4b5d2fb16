#pragma once
// The page's own files, served from the installed folder: the page itself for
// its addresses (/, /p/…), every other path a file below the folder, and
// Chart.js from Debian's package under /vendor/chart.js/, the barcode
// decoder vendored at build time under /vendor/barcode-detector/. A path that
// leaves its folder, by "..", a link or otherwise, is not found.
#include "server/http_types.h"

#include <QString>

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
    QString webRoot_;
    QString chartRoot_;
    QString decoderRoot_;
};

}  // namespace server
