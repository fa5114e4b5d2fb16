// The client table on its own: fields, writing rows, finding them, the sort
// rules and their persistence across close and open, stored fields and
// loading a data packet file.
#include "db/client_table.h"
#include "db/error.h"
#include "db/session.h"
#include "support/fixture_database.h"
#include "support/settings_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

// Drives ClientTable through its public calls and compares the rows, the current position and the
// errors it reports. Tests that need no database build a table with memoryTable or namesTable,
// write through appendRow and read a whole field back with column, so that one list comparison
// checks both content and order. The OpenTable tests instead fill a fixture database and let the
// table open itself from a query through a session. Expected failures go through errorOf when the
// wording matters. No table is shared: each test makes its own, and the OpenTable fixture is built
// afresh for each test.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

using db::ClientTable;
using db::FieldDef;
using db::IndexDef;
using db::Value;
using K = db::Value::Kind;

// Called with parentheses, as in u8("組"), this is an ordinary function call; without them the
// compiler would read u8 as a literal prefix and yield no QString. It relies on the plain literals
// being held as UTF-8.
QString u8(const char* utf8) { return QString::fromUtf8(utf8); }

// The texts of one field, in the table's present order.
QStringList column(const ClientTable& table, const QString& field) {
    // A null and an empty text both come out as "" here, so a test that must tell them apart has
    // to ask valueAt(...).isNull() instead.
    QStringList out;
    // An unknown field throws here, so a mistyped name in a test fails instead of giving an empty
    // list.
    const int f = table.requireField(field);
    for (int r = 0; r < table.rowCount(); ++r) out << table.valueAt(r, f).text();
    return out;
}

// Runs the whole write cycle: setField is accepted only between append (or edit) and post. After
// post the new row is the current one, at the place the order in force gives it, which tests rely
// on when they read recNo() next.
void appendRow(ClientTable& table, const std::vector<std::pair<QString, Value>>& values) {
    table.append();
    for (const auto& [name, value] : values) table.setField(name, value);
    table.post();
}

// GRP (text of 10), NAME (text, no size), QTY (double), N (integer), as the
// program defines a table it fills itself.
std::unique_ptr<ClientTable> memoryTable() {
    auto t = std::make_unique<ClientTable>("T");
    // Size 10 limits GRP to ten Big5 bytes, while size 0 on NAME sets no limit, as the
    // 300-character case below shows. GRP alone has a title; the others fall back to their names
    // as labels.
    t->setFieldDefs({{"GRP", K::Text, 10, u8("組")}, {"NAME", K::Text, 0, {}}, {"QTY", K::Double, 0, {}},
                     {"N", K::Integer, 0, {}}});
    // Must follow setFieldDefs: creating a table that has no definitions throws TableError.
    t->createDataSet();
    return t;
}

// One row per name, N numbering them from 1 in the order written.
std::unique_ptr<ClientTable> namesTable(const QStringList& names) {
    auto t = memoryTable();
    // N records the writing order, so {"a", "b"} gets N 1 and 2, and a test can still tell which
    // row is which after a sort.
    for (int i = 0; i < names.size(); ++i) appendRow(*t, {{"NAME", Value(names[i])}, {"N", Value(qint64(i + 1))}});
    return t;
}

// Returns the message of a db::Error. Any other exception passes through and fails the test. When
// nothing is thrown the result is "<no error>", which contains none of the fragments the tests
// look for, so a missing error fails the contains() check as well.
QString errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const db::Error& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// --- fields and rows ---------------------------------------------------------

