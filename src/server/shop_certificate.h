#pragma once
// The shop's own certificate authority: made once, on install, in the
// server's state folder (beside the accounts file; its key 0600, kept by the
// service user), and the server's certificate signed by it for every name and
// address of this machine. A shop's devices trust the one CA (see /ca) and
// then the server by any of its names, also after a renewal.
#include "server/server_settings.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace server {

struct ShopCaFiles {
    QString certificate;  // PEM, the one the shop's devices trust
    QString key;          // PEM, 0600
};
// Where the shop CA lives for these settings: the folder of the accounts file.
ShopCaFiles shopCaFiles(const ServerSettings& settings);

// This machine's names (host name, its full name, name.local, localhost) and
// addresses (every interface's; IPv6 link-local ones need a zone and are left out).
QStringList machineNames();
QStringList machineAddresses();

struct RenewedCertificate {
    QStringList names, addresses;  // in its subjectAltName
    QDateTime until;
    bool newCa = false;
};
// Makes the shop CA when there is none, then a new key and certificate for
// the server (Certificate= and Key= of the settings) signed by it. A
// certificate in place that neither the shop CA nor itself signed is IT's
// real one and stays: std::runtime_error says so, as it says any failure.
// Run as root, the CA's and the server's keys are given to the owner of the
// state folder (the service user).
RenewedCertificate renewShopCertificate(const ServerSettings& settings);

// SHA-256 of a PEM certificate's DER form in hex pairs (AB:CD:…), as the
// certificate pages of phones and PCs show it; empty when it is none.
std::string certificateFingerprint(const std::string& pem);

// The CA certificate's PEM text; empty when the shop has none.
std::string shopCaCertificate(const ServerSettings& settings);

}  // namespace server
