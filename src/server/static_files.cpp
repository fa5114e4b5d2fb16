/*
 * Maps a request path to one of three root folders and a name below it, reads that file from disk
 * and answers with its bytes, a 304 or a 404. answer() picks the folder, file() builds the
 * response, and realFile() decides whether the name may be read at all. The service worker takes a
 * different way: its text is filled in per request from the addresses and contents that
 * pageFiles() gathers. Nothing is cached between requests, so a changed file shows at the next
 * one.
 */
#include "server/static_files.h"

#include "server/answer_compression.h"
#include "server/json_text.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <map>

namespace server {

namespace {

constexpr qint64 kLargestServedFile = 16 << 20;
const QString kChartPrefix = QStringLiteral("/vendor/chart.js/");
// The one file of Chart.js the page loads.
const QString kChartFile = QStringLiteral("chart.min.js");
// The service worker: its cache is named by the version of the page's files
// and lists them, both filled in as it is served.
const QString kServiceWorker = QStringLiteral("sw.js");
const QString kDecoderPrefix = QStringLiteral("/vendor/barcode-detector/");

std::string contentType(const QString& name) {
    static const std::pair<const char*, const char*> types[] = {
        {".html", "text/html; charset=utf-8"},  {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
        {".svg", "image/svg+xml"},               {".png", "image/png"},
        {".ico", "image/x-icon"},                {".json", "application/json; charset=utf-8"},
        {".webmanifest", "application/manifest+json"}, {".woff2", "font/woff2"},
        {".txt", "text/plain; charset=utf-8"},  {".wasm", "application/wasm"},
    };
    // Suffixes are compared with case, so "logo.PNG" falls through to the general binary type.
    for (const auto& [suffix, type] : types)
        if (name.endsWith(QLatin1String(suffix))) return type;
    return "application/octet-stream";
}

HttpResponse notFound() { return errorResponse(404, QStringLiteral("找不到這個網頁")); }

// The double quotes belong to the ETag syntax and are part of the value that is compared. 24 hex
// digits keep 96 bits of the hash.
std::string tagOf(const QByteArray& bytes) {
    return '"' + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(24).toStdString() + '"';
}

// The file below the root that a relative path names, or empty: a path that
// leaves the folder, by "..", a link or otherwise, names none.
QString realFile(const QString& root, const QString& relative) {
    if (root.isEmpty()) return {};
    // An empty part refuses an empty path, a doubled slash as in "css//a.css" and a trailing
    // slash. The leading dot also keeps hidden files from being served.
    for (const QString& part : relative.split(QLatin1Char('/')))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") ||
            part.contains(QLatin1Char('\\')) || part.startsWith(QLatin1Char('.')))
            return {};
    // Links are followed, within the folder only: Debian's packages link their files.
    const QString real = QFileInfo(root + QLatin1Char('/') + relative).canonicalFilePath();
    // The slash after the root matters: with root /srv/web, a link that resolves to /srv/web2/x
    // would pass a bare prefix test. canonicalFilePath() is empty for a file that does not exist.
    // A file of exactly 16 MiB is still served.
    if (real.isEmpty() || !real.startsWith(root + QLatin1Char('/')) || !QFileInfo(real).isFile() ||
        QFileInfo(real).size() > kLargestServedFile)
        return {};
    return real;
}

std::optional<QByteArray> contentOf(const QString& real) {
    QFile f(real);
    // An empty file gives an empty array, not nullopt, and so is answered with 200 rather than
    // 404.
    if (real.isEmpty() || !f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

}  // namespace

// The roots are made canonical here because realFile() compares them with canonical paths. A
// folder that does not exist at this moment becomes an empty root, below which no file is found.
StaticFiles::StaticFiles(QString webRoot, QString chartRoot, QString decoderRoot)
    : webRoot_(QFileInfo(webRoot).canonicalFilePath()), chartRoot_(QFileInfo(chartRoot).canonicalFilePath()),
      decoderRoot_(QFileInfo(decoderRoot).canonicalFilePath()) {}

bool StaticFiles::isPageAddress(const QString& path) {
    return path == QLatin1String("/") || path == QLatin1String("/index.html") || path.startsWith(QLatin1String("/p/")) ||
           path == QLatin1String("/p");
}

// The vendor prefixes have to be tried before the web root, which takes whatever is left. "/p/12"
// gives index.html, "/vendor/chart.js/chart.min.js" gives "chart.min.js" below the chart root, and
// "/css/a.css" gives "css/a.css" below the web root.
HttpResponse StaticFiles::answer(const QString& path, const std::string& ifNoneMatch) const {
    if (isPageAddress(path)) return file(webRoot_, QStringLiteral("index.html"), ifNoneMatch);
    if (path.startsWith(kChartPrefix)) return file(chartRoot_, path.mid(kChartPrefix.size()), ifNoneMatch);
    if (path.startsWith(kDecoderPrefix)) return file(decoderRoot_, path.mid(kDecoderPrefix.size()), ifNoneMatch);
    return file(webRoot_, path.mid(1), ifNoneMatch);
}

HttpResponse StaticFiles::file(const QString& root, const QString& relative, const std::string& ifNoneMatch) const {
    // The root is compared too, so a file named sw.js in a vendor folder is served as it is. The
    // tag below is computed from the filled-in text, not from the file on disk.
    const std::optional<QByteArray> bytes =
        root == webRoot_ && relative == kServiceWorker ? serviceWorker() : contentOf(realFile(root, relative));
    if (!bytes) return notFound();
    // Tagged by content: a file put back as it was is still the browser's copy.
    const std::string tag = tagOf(*bytes);
    HttpResponse r;
    r.headers = {{"Content-Type", contentType(relative)}, {"Cache-Control", "no-cache"}, {"ETag", tag}};
    // The 304 carries the same headers but no body. "no-cache" lets the browser keep its copy but
    // makes it ask before using it.
    if (tagMatches(ifNoneMatch, tag)) {
        r.status = 304;
        return r;
    }
    r.body.assign(bytes->constData(), size_t(bytes->size()));
    return r;
}

std::vector<std::pair<QString, QByteArray>> StaticFiles::pageFiles() const {
    // The sorted order keeps the version hash independent of the order in which the folder is
    // walked; otherwise the same files could give different versions.
    std::map<QString, QByteArray> files;  // by address, in order
    if (!webRoot_.isEmpty()) {
        QDirIterator it(webRoot_, QDir::Files, QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext()) {
            const QString relative = it.next().mid(webRoot_.size() + 1);
            // index.html is added below under "/", the address it is listed by. The service worker
            // stays out of the list that is written into it.
            if (relative == kServiceWorker || relative == QLatin1String("index.html")) continue;
            if (const auto bytes = contentOf(realFile(webRoot_, relative))) files[QLatin1Char('/') + relative] = *bytes;
        }
        if (const auto page = contentOf(realFile(webRoot_, QStringLiteral("index.html")))) files[QStringLiteral("/")] = *page;
    }
    if (const auto chart = contentOf(realFile(chartRoot_, kChartFile))) files[kChartPrefix + kChartFile] = *chart;
    return {files.begin(), files.end()};
}

std::optional<QByteArray> StaticFiles::serviceWorker() const {
    std::optional<QByteArray> text = contentOf(realFile(webRoot_, kServiceWorker));
    if (!text) return std::nullopt;
    QCryptographicHash version(QCryptographicHash::Sha256);
    QByteArray list = "[";
    for (const auto& [address, bytes] : pageFiles()) {
        version.addData(address.toUtf8());
        // The zero byte marks where the address ends, and the hash after it has a fixed length, so
        // different lists cannot run together into the same input.
        version.addData(QByteArray(1, '\0'));
        version.addData(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
        // A size of 1 is the opening bracket alone, so the first address gets no comma: ["/",
        // "/app.js"].
        list += (list.size() > 1 ? ", " : "") + QByteArray::fromStdString(jsonString(address));
    }
    list += "]";
    text->replace("'@PAGE_VERSION@'", "'" + version.result().toHex().left(16) + "'");
    // The pattern includes the brackets and quotes, so the script's whole array literal is
    // replaced by the list.
    text->replace("['@PAGE_FILES@']", list);
    return text;
}

}  // namespace server
