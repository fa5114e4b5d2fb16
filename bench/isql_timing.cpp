/*
 * Takes clock time, processor time and peak memory, and runs isql-fb as a child process on script
 * files. Isql::script writes a file into the folder given at construction and returns the path
 * that Isql::run takes. Isql::run waits for the child to end, so its processor time shows up in
 * the children's total once the call returns.
 */
#include "isql_timing.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <stdexcept>

#include <sys/resource.h>

namespace bench {

long peakKilobytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

double median(std::vector<double> v) {
    // Sorts its own copy, so the caller's samples keep their round order. An even count averages
    // the middle two: 10, 20, 30, 60 gives 25.
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double smallest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

namespace {
double processorMillisecondsOf(int who) {
    rusage u{};
    getrusage(who, &u);
    // 2 s and 500000 µs give 2500 ms.
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}
}  // namespace

double processorMilliseconds() { return processorMillisecondsOf(RUSAGE_SELF); }
double childrenProcessorMilliseconds() { return processorMillisecondsOf(RUSAGE_CHILDREN); }

double millisecondsOf(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

Isql::Isql(QString program, QString database, QString folder)
    : program_(std::move(program)), database_(std::move(database)), folder_(std::move(folder)) {}

QString Isql::script(const QString& name, const QByteArray& text) const {
    const QString path = folder_ + QLatin1Char('/') + name;
    QFile file(path);
    // A short write fails like a failed open. The file closes on return, which flushes the text
    // before isql-fb reads it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

double Isql::run(const QString& scriptPath) const {
    QProcess p;
    p.setProgram(program_);
    p.setArguments({QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-u"), QStringLiteral("SYSDBA"),
                    database_, QStringLiteral("-i"), scriptPath});
    p.setStandardOutputFile(QProcess::nullDevice());
    const double ms = millisecondsOf([&] {
        p.start();
        // -1 lifts the default 30-second limit, which would cut off a long query.
        p.waitForFinished(-1);
    });
    const QByteArray errors = p.readAllStandardError();
    // Text on standard error fails the run even when the exit code is 0.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !errors.isEmpty())
        throw std::runtime_error(program_.toStdString() + " failed on " + scriptPath.toStdString() + ": " +
                                 errors.toStdString());
    return ms;
}

}  // namespace bench
