#pragma once
// orlimar-report run as a separate process, as the clerk runs it. Header
// only: the program's path is a definition of each test executable.
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

struct ReportRun {
    int exitCode = -1;
    QString out;
    QString err;
};

inline ReportRun runReport(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(ORLIMAR_REPORT_PATH), arguments);
    ReportRun run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("orlimar-report did not finish");
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// connections.ini readable by its owner alone, as it should be: the report
// then prints no warning ahead of what a test reads from stderr.
inline void makeConnectionsPrivate(const QString& settingsDir) {
    QFile::setPermissions(settingsDir + QStringLiteral("/connections.ini"), QFile::ReadOwner | QFile::WriteOwner);
}
