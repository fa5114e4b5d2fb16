#pragma once
// What the benchmarks that race isql-fb share: timing, medians, and isql-fb
// run on a script with its output thrown away.
#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace bench {

double median(std::vector<double> v);
double smallest(const std::vector<double>& v);
double millisecondsOf(const std::function<void()>& work);
// Processor time (user and system) of this process, or of the children it
// has waited for, in milliseconds so far. On a shared machine it moves far
// less with the neighbours' load than the time on the clock.
double processorMilliseconds();
double childrenProcessorMilliseconds();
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
