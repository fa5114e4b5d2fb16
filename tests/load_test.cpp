// Many clients on one server at once: sixteen orlimar-report processes run
// every inquiry of three products through a private Firebird server, and each
// gets exactly what one client alone gets.
#include "support/fixture_database.h"
#include "support/private_server.h"
#include "support/settings_folder.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int kClients = 16;
// Every (product, inquiry) this often per client. A run of the program costs
// some 75 ms of processor time (process start, Big5 table, log-in, query), so
// the suite's run keeps to one round on a two-core machine;
// ORLIMAR_LOAD_ROUNDS=20 gives the full run (about 10 000 runs, minutes).
constexpr int kDefaultRounds = 1;
// Beyond this the test gives up and kills what still runs.
constexpr auto kTimeLimit = 240s;
const QStringList kProducts = {"L0001", "L0002", "L0003"};
const QStringList kInquiries = {"name",   "receiving", "sales",     "store-sales", "requests", "summary",
                                "ledger", "purchases", "transfers", "orders",      "yearly"};

// A handful of rows in every table the inquiries read, for product n; the
// till, store and yearly figures need rows dated today.
QString productRows(int n, const QDate& today) {
    const QString p = kProducts[n];
    const QString t = today.toString("yyyy/MM/dd");
    const QString e = QDate(today.year(), 1, 1).toString("yyyy/MM/dd");
    const QString bar = QStringLiteral("47100000000%1").arg(n);
    const QString name = QStringLiteral("測試商品%1號").arg(n);
    const QString k1 = QStringLiteral("000001-08000%1 001").arg(n);
    const QString k2 = QStringLiteral("000002-09000%1 002").arg(n);
    const QString no = QString::number(n);
    QString sql;
    auto add = [&](const QString& statement) { sql += statement + QStringLiteral(";\n"); };

    add(QStringLiteral("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PROD_BARCODE, PSALE_PRICE, STD_COST, BEFORE_QTY, "
                       "FIRST_COST) VALUES ('%1', '%2', '%3', 120, 80.5, 10, 75)").arg(p, name, bar));
    struct Receipt { const char* table; const char* bill; const char* flag; };
    for (const Receipt& r : {Receipt{"INSTORAGE", "R", "進貨"}, Receipt{"INSTORAGEBK", "RB", "退貨"}}) {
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
        add(QStringLiteral("INSERT INTO %1_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, CUST_ID, PROD_ID, "
                           "PROD_BARCODE, TEMPPRODID, PROD_NAME, V_QTY, QTY, GIVE_QTY, B_PRICE, V_PRICE, AMT, REMARK) "
                           "VALUES ('%2', '%3', '%4', '%5', 'C01', '%6', '%7', 'T%8', '%9', 5, 5, 1, 120, 110, 550, "
                           "'備註')")
                .arg(s.table, bill, t, QString::fromUtf8(s.flag), k2, p, bar, no, name));
        add(QStringLiteral("INSERT INTO %1_SUB_DET (D_PROD_ID, MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, T_SALQTY) "
                           "VALUES ('%2', '%3', '%4', '組合', '%5', 1)").arg(s.table, p, bill, t, k2));
    }
    for (int line = 1; line <= 2; ++line)
        add(QStringLiteral("INSERT INTO POS_SUB (SAL_DATE, SAL_NO, ORD_NO, STOCK_ID, PROD_ID, CO_NAME, SAL_QTY, "
                           "U_PRICE, AMT, SAL_CODE, BAR_CODE, V_BAR_CODE, PAK_QTY, ORG_PRICE) VALUES ('%1', %2, 1, "
                           "'S0%2', '%3', '%4', %2, 115, %5, 'A', '%6', '%6', 1, 120)")
                .arg(t, QString::number(line), p, name, QString::number(115 * line), bar));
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

QString fixtureRows(const QDate& today) {
    QString sql = QStringLiteral(
        "INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME) VALUES ('V01', '大華');\n"
        "INSERT INTO CUSTOMER (CUST_ID, CUST_NAME) VALUES ('C01', '小明商行');\n"
        "INSERT INTO STOCK_ITEM (STOCK_ID, STOCK_NAME) VALUES ('S01', '總倉');\n"
        "INSERT INTO STOCK_ITEM (STOCK_ID, STOCK_NAME) VALUES ('S02', '門市一');\n");
    for (int n = 0; n < kProducts.size(); ++n) sql += productRows(n, today);
    return sql;
}

struct Job {
    QString product;
    QString inquiry;
};

struct Outcome {
    int exitCode = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;
};

class ReportRunner {
public:
    explicit ReportRunner(QString settingsDir) : settingsDir_(std::move(settingsDir)) {}

    void start(QProcess& process, const Job& job) const {
        process.setProgram(QStringLiteral(ORLIMAR_REPORT_PATH));
        process.setArguments({"--settings", settingsDir_, "--format", "csv", job.product, job.inquiry});
        process.start();
    }
    static Outcome outcomeOf(QProcess& process) {
        return {process.exitCode(), process.exitStatus() != QProcess::NormalExit, process.readAllStandardOutput(),
                process.readAllStandardError()};
    }
    Outcome runAlone(const Job& job) const {
        QProcess process;
        start(process, job);
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
        }
        return outcomeOf(process);
    }

private:
    QString settingsDir_;
};

// Clients that each run the whole list of jobs `rounds` times, one run after
// the other, starting at different places so that different inquiries meet
// on the server.
class ConcurrentClients {
public:
    using Check = std::function<void(const Job&, const Outcome&)>;