TEST(ClientTableRows, CreatingNeedsFieldDefinitionsAndOpensEmpty) {
    // A table without definitions stays closed after the failed createDataSet, and both moving and
    // appending are then refused.
    ClientTable bare("Bare");
    EXPECT_THROW(bare.createDataSet(), db::TableError);
    EXPECT_FALSE(bare.isActive());
    EXPECT_TRUE(errorOf([&] { bare.first(); }).contains("closed dataset"));
    EXPECT_THROW(bare.append(), db::TableError);

    auto t = memoryTable();
    EXPECT_TRUE(t->isActive());
    EXPECT_EQ(t->rowCount(), 0);
    // With no rows there is no current row, which recNo() reports as -1, not 0.
    EXPECT_EQ(t->recNo(), -1);
    ASSERT_EQ(t->fields().size(), 4u);
    EXPECT_EQ(t->fields()[0].label(), u8("組"));
    EXPECT_EQ(t->fields()[1].label(), "NAME");
    EXPECT_EQ(t->fieldIndex("qty"), 2);  // names without regard to case
    EXPECT_EQ(t->fieldIndex("NOPE"), -1);
    EXPECT_TRUE(errorOf([&] { t->requireField("NOPE"); }).contains("NOPE"));
}

TEST(ClientTableRows, WrittenValuesAreFittedToTheirFields) {
    auto t = memoryTable();
    struct Case {
        QString field;
        Value written;
        Value stored;
    };
    // Texts are cut by Big5 bytes, not by characters: six Chinese characters take 12 bytes, so
    // five remain. "abcdefghi一" takes 9 + 2 = 11 bytes, and cutting at 10 would split the last
    // character, so only 9 bytes stay. Text written to a number field is parsed, halves round away
    // from zero (2.5 to 3, -2.5 to -3), and a null stays null.
    const Case cases[] = {
        {"GRP", Value(u8("一二三四五六")), Value(u8("一二三四五"))},  // 10 Big5 bytes
        {"GRP", Value(u8("abcdefghi一")), Value(u8("abcdefghi"))},    // no half character
        {"NAME", Value(QString(300, 'x')), Value(QString(300, 'x'))},
        {"QTY", Value(u8("12.5")), Value(12.5)},
        {"QTY", Value(qint64(3)), Value(3.0)},
        {"N", Value(2.5), Value(qint64(3))},
        {"N", Value(-2.5), Value(qint64(-3))},
        {"N", Value(), Value()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field.toStdString() + " " + c.written.text().toStdString());
        t->append();
        t->setField(c.field, c.written);
        EXPECT_EQ(t->field(c.field), c.stored);  // the row being written reads back fitted
        t->post();
        // Reads the posted row by position, where the check before post read the row still being
        // written; both must give the fitted value.
        EXPECT_EQ(t->valueAt(t->recNo(), t->requireField(c.field)), c.stored);
    }
    t->append();
    // Text that is no number is refused when it is set, not later at post.
    EXPECT_THROW(t->setField("QTY", Value(u8("twelve"))), db::ConversionError);
}

TEST(ClientTableRows, AppendEditPostAndCancel) {
    auto t = namesTable({"a", "b"});
    EXPECT_EQ(t->recNo(), 1);  // the row posted last
    EXPECT_THROW(t->setField("NAME", Value(u8("x"))), db::TableError);  // not writing

    t->append();
    t->setField("NAME", Value(u8("dropped")));
    // Cancelling an append drops the new row altogether, while cancelling an edit, further down,
    // brings the old values back.
    t->cancel();
    EXPECT_EQ(column(*t, "NAME"), QStringList({"a", "b"}));

    t->first();
    t->edit();
    t->setField("NAME", Value(u8("changed")));
    EXPECT_EQ(t->field("NAME").text(), "changed");
    t->cancel();
    EXPECT_EQ(t->field("NAME").text(), "a");

    t->edit();
    t->setField("NAME", Value(u8("A")));
    t->post();
    EXPECT_EQ(column(*t, "NAME"), QStringList({"A", "b"}));  // in place, no order in force
    EXPECT_EQ(t->recNo(), 0);
    // No write is under way at this point, and the field is unknown too; either way the call must
    // throw TableError.
    EXPECT_THROW(t->setField("NOPE", Value()), db::TableError);

    t->emptyDataSet();
    EXPECT_THROW(t->edit(), db::TableError);  // nothing to edit
}

