// Times the yearly tab of one product against isql-fb running the same
// grouped queries, on one database, in alternating rounds so that a busy
// machine weighs on both sides alike: the month grid of a year and the day
// listing of one of its months. For comparison it also times one query per
// value cell (48 for the months, 155 for the days) on the same attachment.
//
// Usage: yearly_bench DATABASE [--product KEY] [--year TEXT] [--month MM]
//                     [--rounds N] [--repeat N] [--isql PATH]
//
// Without --year the year before the product's latest till line is taken.
// The embedded engine holds a database file for one process at a time, so each
// round attaches, runs every road once with a cold statement cache (as the
// first press of the button after start does) and --repeat times again, and
// detaches before isql-fb runs. isql-fb is timed from start to exit with its
// output thrown away, on the queries once and on the queries --repeat + 1
// times; the difference of the two gives isql-fb's time for a repetition,
// free of its start-up, and a trivial query timed the same way gives the
// start-up alone.
#include "isql_timing.h"

#include "db/big5.h"
#include "db/error.h"
#include "db/format.h"
#include "db/query.h"
#include "db/session.h"
#include "inquiries/presentation.h"
#include "inquiries/yearly.h"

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
    QString year;  // empty: chosen from the data
    int month = 3;
    int rounds = 7;
    int repeat = 5;
    QString isql = QStringLiteral("isql-fb");
};

[[noreturn]] void usage(const char* problem) {
    if (problem) std::fprintf(stderr, "yearly_bench: %s\n", problem);
    std::fprintf(stderr,
                 "usage: yearly_bench DATABASE [--product KEY] [--year TEXT] [--month MM] [--rounds N] [--repeat N] "
                 "[--isql PATH]\n");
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
        else if (a == "--year") o.year = value();
        else if (a == "--month") o.month = value().toInt();
        else if (a == "--rounds") o.rounds = value().toInt();
        else if (a == "--repeat") o.repeat = value().toInt();
        else if (a == "--isql") o.isql = value();
        else if (a.startsWith("--")) usage("unknown option");
        else if (o.database.isEmpty()) o.database = a;
        else usage("one database only");
    }
    if (o.database.isEmpty()) usage("no database");
    if (o.rounds < 1 || o.repeat < 1) usage("--rounds and --repeat want positive numbers");
    if (o.month < 1 || o.month > 12) usage("--month wants 1 to 12");
    return o;
}

QString literal(QString text) { return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

// The queries with their parameters as literals, as isql-fb is given them.
QByteArray isqlScript(const QStringList& queries, const QString& datePrefix, const QString& key, int times) {
    QString text;
    for (int i = 0; i < times; ++i)
        for (QString sql : queries)
            text += sql.replace(QStringLiteral(":key"), literal(key)).replace(QStringLiteral(":date"), literal(datePrefix)) +
                    QStringLiteral(";\n");
    return db::toBig5(text);
}

// --- one query per value cell, for comparison ----------------------------------

struct Figure {
    const char* table;
    const char* date;
    const char* summed;
};
constexpr Figure kFigures[] = {{"POS_SUB", "SAL_DATE", "SAL_QTY"},
                               {"SAL_SUB", "BILL_DATE", "QTY + GIVE_QTY"},
                               {"SALBK_SUB", "BILL_DATE", "QTY + GIVE_QTY"},
                               {"INSTORAGE_SUB", "BILL_DATE", "QTY + GIVE_QTY"}};

QString cellText(db::Query& q, const QString& sql, const QString& date, const QString& key) {
    q.close();
    q.setSql(sql);
    q.clearBindings();
    q.bind(QStringLiteral("date"), date);
    q.bind(QStringLiteral("key"), key);
    q.open();
    return db::formatFixed(q.value(0).number(), 0);
}

QString cellSumSql(const Figure& f, const char* test) {
    return QStringLiteral("SELECT SUM(%1)\nFROM %2\nWHERE %3 %4 :date AND PROD_ID = :key")
        .arg(QLatin1String(f.summed), QLatin1String(f.table), QLatin1String(f.date), QLatin1String(test));
}

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QChar('0')); }

