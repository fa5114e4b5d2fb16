// orlimar-report: every inquiry of the window from the command line.
#include "app/error_text.h"
#include "app/settings.h"
#include "db/connection_settings.h"
#include "db/error.h"
#include "report/inquiry_report.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

const char* kUsage =
    "usage: orlimar-report [--settings DIR] [--format text|csv|json] PRODUCT INQUIRY\n"
    "                      [--warehouse ID] [--all] [--year YYYY] [--month YYYY/MM]\n"
    "INQUIRY: name receiving sales store-sales requests summary ledger purchases transfers orders yearly\n";

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

void print(FILE* to, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QStringList args = application.arguments();
    args.removeFirst();

    QString settingsDir = app::executableDir();
    QString format = QStringLiteral("text");
    report::Request request;
    request.year = QString::number(QDate::currentDate().year());
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto next = [&](QString& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        QString v;
        if (a == "--settings") { if (!next(settingsDir)) return usage(); }
        else if (a == "--format") { if (!next(format)) return usage(); }
        else if (a == "--warehouse") { if (!next(v)) return usage(); request.warehouse = v; }
        else if (a == "--year") { if (!next(request.year)) return usage(); }
        else if (a == "--month") { if (!next(v)) return usage(); request.month = v; }
        else if (a == "--all") request.all = true;
        else if (a == "--help" || a == "-h") { std::fputs(kUsage, stdout); return 0; }
        else if (a.startsWith("--")) return usage();
        else positional << a;
    }
    if (positional.size() != 2 || !report::inquiryNames().contains(positional[1]) ||
        !QStringList{"text", "csv", "json"}.contains(format))
        return usage();
    request.product = positional[0];
    request.inquiry = positional[1];

    const QString connections = QDir(settingsDir).filePath(app::kConnectionsFile);
    const QString warning = db::looseConnectionsFileWarning(connections);
    if (!warning.isEmpty()) print(stderr, warning + QLatin1Char('\n'));
    try {
        app::Flags flags;
        flags.costControl = app::readCostControl(settingsDir);
        flags.taxCost = app::readTaxCost(settingsDir);
        db::Session session(connections);
        const auto tables = report::runInquiry(session, flags, request, QDate::currentDate());
        print(stdout, format == "csv" ? report::toCsv(tables) : format == "json" ? report::toJson(tables) : report::toText(tables));
        return 0;
    } catch (const db::Error& e) {
        print(stderr, app::errorBoxText(e.message()) + QLatin1Char('\n'));
    } catch (const std::exception& e) {
        print(stderr, app::errorBoxText(QString::fromLocal8Bit(e.what())) + QLatin1Char('\n'));
    }
    return 1;
}
