#include "server/static_files.h"

#include "server/json_text.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace server {

namespace {

constexpr qint64 kLargestServedFile = 16 << 20;
const QString kChartPrefix = QStringLiteral("/vendor/chart.js/");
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
    for (const auto& [suffix, type] : types)
        if (name.endsWith(QLatin1String(suffix))) return type;
    return "application/octet-stream";
}

HttpResponse notFound() { return errorResponse(404, QStringLiteral("找不到這個網頁")); }

}  // namespace

StaticFiles::StaticFiles(QString webRoot, QString chartRoot, QString decoderRoot)
    : webRoot_(QFileInfo(webRoot).canonicalFilePath()), chartRoot_(QFileInfo(chartRoot).canonicalFilePath()),
      decoderRoot_(QFileInfo(decoderRoot).canonicalFilePath()) {}

bool StaticFiles::isPageAddress(const QString& path) {
    return path == QLatin1String("/") || path == QLatin1String("/index.html") || path.startsWith(QLatin1String("/p/")) ||
           path == QLatin1String("/p");
}

HttpResponse StaticFiles::answer(const QString& path, const std::string& ifNoneMatch) const {
    if (isPageAddress(path)) return file(webRoot_, QStringLiteral("index.html"), ifNoneMatch);
    if (path.startsWith(kChartPrefix)) return file(chartRoot_, path.mid(kChartPrefix.size()), ifNoneMatch);
    if (path.startsWith(kDecoderPrefix)) return file(decoderRoot_, path.mid(kDecoderPrefix.size()), ifNoneMatch);
    return file(webRoot_, path.mid(1), ifNoneMatch);
}

HttpResponse StaticFiles::file(const QString& root, const QString& relative, const std::string& ifNoneMatch) const {
    if (root.isEmpty()) return notFound();
    for (const QString& part : relative.split(QLatin1Char('/')))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") ||
            part.contains(QLatin1Char('\\')) || part.startsWith(QLatin1Char('.')))
            return notFound();
    // Links are followed, within the folder only: Debian's packages link their files.
    const QFileInfo info(root + QLatin1Char('/') + relative);
    const QString real = info.canonicalFilePath();
    if (real.isEmpty() || !real.startsWith(root + QLatin1Char('/')) || !QFileInfo(real).isFile() ||
        QFileInfo(real).size() > kLargestServedFile)
        return notFound();
    const QFileInfo target(real);
    const std::string tag = '"' + QString::number(target.lastModified().toMSecsSinceEpoch(), 16).toStdString() + '-' +
                            QString::number(target.size(), 16).toStdString() + '"';
    HttpResponse r;
    r.headers = {{"Content-Type", contentType(relative)}, {"Cache-Control", "no-cache"}, {"ETag", tag}};
    if (ifNoneMatch == tag) {
        r.status = 304;
        return r;
    }
    QFile f(real);
    if (!f.open(QIODevice::ReadOnly)) return notFound();
    const QByteArray bytes = f.readAll();
    r.body.assign(bytes.constData(), size_t(bytes.size()));
    return r;
}

}  // namespace server
