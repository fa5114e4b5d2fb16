/*
 * Runs orlimar-server with --renew-certificate against a settings folder, first writing a
 * server.ini that names the certificate, key and accounts file in the object's own temporary
 * folder. The constructor does this once and throws on a nonzero result; renew() can then be
 * called again on the same folder.
 */
#include "support/shop_certificate.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <stdexcept>

namespace testsupport {

ShopCertificate::ShopCertificate(const QString& settingsDir) : settingsDir_(settingsDir) {
    QString said;
    if (renew(&said) != 0) throw std::runtime_error("orlimar-server --renew-certificate failed: " + said.toStdString());
}

QStringList ShopCertificate::serverIni() const {
    return {QStringLiteral("Certificate=") + certificate(), QStringLiteral("Key=") + key(),
            QStringLiteral("Accounts=") + dir_.file(QStringLiteral("accounts"))};
}

// Rewrites server.ini whole, so other lines in it are lost. Returns -1 for a crash, a failed start
// or no end within two minutes; said is then set only after a crash.
int ShopCertificate::renew(QString* said) const {
    QFile ini(QDir(settingsDir_).filePath(QStringLiteral("server.ini")));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write server.ini");
    ini.write((QStringLiteral("[Server]\n") + serverIni().join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    ini.close();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(ORLIMAR_SERVER_PATH), {QStringLiteral("--settings"), settingsDir_,
                                                   QStringLiteral("--renew-certificate")});
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (said) *said = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

}  // namespace testsupport
