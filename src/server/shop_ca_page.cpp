/*
 * Builds the /ca page that helps a shop's devices trust its certificate authority, the certificate
 * download behind the page's button, and a QR code drawn as inline SVG. shopCaPage turns the
 * request's host into an address a phone can reach, then weaves that address, its QR code and the
 * CA's fingerprint into fixed HTML. An empty caPem means there is no shop CA: the page then shows
 * a short notice and the download answers 404. Nothing is kept between calls, and machineAddresses
 * is asked anew when the host is a loopback one.
 */
#include "server/shop_ca_page.h"

#include "server/json_text.h"
#include "server/shop_certificate.h"

#include <qrencode.h>

#include <memory>

namespace server {

namespace {

// Makes text fit for HTML content and double-quoted attributes. The page needs it because the
// address it shows is built from the client's Host header.
std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Takes the name without its port; an IPv6 host keeps its brackets, as a Host header writes it.
bool loopbackHost(const std::string& name) {
    return name == "localhost" || name.rfind("127.", 0) == 0 || name == "[::1]";
}

// The address a phone of the shop opens: the host asked for, unless that is
// this machine's own loopback.
std::string shopAddress(const std::string& host) {
    // A colon starts the port only when it follows the closing bracket. In "[::1]:8443" the
    // bracket is at 4 and the last colon at 5, so the port is ":8443"; in "[::1]" the last colon
    // is at 2, inside the address, so there is no port.
    const size_t close = host.rfind(']');
    const size_t colon = host.rfind(':');
    const bool hasPort = colon != std::string::npos && (close == std::string::npos || colon > close);
    const std::string name = hasPort ? host.substr(0, colon) : host;
    // The port keeps its colon, so it can be appended to another address as it is.
    const std::string port = hasPort ? host.substr(colon) : std::string();
    if (!loopbackHost(name)) return host;
    for (const QString& a : machineAddresses())
        if (!a.contains(QLatin1Char(':')) && !a.startsWith(QLatin1String("127."))) return a.toStdString() + port;
    // Without a network address the loopback host stays, and the code then opens only on this
    // machine.
    return host;
}

constexpr const char* kDownload = "/ca/orlimar-shop-ca.crt";

}  // namespace

// Version 0 lets the library pick the smallest symbol that holds the text. When it cannot encode
// the text the result is empty, and the page shows the address without a code.
std::string qrCodeSvg(const std::string& text) {
    const std::unique_ptr<QRcode, void (*)(QRcode*)> code(QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M),
                                                         QRcode_free);
    if (!code) return {};
    // Scanners need a blank margin of four modules on each side: a symbol 21 modules wide gives a
    // drawing of 29.
    constexpr int quiet = 4;
    const int size = code->width + 2 * quiet;
    std::string path;
    // The library stores one byte per module, row by row, and only the lowest bit says dark. Each
    // dark module becomes a unit square shifted by the margin, so the one at 0,0 is "M4
    // 4h1v1h-1z".
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                path += "M" + std::to_string(x + quiet) + " " + std::to_string(y + quiet) + "h1v1h-1z";
    const std::string s = std::to_string(size);
    // The viewBox counts modules and no pixel size is set, so the style sheet decides how large
    // the code appears.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + s + " " + s +
           "\" shape-rendering=\"crispEdges\" role=\"img\" aria-label=\"" + escaped(text) + "\">"
           "<rect width=\"" + s + "\" height=\"" + s + "\" fill=\"#fff\"/><path fill=\"#000\" d=\"" + path + "\"/></svg>";
}

HttpResponse shopCaDownload(const std::string& caPem) {
    if (caPem.empty()) return errorResponse(404, QStringLiteral("這台伺服器沒有商店憑證"));
    HttpResponse r;
    // The content type is what lets a phone offer to install the file as a CA; no-cache makes a
    // browser ask again, so a CA made anew is not hidden by a stored copy.
    r.headers = {{"Content-Type", "application/x-x509-ca-cert"},
                 {"Content-Disposition", "attachment; filename=\"orlimar-shop-ca.crt\""},
                 {"Cache-Control", "no-cache"}};
    r.body = caPem;
    return r;
}

