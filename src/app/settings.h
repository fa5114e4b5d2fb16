#pragma once
// The two program-wide flags, read once at start-up from the settings folder
// (the executable's folder unless told otherwise), and today's date.
#include <QDate>
#include <QString>

#include <functional>

namespace app {

struct Flags {
    int costControl = 0;  // non-zero hides cost prices and disables the summary tab
    int taxCost = 0;      // which amount the stock movement summary uses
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

// The folder of the running executable.
QString executableDir();

}  // namespace app
