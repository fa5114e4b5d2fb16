// Times the stock ledger and the stock movement summary of one product against
// isql-fb running the same query and fetching every row, on one database, in
// alternating rounds so that a busy machine weighs on both sides alike.
//
// Usage: ledger_summary_bench DATABASE [--product KEY] [--rounds N] [--isql PATH]
//
// The embedded engine holds a database file for one process at a time, so each
// round attaches, runs the inquiry twice (first with an empty page cache, as
// isql-fb starts, then again on the same attachment, as a second press of the
// button does) and detaches before isql-fb runs. isql-fb is timed from start
// to exit with its output sent to /dev/null; a trivial query timed the same
// way gives its start-up and attach, which the "net" figures leave out.
#include "isql_timing.h"

#include "db/big5.h"
#include "db/client_table.h"
#include "db/error.h"
#include "db/query.h"
#include "db/session.h"
#include "inquiries/ledger.h"
#include "inquiries/presentation.h"
#include "inquiries/summary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

using bench::Isql;
using bench::median;
using bench::millisecondsOf;

struct Options {
    QString database;
    QString product = QStringLiteral("B0001");
    int rounds = 7;
    QString isql = QStringLiteral("isql-fb");
};

[[noreturn]] void usage(const char* problem) {
    if (problem) std::fprintf(stderr, "ledger_summary_bench: %s\n", problem);
    std::fprintf(stderr, "usage: ledger_summary_bench DATABASE [--product KEY] [--rounds N] [--isql PATH]\n");
    std::exit(2);
}

Options parseOptions(const QStringList& args) {
    Options o;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&]() -> QString {
            if (i + 1 >= args.size()) usage("an option is missing its value");
            return args[++i];
        };
        if (a == "--product") o.product = value();
        else if (a == "--rounds") o.rounds = value().toInt();
        else if (a == "--isql") o.isql = value();
        else if (a.startsWith("--")) usage("unknown option");
        else if (o.database.isEmpty()) o.database = a;
        else usage("one database only");
    }
    if (o.database.isEmpty()) usage("no database");
    if (o.rounds < 1) usage("--rounds wants a positive number");
    return o;
}

// The query with the key as a literal, as isql-fb is given it.
QByteArray isqlScript(const QString& sql, const QString& key) {
    QString literal = key;
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    QString text = sql;
    text.replace(QStringLiteral(":key"), QLatin1Char('\'') + literal + QLatin1Char('\''));
    return db::toBig5(text.trimmed() + QStringLiteral(";\n"));
}

struct Figures {
    std::vector<double> cold, warm, isql;
    int rows = 0;  // lines of the ledger table, data rows of the summary grid
};

void report(const char* name, const Figures& f, double isqlStart, int queryRows, double target) {
    const double cold = median(f.cold), warm = median(f.warm), isql = median(f.isql);
    const double net = std::max(isql - isqlStart, 0.001);
    std::printf("%s: %d query rows, %d shown\n", name, queryRows, f.rows);
    std::printf("  run (first after attach) %8.1f ms   run (again) %8.1f ms\n", cold, warm);
    std::printf("  isql-fb                  %8.1f ms   net of its start-up %8.1f ms\n", isql, net);
    std::printf("  ratio run / isql-fb      %8.2f      (target <= %.2f: %s)\n", cold / isql, target,
                cold / isql <= target ? "met" : "MISSED");
    std::printf("  ratio run / isql-fb net  %8.2f      again / net %.2f\n", cold / net, warm / net);
}

// Rows the query returns, counted by a plain read.
int countRows(db::Session& session, const QString& sql, const QString& key) {
    db::Query q(session);
    q.setSql(sql);
    q.bind(QStringLiteral("key"), key);
    q.open();
    int n = 0;
    for (; !q.eof(); q.next()) ++n;
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QStringList args = application.arguments();
    args.removeFirst();
    const Options o = parseOptions(args);

    try {
        QTemporaryDir folder;
        if (!folder.isValid()) throw std::runtime_error("no temporary folder");
        const QString connections = folder.filePath(QStringLiteral("connections.ini"));
        {
            QFile file(connections);
            const QByteArray text = "[Quenlo]\nDatabase=" + o.database.toUtf8() + "\nUser_Name=SYSDBA\nSQLDialect=3\n";
            if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
                throw std::runtime_error("cannot write the connection definitions");
        }
        db::Session session(connections);
        Isql isql(o.isql, o.database, folder.path());
        const QString ledgerScript = isql.script(QStringLiteral("ledger.sql"),
                                                 isqlScript(inquiries::stockLedgerQueryText(), o.product));
        const QString summaryScript =
            isql.script(QStringLiteral("summary.sql"), isqlScript(inquiries::summaryQueryText(0), o.product));
        const QString startScript =
            isql.script(QStringLiteral("start.sql"), QByteArray("SELECT 1 FROM RDB$DATABASE;\n"));

        const int ledgerRows = countRows(session, inquiries::stockLedgerQueryText(), o.product);
        const int summaryRows = countRows(session, inquiries::summaryQueryText(0), o.product);
        session.disconnect();

        Figures ledger, summary;
        std::vector<double> start;
        db::ClientTable table(QStringLiteral("tempCDS"));
        inquiries::defineLedgerTable(table);
        for (int round = 0; round < o.rounds; ++round) {
            {
                session.attachment();  // the attach is not part of a run
                for (std::vector<double>* into : {&ledger.cold, &ledger.warm})
                    into->push_back(millisecondsOf([&] { inquiries::runStockLedger(session, table, o.product, 0); }));
                ledger.rows = table.rowCount();
            }
            session.disconnect();
            ledger.isql.push_back(isql.run(ledgerScript));

            {
                session.attachment();
                for (std::vector<double>* into : {&summary.cold, &summary.warm}) {
                    inquiries::TextGrid grid;
                    into->push_back(millisecondsOf(
                        [&] { inquiries::runStockSummary(session, o.product, 0, grid); }));
                    summary.rows = grid.rowCount() - 2;
                }
            }
            session.disconnect();
            summary.isql.push_back(isql.run(summaryScript));
            start.push_back(isql.run(startScript));
        }

        const double isqlStart = median(start);
        std::printf("%s, product %s, %d rounds, medians\n", qPrintable(o.database), qPrintable(o.product), o.rounds);
        std::printf("isql-fb start-up, attach and a trivial query: %.1f ms\n", isqlStart);
        report("ledger", ledger, isqlStart, ledgerRows, 1.25);
        report("summary", summary, isqlStart, summaryRows, 1.3);
        return 0;
    } catch (const db::Error& e) {
        std::fprintf(stderr, "ledger_summary_bench: %s\n", qPrintable(e.message()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ledger_summary_bench: %s\n", e.what());
    }
    return 1;
}
