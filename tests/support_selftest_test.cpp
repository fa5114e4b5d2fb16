// The fixtures themselves: every other test stands on them.
#include "db/big5.h"
#include "support/fb_handles.h"
#include "support/fixture_database.h"
#include "support/private_server.h"
#include "support/settings_folder.h"
#include "support/sql_script.h"
#include "support/temp_dir.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <optional>
#include <stdexcept>

// Failures show texts as hex: they are Big5 bytes.
void PrintTo(const QByteArray& bytes, std::ostream* out) { *out << '"' << bytes.toHex(' ').constData() << '"'; }

namespace {

using namespace testsupport;

constexpr const char* kProductTable =
    "CREATE TABLE PRODUCT (ID VARCHAR(20) NOT NULL PRIMARY KEY, NAME VARCHAR(40), PRICE NUMERIC(15,2))";

// Returns empty bytes when the file cannot be opened, so a missing file shows up as a failed
// comparison in the calling test.
QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// The first column of the first row, which must be a VARCHAR, as raw bytes;
// nullopt when there is no row or the value is null.
std::optional<QByteArray> firstText(fb::Attachment& attachment, const QByteArray& sql) {
    using namespace Firebird;
    // Reads through the Firebird interface itself and decodes nothing, so the tests compare what
    // the database stored and not what a text conversion made of it.
    fb::Status status;
    fb::Transaction transaction = fb::startWriteTransaction(attachment);
    // The 3 is the SQL dialect. The metadata is asked for with the prepare because the buffer size
    // and the offsets below come from it.
    fb::Statement statement(attachment->prepare(status.get(), transaction.get(), unsigned(sql.size()),
                                                sql.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA));
    fb::Released<IMessageMetadata> meta(statement->getOutputMetadata(status.get()));
    // The decoding below fits this type alone: a VARCHAR arrives as a two-byte length followed by
    // its bytes. Another type would be read as a nonsense length, hence the exception.
    if (meta->getType(status.get(), 0) != SQL_VARYING) throw std::logic_error("first column is not a VARCHAR");
    QByteArray buffer(int(meta->getMessageLength(status.get())), '\0');
    fb::Cursor cursor(statement->openCursor(status.get(), transaction.get(), nullptr, nullptr, meta.get(), 0));
    std::optional<QByteArray> result;
    if (cursor->fetchNext(status.get(), buffer.data()) == IStatus::RESULT_OK) {
        const char* row = buffer.constData();
        // A nullable column has a separate two-byte indicator in the row, nonzero for null.
        // Without this check a null would come back as an empty text, and the tests tell the two
        // apart.
        const bool isNull = meta->isNullable(status.get(), 0) &&
                            *reinterpret_cast<const short*>(row + meta->getNullOffset(status.get(), 0)) != 0;
        if (!isNull) {
            const char* field = row + meta->getOffset(status.get(), 0);
            unsigned short length = 0;
            // The length counts bytes, not characters: four Chinese characters and four ASCII ones
            // in Big5 give 12.
            std::memcpy(&length, field, sizeof length);
            result = QByteArray(field + sizeof length, length);
        }
    }
    // Finished from the inside out: the cursor belongs to the statement and both work within the
    // transaction.
    cursor.finish();
    statement.finish();
    transaction.finish();
    return result;
}

// Opens an attachment for this one query and finishes it before returning, so what it reads was
// committed by others and no connection is left on the database between checks.
std::optional<QByteArray> firstText(const fb::ConnectParams& params, const QByteArray& sql) {
    return fb::translated([&] {
        fb::Attachment attachment = fb::attach(params);
        auto result = firstText(attachment, sql);
        attachment.finish();
        return result;
    });
}

// Returns the message of the failure, or an empty string when connecting and querying both work.
// RDB$DATABASE has one row in every Firebird database, and the cast gives the VARCHAR that
// firstText insists on.
std::string connectError(const fb::ConnectParams& params) {
    try {
        firstText(params, "SELECT CAST('x' AS VARCHAR(1)) FROM RDB$DATABASE");
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

// The inner block ends the object's life, so the path can be checked afterwards. A file is left
// inside to show that a folder with contents goes too.
TEST(TempDir, RemovesItself) {
    QString path;
    {
        TempDir dir;
        path = dir.path();
        EXPECT_TRUE(QFileInfo(path).isDir());
        EXPECT_EQ(dir.file("a.txt"), path + "/a.txt");
        QFile file(dir.file("a.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Ten lines give four statements. The first comment and the quoted 'a;b' hold semicolons that must
// not split, COMMIT WORK is dropped, and between the two SET TERM lines only ^ ends a statement,
// which keeps the procedure body in one piece. The last INSERT has no terminator and is still
// returned.
TEST(SplitSqlScript, SplitsAtTerminatorsOutsideQuotesAndComments) {
    const QStringList statements = splitSqlScript(
        "-- a comment line; not a statement\n"
        "CREATE TABLE A (X VARCHAR(10));\n"
        "INSERT INTO A VALUES ('a;b'); /* block; comment */\n"
        "COMMIT WORK;\n"
        "SET TERM ^ ;\n"
        "CREATE PROCEDURE P AS BEGIN\n"
        "  INSERT INTO A VALUES ('c');\n"
        "END^\n"
        "SET TERM ; ^\n"
        "INSERT INTO A VALUES ('d')\n");
    ASSERT_EQ(statements.size(), 4);
    EXPECT_EQ(statements[0], "CREATE TABLE A (X VARCHAR(10))");
    EXPECT_EQ(statements[1], "INSERT INTO A VALUES ('a;b')");
    EXPECT_EQ(statements[2], "CREATE PROCEDURE P AS BEGIN\n  INSERT INTO A VALUES ('c');\nEND");
    EXPECT_EQ(statements[3], "INSERT INTO A VALUES ('d')");
}

TEST(FixtureDatabase, Big5TextComesBackAsTheSameBytes) {
    QElapsedTimer timer;
    timer.start();
    FixtureDatabase db(false);
    const qint64 createMs = timer.elapsed();
    db.exec(kProductTable);
    std::cout << "[ timing ] empty fixture database: " << createMs << " ms, with one table: " << timer.elapsed()
              << " ms\n";

    const QString name = QString::fromUtf8("測試商品 A-1");
    db.exec(QString::fromUtf8("INSERT INTO PRODUCT (ID, NAME, PRICE) VALUES ('P1', '%1', 12.5)").arg(name));

    const auto stored = firstText({db.path()}, "SELECT NAME FROM PRODUCT WHERE ID = 'P1'");
    ASSERT_TRUE(stored.has_value());
    // Checked both ways: the stored bytes equal the program's own encoding, and decoding them
    // gives the name back.
    EXPECT_EQ(*stored, db::toBig5(name));
    EXPECT_EQ(stored->size(), 4 * 2 + 4);  // four Chinese characters take two bytes each
    EXPECT_EQ(db::fromBig5(*stored), name);
}

TEST(FixtureDatabase, ExecBytesPlantsBytesThatAreNotBig5) {
    FixtureDatabase db(false);
    db.exec(kProductTable);
    // The length is given explicitly so the array holds exactly these four bytes.
    const QByteArray invalid("\xFF\x81\x20\xA4", 4);  // 0xFF is never Big5; 0xA4 is a lead byte without its trail
    // The statement is put together as bytes, because such a value has no text form that would
    // encode back to it.
    db.execBytes("INSERT INTO PRODUCT (ID, NAME) VALUES ('P2', '" + invalid + "')");
    EXPECT_EQ(firstText({db.path()}, "SELECT NAME FROM PRODUCT WHERE ID = 'P2'"), invalid);
}

TEST(FixtureDatabase, ScriptsAndErrors) {
    FixtureDatabase db(false);
    db.execScript(QString::fromUtf8("-- two tables\n"
                                    "CREATE TABLE A (X VARCHAR(10));\n"
                                    "CREATE TABLE B (Y VARCHAR(10));\n"
                                    "INSERT INTO B VALUES ('乙');\n"));
    EXPECT_EQ(firstText({db.path()}, "SELECT Y FROM B"), db::toBig5(QString::fromUtf8("乙")));
    // Table A was created but has no row, which firstText reports as nullopt.
    EXPECT_EQ(firstText({db.path()}, "SELECT X FROM A"), std::nullopt);

    try {
        db.exec("INSERT INTO NO_SUCH_TABLE VALUES (1)");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // The message must carry the server's own detail, here the missing table's name, or a
        // failing fixture would be hard to trace.
        EXPECT_NE(std::string(e.what()).find("NO_SUCH_TABLE"), std::string::npos) << e.what();
    }
    // The first CREATE TABLE works and the second fails on the name now taken, so an error in a
    // later statement of a script is reported as well.
    EXPECT_THROW(db.execScript("CREATE TABLE C (Z INTEGER);\nCREATE TABLE C (Z INTEGER);\n"), std::runtime_error);
}

TEST(FixtureDatabase, FileGoesAway) {
    QString path;
    {
        FixtureDatabase db(false);
        path = db.path();
        EXPECT_TRUE(path.endsWith(".fdb"));
        EXPECT_TRUE(QFileInfo::exists(path));
    }
    // Checked after the block, when the fixture's destructor has run.
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(FixtureDatabase, ErpSchema) {
    // Skipped, not failed, when the schema file is absent, as the default fixture is built from
    // it.
    if (!QFileInfo::exists(FixtureDatabase::erpSchemaPath())) GTEST_SKIP() << "no demo/schema.sql yet";
    QElapsedTimer timer;
    timer.start();
    FixtureDatabase db;
    std::cout << "[ timing ] fixture database with the ERP schema: " << timer.elapsed() << " ms\n";
    EXPECT_GT(QFileInfo(db.path()).size(), 0);
}

TEST(SettingsFolder, WritesTheFiles) {
    SettingsFolder folder("/tmp/x/erp.fdb", "secret");
    const QByteArray ini = readFile(folder.path() + "/connections.ini");
    // The line ends are part of the check: CR LF throughout, with the section name first.
    EXPECT_TRUE(ini.startsWith("[Quenlo]\r\nDriverName=Interbase\r\nDatabase=/tmp/x/erp.fdb\r\n")) << ini.constData();
    EXPECT_TRUE(ini.contains("\r\nPassword=secret\r\n"));
    EXPECT_TRUE(ini.contains("\r\nInterbase TransIsolation=ReadCommited\r\nTrim Char=False\r\n"));

    folder.writeConnections("127.0.0.1/3051:/data/erp.fdb", "other");
    const QByteArray rewritten = readFile(folder.path() + "/connections.ini");
    EXPECT_TRUE(rewritten.contains("\r\nDatabase=127.0.0.1/3051:/data/erp.fdb\r\n"));
    EXPECT_TRUE(rewritten.contains("\r\nPassword=other\r\n"));
    // The old password must be gone, which shows the file was replaced and not appended to.
    EXPECT_FALSE(rewritten.contains("secret"));

    folder.writeHalvernIni("[privite]\nCOST_CTRL=1\n");
    EXPECT_EQ(readFile(folder.path() + "/Halvern.ini"), "[privite]\nCOST_CTRL=1\n");

    folder.writeCostTaxDat(QString("1"));
    const QByteArray dat = readFile(folder.path() + "/Halvern.Dat");
    // The value is one character long, yet the width is 10, the least that is written.
    EXPECT_TRUE(dat.contains("<FIELD attrname=\"Cost_Tax\" fieldtype=\"string\" WIDTH=\"10\"/>")) << dat.constData();
    EXPECT_TRUE(dat.contains("<ROW Cost_Tax=\"1\"/>")) << dat.constData();
    folder.writeCostTaxDat(QString("a\"<&"));
    // The quote, < and & become entities; left raw they would end the attribute or break the XML.
    EXPECT_TRUE(readFile(folder.path() + "/Halvern.Dat").contains("<ROW Cost_Tax=\"a&quot;&lt;&amp;\"/>"));
    folder.writeCostTaxDat(std::nullopt);
    EXPECT_TRUE(readFile(folder.path() + "/Halvern.Dat").contains("<ROWDATA><ROW/></ROWDATA>"));

    // A zero byte first, with the length spelled out, shows that content is not cut at a zero.
    folder.writeFile("other.bin", QByteArray("\x00\x01", 2));
    EXPECT_EQ(readFile(folder.path() + "/other.bin"), QByteArray("\x00\x01", 2));
    folder.removeFile("Halvern.Dat");
    EXPECT_FALSE(QFileInfo::exists(folder.path() + "/Halvern.Dat"));
    folder.removeFile("Halvern.Dat");  // already gone: no error
}

// The data is planted before the server starts and then read through it over TCP. The same
// connection parameters are used before the stop and after the restart, so the test also requires
// that port and password survive both.
TEST(PrivateServer, ServesFixtureDatabasesAndCanBeStoppedAndStarted) {
    FixtureDatabase db(false);
    db.exec(kProductTable);
    const QString name = QString::fromUtf8("伺服器測試");
    db.exec(QString::fromUtf8("INSERT INTO PRODUCT (ID, NAME) VALUES ('S1', '%1')").arg(name));
    const QByteArray query = "SELECT NAME FROM PRODUCT WHERE ID = 'S1'";

    QElapsedTimer timer;
    timer.start();
    PrivateServer server;
    std::cout << "[ timing ] private server start: " << timer.elapsed() << " ms\n";
    EXPECT_GT(server.port(), 0);
    EXPECT_GE(server.password().size(), 8);
    EXPECT_EQ(server.databaseUrl("/a/b.fdb"), QString("127.0.0.1/%1:/a/b.fdb").arg(server.port()));

    const fb::ConnectParams remote{server.databaseUrl(db.path()), "SYSDBA", server.password()};
    EXPECT_EQ(firstText(remote, query), db::toBig5(name));

    const fb::ConnectParams wrongPassword{remote.database, "SYSDBA", server.password() + "x"};
    // The exact refusal is looked for, since a server that could not be reached would give an
    // error as well.
    EXPECT_NE(connectError(wrongPassword).find("user name and password are not defined"), std::string::npos)
        << connectError(wrongPassword);

    server.stop();
    const std::string stopped = connectError(remote);
    // With nothing listening the failure must be one of the network, unlike the refused password
    // above.
    EXPECT_NE(stopped.find("Unable to complete network request"), std::string::npos) << stopped;

    timer.restart();
    server.start();
    std::cout << "[ timing ] private server restart: " << timer.elapsed() << " ms\n";
    EXPECT_EQ(firstText(remote, query), db::toBig5(name));

    // Once the server is gone the embedded engine can have the file again.
    server.stop();
    db.exec("INSERT INTO PRODUCT (ID, NAME) VALUES ('S2', 'after')");
    EXPECT_EQ(firstText({db.path()}, "SELECT NAME FROM PRODUCT WHERE ID = 'S2'"), QByteArray("after"));
}

// Both objects are alive together, so a fixed port or a shared password would show here.
TEST(PrivateServer, TwoServersAtOnce) {
    PrivateServer a;
    PrivateServer b;
    EXPECT_NE(a.port(), b.port());
    EXPECT_NE(a.password(), b.password());
}

}  // namespace
