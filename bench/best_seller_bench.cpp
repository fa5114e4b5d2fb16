// Times the stock ledger of a best seller (a million till lines) against
// isql-fb running the per-day totals of its till lines, on one embedded
// database, in alternating rounds; prints the peak memory of the ledger.
//
// Usage: best_seller_bench DATABASE [--product KEY] [--rounds N] [--isql PATH]
//            [--one-by-one]
//
// --one-by-one also times the road that fetches every till line, once, after
// the peak memory of the reduced road is taken.
#include "isql_timing.h"

#include "db/client_table.h"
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
        std::fprintf(stderr, "usage: best_seller_bench DATABASE [--product KEY] [--rounds N] [--isql PATH] [--one-by-one]\n");
        return 2;
    }
    QString product = QStringLiteral("B0001"), isqlProgram = QStringLiteral("isql-fb");
    int rounds = 5;
    bool oneByOne = false;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--one-by-one") oneByOne = true;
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
        bench::Isql isql(isqlProgram, args[0], folder.path());
        const QString script = isql.script(QStringLiteral("totals.sql"), QString::fromLatin1(kPerDayTotals).arg(product).toUtf8());

        std::vector<double> ours, theirs;
        int lines = 0;
        inquiries::LedgerRoad road = inquiries::LedgerRoad::OneByOne;
        for (int r = 0; r < rounds; ++r) {
            theirs.push_back(isql.run(script));
            ours.push_back(bench::millisecondsOf([&] {
                db::Session session(ini);
                db::ClientTable table(QStringLiteral("tempCDS"));
                inquiries::defineLedgerTable(table);
                road = inquiries::fillStockLedger(session, table, product, 0);
                lines = table.rowCount();
            }));
        }
        const double a = bench::median(ours), b = bench::median(theirs);
        std::printf("ledger of %s: %d lines, %s road\n", qPrintable(product), lines,
                    road == inquiries::LedgerRoad::Reduced ? "reduced" : "one-by-one");
        std::printf("ledger                 %8.0f ms (median of %d)\n", a, rounds);
        std::printf("isql-fb per-day totals %8.0f ms (start, attach, query, every row)\n", b);
        std::printf("ratio                  %8.2f (goal <= 1.5)\n", a / b);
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
