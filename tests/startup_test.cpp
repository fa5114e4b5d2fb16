// Start-up: the two settings, the product from the command line, the first
// name look-up, the ledger table; every failure ends in the error box and the
// window still opens.
#include "settings/error_text.h"
#include "settings/settings.h"
#include "db/connection_settings.h"
#include "grids/data_grid.h"
#include "support/private_server.h"
#include "window_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <iostream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Opens the real window through WindowFixture under good, odd and broken settings, and checks what
// start-up leaves in its fields, flags and ledger table. Settings and connection entry are written
// before f.open, since start-up reads them there. Failures are gathered in f.errors, which keeps
// growing through later inquiries, so the tests check its count as well as its texts. The
// ServerMode tests go over the network, to a private server, a closed port or a silent socket. The
// product added here has an id and a barcode that differ, which shows by which of the two a
// look-up matched.
void addProduct(testsupport::FixtureDatabase& db) {
    db.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PROD_BARCODE, PSALE_PRICE, STD_COST) "
            "VALUES ('A0001', '高山烏龍茶', '4712345000015', 450, 250)");
}

TEST(Startup, ProductFromTheCommandLineAndItsName) {
    WindowFixture f;
    addProduct(f.database);
    struct Case { QStringList args; QString edit1; QString edit2; };
    // Edit1 takes the first argument as it stands, found or not; Edit2 stays empty when the
    // look-up finds nothing, and a second argument has no effect.
    const Case cases[] = {
        {{}, "", ""},
        {{"A0001"}, "A0001", "高山烏龍茶"},
        {{"A0001", "ignored"}, "A0001", "高山烏龍茶"},
        {{"4712345000015"}, "4712345000015", ""},  // the start-up look-up matches ids only
        {{"NOPE"}, "NOPE", ""},
    };
    for (const Case& c : cases) {
        auto& w = f.open(c.args);
        EXPECT_EQ(w.Edit1->text(), c.edit1);
        EXPECT_EQ(w.Edit2->text(), c.edit2);
        EXPECT_TRUE(w.tempCDS->isActive());
        // Checked for every case, with no product too: the ledger columns do not depend on the
        // look-up.
        EXPECT_EQ(w.DBGrid1->columnTitle(6), QString("進/銷價"));
        // The date column's 80 layout pixels, widened with the window's font to show a date whole.
        EXPECT_GE(w.DBGrid1->columnWidth(2), 80);
        // Measured with the window's own font, so the check holds whatever font the machine has.
        EXPECT_GE(w.DBGrid1->columnWidth(2), w.DBGrid1->fontMetrics().horizontalAdvance(QStringLiteral("2008/03/31")));
    }
    EXPECT_TRUE(f.errors.empty());
}

TEST(Startup, CostControlFlagFromTheSettingsFile) {
    // A null ini means that no file is written.
    struct Case { const char* ini; int flag; };
    // A missing file, section or key, an empty value and a text that is no number read as 0
    // without an error, while a negative number is kept.
    const Case cases[] = {
        {nullptr, 0},
        {"[privite]\nCOST_CTRL=1\n", 1},
        {"[privite]\nCOST_CTRL=2\n", 2},
        {"[privite]\nCOST_CTRL=-1\n", -1},
        {"[privite]\nCOST_CTRL=0\n", 0},
        {"[privite]\nCOST_CTRL=abc\n", 0},
        {"[privite]\nCOST_CTRL=\n", 0},
        {"[privite]\nOTHER=1\n", 0},
        {"[other]\nCOST_CTRL=1\n", 0},
        {"; a comment\r\n[PRIVITE]\r\n  cost_ctrl = 1 \r\n", 1},  // Windows rules: case, spaces, CRLF
        {"[privite]\n;COST_CTRL=1\nCOST_CTRL=3\nCOST_CTRL=4\n", 3},    // the first key wins
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so the ini of the case before cannot supply the value.
        WindowFixture f;
        if (c.ini) f.settings.writeHalvernIni(c.ini);
        auto& w = f.open();
        w.show();
        EXPECT_EQ(w.flags().costControl, c.flag) << (c.ini ? c.ini : "no file");
        // The tab is open at exactly 0; -1 closes it just as 1 and 2 do.
        EXPECT_EQ(w.TabSheet5->isEnabled(), c.flag == 0) << (c.ini ? c.ini : "no file");
        EXPECT_TRUE(f.errors.empty());
    }
}