void monthsCellByCell(db::Query& q, inquiries::CellGrid& grid, const QString& year, const QString& key) {
    for (int m = 1; m <= 12; ++m) {
        const QString month = year + QLatin1Char('/') + twoDigits(m);
        grid.setCell(0, m, month);
        for (int c = 0; c < 4; ++c) grid.setCell(c + 1, m, cellText(q, cellSumSql(kFigures[c], "LIKE"), month + "%", key));
    }
}

void daysCellByCell(db::Query& q, inquiries::CellGrid& grid, const QString& month, const QString& key) {
    static const QString lowest = QStringLiteral(
        "SELECT FIRST 1 U_PRICE\nFROM POS_SUB\nWHERE SAL_DATE = :date AND PROD_ID = :key\nORDER BY U_PRICE");
    for (int d = 1; d <= 31; ++d) {
        const QString day = month + QLatin1Char('/') + twoDigits(d);
        grid.setCell(0, d, day);
        for (int c = 0; c < 4; ++c) grid.setCell(c + 1, d, cellText(q, cellSumSql(kFigures[c], "="), day, key));
        grid.setCell(5, d, cellText(q, lowest, day, key));
    }
}

bool sameCells(const inquiries::TextGrid& a, const inquiries::TextGrid& b) {
    if (a.rowCount() != b.rowCount() || a.colCount() != b.colCount()) return false;
    for (int r = 0; r < a.rowCount(); ++r)
        for (int c = 0; c < a.colCount(); ++c)
            if (a.cell(c, r) != b.cell(c, r)) return false;
    return true;
}

// --- figures ---------------------------------------------------------------------

struct Road {
    std::vector<double> cold, warm;
};

struct Listing {
    const char* name = "";
    Road grouped, cellByCell;
    std::vector<double> isqlOnce, isqlRepeated;
    QString onceScript, repeatedScript;
    int queriesPerCell = 0;
    bool same = true;
    int valueSum = 0;  // a check that the listing found rows
};

void report(const Listing& l, double isqlStart, int repeat, double target) {
    const double cold = median(l.grouped.cold), warm = median(l.grouped.warm);
    const double once = median(l.isqlOnce), repeated = median(l.isqlRepeated);
    const double onceNet = std::max(once - isqlStart, 0.001);
    const double perRepetition = std::max((repeated - once) / repeat, 0.001);
    std::printf("%s (values shown sum to %d; grouped and per-cell cells %s)\n", l.name, l.valueSum,
                l.same ? "identical" : "DIFFER");
    std::printf("  grouped, first after attach %8.2f ms   again %8.2f ms\n", cold, warm);
    std::printf("  isql-fb, same queries once  %8.2f ms   net of start-up %6.2f ms   per repetition %6.2f ms\n", once,
                onceNet, perRepetition);
    std::printf("  one query per cell (%3d)    %8.2f ms   again %8.2f ms\n", l.queriesPerCell,
                median(l.cellByCell.cold), median(l.cellByCell.warm));
    const double ratio = warm / perRepetition;
    std::printf("  ratio again / isql-fb per repetition %6.2f   (target <= %.1f: %s)\n", ratio, target,
                ratio <= target ? "met" : "MISSED");
    std::printf("  ratio first / isql-fb once net       %6.2f   first / isql-fb once %.2f\n", cold / onceNet,
                cold / once);
    std::printf("  per-cell road / grouped (again)      %6.1f x\n", median(l.cellByCell.warm) / warm);
}

int valueSum(const inquiries::TextGrid& g) {
    double sum = 0;
    for (int r = 1; r < g.rowCount(); ++r)
        for (int c = 1; c < g.colCount(); ++c) sum += g.cell(c, r).toDouble();
    return int(sum);
}

