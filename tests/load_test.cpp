// Many clients on one server at once: sixteen orlimar-report processes each
// run every inquiry of three products twenty times through a private Firebird
// server, and each gets exactly what one client alone gets.
#include "report/inquiry_report.h"
#include "support/fixture_database.h"
#include "support/private_server.h"
#include "support/settings_folder.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Large enough for the clients to overlap on the server; each is a separate process with its own
// connection.
constexpr int kClients = 16;
// Every inquiry of every product this often per client (ORLIMAR_LOAD_ROUNDS
// sets another figure).
constexpr int kDefaultRounds = 20;
// Beyond this the test gives up and kills what still runs (a few seconds
// suffice; under the sanitizers some thirty).
constexpr auto kTimeLimit = 240s;
// The position in this list is the n of productRows(), which builds the other keys of the product
// from it. The same list goes to the clients as arguments, so planted and requested products
// cannot drift apart.
const QStringList kProducts = {"L0001", "L0002", "L0003"};

// A handful of rows in every table the inquiries read, for product n; the
// till, store and yearly figures need rows dated today.
QString productRows(int n, const QDate& today) {
    const QString p = kProducts[n];
    const QString t = today.toString("yyyy/MM/dd");
    // The first day of the current year gives rows that belong to this year but, except on that
    // day itself, not to today.
    const QString e = QDate(today.year(), 1, 1).toString("yyyy/MM/dd");
    const QString bar = QStringLiteral("47100000000%1").arg(n);
    const QString name = QStringLiteral("測試商品%1號").arg(n);
    const QString k1 = QStringLiteral("000001-08000%1 001").arg(n);
    const QString k2 = QStringLiteral("000002-09000%1 002").arg(n);
    const QString no = QString::number(n);
    QString sql;
    // Ends each statement with a semicolon and a line break, as the whole text is run as one
    // script.
    auto add = [&](const QString& statement) { sql += statement + QStringLiteral(";\n"); };

    add(QStringLiteral("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PROD_BARCODE, PSALE_PRICE, STD_COST, BEFORE_QTY, "
                       "FIRST_COST) VALUES ('%1', '%2', '%3', 120, 80.5, 10, 75)").arg(p, name, bar));
    // The name is a prefix: "INSTORAGE" gives INSTORAGE_MASTER and INSTORAGE_SUB, so one pair of
    // statements plants receipts and returns alike.
    struct Receipt { const char* table; const char* bill; const char* flag; };
    for (const Receipt& r : {Receipt{"INSTORAGE", "R", "進貨"}, Receipt{"INSTORAGEBK", "RB", "退貨"}}) {
        // The product number at the end keeps document numbers apart between products: R0, R1, R2
        // and RB0, RB1, RB2.
        const QString bill = QLatin1String(r.bill) + no;
        add(QStringLiteral("INSERT INTO %1_MASTER (MASTERBILLID, AGREE, ACC_DATE, PROVIDER_ID, PROVIDER_NAME) "
                           "VALUES ('%2', 'Y', '%3', 'V01', '大華')").arg(r.table, bill, today.toString(Qt::ISODate)));
        add(QStringLiteral("INSERT INTO %1_SUB (MASTERBILLID, STOCK_ID, BILL_DATE, FLAG, KEYINTIME, PROVIDER_ID, "
                           "PROD_ID, PROD_BARCODE, TEMPPRODID, PROD_NAME, V_QTY, QTY, GIVE_QTY, B_PRICE, V_PRICE, "
                           "AMT, NET_COST, STD_COST, REMARK) VALUES ('%2', 'S01', '%3', '%4', '%5', 'V01', '%6', "
                           "'%7', 'T%8', '%9', 20, 20, 2, 85, 80, 1600, 78.5, 80, '首批')")
                .arg(r.table, bill, e, QString::fromUtf8(r.flag), k1, p, bar, no, name));
    }
    struct Sale { const char* table; const char* bill; const char* flag; };
    for (const Sale& s : {Sale{"SAL", "S", "銷貨"}, Sale{"SALBK", "SB", "銷退"}}) {
        const QString bill = QLatin1String(s.bill) + no;
        add(QStringLiteral("INSERT INTO %1_MASTER (MASTERBILLID, AGREE, CUST_ID, CUST_NAME) "
                           "VALUES ('%2', 'N', 'C01', '小明商行')").arg(s.table, bill));
        // Sales are dated today while the receipts above are dated the first of the year, so the
        // inquiries meet more than one date per product.
        add(QStringLiteral("INSERT INTO %1_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, CUST_ID, PROD_ID, "
                           "PROD_BARCODE, TEMPPRODID, PROD_NAME, V_QTY, QTY, GIVE_QTY, B_PRICE, V_PRICE, AMT, REMARK) "
                           "VALUES ('%2', '%3', '%4', '%5', 'C01', '%6', '%7', 'T%8', '%9', 5, 5, 1, 120, 110, 550, "
                           "'備註')")
                .arg(s.table, bill, t, QString::fromUtf8(s.flag), k2, p, bar, no, name));
        add(QStringLiteral("INSERT INTO %1_SUB_DET (D_PROD_ID, MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, T_SALQTY) "
                           "VALUES ('%2', '%3', '%4', '組合', '%5', 1)").arg(s.table, p, bill, t, k2));
    }
    // The line number serves as sale number, store and quantity, so the two rows differ in store
    // (S01, S02) and amount: 1 x 115 = 115 and 2 x 115 = 230.
    for (int line = 1; line <= 2; ++line)
        add(QStringLiteral("INSERT INTO POS_SUB (SAL_DATE, SAL_NO, ORD_NO, STOCK_ID, PROD_ID, CO_NAME, SAL_QTY, "
                           "U_PRICE, AMT, SAL_CODE, BAR_CODE, V_BAR_CODE, PAK_QTY, ORG_PRICE) VALUES ('%1', %2, 1, "
                           "'S0%2', '%3', '%4', %2, 115, %5, 'A', '%6', '%6', 1, 120)")
                .arg(t, QString::number(line), p, name, QString::number(115 * line), bar));
    // A sale outside today's rows, with a number of its own, so that it stays distinct even when
    // the test runs on the first of January.
    add(QStringLiteral("INSERT INTO POS_SUB (SAL_DATE, SAL_NO, ORD_NO, STOCK_ID, PROD_ID, CO_NAME, SAL_QTY, U_PRICE, "
                       "AMT, SAL_CODE, BAR_CODE, V_BAR_CODE, PAK_QTY, ORG_PRICE) VALUES ('%1', 9, 1, 'S01', '%2', "
                       "'%3', 1, 120, 120, 'A', '%4', '%4', 1, 120)").arg(e, p, name, bar));
    add(QStringLiteral("INSERT INTO POS_SUB_DET (D_PROD_ID, SAL_DATE, SAL_NO, T_SALQTY) VALUES ('%1', '%2', 3, 1)")
            .arg(p, t));
    add(QStringLiteral("INSERT INTO MOVE_MASTER_REDY (MASTERBILLID, CLOSED, S_STOCKNAME, T_STOCKNAME) "
                       "VALUES ('Q%1', 'N', '總倉', '門市一')").arg(no));
    add(QStringLiteral("INSERT INTO MOVE_MASTER (MASTERBILLID, S_STOCKNAME, T_STOCKNAME) "
                       "VALUES ('M%1', '總倉', '門市一')").arg(no));
    struct Move { const char* table; const char* bill; };
    // Both tables take the same columns, so one statement serves both; %3, the product number, is
    // used twice, in the document number and in TEMPPRODID.
    for (const Move& m : {Move{"MOVE_SUB_REDY", "Q"}, Move{"MOVE_SUB", "M"}})
        add(QStringLiteral("INSERT INTO %1 (MASTERBILLID, BILL_DATE, FLAG, S_STOCKID, T_STOCKID, PROD_ID, "
                           "PROD_BARCODE, TEMPPRODID, PROD_NAME, V_QTY, B_PRICE, V_PRICE, AMT, A_PRICE, A_AMT, REMARK) "
                           "VALUES ('%2%3', '%4', '調撥', 'S01', 'S02', '%5', '%6', 'T%3', '%7', 4, 80, 80, 320, 81, "
                           "324, '補貨')").arg(m.table, m.bill, no, t, p, bar, name));
    add(QStringLiteral("INSERT INTO TRNIN_SUB (MASTERBILLID, BILL_DATE, KEYINTIME, PROD_ID, QTY, STD_COST, AMT) "
                       "VALUES ('I%1', '%2', '%3', '%4', 3, 80, 240)").arg(no, t, k1, p));
    add(QStringLiteral("INSERT INTO TRNOUT_SUB (MASTERBILLID, BILL_DATE, KEYINTIME, PROD_ID, QTY, V_PRICE, AMT) "
                       "VALUES ('O%1', '%2', '%3', '%4', 1, 80, 80)").arg(no, t, k2, p));
    add(QStringLiteral("INSERT INTO CHGQTY_SUB (MASTERBILLID, BILL_DATE, KEYINTIME, PROD_ID, E_QTY, STD_COST) "
                       "VALUES ('C%1', '%2', '%3', '%4', -1, 80)").arg(no, e, k2, p));
    add(QStringLiteral("INSERT INTO ASMPROD_SRCSUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, RU_QTY, "
                       "STD_COST) VALUES ('A%1', '%2', '組合', '%3', '%4', 1, 80)").arg(no, t, k1, p));
    add(QStringLiteral("INSERT INTO ASMPROD_TARSUB (MASTERBILLID, BILL_DATE, KEYINTIME, PROD_ID, QTY, STD_COST) "
                       "VALUES ('A%1', '%2', '%3', '%4', 1, 80)").arg(no, t, k2, p));
    add(QStringLiteral("INSERT INTO BUYBILL_MASTER (MASTERBILLID, PROVIDER_NAME) VALUES ('B%1', '大華')").arg(no));
    add(QStringLiteral("INSERT INTO BUYBILL_SUB (MASTERBILLID, KEYINTIME, PROVIDER_ID, PROD_ID, PROD_NAME, "
                       "PROD_SCALE, V_QTY, V_UNIT, V_PRICE, V_GIVE_QTY) VALUES ('B%1', '%2', 'V01', '%3', '%4', "
                       "'12入', 24, '箱', 75, 1)").arg(no, k1, p, name));
    add(QStringLiteral("INSERT INTO ORDER_MASTER (MASTERBILLID, CUST_ID, CUST_NAME) VALUES ('D%1', 'C01', '小明商行')")
            .arg(no));
    add(QStringLiteral("INSERT INTO ORDER_SUB (MASTERBILLID, KEYINTIME, PROD_ID, PROD_NAME, PROD_SCALE, V_QTY, "
                       "V_UNIT, V_PRICE, V_GIVE_QTY) VALUES ('D%1', '%2', '%3', '%4', '12入', 6, '箱', 118, 0)")
            .arg(no, k2, p, name));
    return sql;
}

