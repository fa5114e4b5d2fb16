#pragma once
// A shop CA and the server's certificate as a shop's install makes them
// (orlimar-server --renew-certificate), in a folder of the test's own that is
// also the server's state folder: a ServerProcess given serverIni() serves
// that certificate and /ca.
#include "support/temp_dir.h"

#include <QString>
#include <QStringList>

namespace testsupport {

class ShopCertificate {
public:
    // Runs --renew-certificate against settingsDir (its server.ini is
    // rewritten to name this folder); throws when it fails.
    explicit ShopCertificate(const QString& settingsDir);

    QString ca() const { return dir_.file(QStringLiteral("shop-ca.crt")); }
    QString caKey() const { return dir_.file(QStringLiteral("shop-ca.key")); }
    QString certificate() const { return dir_.file(QStringLiteral("server.crt")); }
    QString key() const { return dir_.file(QStringLiteral("server.key")); }
    // Lines of [Server] for a ServerProcess.
    QStringList serverIni() const;
    // --renew-certificate once more; its exit code and what it said.
    int renew(QString* said = nullptr) const;

private:
    QString settingsDir_;
    TempDir dir_;
};

}  // namespace testsupport
