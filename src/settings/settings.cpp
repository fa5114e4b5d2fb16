#include "settings/settings.h"

#include "db/client_table.h"
#include "db/error.h"
#include "db/format.h"
#include "db/ini_file.h"

#include <QCoreApplication>
#include <QDir>

namespace settings {

Clock systemClock() {
    return [] { return QDate::currentDate(); };
}

int readCostControl(const QString& settingsDir) {
    const db::IniFile ini = db::IniFile::load(QDir(settingsDir).filePath(kSettingsFile));
    int flag = 0;
    return db::parseInt32(ini.value(QStringLiteral("privite"), QStringLiteral("COST_CTRL"), QStringLiteral("0")), flag)
               ? flag
               : 0;
}

int readTaxCost(const QString& settingsDir) {
    // A temporary client table, gone as soon as the flag is read.
    db::ClientTable table(QStringLiteral("ClientDataSet"));
    table.loadFromFile(QDir(settingsDir).filePath(kSettingsDatasetFile));
    const int field = table.requireField(QStringLiteral("Cost_Tax"));
    const QString text = table.isEmpty() ? QString() : table.valueAt(0, field).text();
    int flag = 0;
    return db::parseInt32(text, flag) ? flag : 0;
}

Flags readFlags(const QString& settingsDir) {
    Flags flags;
    flags.costControl = readCostControl(settingsDir);
    try {
        flags.taxCost = readTaxCost(settingsDir);
    } catch (const db::Error& e) {
        flags.taxCostError = e.message();
    }
    return flags;
}

QString executableDir() { return QCoreApplication::applicationDirPath(); }

}  // namespace settings
