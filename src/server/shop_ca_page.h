#pragma once
// /ca, answered without sign-in: the shop CA's certificate to download, the
// steps that make a phone or PC trust it (Android, iOS, Windows), and a QR
// code that opens this page on a phone, drawn here (libqrencode), nothing
// fetched from elsewhere.
#include "server/http_types.h"

#include <string>

namespace server {

// The page for a client that reached the server at `host` (its Host header;
// a loopback one is replaced by the machine's first LAN address for the QR
// code). caPem empty: the shop has no CA (IT's certificate is in use).
HttpResponse shopCaPage(const std::string& host, const std::string& caPem);
// The CA certificate as a download a phone installs.
HttpResponse shopCaDownload(const std::string& caPem);
// The text as a QR code in SVG, black on white with its quiet zone.
std::string qrCodeSvg(const std::string& text);

}  // namespace server