HttpResponse shopCaPage(const std::string& host, const std::string& caPem) {
    const std::string address = "https://" + shopAddress(host) + "/ca";
    std::string html = R"(<!doctype html>
<html lang="zh-Hant-TW">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>信任商店憑證</title>
<link rel="icon" href="/favicon.ico" sizes="32x32">
<link rel="stylesheet" href="/ca.css">
</head>
<body>
<main class="ca">
<h1>信任商店憑證</h1>
)";
    if (caPem.empty()) {
        html += R"(<p>這台查詢伺服器使用資訊人員安裝的憑證，裝置不需要另外信任商店憑證。</p>
<p><a class="button" href="/">開啟商品查詢</a></p>
</main>
</body>
</html>
)";
    } else {
        // The literal is broken off wherever a value goes in. qrCodeSvg gets the plain address,
        // since it must encode exactly that and escapes its own label; the visible copy is escaped
        // here.
        html += R"(<p>這台查詢伺服器的憑證由本店自己的「商店憑證」簽發。每支手機、每台電腦只要信任商店憑證一次，開啟商品查詢就不再出現安全性警告，也能把它加到主畫面當成 App 使用。</p>
<section class="get">
<div class="qr">)" + qrCodeSvg(address) + R"(</div>
<div class="steps">
<p>用手機相機掃描這個 QR 碼，開啟這一頁：<br><code>)" + escaped(address) + R"(</code></p>
<p>第一次開啟時瀏覽器會警告「連線不是私人連線」，請選「進階」→「繼續前往」，下載商店憑證後就不會再出現。</p>
<p><a class="button" href=")" + kDownload + R"(" download="orlimar-shop-ca.crt">下載商店憑證</a></p>
<p class="fingerprint">憑證指紋 (SHA-256)：<br><code>)" + escaped(certificateFingerprint(caPem)) + R"(</code></p>
</div>
</section>
<section>
<h2>Android 手機</h2>
<ol>
<li>用 Chrome 開啟這一頁，點「下載商店憑證」。</li>
<li>開啟「設定」→「安全性」(或「安全性與隱私權」)→「更多安全性設定」→「加密與憑證」→「安裝憑證」→「CA 憑證」。</li>
<li>出現警告時點「仍要安裝」，選擇剛下載的 <code>orlimar-shop-ca.crt</code>。</li>
<li>回到 Chrome 開啟商品查詢，點選單 ⋮ →「加到主畫面」或「安裝應用程式」。</li>
</ol>
</section>
<section>
<h2>iPhone、iPad</h2>
<ol>
<li>用 Safari 開啟這一頁，點「下載商店憑證」，再點「允許」下載描述檔。</li>
<li>開啟「設定」→「一般」→「VPN 與裝置管理」，點「orlimar 商店憑證」，點「安裝」並輸入密碼。</li>
<li>開啟「設定」→「一般」→「關於本機」→「憑證信任設定」，打開「orlimar 商店憑證」的完整信任。</li>
<li>回到 Safari 開啟商品查詢，點分享按鈕 →「加入主畫面」。</li>
</ol>
</section>
<section>
<h2>Windows 電腦</h2>
<ol>
<li>點「下載商店憑證」，開啟下載的 <code>orlimar-shop-ca.crt</code>。</li>
<li>點「安裝憑證」→ 選「本機電腦」(全部使用者，需要系統管理員) 或「目前使用者」→「下一步」。</li>
<li>選「將所有憑證放入以下的存放區」→「瀏覽」→「受信任的根憑證授權單位」→「下一步」→「完成」，出現安全性警告時點「是」。</li>
<li>關閉所有 Chrome 或 Edge 視窗再開啟商品查詢。Firefox 另外要在「設定」→「隱私權與安全性」→「檢視憑證」→「憑證機構」→「匯入」。</li>
</ol>
</section>
<p><a class="button" href="/">開啟商品查詢</a></p>
</main>
</body>
</html>
)";
    }
    HttpResponse r;
    r.headers = {{"Content-Type", "text/html; charset=utf-8"}, {"Cache-Control", "no-cache"}};
    r.body = std::move(html);
    return r;
}

}  // namespace server