    ConcurrentClients(const ReportRunner& runner, const std::vector<Job>& jobs, int clients, int rounds)
        : runner_(runner), jobs_(jobs), runsPerClient_(int(jobs.size()) * rounds) {
        for (int c = 0; c < clients; ++c) clients_.push_back({std::make_unique<QProcess>(), c, 0});
    }

    // Runs everything, calling check for every finished run; false when the time ran out.
    bool run(const Check& check, std::chrono::seconds limit) {
        QEventLoop loop;
        int running = 0;
        for (Client& client : clients_) {
            QObject::connect(client.process.get(), &QProcess::finished, &loop, [&, c = &client] {
                check(jobOf(*c), ReportRunner::outcomeOf(*c->process));
                ++finished_;
                if (++c->runs < runsPerClient_) runner_.start(*c->process, jobOf(*c));
                else if (--running == 0) loop.quit();
            });
            QObject::connect(client.process.get(), &QProcess::errorOccurred, &loop,
                             [&, c = &client](QProcess::ProcessError e) {
                                 if (e != QProcess::FailedToStart) return;
                                 ADD_FAILURE() << "orlimar-report did not start: "
                                               << c->process->errorString().toStdString();
                                 loop.quit();
                             });
        }
        for (Client& client : clients_) {
            ++running;
            runner_.start(*client.process, jobOf(client));
        }
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
        for (Client& client : clients_) {
            QObject::disconnect(client.process.get(), nullptr, &loop, nullptr);
            if (client.process->state() != QProcess::NotRunning) {
                client.process->kill();
                client.process->waitForFinished();
            }
        }
        return running == 0;
    }
    int finished() const { return finished_; }

private:
    struct Client {
        std::unique_ptr<QProcess> process;
        int offset;  // where in the list of jobs this client starts
        int runs;    // finished so far
    };
    const Job& jobOf(const Client& c) const { return jobs_[size_t((c.offset + c.runs) % int(jobs_.size()))]; }

    const ReportRunner& runner_;
    const std::vector<Job>& jobs_;
    int runsPerClient_;
    std::vector<Client> clients_;
    int finished_ = 0;
};

TEST(Load, SixteenReportClientsAtOnceGetWhatOneClientGets) {
    const QDate today = QDate::currentDate();
    testsupport::FixtureDatabase database;
    database.execScript(fixtureRows(today));
    testsupport::PrivateServer server;
    testsupport::SettingsFolder settings(server.databaseUrl(database.path()), server.password());
    settings.writeCostTaxDat(QStringLiteral("0"));
    QFile::setPermissions(settings.path() + "/connections.ini", QFile::ReadOwner | QFile::WriteOwner);
    const ReportRunner runner(settings.path());

    std::vector<Job> jobs;
    for (const QString& product : kProducts)
        for (const QString& inquiry : kInquiries) jobs.push_back({product, inquiry});

    // What one client alone gets.
    std::map<std::pair<QString, QString>, QByteArray> expected;
    QElapsedTimer aloneClock;
    aloneClock.start();
    for (const Job& job : jobs) {
        const Outcome alone = runner.runAlone(job);
        ASSERT_EQ(alone.exitCode, 0) << job.product.toStdString() << " " << job.inquiry.toStdString() << ": "
                                     << alone.err.toStdString();
        ASSERT_FALSE(alone.crashed);
        ASSERT_TRUE(alone.err.isEmpty()) << alone.err.toStdString();
        // Every inquiry finds the product's rows: a header line and more.
        ASSERT_GE(alone.out.count('\n'), 2) << job.product.toStdString() << " " << job.inquiry.toStdString() << ":\n"
                                            << alone.out.toStdString();
        expected[{job.product, job.inquiry}] = alone.out;
    }
    std::cout << "load: one client alone, " << jobs.size() << " inquiries in " << double(aloneClock.elapsed()) / 1000.0
              << " s" << std::endl;

    // All at once.
    int failures = 0;
    const auto check = [&](const Job& job, const Outcome& got) {
        const bool ok = !got.crashed && got.exitCode == 0 && got.out == expected[{job.product, job.inquiry}];
        if (ok) return;
        if (++failures <= 5)
            ADD_FAILURE() << job.product.toStdString() << " " << job.inquiry.toStdString() << ": exit "
                          << got.exitCode << (got.crashed ? " (crashed)" : "") << "\nstderr: " << got.err.toStdString()
                          << "\nstdout:\n" << got.out.toStdString();
    };
    const int rounds = qEnvironmentVariableIntValue("ORLIMAR_LOAD_ROUNDS") > 0
                           ? qEnvironmentVariableIntValue("ORLIMAR_LOAD_ROUNDS")
                           : kDefaultRounds;
    ConcurrentClients clients(runner, jobs, kClients, rounds);
    QElapsedTimer clock;
    clock.start();
    const bool complete = clients.run(check, std::max(kTimeLimit, rounds * 120s));
    const double seconds = double(clock.elapsed()) / 1000.0;
    std::cout << "load: " << kClients << " clients, " << rounds << " rounds, " << clients.finished() << " inquiries in "
              << seconds << " s: "
              << double(clients.finished()) / seconds << " inquiries per second" << std::endl;
    EXPECT_TRUE(complete) << "only " << clients.finished() << " of " << kClients * int(jobs.size()) * rounds
                          << " runs finished within the time limit";
    EXPECT_EQ(failures, 0);
}

}  // namespace
