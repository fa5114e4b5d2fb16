// The data layer on a real embedded database: texts, numbers, nulls, parameters.
#include "db/big5.h"
#include "db/error.h"
#include "db/query.h"
#include "db/session.h"
#include "support/fixture_database.h"
#include "support/settings_folder.h"

#include <QDir>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <ios>

namespace {

// The members are built in the order they are declared and destroyed in reverse. The settings
// folder is given database.path(), so database must stay above settings, and session_ must stay
// last so that the session goes before the folder and the database it works on.
class QueryTest : public ::testing::Test {
protected:
    QueryTest() : database(false), settings(database.path()) {
        database.exec("CREATE TABLE T (ID INTEGER, NAME VARCHAR(20), CODE CHAR(6), AMT NUMERIC(15,2), "
                      "RATE DOUBLE PRECISION, D DATE, TS TIMESTAMP, NOTE BLOB SUB_TYPE TEXT)");
    }
    // The session is made on the first call, not in the constructor, so a test can rewrite
    // connections.ini before a session exists. Later calls in the same test return the same
    // object.
    db::Session& session() {
        if (!session_) session_ = std::make_unique<db::Session>(QDir(settings.path()).filePath("connections.ini"));
        return *session_;
    }
    // Binds "key" even when the SQL has no :key, as in "SELECT ID FROM T", so bind must put up
    // with a name the statement lacks. After open() the query already stands on the first row,
    // which is why the loop tests eof() before it calls next().
    std::vector<std::vector<db::Value>> rows(const QString& sql, const QString& key = {}) {
        db::Query q(session());
        q.setSql(sql);
        q.bind("key", key);
        q.open();
        std::vector<std::vector<db::Value>> out;
        for (; !q.eof(); q.next()) out.push_back(q.row());
        return out;
    }
    testsupport::FixtureDatabase database;
    testsupport::SettingsFolder settings;
    std::unique_ptr<db::Session> session_;
};

TEST_F(QueryTest, ReadsEveryKindOfValue) {
    database.exec("INSERT INTO T VALUES (1, '進貨單', 'AB', 12.50, 0.1, '2008-03-31', '2008-03-31 10:11:12', '備註文字')");
    const auto r = rows("SELECT ID, NAME, CODE, AMT, RATE, D, TS, NOTE FROM T");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0].text(), "1");
    EXPECT_EQ(r[0][1].text(), QString("進貨單"));
    EXPECT_EQ(r[0][2].text(), "AB    ");  // CHAR keeps its padding
    // The text drops the trailing zero of the NUMERIC(15,2) column: 12.50 is stored and "12.5" is
    // read.
    EXPECT_EQ(r[0][3].text(), "12.5");
    EXPECT_DOUBLE_EQ(r[0][3].number(), 12.5);
    EXPECT_EQ(r[0][4].text(), "0.1");
    EXPECT_EQ(r[0][5].text(), "2008/03/31");
    EXPECT_EQ(r[0][6].text(), "2008/03/31 10:11:12");
    EXPECT_EQ(r[0][7].text(), QString("備註文字"));
}

TEST_F(QueryTest, NullReadsAsEmptyZeroAndNull) {
    // Only ID is given, so NAME and AMT are null in the one row.
    database.exec("INSERT INTO T (ID) VALUES (1)");
    db::Query q(session());
    q.setSql("SELECT NAME, AMT FROM T");
    q.open();
    EXPECT_TRUE(q.value(0).isNull());
    EXPECT_EQ(q.value(0).text(), "");
    EXPECT_EQ(q.value(1).number(), 0);
    EXPECT_THROW(q.value(1).toDouble(), db::ConversionError);
    // Any column of an empty result reads the same way.
    q.setSql("SELECT NAME, AMT FROM T WHERE ID = 99");
    // The same query is reopened with new SQL and no close in between. It has no current row now,
    // yet value() must still answer with a null.
    q.open();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.value(0).text(), "");
    EXPECT_THROW(q.value(1).toDouble(), db::ConversionError);
}

