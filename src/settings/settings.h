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
    int taxCost = 0;      // which amount the stock movement summary uses
    // Why the tax-cost flag could not be read, for the one inquiry that needs
    // it (the report runs the others all the same).
    std::optional<QString> taxCostError;
};

// Today's date; tests set their own.
using Clock = std::function<QDate()>;
Clock systemClock();

// File names beside the executable.
inline const QString kSettingsFile = QStringLiteral("Halvern.ini");
inline const QString kSettingsDatasetFile = QStringLiteral("Halvern.Dat");
inline const QString kConnectionsFile = QStringLiteral("connections.ini");

// "COST_CTRL" of section "privite"; 0 when the file, section or key is absent
// or the text is no integer.
int readCostControl(const QString& settingsDir);
// "Cost_Tax" of the first record of the settings dataset file; throws a
// db::Error when the file cannot be read or has no such field.
int readTaxCost(const QString& settingsDir);
// Both flags; a settings dataset file that cannot be read leaves the tax-cost
// flag 0 and says why in taxCostError.
Flags readFlags(const QString& settingsDir);

// The folder of the running executable.
QString executableDir();

}  // namespace settings
