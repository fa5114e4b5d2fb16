#pragma once
// What the benchmarks that race isql-fb share: timing, medians, and isql-fb
// run on a script with its output thrown away.
#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace bench {

double median(std::vector<double> v);
double millisecondsOf(const std::function<void()>& work);
// The most memory this process has held so far (resident, kilobytes).
long peakKilobytes();

class Isql {
public:
    // folder: where the scripts are written.
    Isql(QString program, QString database, QString folder);

    // Writes the script; returns its path.
    QString script(const QString& name, const QByteArray& text) const;
    // Runs the script to its end with the output thrown away; milliseconds.
    // Throws std::runtime_error with isql-fb's errors.
    double run(const QString& scriptPath) const;

private:
    QString program_;
    QString database_;
    QString folder_;
};

}  // namespace bench
