// Times every inquiry of the demo product, and the stock ledger of the bench
// product, through a loopback proxy that holds each packet DELAY ms each way
// (bench/delay_proxy), as a store far from its server sees them; isql-fb runs
// the ledger union and fetches every row through the same proxy beside it.
//
// Usage: round_trips_bench DEMO_DB BENCH_DB PROXY [--delay MS] [--rounds N]
//            [--today YYYY/MM/DD] [--isql PATH]
//
// A private Firebird server (tests/support) serves both files. Each timed run
// attaches afresh, as a press of a button after start does, and detaches; the
// floor of the other inquiries is the attach plus a trivial statement.
#include "isql_timing.h"

#include "db/big5.h"
#include "db/client_table.h"
#include "db/error.h"
#include "db/query.h"
#include "db/session.h"
#include "inquiries/catalogue.h"
#include "inquiries/ledger.h"
#include "inquiries/presentation.h"
#include "support/private_server.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace {

using bench::median;
using bench::millisecondsOf;

int freeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

QString writeConnections(const QString& folder, const QString& name, const QString& database, const QString& password) {
    const QString path = folder + QLatin1Char('/') + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write " + path.toStdString());
    f.write(QStringLiteral("[Quenlo]\nDatabase=%1\nUser_Name=SYSDBA\nPassword=%2\nSQLDialect=3\n")
                .arg(database, password)
                .toUtf8());
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: round_trips_bench DEMO_DB BENCH_DB PROXY [--delay MS] [--rounds N] [--today D] [--isql PATH]\n");
        return 2;
    }
    const QString demoDb = args[0], benchDb = args[1], proxy = args[2];
    int delay = 25, rounds = 3;
    QString today = QStringLiteral("2025/06/18"), isqlProgram = QStringLiteral("isql-fb");
    for (int i = 3; i + 1 < args.size(); i += 2) {
        if (args[i] == "--delay") delay = args[i + 1].toInt();
        else if (args[i] == "--rounds") rounds = args[i + 1].toInt();
        else if (args[i] == "--today") today = args[i + 1];
        else if (args[i] == "--isql") isqlProgram = args[i + 1];
    }
    try {
        testsupport::PrivateServer server;
        const int proxyPort = freeLoopbackPort();
        QProcess delayProxy;
        struct StopProxy {
            QProcess& p;
            ~StopProxy() {
                p.kill();
                p.waitForFinished();
            }
        } stopProxy{delayProxy};
        delayProxy.start(proxy, {QString::number(proxyPort), QString::number(server.port()), QString::number(delay),
                                 QStringLiteral("3600")});
        if (!delayProxy.waitForStarted()) throw std::runtime_error("the proxy does not start");
        QThread::msleep(300);
        const QString far = QStringLiteral("127.0.0.1/%1:").arg(proxyPort);
        QTemporaryDir folder;
        const QString demoIni = writeConnections(folder.path(), "demo.ini", far + demoDb, server.password());
        const QString benchIni = writeConnections(folder.path(), "bench.ini", far + benchDb, server.password());
        qputenv("ISC_PASSWORD", server.password().toUtf8());  // isql-fb reads it; never printed

        std::printf("one-way delay %d ms (round trip %d ms), medians of %d rounds\n\n", delay, 2 * delay, rounds);

        // Attach and one trivial statement: the floor of an inquiry.
        std::vector<double> floorRuns;
        for (int r = 0; r < rounds; ++r)
            floorRuns.push_back(millisecondsOf([&] {
                db::Session s(demoIni);
                db::Query q(s);
                q.setSql(QStringLiteral("SELECT 1\nFROM RDB$DATABASE"));
                q.open();
            }));
        const double attach = median(floorRuns);
        std::printf("%-14s %9.0f ms  (attach + one statement)\n", "floor", attach);

        const QString key = QStringLiteral("A0001");
        const QDate todayDate = QDate::fromString(today, QStringLiteral("yyyy/MM/dd"));
        for (const inquiries::Inquiry& in : inquiries::catalogue()) {
            std::vector<inquiries::Options> variants(1);
            variants[0].year = today.left(4);
            if (in.name == "yearly") {
                variants.push_back(variants[0]);
                variants[1].month = today.left(7);
            }
            for (const inquiries::Options& options : variants) {
                std::vector<double> runs;
                for (int r = 0; r < rounds; ++r)
                    runs.push_back(millisecondsOf([&] {
                        db::Session s(demoIni);
                        inquiries::Request rq{s, key, options, {}, todayDate};
                        inquiries::runToTables(in, rq);
                    }));
                const double t = median(runs);
                const QString name = in.name + (options.month ? QStringLiteral(" (days)") : QString());
                std::printf("%-14s %9.0f ms  = floor + %4.1f round trips\n", qPrintable(name), t,
                            (t - attach) / (2.0 * delay));
            }
        }

        // The bench product's ledger against isql-fb through the same link.
        bench::Isql isql(isqlProgram, far + benchDb, folder.path());
        QString union_ = inquiries::stockLedgerQueryText();
        union_.replace(QStringLiteral(":key"), QStringLiteral("'B0001'"));
        const QString script = isql.script(QStringLiteral("ledger.sql"), db::toBig5(union_) + ";\n");  // texts go as Big5
        std::vector<double> ours, theirs;
        for (int r = 0; r < rounds; ++r) {
            theirs.push_back(isql.run(script));
            ours.push_back(millisecondsOf([&] {
                db::Session s(benchIni);
                db::ClientTable table(QStringLiteral("tempCDS"));
                inquiries::defineLedgerTable(table);
                inquiries::runStockLedger(s, table, QStringLiteral("B0001"), 0);
            }));
        }
        const double a = median(ours), b = median(theirs);
        std::printf("\nbench ledger   %9.0f ms   isql-fb (union, every row) %9.0f ms   ratio %.2f (goal <= 1.5)\n", a, b,
                    a / b);
        std::printf("peak memory    %9ld KB\n", bench::peakKilobytes());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "round_trips_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