// The supplier, customer and stores are shared by the rows of all products and therefore planted
// once, outside the loop; repeated per product they would be duplicates.
QString fixtureRows(const QDate& today) {
    QString sql = QStringLiteral(
        "INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME) VALUES ('V01', '大華');\n"
        "INSERT INTO CUSTOMER (CUST_ID, CUST_NAME) VALUES ('C01', '小明商行');\n"
        "INSERT INTO STOCK_ITEM (STOCK_ID, STOCK_NAME) VALUES ('S01', '總倉');\n"
        "INSERT INTO STOCK_ITEM (STOCK_ID, STOCK_NAME) VALUES ('S02', '門市一');\n");
    for (int n = 0; n < kProducts.size(); ++n) sql += productRows(n, today);
    return sql;
}

struct Outcome {
    // Starts at -1, so an outcome that was never filled in does not look like a success.
    int exitCode = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;
};

// orlimar-report over every inquiry of every product, `rounds` times over one
// connection, as CSV.
class ReportClient {
public:
    // Only prepares the command line. Starting is a separate step, so that many clients can be
    // built first and then launched close together.
    ReportClient(const QString& settingsDir, int rounds) {
        QStringList arguments{"--settings", settingsDir, "--format", "csv", "--repeat", QString::number(rounds)};
        // The products come first and "all" last, which asks for every inquiry of each of them.
        arguments << kProducts << QStringLiteral("all");
        process_.setProgram(QStringLiteral(ORLIMAR_REPORT_PATH));
        process_.setArguments(arguments);
    }
    // Returns without waiting for the process to end, which is what lets the clients run side by
    // side; finish() collects the result.
    void start() { process_.start(); }
    // Waits at most until the deadline, then kills.
    Outcome finish(const QDeadlineTimer& deadline) {
        // The time left is kept from going negative, because waitForFinished() takes a negative
        // figure to mean waiting without limit. With the deadline already past it becomes a check
        // whether the client has ended.
        if (!process_.waitForFinished(int(std::max<qint64>(deadline.remainingTime(), 0)))) {
            process_.kill();
            // Waits for the killed process to be gone, so that its exit status and remaining
            // output can be read below.
            process_.waitForFinished();
        }
        return {process_.exitCode(), process_.exitStatus() != QProcess::NormalExit, process_.readAllStandardOutput(),
                process_.readAllStandardError()};
    }

private:
    // A QProcess cannot be copied, and so neither can a client; the test holds its clients through
    // unique pointers for that reason.
    QProcess process_;
};

