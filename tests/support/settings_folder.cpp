/*
 * Puts a program's settings files into a temporary folder that lives as long as the object. The
 * constructor already writes connections.ini, so a folder is never without it until a test removes
 * it; the other files appear when a test asks for them. The writers build the whole text in memory
 * and pass it to writeFile, which replaces the file. Failures to write or remove a file are thrown
 * as std::runtime_error with the path and Qt's reason.
 */
#include "support/settings_folder.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <stdexcept>

namespace testsupport {
namespace {

// The apostrophe is replaced after the other escapes; done before, the & of &apos; would itself be
// escaped to &amp;.
QString xmlAttribute(const QString& value) {
    QString escaped = value.toHtmlEscaped();  // & < > "
    escaped.replace(u'\'', QStringLiteral("&apos;"));
    return escaped;
}

}  // namespace

SettingsFolder::SettingsFolder(const QString& database, const QString& password) {
    writeConnections(database, password);
}

QString SettingsFolder::path() const { return dir_.path(); }

// A second call replaces the entry and keeps nothing of the first, so a test can change the
// database or password halfway.
void SettingsFolder::writeConnections(const QString& database, const QString& password, const QString& user) {
    const QStringList lines = {
        QStringLiteral("[Quenlo]"),
        QStringLiteral("DriverName=Interbase"),
        QStringLiteral("Database=") + database,
        QStringLiteral("RoleName=RoleName"),
        QStringLiteral("User_Name=") + user,
        QStringLiteral("Password=") + password,
        QStringLiteral("ServerCharSet="),
        QStringLiteral("SQLDialect=3"),
        QStringLiteral("BlobSize=-1"),
        QStringLiteral("CommitRetain=False"),
        QStringLiteral("WaitOnLocks=True"),
        QStringLiteral("ErrorResourceFile="),
        QStringLiteral("LocaleCode=0000"),
        QStringLiteral("Interbase TransIsolation=ReadCommited"),
        QStringLiteral("Trim Char=False"),
    };
    // Windows line ends, as the files the ERP's tools write.
    writeFile(QStringLiteral("connections.ini"), (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    // For its owner alone, as the README asks: no warning before what a test reads.
    QFile::setPermissions(dir_.file(QStringLiteral("connections.ini")), QFile::ReadOwner | QFile::WriteOwner);
}

void SettingsFolder::writeHalvernIni(const QString& text) { writeFile(QStringLiteral("Halvern.ini"), text.toUtf8()); }

void SettingsFolder::writeCostTaxDat(const std::optional<QString>& costTax) {
    // The declared width is at least 10 and grows with the value: "1" gives 10, a text of 12
    // characters gives 12. It is taken before escaping, so &quot; counts as one character.
    const qsizetype width = std::max<qsizetype>(10, costTax ? costTax->size() : 0);
    const QString row = costTax ? QStringLiteral("<ROW Cost_Tax=\"%1\"/>").arg(xmlAttribute(*costTax))
                                : QStringLiteral("<ROW/>");
    const QString packet = QStringLiteral(
                               "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n"
                               "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                               "<FIELD attrname=\"Cost_Tax\" fieldtype=\"string\" WIDTH=\"%1\"/>"
                               "</FIELDS><PARAMS/></METADATA><ROWDATA>%2</ROWDATA></DATAPACKET>\r\n")
                               .arg(QString::number(width), row);
    writeFile(QStringLiteral("Halvern.Dat"), packet.toUtf8());
}

void SettingsFolder::writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(dir_.file(name));
    // A short write counts as a failure too, so a test does not go on with half a file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + file.fileName().toStdString() + ": " +
                                 file.errorString().toStdString());
}

void SettingsFolder::removeFile(const QString& name) {
    QFile file(dir_.file(name));
    // A file that is not there is no error, so tests may remove without asking first.
    if (file.exists() && !file.remove())
        throw std::runtime_error("cannot remove " + file.fileName().toStdString() + ": " +
                                 file.errorString().toStdString());
}

}  // namespace testsupport