TEST(Startup, TaxCostFlagFromTheSettingsDataset) {
    struct Case { std::optional<QString> costTax; int flag; };
    // Text that is no number and an absent value both count as 0, and neither is an error.
    const Case cases[] = {{QString("0"), 0}, {QString("1"), 1}, {QString("7"), 7}, {QString("x"), 0}, {std::nullopt, 0}};
    for (const Case& c : cases) {
        WindowFixture f;
        f.settings.writeCostTaxDat(c.costTax);
        auto& w = f.open({"A0001"});
        EXPECT_EQ(w.flags().taxCost, c.flag);
        EXPECT_TRUE(f.errors.empty());
        // Shows that start-up went on past the dataset: when reading it fails, the argument does
        // not reach Edit1.
        EXPECT_EQ(w.Edit1->text(), "A0001");
    }
}

TEST(Startup, SettingsDatasetWithNoRecordsReadsZero) {
    WindowFixture f;
    // The field is declared but there is no row. That is a valid dataset and reads 0, unlike a
    // dataset without the Cost_Tax field, which is an error.
    f.settings.writeFile("Halvern.Dat",
                         "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                         "<FIELD attrname=\"Cost_Tax\" fieldtype=\"string\" WIDTH=\"10\"/></FIELDS><PARAMS/>"
                         "</METADATA><ROWDATA></ROWDATA></DATAPACKET>");
    auto& w = f.open({"A0001"});
    EXPECT_EQ(w.flags().taxCost, 0);
    EXPECT_TRUE(f.errors.empty());
    EXPECT_EQ(w.Edit1->text(), "A0001");
}

// A failure skips the steps after it; the flags read before it stay in force.
TEST(Startup, BrokenSettingsDatasetEndsStartUpInTheErrorBox) {
    // No bytes means the file is removed; an empty QByteArray means a file of length zero.
    struct Case { const char* name; std::optional<QByteArray> bytes; const char* messagePart; };
    // The binary cases pass their length because a QByteArray made from a bare literal ends at the
    // first zero byte. Damaged files are reported by file name, the missing field by field name.
    const Case cases[] = {
        {"absent", std::nullopt, "Halvern.Dat"},
        {"empty", QByteArray(), "Halvern.Dat"},
        {"garbage", QByteArray("\x01\x02garbage\xff", 11), "Halvern.Dat"},
        {"truncated binary", QByteArray("\x96\x19\xE0\xBD\x01\x00\x00\x00", 8), "Halvern.Dat"},
        {"truncated xml", QByteArray("<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA>"), "Halvern.Dat"},
        {"no Cost_Tax field",
         QByteArray("<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                    "<FIELD attrname=\"Other\" fieldtype=\"string\" WIDTH=\"10\"/></FIELDS><PARAMS/></METADATA>"
                    "<ROWDATA><ROW Other=\"1\"/></ROWDATA></DATAPACKET>"),
         "Cost_Tax"},
    };
    for (const Case& c : cases) {
        WindowFixture f;
        addProduct(f.database);
        // A value other than the default, so that the checks below can tell a flag that was read
        // from one that was not.
        f.settings.writeHalvernIni("[privite]\nCOST_CTRL=1\n");
        if (c.bytes) f.settings.writeFile("Halvern.Dat", *c.bytes);
        else f.settings.removeFile("Halvern.Dat");
        auto& w = f.open({"A0001"});
        w.show();
        // Must hold before errors[0] is used below.
        ASSERT_EQ(f.errors.size(), 1u) << c.name;
        EXPECT_TRUE(f.errors[0].message.contains(c.messagePart)) << c.name << ": " << f.errors[0].message.toStdString();
        EXPECT_EQ(f.errors[0].title, "Orlimar");
        // The text the field has before start-up fills it: A0001 was given, but the step that
        // stores it was skipped.
        EXPECT_EQ(w.Edit1->text(), "Edit1") << c.name;
        EXPECT_EQ(w.Edit2->text(), "") << c.name;  // never a placeholder a clerk could take for a name
        EXPECT_EQ(w.flags().taxCost, 0);
        EXPECT_EQ(w.flags().costControl, 1);  // read first
        EXPECT_FALSE(w.TabSheet5->isEnabled());
        // The ledger table is set up after the dataset is read, so it stays closed here.
        EXPECT_FALSE(w.tempCDS->isActive());
        // The ledger then fails with the client table's message, before any line.
        w.Edit1->setText("A0001");
        w.SpeedButton3Click();
        // Exactly one more box: the ledger run stops at its first failure.
        ASSERT_EQ(f.errors.size(), 2u);
        EXPECT_TRUE(f.errors[1].message.contains("closed dataset")) << f.errors[1].message.toStdString();
    }
}