TEST(ClientTableRows, FirstLastAndMoving) {
    auto t = namesTable({"a", "b", "c"});
    t->first();
    EXPECT_EQ(t->recNo(), 0);
    EXPECT_EQ(t->field("NAME").text(), "a");
    t->last();
    EXPECT_EQ(t->field("NAME").text(), "c");
    t->moveTo(1);
    EXPECT_EQ(t->recNo(), 1);
    t->moveTo(7);  // out of range: stays
    EXPECT_EQ(t->recNo(), 1);
}

TEST(ClientTableRows, LocateMatchesTheWholeValueOfEveryField) {
    auto t = memoryTable();
    appendRow(*t, {{"GRP", Value(u8("銷門市"))}, {"NAME", Value(u8("2008/03/30"))}, {"N", Value(qint64(1))}});
    appendRow(*t, {{"GRP", Value(u8("銷門市"))}, {"NAME", Value(u8("2008/03/31"))}, {"N", Value(qint64(2))}});
    appendRow(*t, {{"GRP", Value(u8("abc"))}, {"NAME", Value(u8("2008/03/31"))}, {"N", Value(qint64(3))}});
    appendRow(*t, {{"GRP", Value(u8("銷門市"))}, {"NAME", Value(u8("2008/03/31"))}, {"N", Value(qint64(4))}});

    EXPECT_TRUE(t->locate({"GRP", "NAME"}, {Value(u8("銷門市")), Value(u8("2008/03/31"))}));
    EXPECT_EQ(t->field("N").text(), "2");  // the first match
    // Starts the failing searches from the last row, so that a search that wrongly moved to the
    // front would show up in recNo().
    t->moveTo(3);
    EXPECT_FALSE(t->locate({"GRP", "NAME"}, {Value(u8("ABC")), Value(u8("2008/03/31"))}));  // case counts
    EXPECT_FALSE(t->locate({"GRP"}, {Value(u8("銷門"))}));                                 // no prefix match
    EXPECT_EQ(t->recNo(), 3);  // no match: stays
    EXPECT_THROW(t->locate({"NOPE"}, {Value()}), db::TableError);

    // The first match in the order in force.
    t->setIndexFieldNames("N");
    // The second list holds the key fields and the third those that run descending; naming N in
    // both gives 4, 3, 2, 1. The search for the same pair of values then meets row 4 before row 2.
    t->addIndexDef({"iN", {"N"}, {"N"}, false});
    t->setIndexName("iN");
    EXPECT_TRUE(t->locate({"GRP", "NAME"}, {Value(u8("銷門市")), Value(u8("2008/03/31"))}));
    EXPECT_EQ(t->field("N").text(), "4");
}

// --- sorting -----------------------------------------------------------------

TEST(ClientTableSort, TextsSortByTheirBig5Bytes) {
    // Unicode would put 世 (U+4E16) before 人 (U+4EBA); Big5 has 人 A448, 世 A540.
    auto t = namesTable({u8("世"), u8("人"), u8("乙"), u8("一"), "Zebra", "apple", "9", "10", u8("一二"),
                         u8("😀"), u8("A一")});
    // Single-byte characters sort before the two-byte ones, and "10" before "9" because texts
    // compare byte by byte, not as numbers. A text that is the beginning of another comes first,
    // as 一 before 一二. The emoji has no Big5 code and is expected last.
    t->setIndexFieldNames("NAME");
    EXPECT_EQ(column(*t, "NAME"), QStringList({"10", "9", "A" + u8("一"), "Zebra", "apple", u8("一"), u8("一二"),
                                               u8("乙"), u8("人"), u8("世"), u8("😀")}));
}

