#pragma once
// The two program-wide flags, read once at start-up from the settings folder
// (the executable's folder unless told otherwise), and today's date.
#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace settings {

struct Flags {
    int costControl = 0;  // non-zero: no cost figure leaves the program
    // With cost control on: neither the amounts and prices a cost can be
    // worked out from (a server's clerk under ClerkCost=none). Given to a
    // run, never read from a settings file.
    bool costStrict = false;
    int taxCost = 0;      // which amount the stock movement summary uses
    // Why the tax-cost flag could not be read, for the one inquiry that needs
    // it (the report runs the others all the same).
    std::optional<QString> taxCostError;
    // Said once at start when the settings file is there but could not be
    // read: cost control is then on, never off.
    std::optional<QString> costControlNotice;
};

struct CostControl {
    int flag = 0;
    std::optional<QString> notice;  // the file is there and could not be read
};

// Today's date; tests set their own.
using Clock = std::function<QDate()>;
Clock systemClock();

// File names beside the executable.
inline const QString kSettingsFile = QStringLiteral("Halvern.ini");
inline const QString kSettingsDatasetFile = QStringLiteral("Halvern.Dat");
inline const QString kConnectionsFile = QStringLiteral("connections.ini");

// "COST_CTRL" of section "privite"; 0 when the file, section or key is absent
// or the text is no integer. A file that is there but cannot be read
// (permissions, a read error, larger than a settings file may be) gives 1,
// with a notice that says why.
CostControl readCostControlSetting(const QString& settingsDir);
int readCostControl(const QString& settingsDir);
// "Cost_Tax" of the first record of the settings dataset file; throws a
// db::Error when the file cannot be read or has no such field.
int readTaxCost(const QString& settingsDir);
// Both flags; a settings dataset file that cannot be read leaves the tax-cost
// flag 0 and says why in taxCostError.
Flags readFlags(const QString& settingsDir);

// The folder of the running executable.
QString executableDir();
// Where the settings are: the executable's folder when it holds
// connections.ini, else the system's /etc/orlimar (an installed package),
// else the executable's folder all the same (its messages then name it).
inline const QString kSystemSettingsDir = QStringLiteral("/etc/orlimar");
QString settingsDir();

}  // namespace settings
