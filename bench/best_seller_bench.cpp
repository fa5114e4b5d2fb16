// Times the stock ledger of a best seller (a million till lines) against
// isql-fb running the per-day totals of its till lines, on one embedded
// database, in alternating rounds; prints the peak memory of the ledger.
//
// Usage: best_seller_bench DATABASE [--product KEY] [--rounds N] [--isql PATH]
//            [--one-by-one] [--statement]
//
// --one-by-one also times the road that fetches every till line, once, after
// the peak memory of the reduced road is taken. --statement prints the
// reduced statement the product's plan picks, its key written in, to time it
// in isql-fb, and stops.
#include "isql_timing.h"

#include "db/client_table.h"
#include "db/query.h"
#include "db/session.h"
#include "inquiries/ledger.h"
#include "inquiries/ledger_roads.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <stdexcept>

namespace {

const char* const kPerDayTotals =
    "SELECT SAL_DATE, SUM(SAL_QTY), MAX(CAST(SAL_NO AS VARCHAR(20))), COUNT(*)\n"
    "FROM POS_SUB\n"
    "WHERE PROD_ID = '%1'\n"
    "GROUP BY SAL_DATE;\n";

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: best_seller_bench DATABASE [--product KEY] [--rounds N] [--isql PATH] [--one-by-one] [--statement]\n");
        return 2;
    }
    QString product = QStringLiteral("B0001"), isqlProgram = QStringLiteral("isql-fb");
    int rounds = 5;
    bool oneByOne = false, statementOnly = false;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--one-by-one") oneByOne = true;
        else if (args[i] == "--statement") statementOnly = true;
        else if (i + 1 < args.size() && args[i] == "--product") product = args[++i];
        else if (i + 1 < args.size() && args[i] == "--rounds") rounds = args[++i].toInt();
        else if (i + 1 < args.size() && args[i] == "--isql") isqlProgram = args[++i];
    }
    try {
        QTemporaryDir folder;
        const QString ini = folder.filePath(QStringLiteral("connections.ini"));
        QFile f(ini);
        if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the connection definitions");
        f.write(QStringLiteral("[Quenlo]\nDatabase=%1\nUser_Name=SYSDBA\nSQLDialect=3\n").arg(args[0]).toUtf8());
        f.close();
        if (statementOnly) {
            db::Session session(ini);
            QString sql = inquiries::reducedStockLedgerQueryText(session, product);
            std::printf("%s;\n", qPrintable(sql.replace(QStringLiteral(":key"), QStringLiteral("'%1'").arg(product))));
            return 0;
        }
        bench::Isql isql(isqlProgram, args[0], folder.path());
        const QString script = isql.script(QStringLiteral("totals.sql"), QString::fromLatin1(kPerDayTotals).arg(product).toUtf8());

        std::vector<double> ours, theirs, statement, oursCpu, theirsCpu;
        int lines = 0;
        inquiries::LedgerRoad road = inquiries::LedgerRoad::OneByOne;
        const auto runIsql = [&] {
            const double childCpu = bench::childrenProcessorMilliseconds();
            theirs.push_back(isql.run(script));
            theirsCpu.push_back(bench::childrenProcessorMilliseconds() - childCpu);
        };
        const auto runLedger = [&] {
            const double cpu = bench::processorMilliseconds();
            ours.push_back(bench::millisecondsOf([&] {
                db::Session session(ini);
                db::ClientTable table(QStringLiteral("tempCDS"));
                inquiries::defineLedgerTable(table);
                road = inquiries::fillStockLedger(session, table, product, 0);
                lines = table.rowCount();
            }));
            oursCpu.push_back(bench::processorMilliseconds() - cpu);
        };
        for (int r = 0; r < rounds; ++r) {
            // Each side goes first in every other round: whichever runs
            // right after the other finds the processor's caches and clock
            // in the state the other left them.
            if (r % 2 == 0) {
                runIsql();
                runLedger();
            } else {
                runLedger();
                runIsql();
            }
            // The reduced ledger statement alone (the plan's sample read
            // first), every row fetched and nothing done with it: what the
            // server and the link cost.
            statement.push_back(bench::millisecondsOf([&] {
                db::Session session(ini);
                db::Query query(session);
                query.setSql(inquiries::reducedStockLedgerQueryText(session, product));
                query.bind(QStringLiteral("key"), product);
                for (query.open(); !query.eof(); query.next()) {
                }
            }));
        }
        std::printf("ledger of %s: %d lines, %s road; %d rounds (clock: median and smallest; processor: median)\n",
                    qPrintable(product), lines, road == inquiries::LedgerRoad::ReducedByNumber ? "reduced, by number"
                    : road == inquiries::LedgerRoad::Reduced   ? "reduced, as text"
                                                                : "one-by-one", rounds);
        std::printf("ledger                 %8.0f ms %8.0f ms  cpu %8.0f ms\n", bench::median(ours), bench::smallest(ours),
                    bench::median(oursCpu));
        std::printf("  its statement alone  %8.0f ms %8.0f ms  (attach, run, fetch)\n", bench::median(statement),
                    bench::smallest(statement));
        std::printf("isql-fb per-day totals %8.0f ms %8.0f ms  cpu %8.0f ms  (start, attach, query, every row)\n",
                    bench::median(theirs), bench::smallest(theirs), bench::median(theirsCpu));
        // A machine whose speed drifts weighs on the medians; a round's own
        // ratio (isql-fb just before the ledger) much less.
        std::vector<double> byRound;
        for (size_t r = 0; r < ours.size(); ++r) byRound.push_back(ours[r] / theirs[r]);
        std::printf("ratio                  %8.2f    %8.2f     cpu %8.2f     round by round %.2f (goal <= 1.5)\n",
                    bench::median(ours) / bench::median(theirs), bench::smallest(ours) / bench::smallest(theirs),
                    bench::median(oursCpu) / bench::median(theirsCpu), bench::median(byRound));
        std::printf("peak memory            %8ld KB (this process, engine included)\n", bench::peakKilobytes());
        if (oneByOne) {
            const double t = bench::millisecondsOf([&] {
                db::Session session(ini);
                db::ClientTable table(QStringLiteral("tempCDS"));
                inquiries::defineLedgerTable(table);
                inquiries::fillStockLedgerOneByOne(session, table, product, 0);
            });
            std::printf("one by one             %8.0f ms, peak memory now %ld KB\n", t, bench::peakKilobytes());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "best_seller_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