TEST(ClientTableSort, NumbersSortNumerically) {
    auto t = memoryTable();
    // N holds twice the quantity so that the halves become whole numbers: 9.5 gives 19 and -1.5
    // gives -3. Both fields therefore sort the same rows alike, once as doubles and once as
    // integers.
    for (double q : {10.0, 9.0, -1.5, 0.0, 100.0, -20.0, 9.5, -0.0})
        appendRow(*t, {{"QTY", Value(q)}, {"N", Value(qint64(q * 2))}});
    t->setIndexFieldNames("QTY");
    EXPECT_EQ(column(*t, "QTY"), QStringList({"-20", "-1.5", "0", "0", "9", "9.5", "10", "100"}));  // -0 is 0
    t->setIndexFieldNames("N");
    EXPECT_EQ(column(*t, "N"), QStringList({"-40", "-3", "0", "0", "18", "19", "20", "200"}));
}

TEST(ClientTableSort, EmptyValuesComeFirstAndLastWhenDescending) {
    auto t = memoryTable();
    const std::vector<Value> names = {Value(u8("b")), Value(), Value(u8("a")), Value(QString()), Value(u8(" "))};
    for (size_t i = 0; i < names.size(); ++i)
        appendRow(*t, {{"NAME", names[i]}, {"N", Value(qint64(i + 1))}});
    t->setIndexFieldNames("NAME");
    // Row 2 holds a null and row 4 an empty QString. They stand in the order 2, 4 here and also
    // under the descending index below, so the two count as equal keys. The single space of row 5
    // is a real text and comes after them.
    EXPECT_EQ(column(*t, "N"), QStringList({"2", "4", "5", "3", "1"}));
    t->addIndexDef({"iNAME", {"NAME"}, {"NAME"}, false});
    t->setIndexName("iNAME");
    EXPECT_EQ(column(*t, "N"), QStringList({"1", "3", "5", "2", "4"}));

    // A null number sorts before every number, zero included.
    auto q = memoryTable();
    appendRow(*q, {{"QTY", Value(0.0)}, {"N", Value(qint64(1))}});
    appendRow(*q, {{"QTY", Value()}, {"N", Value(qint64(2))}});
    appendRow(*q, {{"QTY", Value(-3.0)}, {"N", Value(qint64(3))}});
    q->setIndexFieldNames("QTY");
    EXPECT_EQ(column(*q, "N"), QStringList({"2", "3", "1"}));
}

TEST(ClientTableSort, EqualKeysKeepTheirPreviousOrder) {
    auto t = memoryTable();
    const char* rows[][2] = {{"B", "q"}, {"A", "z"}, {"B", "a"}, {"A", "m"}, {"B", "k"}, {"A", "b"}};
    for (const auto& r : rows) appendRow(*t, {{"GRP", Value(u8(r[0]))}, {"NAME", Value(u8(r[1]))}});
    t->setIndexFieldNames("GRP");  // from the order written
    EXPECT_EQ(column(*t, "NAME"), QStringList({"z", "m", "b", "q", "a", "k"}));
    // Sorting by NAME and then by GRP works like a two-level sort, because each sort starts from
    // the order in force. By NAME the rows run a, b, k, m, q, z; pulling out group A leaves b, m,
    // z and group B leaves a, k, q.
    t->setIndexFieldNames("NAME");
    t->setIndexFieldNames("GRP");  // from the order by NAME
    EXPECT_EQ(column(*t, "NAME"), QStringList({"b", "m", "z", "a", "k", "q"}));
    t->setIndexFieldNames("GRP");  // the same order again changes nothing
    EXPECT_EQ(column(*t, "NAME"), QStringList({"b", "m", "z", "a", "k", "q"}));
    // Descending keeps equals in their previous order too, not reversed.
    t->addIndexDef({"iGRP", {"GRP"}, {"GRP"}, false});
    t->setIndexName("iGRP");
    EXPECT_EQ(column(*t, "NAME"), QStringList({"a", "k", "q", "b", "m", "z"}));
}