// The ledger's table and columns need no database: a database that cannot
// be reached at start leaves them ready, and the ledger works once it can.
TEST(Startup, UnreachableDatabaseLeavesTheLedgerReady) {
    WindowFixture f;
    // The path leads to no file, and the password is a text that could not turn up in the message
    // by chance, which makes the check for it below meaningful.
    f.settings.writeConnections(f.database.path() + ".gone", "pw-not-shown");
    auto& w = f.open({"A0001"});
    ASSERT_EQ(f.errors.size(), 1u);
    EXPECT_TRUE(f.errors[0].message.contains(".gone")) << f.errors[0].message.toStdString();
    EXPECT_FALSE(f.errors[0].message.contains("pw-not-shown"));
    // The argument is stored before the look-up fails, so the id is there and just the name is
    // missing.
    EXPECT_EQ(w.Edit1->text(), "A0001");
    EXPECT_EQ(w.Edit2->text(), "");
    EXPECT_TRUE(w.tempCDS->isActive());
    EXPECT_EQ(w.DBGrid1->columnTitle(0), QString("序"));
    // The next inquiry tries again, and works once the entry is right.
    f.settings.writeConnections(f.database.path(), "pw");
    addProduct(f.database);
    w.Edit1KeyDown(Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(w.Edit2->text(), QString("高山烏龍茶"));
    w.SpeedButton3Click();
    // Still the one error from start-up. The message after << is built only on failure, and back()
    // is valid because the list was found to hold one entry above.
    EXPECT_EQ(f.errors.size(), 1u) << f.errors.back().message.toStdString();
    EXPECT_EQ(w.DBGrid1->columnTitle(6), QString("進/銷價"));
}

TEST(Startup, BadConnectionDefinitionsGiveAClearError) {
    struct Case { const char* name; std::optional<QByteArray> file; };
    // The garbage starts with a zero byte, so without the length 7 it would be the same as the
    // empty case. The last case is a well-formed file whose section has another name.
    const Case cases[] = {{"absent", std::nullopt}, {"empty", QByteArray()}, {"garbage", QByteArray("\x00\xff[[[=\n", 7)},
                          {"no Quenlo entry", QByteArray("[Other]\nDatabase=/x.fdb\n")}};
    for (const Case& c : cases) {
        WindowFixture f;
        if (c.file) f.settings.writeFile("connections.ini", *c.file);
        else f.settings.removeFile("connections.ini");
        f.open({"A0001"});
        ASSERT_EQ(f.errors.size(), 1u) << c.name;
        // Just the count and a non-empty text are checked, so the wording may differ from case to
        // case.
        EXPECT_FALSE(f.errors[0].message.isEmpty());
    }
}

TEST(ErrorBox, MessageAndTitleRules) {
    struct Text { const char* in; const char* out; };
    // A full stop is added after a letter, a digit or a Chinese character. Text that already ends
    // in punctuation, ASCII or full-width, stays as it is, and so does empty text.
    const Text texts[] = {{"Field 'X' not found", "Field 'X' not found."}, {"done.", "done."}, {"(x)", "(x)"},
                          {"a \"q\"", "a \"q\""}, {"", ""}, {"錯誤", "錯誤."}, {"5", "5."}, {"a-", "a-"},
                          {"查詢已停止。", "查詢已停止。"}, {"再試一次！", "再試一次！"}, {"要重查嗎？", "要重查嗎？"},
                          {"請稍後再試。", "請稍後再試。"}, {"（見上）", "（見上）"}};
    for (const Text& t : texts) EXPECT_EQ(settings::errorBoxText(QString::fromUtf8(t.in)), QString::fromUtf8(t.out));
    struct Title { const char* path; const char* title; };
    // A name with an extension loses everything from its first dot and is put in lower case with a
    // capital first letter, so PosQuery.v2.exe gives Posquery. A name without a dot is kept as it
    // is.
    const Title titles[] = {{"/opt/x/orlimar", "orlimar"}, {"/opt/x/ORLIMAR.EXE", "Orlimar"},
                            {"C:/Quenlo/PosQuery.v2.exe", "Posquery"}, {"orlimar-report", "orlimar-report"}};
    for (const Title& t : titles) EXPECT_EQ(settings::applicationTitle(t.path), QString(t.title));
}

TEST(Startup, ConnectionsFileReadableByOthersIsNamedInAWarning) {
    WindowFixture f;
    const QString file = f.settings.path() + "/connections.ini";
    // Set explicitly, because the permissions a new file gets depend on the umask and might
    // already let others read it.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_TRUE(db::looseConnectionsFileWarning(file).isEmpty());
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    const QString warning = db::looseConnectionsFileWarning(file);
    EXPECT_TRUE(warning.contains(file));
    // Firebird's well-known default password: the warning may name the file but must not quote a
    // password from it.
    EXPECT_FALSE(warning.contains("masterkey"));
}

// The same start-up against a Firebird server of the test's own.
TEST(ServerMode, WindowReadsThroughAServerAndAWrongPasswordIsRefused) {
    WindowFixture f;
    addProduct(f.database);
    // Declared after the fixture and therefore destroyed before it, while the database it serves
    // still exists.
    testsupport::PrivateServer server;
    f.settings.writeConnections(server.databaseUrl(f.database.path()), server.password());
    auto& w = f.open({"A0001"});
    EXPECT_TRUE(f.errors.empty()) << f.errors[0].message.toStdString();
    EXPECT_EQ(w.Edit2->text(), QString("高山烏龍茶"));
    f.close();

    // The wrong password contains the right one, so the last check below catches a message that
    // quotes either of them.
    f.settings.writeConnections(server.databaseUrl(f.database.path()), "wrong-" + server.password());
    f.open({"A0001"});
    ASSERT_EQ(f.errors.size(), 1u);
    EXPECT_TRUE(f.errors[0].message.contains("password")) << f.errors[0].message.toStdString();
    EXPECT_FALSE(f.errors[0].message.contains(server.password()));
}

// A lost server ends the next inquiry in the error box; once it is back, the
// inquiry after that works without a restart.
TEST(ServerMode, ReconnectsAfterTheServerCameBack) {
    WindowFixture f;
    addProduct(f.database);
    testsupport::PrivateServer server;
    f.settings.writeConnections(server.databaseUrl(f.database.path()), server.password());
    auto& w = f.open({"A0001"});
    ASSERT_TRUE(f.errors.empty());

    // The sequence is printed as it runs, for the record.
    std::cout << "reconnect: connected, name " << w.Edit2->text().toStdString() << std::endl;
    server.stop();
    // Emptied so that the name found at start-up cannot pass for the result of a later inquiry.
    w.Edit2->setText("");
    w.Edit1KeyDown(Qt::Key_Return, Qt::NoModifier);
    ASSERT_EQ(f.errors.size(), 1u);
    std::cout << "reconnect: server stopped, Enter -> error box \"" << f.errors[0].message.toStdString() << "\""
              << std::endl;
    EXPECT_FALSE(f.errors[0].message.isEmpty());
    EXPECT_EQ(w.Edit2->text(), "");

    // The connection entry is not written again, so the server has to come back at the address it
    // had before.
    server.start();
    // The same window as before the stop; nothing is reopened between the two inquiries.
    w.Edit1KeyDown(Qt::Key_Return, Qt::NoModifier);
    std::cout << "reconnect: server started, Enter -> name " << w.Edit2->text().toStdString() << ", "
              << f.errors.size() - 1 << " new errors" << std::endl;
    EXPECT_EQ(f.errors.size(), 1u) << f.errors.back().message.toStdString();
    EXPECT_EQ(w.Edit2->text(), QString("高山烏龍茶"));
}

TEST(ServerMode, NobodyListeningGivesTheNetworkError) {
    WindowFixture f;
    // Port 1 on the loopback address, where normally nothing listens, so the connection is refused
    // at once and no time-out is involved.
    f.settings.writeConnections("127.0.0.1/1:" + f.database.path(), "pw");
    f.open({"A0001"});
    ASSERT_EQ(f.errors.size(), 1u);
    EXPECT_TRUE(f.errors[0].message.contains("127.0.0.1")) << f.errors[0].message.toStdString();
}

// A peer that takes the connection and never answers: the log-in gives up
// after the connect time-out instead of hanging the window.
TEST(ServerMode, PeerThatNeverAnswersFailsWithinTheConnectTimeout) {
    // SOCK_CLOEXEC keeps the socket out of programs started by this process, which could otherwise
    // hold it open after the close below.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    // Zeroed, so the port is 0 and the kernel picks a free one; getsockname below reads back
    // which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);  // the kernel completes the handshake; nobody reads
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);

    WindowFixture f;
    // sin_port is in network byte order and has to be converted before it goes into the address
    // text.
    f.settings.writeConnections(QStringLiteral("127.0.0.1/%1:").arg(ntohs(address.sin_port)) + f.database.path(), "pw");
    QElapsedTimer clock;
    clock.start();
    f.open({"A0001"});
    // Taken before the listener is closed. The socket must stay open through the whole log-in,
    // since closing it earlier would end the connection and the time-out would not be tested.
    const qint64 waited = clock.elapsed();
    ::close(listener);
    ASSERT_EQ(f.errors.size(), 1u);
    std::cout << "silent peer: error box after " << waited << " ms: \"" << f.errors[0].message.toStdString() << "\""
              << std::endl;
    // The line break is part of the expected start: the clerk's sentence stands on a line of its
    // own, and what follows it is left open.
    EXPECT_TRUE(f.errors[0].message.startsWith(QStringLiteral("資料庫伺服器沒有回應，請確認伺服器與網路後再試。\n")))
        << f.errors[0].message.toStdString();
    // An upper bound for opening the whole window, not the time-out itself, which leaves room for
    // a slow machine.
    EXPECT_LT(waited, 20000) << "the log-in waited " << waited << " ms: " << f.errors[0].message.toStdString();
}

}  // namespace