TEST_F(QueryTest, TypedKeysAreMatchedAsPlainText) {
    database.exec("INSERT INTO T (ID, NAME) VALUES (1, 'O''Brien')");
    database.exec("INSERT INTO T (ID, NAME) VALUES (2, '50%_off')");
    database.exec("INSERT INTO T (ID, NAME) VALUES (3, '')");
    struct Case { QString key; int matches; };
    // Read as a LIKE pattern, "%" would match all three rows and "50%" the second; compared as
    // plain text they match none. The empty key must arrive as an empty text and not as null,
    // because NAME = NULL is not true for row 3. Keys far longer than VARCHAR(20) must find
    // nothing instead of failing.
    const Case cases[] = {
        {"O'Brien", 1}, {"50%_off", 1}, {"50%", 0}, {"%", 0}, {"_", 0}, {"", 1},
        {"'; DROP TABLE T; --", 0}, {QString(10000, 'x'), 0}, {QString(10000, QChar(0x4E00)), 0},
        {QString::fromUtf8("😀"), 0}, {":key", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(int(rows("SELECT ID FROM T WHERE NAME = :key", c.key).size()), c.matches) << c.key.left(20).toStdString();
    // Three rows are still there, so the key with DROP TABLE in it was taken as data.
    EXPECT_EQ(rows("SELECT ID FROM T").size(), 3u);
}

TEST_F(QueryTest, LongKeyInManyBranches) {
    QString sql = "SELECT ID FROM T WHERE NAME = :key";
    // The name :key ends up in 1 + 12 * 2 = 25 places, and the single bind in rows() has to fill
    // each of them. The table is empty, so what counts is that open() accepts the statement.
    for (int i = 0; i < 12; ++i) sql += " UNION ALL SELECT ID FROM T WHERE NAME = :key OR CODE = :key";
    EXPECT_EQ(rows(sql, QString(10000, QChar(0x4E00))).size(), 0u);
}

TEST_F(QueryTest, ColonsInsideLiteralsAreNoParameters) {
    database.exec("INSERT INTO T (ID, NAME) VALUES (1, 'a:b')");
    // The row is found through the literal alone, since "zz" matches nothing. The real :key beside
    // it shows that parameters are still recognised after a literal with a colon.
    EXPECT_EQ(rows("SELECT ID FROM T WHERE NAME = 'a:b' OR NAME = :key", "zz").size(), 1u);
}

TEST_F(QueryTest, InvalidBig5BytesBecomeReplacementCharacters) {
    // The statement goes in as raw bytes because a QString could not carry the broken ones. A4 40
    // is one valid pair; FF and 80 cannot begin a pair, so each becomes its own U+FFFD and the z
    // after them survives.
    database.execBytes(QByteArray("INSERT INTO T (ID, NAME) VALUES (1, '\xA4\x40\xFF\x80z')"));
    const auto r = rows("SELECT NAME FROM T");
    EXPECT_EQ(r[0][0].text(), QString::fromUtf8("一\uFFFD\uFFFDz"));
}

TEST_F(QueryTest, ServerErrorsCarryTheServersMessage) {
    db::Query q(session());
    q.setSql("SELECT NOPE FROM T");
    try {
        q.open();
        FAIL() << "no error";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("NOPE")) << e.message().toStdString();
    }
    // The connection stays usable.
    EXPECT_EQ(rows("SELECT ID FROM T").size(), 0u);
}

TEST_F(QueryTest, NoStatementIsAnError) {
    db::Query q(session());
    q.setSql("");
    // The error belongs to open(): setSql("") stands outside the check and has to pass quietly.
    EXPECT_THROW(q.open(), db::DatabaseError);
}

TEST_F(QueryTest, MissingDatabaseFailsAndTheNextUseTriesAgain) {
    settings.writeConnections(database.path() + ".missing", "secret-pw");
    db::Query q(session());
    q.setSql("SELECT ID FROM T");
    try {
        q.open();
        FAIL() << "no error";
    } catch (const db::DatabaseError& e) {
        // The message has to name the database that could not be opened, but must not repeat the
        // password from the same settings entry.
        EXPECT_FALSE(e.message().contains("secret-pw"));
        EXPECT_TRUE(e.message().contains(".missing")) << e.message().toStdString();
    }
    settings.writeConnections(database.path(), "secret-pw");
    // Same query and same session as in the failed attempt, so the corrected connections.ini must
    // be read again on the next open().
    EXPECT_NO_THROW(q.open());
}

TEST_F(QueryTest, MissingConnectionEntryIsAnError) {
    settings.writeFile("connections.ini", "[Other]\nDatabase=x\n");
    db::Query q(session());
    q.setSql("SELECT ID FROM T");
    EXPECT_THROW(q.open(), db::Error);
}

}  // namespace