TEST(ClientTableSort, SeveralFieldsAndDescendingFieldsOfAnIndex) {
    auto t = memoryTable();
    const std::pair<const char*, double> rows[] = {{"B", 1}, {"A", 2}, {"B", 3}, {"A", 1}, {"B", 2}};
    for (const auto& [g, q] : rows) appendRow(*t, {{"GRP", Value(u8(g))}, {"QTY", Value(q)}});
    // Field names are separated by semicolons, and the space after one is ignored.
    t->setIndexFieldNames("GRP; QTY");
    // The two columns are joined into one list, five groups followed by five quantities, so a
    // single comparison checks that the pairs stayed together.
    EXPECT_EQ(column(*t, "GRP") + column(*t, "QTY"), QStringList({"A", "A", "B", "B", "B", "1", "2", "1", "2", "3"}));
    // Only QTY is listed as descending, so the groups still run A before B while the quantities
    // within each run down. The lower-case "qty" must match the field as well.
    t->addIndexDef({"byGroupQtyDown", {"GRP", "QTY"}, {"qty"}, false});
    t->setIndexName("BYGROUPQTYDOWN");  // names without regard to case
    EXPECT_EQ(column(*t, "GRP") + column(*t, "QTY"), QStringList({"A", "A", "B", "B", "B", "2", "1", "3", "2", "1"}));
}

TEST(ClientTableSort, OneSettingClearsTheOtherAndNoneGivesTheOrderWritten) {
    auto t = namesTable({"c", "a", "b"});
    t->addIndexDef({"iNAME", {"NAME"}, {"NAME"}, false});
    t->setIndexName("iNAME");
    EXPECT_EQ(t->indexFieldNames(), "");
    EXPECT_EQ(column(*t, "NAME"), QStringList({"c", "b", "a"}));
    t->setIndexFieldNames("NAME");
    EXPECT_EQ(t->indexName(), "");
    EXPECT_EQ(t->indexFieldNames(), "NAME");
    EXPECT_EQ(column(*t, "NAME"), QStringList({"a", "b", "c"}));
    // An empty setting does not leave the last sorted order standing; it returns to the order in
    // which the rows were written, so the table has to keep that order while another is in force.
    t->setIndexFieldNames(QString());
    EXPECT_EQ(column(*t, "NAME"), QStringList({"c", "a", "b"}));
    t->setIndexName("iNAME");
    t->setIndexName(QString());
    EXPECT_EQ(column(*t, "NAME"), QStringList({"c", "a", "b"}));
}

TEST(ClientTableSort, AnUnknownFieldOrIndexIsAnErrorAndChangesNothing) {
    auto t = namesTable({"c", "a", "b"});
    t->setIndexFieldNames("NAME");
    // The name is checked before the setting is replaced, so a failed call leaves the old order
    // both reported and working.
    EXPECT_TRUE(errorOf([&] { t->setIndexFieldNames("NOPE"); }).contains("NOPE"));
    EXPECT_EQ(t->indexFieldNames(), "NAME");
    EXPECT_TRUE(errorOf([&] { t->setIndexName("iNOPE"); }).contains("iNOPE"));
    EXPECT_EQ(t->indexFieldNames(), "NAME");
    EXPECT_EQ(column(*t, "NAME"), QStringList({"a", "b", "c"}));
    appendRow(*t, {{"NAME", Value(u8("b2"))}});  // the order in force still places rows
    EXPECT_EQ(column(*t, "NAME"), QStringList({"a", "b", "b2", "c"}));
}

TEST(ClientTableSort, IndexDefinitionsAreFoundWithoutRegardToCase) {
    auto t = memoryTable();
    t->addIndexDef({"IntIndex", {"N"}, {}, false});
    t->addIndexDef({"iNAME", {"NAME"}, {"NAME"}, false});
    // Gives the position in the order of adding, or -1 when no definition has the name.
    EXPECT_EQ(t->findIndexDef("intindex"), 0);
    EXPECT_EQ(t->findIndexDef("INAME"), 1);
    EXPECT_EQ(t->findIndexDef("idIndex"), -1);
    t->clearIndexDefs();
    EXPECT_TRUE(t->indexDefs().empty());
}

