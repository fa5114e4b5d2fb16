/*
 * Finds the settings folder and reads the two program-wide flags from it, going to disk at each
 * call. The two flags fail differently: an unreadable cost-control file turns the control on and
 * returns a notice, while a bad tax-cost dataset throws. readFlags() joins them and turns that
 * exception into text, so that start-up can go on.
 */
#include "settings/settings.h"

#include "db/bounded_file.h"
#include "db/client_table.h"
#include "db/error.h"
#include "db/format.h"
#include "db/ini_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace settings {

// The date is taken at each call of the clock, so a program left running past midnight gets the
// new day.
Clock systemClock() {
    return [] { return QDate::currentDate(); };
}

CostControl readCostControlSetting(const QString& settingsDir) {
    const QString path = QDir(settingsDir).filePath(kSettingsFile);
    const db::BoundedRead read = db::readBoundedFile(path);
    if (read.status == db::BoundedRead::Status::Unreadable)
        // An administrator's chmod 600 against clerks must not show them costs.
        return {1, QStringLiteral("無法讀取設定檔 %1，成本資料不顯示：%2").arg(QDir::toNativeSeparators(path), read.problem)};
    const db::IniFile ini = db::IniFile::parse(read.bytes);
    int flag = 0;
    return {db::parseInt32(ini.value(QStringLiteral("privite"), QStringLiteral("COST_CTRL"), QStringLiteral("0")), flag)
                ? flag
                : 0,
            std::nullopt};
}

int readCostControl(const QString& settingsDir) { return readCostControlSetting(settingsDir).flag; }

// The field is required before the records are looked at, so a dataset without it throws even when
// it has no records. An empty dataset or text that is no integer gives 0.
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
    const CostControl cost = readCostControlSetting(settingsDir);
    flags.costControl = cost.flag;
    flags.costControlNotice = cost.notice;
    try {
        flags.taxCost = readTaxCost(settingsDir);
    } catch (const db::Error& e) {
        flags.taxCostError = e.message();
    }
    return flags;
}

QString executableDir() { return QCoreApplication::applicationDirPath(); }

QString settingsDir() {
    // connections.ini alone decides, and the other settings files are then looked for in the same
    // folder: a Halvern.ini beside the executable does not count when only the system folder holds
    // connections.ini.
    const QString beside = executableDir();
    if (QFileInfo::exists(QDir(beside).filePath(kConnectionsFile))) return beside;
    if (QFileInfo::exists(QDir(kSystemSettingsDir).filePath(kConnectionsFile))) return kSystemSettingsDir;
    return beside;
}

}  // namespace settings