// The first line where two outputs part, for a readable failure.
std::string firstDifference(const QByteArray& got, const QByteArray& expected) {
    const QList<QByteArray> a = got.split('\n'), b = expected.split('\n');
    QByteArray heading;
    // Runs to the end of the longer output. Where one side has run out, "<end>" takes the place of
    // its line, so an output that is cut short is reported at the first missing line.
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QByteArray x = i < a.size() ? a[i] : "<end>", y = i < b.size() ? b[i] : "<end>";
        // Remembers the last inquiry heading of the output received, so the message names the
        // inquiry as well as the line.
        if (x.startsWith("== ")) heading = x;
        if (x != y)
            return QStringLiteral("line %1 (in %2): got \"%3\", expected \"%4\"")
                .arg(i + 1)
                .arg(QString::fromUtf8(heading), QString::fromUtf8(x), QString::fromUtf8(y))
                .toStdString();
    }
    return "outputs are equal";
}

TEST(Load, SixteenReportClientsAtOnceGetWhatOneClientGets) {
    // Read once and handed down, so all planted rows agree on the date even if planting runs past
    // midnight.
    const QDate today = QDate::currentDate();
    testsupport::FixtureDatabase database;
    // The rows are in place before the server is started and before the first client connects.
    database.execScript(fixtureRows(today));
    testsupport::PrivateServer server;
    testsupport::SettingsFolder settings(server.databaseUrl(database.path()), server.password());
    settings.writeCostTaxDat(QStringLiteral("0"));
    QFile::setPermissions(settings.path() + "/connections.ini", QFile::ReadOwner | QFile::WriteOwner);
    // Three products times the number of known inquiries. An inquiry added later is counted by
    // itself, but it needs rows in productRows() or the check below fails.
    const int inquiriesPerRound = int(kProducts.size() * report::inquiryNames().size());

    // What one client alone gets in one round.
    QElapsedTimer aloneClock;
    aloneClock.start();
    ReportClient alone(settings.path(), 1);
    alone.start();
    const Outcome one = alone.finish(QDeadlineTimer(kTimeLimit));
    // Assertions that stop the test are used here because this output is the measure for all the
    // clients that follow.
    ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
    ASSERT_FALSE(one.crashed);
    ASSERT_TRUE(one.err.isEmpty()) << one.err.toStdString();
    // Every inquiry of every product finds rows: its heading, a title line and more.
    const QList<QByteArray> lines = one.out.split('\n');
    // One heading per inquiry and product is expected, so none was left out or printed twice.
    ASSERT_EQ(std::count_if(lines.begin(), lines.end(), [](const QByteArray& l) { return l.startsWith("== "); }),
              inquiriesPerRound);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith("== ")) continue;
        // With the heading at i and the titles at i + 1, the first row must stand at i + 2. An
        // empty line or the next heading there means that the inquiry found nothing, and comparing
        // empty results would prove little.
        ASSERT_TRUE(i + 2 < lines.size() && !lines[i + 2].isEmpty() && !lines[i + 2].startsWith("== "))
            << lines[i].toStdString() << " found no rows:\n" << one.out.toStdString();
    }
    std::cout << "load: one client alone, " << inquiriesPerRound << " inquiries in "
              << double(aloneClock.elapsed()) / 1000.0 << " s" << std::endl;

    // All at once, each client `rounds` times over.
    const int rounds = qEnvironmentVariableIntValue("ORLIMAR_LOAD_ROUNDS") > 0
                           ? qEnvironmentVariableIntValue("ORLIMAR_LOAD_ROUNDS")
                           : kDefaultRounds;
    // Joins the single round with a line break between rounds and none after the last: three
    // rounds give one, break, one, break, one. A count from the environment that is unset, not a
    // number or below 1 falls back to the default.
    QByteArray expected = one.out;
    for (int r = 1; r < rounds; ++r) expected += '\n' + one.out;
    std::vector<std::unique_ptr<ReportClient>> clients;
    // All clients are built before the clock starts, so building them is not part of the measured
    // time.
    for (int c = 0; c < kClients; ++c) clients.push_back(std::make_unique<ReportClient>(settings.path(), rounds));
    QElapsedTimer clock;
    clock.start();
    for (auto& client : clients) client->start();
    // One deadline for all: the clients are waited for in turn, and a fresh limit for each could
    // add up to sixteen times the limit.
    const QDeadlineTimer deadline(kTimeLimit);
    for (int c = 0; c < kClients; ++c) {
        const Outcome got = clients[size_t(c)]->finish(deadline);
        EXPECT_FALSE(got.crashed) << "client " << c;
        EXPECT_EQ(got.exitCode, 0) << "client " << c << ": " << got.err.left(2000).toStdString();
        // The outputs are compared byte by byte inside EXPECT_TRUE, so a failure prints only the
        // first differing line and not two whole reports.
        EXPECT_TRUE(got.out == expected) << "client " << c << ": " << firstDifference(got.out, expected);
    }
    const double seconds = double(clock.elapsed()) / 1000.0;
    // With the defaults this is 16 x 20 = 320 rounds, each of inquiriesPerRound inquiries. The
    // rate printed below includes the start-up of the processes.
    const int total = kClients * rounds * inquiriesPerRound;
    std::cout << "load: " << kClients << " clients x " << rounds << " rounds x " << inquiriesPerRound
              << " inquiries = " << total << " in " << seconds << " s: " << double(total) / seconds
              << " inquiries per second" << std::endl;
}

}  // namespace