TEST(ClientTableSort, TheCurrentRowStaysCurrentAtItsNewPlace) {
    auto t = namesTable({"d", "b", "a", "c"});
    // Sorting turns d, b, a, c into a, b, c, d. Row "b" is at place 1 in both orders, whereas "d"
    // goes from place 3 back to 0 when the order is lifted, so the second half covers a real
    // change of position.
    t->moveTo(1);  // "b"
    t->setIndexFieldNames("NAME");
    EXPECT_EQ(t->recNo(), 1);
    EXPECT_EQ(t->field("NAME").text(), "b");
    t->moveTo(3);  // "d"
    t->setIndexFieldNames(QString());
    EXPECT_EQ(t->recNo(), 0);
    EXPECT_EQ(t->field("NAME").text(), "d");
}

TEST(ClientTableSort, RowsWrittenUnderAnOrderTakeTheirPlaces) {
    auto t = memoryTable();
    t->setIndexFieldNames("NAME");
    for (const char* n : {"m", "c", "x", "c"}) appendRow(*t, {{"NAME", Value(u8(n))}, {"GRP", Value(u8(n))}});
    EXPECT_EQ(column(*t, "NAME"), QStringList({"c", "c", "m", "x"}));
    appendRow(*t, {{"NAME", Value(u8("c"))}, {"GRP", Value(u8("third c"))}});
    EXPECT_EQ(column(*t, "GRP"), QStringList({"c", "c", "third c", "m", "x"}));  // after its equals
    // Places count from 0: the new row goes behind the two earlier "c" rows and is current there.
    EXPECT_EQ(t->recNo(), 2);

    // An edit of the key moves the row, which stays current.
    t->first();
    t->edit();
    t->setField("NAME", Value(u8("n")));
    // The row is placed anew at post. Without the edited "c" the others are c, c, m, x, so "n"
    // lands at place 3.
    t->post();
    EXPECT_EQ(column(*t, "NAME"), QStringList({"c", "c", "m", "n", "x"}));
    EXPECT_EQ(t->recNo(), 3);

    // Emptying keeps the fields and the order.
    t->emptyDataSet();
    EXPECT_TRUE(t->isActive());
    EXPECT_EQ(t->rowCount(), 0);
    EXPECT_EQ(t->indexFieldNames(), "NAME");
    for (const char* n : {"b", "a"}) appendRow(*t, {{"NAME", Value(u8(n))}});
    EXPECT_EQ(column(*t, "NAME"), QStringList({"a", "b"}));
}

// --- opening from a query ------------------------------------------------------

class OpenTable : public ::testing::Test {
protected:
    // The settings folder is built from the database's path, so database must stay declared before
    // settings: members are initialised in the order of their declaration, whatever the order
    // written here.
    OpenTable() : database(false), settings(database.path()) {
        database.exec("CREATE TABLE T (ID INTEGER, NAME VARCHAR(20), AMT NUMERIC(15,2), D DATE)");
        database.exec("INSERT INTO T VALUES (1, '乙', 10, '2008-03-02')");
        database.exec("INSERT INTO T VALUES (2, '一', 9, NULL)");
        database.exec("INSERT INTO T VALUES (3, 'abc', -1, '2007-12-31')");
        // ORDER BY ID fixes the order in which the rows arrive, which the unsorted expectations
        // depend on.
        table.setCommandText("SELECT ID, NAME, AMT, D FROM T ORDER BY ID");
    }
    db::Session& session() {
        // The session is made at the first call and then reused, so opening twice in a test goes
        // through the same one. Being declared after database and settings, it is also destroyed
        // before them.
        if (!session_) session_ = std::make_unique<db::Session>(QDir(settings.path()).filePath("connections.ini"));
        return *session_;
    }
    testsupport::FixtureDatabase database;
    testsupport::SettingsFolder settings;
    std::unique_ptr<db::Session> session_;
    ClientTable table{"ClientDataSet1"};
};