QString chosenYear(db::Session& session, const QString& key) {
    db::Query q(session);
    q.setSql(QStringLiteral("SELECT MAX(SAL_DATE) FROM POS_SUB WHERE PROD_ID = :key"));
    q.bind(QStringLiteral("key"), key);
    q.open();
    const QString latest = q.value(0).text();
    if (latest.size() < 4) throw std::runtime_error("the product has no till lines; give --year");
    return QString::number(latest.left(4).toInt() - 1);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QStringList args = application.arguments();
    args.removeFirst();
    Options o = parseOptions(args);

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
        if (o.year.isEmpty()) o.year = chosenYear(session, o.product);
        const QString month = o.year + QLatin1Char('/') + twoDigits(o.month);
        session.disconnect();

        Isql isql(o.isql, o.database, folder.path());
        const QString startScript = isql.script(QStringLiteral("start.sql"), "SELECT 1 FROM RDB$DATABASE;\n");
        Listing months, days;
        months.name = "month grid";
        days.name = "day listing";
        months.queriesPerCell = 48;
        days.queriesPerCell = 155;
        const QStringList monthQueries = {inquiries::monthGridQuery(o.year)};
        const QStringList dayQueries = {inquiries::dayGridQuery(month)};
        months.onceScript = isql.script("months1.sql", isqlScript(monthQueries, o.year + "/", o.product, 1));
        months.repeatedScript =
            isql.script("monthsN.sql", isqlScript(monthQueries, o.year + "/", o.product, o.repeat + 1));
        days.onceScript = isql.script("days1.sql", isqlScript(dayQueries, month + "/", o.product, 1));
        days.repeatedScript = isql.script("daysN.sql", isqlScript(dayQueries, month + "/", o.product, o.repeat + 1));

        std::printf("database %s, product %s, year %s, month %s; %d rounds, %d repetitions\n",
                    o.database.toUtf8().constData(), o.product.toUtf8().constData(), o.year.toUtf8().constData(),
                    month.toUtf8().constData(), o.rounds, o.repeat);

        std::vector<double> start;
        for (int round = 0; round < o.rounds; ++round) {
            {
                db::Query query(session);
                session.attachment();  // the attach is not part of a run
                auto time = [&](Road& road, const std::function<void(inquiries::TextGrid&)>& fill,
                                inquiries::TextGrid& last) {
                    road.cold.push_back(millisecondsOf([&] { fill(last); }));
                    for (int i = 0; i < o.repeat; ++i) road.warm.push_back(millisecondsOf([&] { fill(last); }));
                };
                inquiries::TextGrid groupedMonths, cellMonths, groupedDays, cellDays;
                // Alternate which road meets the cold page cache first.
                auto groupedRoads = [&] {
                    time(months.grouped, [&](auto& g) { inquiries::fillMonthGrid(session, g, o.year, o.product); },
                         groupedMonths);
                    time(days.grouped, [&](auto& g) { inquiries::fillDayGrid(session, g, month, o.product); },
                         groupedDays);
                };
                auto cellRoads = [&] {
                    time(months.cellByCell, [&](auto& g) { monthsCellByCell(query, g, o.year, o.product); },
                         cellMonths);
                    time(days.cellByCell, [&](auto& g) { daysCellByCell(query, g, month, o.product); }, cellDays);
                };
                cellMonths.setColCount(5);
                cellMonths.setRowCount(13);
                cellDays.setColCount(6);
                cellDays.setRowCount(32);
                if (round % 2) {
                    cellRoads();
                    groupedRoads();
                } else {
                    groupedRoads();
                    cellRoads();
                }
                // The per-cell grids carry no titles; compare the values and keys.
                for (int c = 0; c < 5; ++c) cellMonths.setCell(c, 0, groupedMonths.cell(c, 0));
                for (int c = 0; c < 6; ++c) cellDays.setCell(c, 0, groupedDays.cell(c, 0));
                months.same = months.same && sameCells(groupedMonths, cellMonths);
                days.same = days.same && sameCells(groupedDays, cellDays);
                months.valueSum = valueSum(groupedMonths);
                days.valueSum = valueSum(groupedDays);
            }
            session.disconnect();
            start.push_back(isql.run(startScript));
            for (Listing* l : {&months, &days}) {
                l->isqlOnce.push_back(isql.run(l->onceScript));
                l->isqlRepeated.push_back(isql.run(l->repeatedScript));
            }
        }

        const double isqlStart = median(start);
        std::printf("isql-fb start-up and attach (a trivial query): %.2f ms\n\n", isqlStart);
        report(months, isqlStart, o.repeat, 1.1);
        std::printf("\n");
        report(days, isqlStart, o.repeat, 1.5);
        return months.same && days.same ? 0 : 1;
    } catch (const db::Error& e) {
        std::fprintf(stderr, "yearly_bench: %s\n", e.message().toUtf8().constData());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "yearly_bench: %s\n", e.what());
    }
    return 1;
}