TEST(Big5Test, RoundTripAndSizes) {
    const QString text = QString::fromUtf8("進貨ABC期初");
    // Four Chinese characters of two bytes and three ASCII letters of one: 4 * 2 + 3 = 11.
    EXPECT_EQ(db::toBig5(text).size(), 11);
    EXPECT_EQ(db::fromBig5(db::toBig5(text)), text);
    EXPECT_EQ(db::big5Size(text), 11);
    // The first two characters take 4 bytes and the A the fifth. With a limit of 3, the second
    // character would need byte 4 and is dropped whole.
    EXPECT_EQ(db::cutToBig5(text, 5), QString::fromUtf8("進貨A"));
    EXPECT_EQ(db::cutToBig5(text, 3), QString::fromUtf8("進"));  // never half a character
    // The emoji is two UTF-16 units but one character, so it gives a single FF byte and not two.
    EXPECT_EQ(db::toBig5(QString::fromUtf8("a😀")), QByteArray("a\xFF"));
}

// Every two-byte code reads as Qt's own Big5 converter reads that code alone,
// except where it has no character of its own (unassigned, private use),
// which reads as U+FFFD; and every character written back reads the same.
TEST(Big5Test, EveryTwoByteCodeReadsAsTheConverterReadsItAlone) {
    int characters = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            // Trail bytes run from 40 to 7E and from A1 to FE; the gap between them is not part of
            // Big5.
            if (trail > 0x7E && trail < 0xA1) continue;
            const QByteArray pair = QByteArray().append(char(lead)).append(char(trail));
            QStringDecoder decoder("Big5", QStringConverter::Flag::Stateless);
            const QString alone = decoder.decode(pair);
            // A code counts as a character when it decodes without error to a single UTF-16 unit
            // that is not ASCII, not U+FFFD and not in the private use area E000 to F8FF.
            const bool own = !decoder.hasError() && alone.size() == 1 && alone.at(0).unicode() >= 0x80 &&
                             alone.at(0) != QChar::ReplacementCharacter &&
                             !(alone.at(0).unicode() >= 0xE000 && alone.at(0).unicode() <= 0xF8FF);
            const QString read = db::fromBig5(pair);
            ASSERT_EQ(read, own ? alone : QString(QChar::ReplacementCharacter))
                << std::hex << lead << " " << trail;
            if (!own) continue;
            ++characters;
            // The texts are compared, not the bytes: Big5 holds a few characters under two codes,
            // and toBig5 can return only one of them.
            ASSERT_EQ(db::fromBig5(db::toBig5(read)), read) << std::hex << lead << " " << trail;
        }
    }
    // Without this floor the loop could pass with hardly a character compared, if the converter
    // knew few codes.
    EXPECT_GT(characters, 13000);  // the 5 401 + 7 652 Chinese characters and the symbols
}