TEST_F(OpenTable, TakesEveryRowAndItsFieldsFromTheQuery) {
    table.open(session());
    EXPECT_TRUE(table.isActive());
    ASSERT_EQ(table.fields().size(), 4u);
    EXPECT_EQ(table.fields()[1].name, "NAME");
    EXPECT_EQ(table.fields()[3].kind, K::Date);
    EXPECT_EQ(column(table, "NAME"), QStringList({u8("乙"), u8("一"), "abc"}));
    // Opening with rows puts the table on the first one, unlike createDataSet, which leaves it
    // without a current row.
    EXPECT_EQ(table.recNo(), 0);
    table.close();
    EXPECT_FALSE(table.isActive());
    // Fields taken from the query go away with close; fields set by setStoredFields remain, as a
    // later test shows.
    EXPECT_TRUE(table.fields().empty());
}

TEST_F(OpenTable, NumbersTextsAndDatesOfAQuerySortByTheirKind) {
    table.open(session());
    // The amounts -1, 9, 10 give IDs 3, 2, 1. Compared as texts, "10" would come before "9" and
    // the list would be 3, 1, 2.
    table.setIndexFieldNames("AMT");
    EXPECT_EQ(column(table, "ID"), QStringList({"3", "2", "1"}));
    table.setIndexFieldNames("NAME");
    EXPECT_EQ(column(table, "ID"), QStringList({"3", "2", "1"}));  // abc, 一 (A440), 乙 (A441)
    table.setIndexFieldNames("D");
    EXPECT_EQ(column(table, "ID"), QStringList({"2", "3", "1"}));  // no date first
}

TEST_F(OpenTable, TheOrderStaysInForceAcrossCloseAndOpen) {
    table.open(session());
    table.setIndexFieldNames("NAME");
    table.close();
    // Added while the table is closed, so its place between abc and 一 shows that the second open
    // sorts the new rows and does not reuse old positions.
    database.exec("INSERT INTO T VALUES (4, 'abd', 0, NULL)");
    table.open(session());
    EXPECT_EQ(column(table, "ID"), QStringList({"3", "4", "2", "1"}));
    EXPECT_EQ(table.recNo(), 0);

    // A descending index likewise, and a setting made while closed.
    table.addIndexDef({"iNAME", {"NAME"}, {"NAME"}, false});
    table.setIndexName("iNAME");
    // Opens without closing first: the table takes the query's rows again and applies the index
    // just set.
    table.open(session());
    EXPECT_EQ(column(table, "ID"), QStringList({"1", "2", "4", "3"}));
    table.close();
    // There are no fields to check the name against while the table is closed, so the setting
    // waits for the next open. The amounts -1, 0, 9, 10 then give IDs 3, 4, 2, 1, and the index
    // name has been cleared.
    table.setIndexFieldNames("AMT");
    table.open(session());
    EXPECT_EQ(column(table, "ID"), QStringList({"3", "4", "2", "1"}));
    EXPECT_EQ(table.indexName(), "");
}

TEST_F(OpenTable, AnOrderOnAFieldTheNewQueryLacksFailsTheOpen) {
    table.open(session());
    table.setIndexFieldNames("NAME");
    table.setCommandText("SELECT ID FROM T");
    // The table is still open with its old rows when this fails. It ends closed and empty instead
    // of falling back to them.
    EXPECT_TRUE(errorOf([&] { table.open(session()); }).contains("NAME"));
    EXPECT_FALSE(table.isActive());
    EXPECT_EQ(table.rowCount(), 0);
}

