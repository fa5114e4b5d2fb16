#pragma once
// The folder the program finds its settings in (the folder of its
// executable): connections.ini always, Halvern.ini and Halvern.Dat when a test
// writes them.
#include "support/temp_dir.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace testsupport {

class SettingsFolder {
public:
    explicit SettingsFolder(const QString& database, const QString& password = QStringLiteral("masterkey"));
    SettingsFolder(const SettingsFolder&) = delete;
    SettingsFolder& operator=(const SettingsFolder&) = delete;

    QString path() const;

    // connections.ini with the entry [Quenlo] as the ERP's tools write it.
    void writeConnections(const QString& database, const QString& password,
                          const QString& user = QStringLiteral("SYSDBA"));
    // Halvern.ini exactly as given (UTF-8).
    void writeHalvernIni(const QString& text);
    // Halvern.Dat as an XML data packet: one string field Cost_Tax and one row;
    // nullopt leaves the attribute out, which reads as a null value.
    void writeCostTaxDat(const std::optional<QString>& costTax);
    void writeFile(const QString& name, const QByteArray& bytes);
    void removeFile(const QString& name);

private:
    TempDir dir_;
};

}  // namespace testsupport
