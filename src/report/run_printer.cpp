/*
 * Writes the outcome of runs as UTF-8: tables to stdout, messages to stderr. A lone run is printed
 * bare at once; with several, text and CSV go out under a heading as they arrive, while JSON
 * collects in json_ until finish, which must therefore come after the last run.
 */
#include "report/run_printer.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace report {
namespace {

QString formatted(const QString& format, const std::vector<TextTable>& tables) {
    if (format == QLatin1String("csv")) return toCsv(tables);
    if (format == QLatin1String("json")) return toJson(tables);
    return toText(tables);
}

QString heading(const Request& run) { return run.product + QLatin1Char(' ') + run.inquiry; }

QJsonObject jsonRun(const Request& run, const char* key, const QJsonValue& value) {
    return {{"product", run.product}, {"inquiry", run.inquiry}, {QLatin1String(key), value}};
}

}  // namespace

void printUtf8(FILE* to, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
}

RunPrinter::RunPrinter(QString format, bool severalRuns) : format_(std::move(format)), several_(severalRuns) {}

void RunPrinter::result(const Request& run, const std::vector<TextTable>& tables) {
    if (!several_) {
        printUtf8(stdout, formatted(format_, tables));
    } else if (format_ == QLatin1String("json")) {
        json_.append(jsonRun(run, "result", toJsonValue(tables)));
    } else {
        // firstPrinted_ stays true until a result has gone out, so the blank line parts results
        // and does not precede the first.
        printUtf8(stdout, (firstPrinted_ ? QString() : QStringLiteral("\n")) + QStringLiteral("== ") + heading(run) +
                              QLatin1Char('\n') + formatted(format_, tables));
    }
    firstPrinted_ = false;
}

void RunPrinter::error(const Request& run, const QString& message) {
    if (!several_) {
        printUtf8(stderr, message + QLatin1Char('\n'));
        return;
    }
    printUtf8(stderr, heading(run) + QStringLiteral(": ") + message + QLatin1Char('\n'));
    // Gathered whatever the format, but finish prints json_ for JSON alone; there the failed run
    // keeps its place among the results.
    json_.append(jsonRun(run, "error", message));
}

void RunPrinter::withheld(const Request& run, const QString& message) {
    printUtf8(stderr, (several_ ? heading(run) + QStringLiteral(": ") : QString()) + message + QLatin1Char('\n'));
}

void RunPrinter::finish() {
    if (several_ && format_ == QLatin1String("json")) printUtf8(stdout, QString::fromUtf8(QJsonDocument(json_).toJson()));
}

}  // namespace report