TEST_F(OpenTable, StoredFieldsAreExposedWhateverTheQueryReturns) {
    // The stored fields decide order, kind and size: NAME comes first and is cut to 2 bytes, and
    // ID is a double although the column is an INTEGER.
    table.setStoredFields({{"NAME", K::Text, 2, u8("名稱")}, {"ID", K::Double, 0, {}}});
    database.exec("INSERT INTO T VALUES (4, '一二', 0, NULL)");
    // The columns arrive in another order and with extra ones, so they have to be matched by name;
    // D, AMT and X are not exposed.
    table.setCommandText("SELECT D, AMT, ID, NAME, 'extra' AS X FROM T ORDER BY ID");
    table.open(session());
    ASSERT_EQ(table.fields().size(), 2u);
    EXPECT_EQ(table.fields()[0].name, "NAME");
    EXPECT_EQ(table.fields()[0].label(), u8("名稱"));
    EXPECT_EQ(table.fields()[1].name, "ID");
    EXPECT_EQ(column(table, "NAME"), QStringList({u8("乙"), u8("一"), "ab", u8("一")}));  // cut to 2 bytes
    EXPECT_EQ(table.valueAt(0, 1), Value(1.0));
    EXPECT_EQ(table.fieldIndex("AMT"), -1);
    // The fields stay while closed.
    table.close();
    EXPECT_EQ(table.fields().size(), 2u);
}

TEST_F(OpenTable, AStoredFieldMissingFromTheQueryIsAnError) {
    table.setStoredFields({{"NAME", K::Text, 20, {}}, {"MISSING", K::Text, 20, {}}});
    // The message must name the missing field, and the table must stay closed although NAME itself
    // could be filled.
    const QString message = errorOf([&] { table.open(session()); });
    EXPECT_TRUE(message.contains("MISSING")) << message.toStdString();
    EXPECT_FALSE(table.isActive());
}

// --- loading a data packet file ------------------------------------------------

TEST(ClientTableFile, LoadsTheFieldsAndRowsOfAnXmlPacket) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Halvern.Dat");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Three rows cover the cases that matter: both attributes given, Cost_Tax absent with an empty
    // Note, and Note absent.
    file.write(R"(<?xml version="1.0" standalone="yes"?>
<DATAPACKET Version="2.0"><METADATA><FIELDS>
<FIELD attrname="Cost_Tax" fieldtype="string" WIDTH="10"/><FIELD attrname="Note" fieldtype="string" WIDTH="20"/>
</FIELDS><PARAMS/></METADATA><ROWDATA>
<ROW Cost_Tax="1" Note="稅"/><ROW Note=""/><ROW Cost_Tax="0"/>
</ROWDATA></DATAPACKET>
)");
    // Closing flushes the text to disk before the table opens the same path for itself.
    file.close();

    ClientTable t("temp");
    // Set before the table has any fields, so it is applied once the file has supplied them.
    t.setIndexFieldNames("Cost_Tax");  // the order in force holds for a loaded table too
    t.loadFromFile(path);
    EXPECT_TRUE(t.isActive());
    ASSERT_EQ(t.fields().size(), 2u);
    EXPECT_EQ(t.fields()[0].name, "Cost_Tax");
    EXPECT_EQ(t.fields()[0].size, 10);
    EXPECT_EQ(t.recNo(), 0);
    // The file holds 1, absent, 0. Sorted, the absent value comes first, so row 0 is the file's
    // second row and row 1 its third, which is what the null checks below count on.
    EXPECT_EQ(column(t, "Cost_Tax"), QStringList({"", "0", "1"}));
    EXPECT_EQ(column(t, "Note"), QStringList({"", "", u8("稅")}));
    EXPECT_TRUE(t.valueAt(0, 0).isNull());   // the absent attribute
    EXPECT_FALSE(t.valueAt(0, 1).isNull());  // the empty one
    EXPECT_TRUE(t.valueAt(1, 1).isNull());

    EXPECT_THROW(t.loadFromFile(dir.filePath("missing.Dat")), db::FileError);
}

}  // namespace
