// The databases shops keep from older tools: dialect 1, texts declared in
// BIG_5, CHAR columns. Every one gives the cells our own dialect-3 NONE
// database gives.
#include "db/big5.h"
#include "db/column_text.h"
#include "db/connection_settings.h"
#include "db/query.h"
#include "db/session.h"
#include "inquiries/ledger.h"
#include "support/fixture_database.h"
#include "support/settings_folder.h"

#include <QDir>

#include <gtest/gtest.h>

// Compares what reaches the application with fixed texts at three depths: raw column bytes, the
// connection entry, and whole queries up to the stock ledger. The database tests loop over kKinds
// and build a fresh ShopDatabase on each pass, so one expected list serves the three kinds and no
// rows carry over. Rows go in through the fixture database and come back through a db::Session,
// which finds that database by way of a connections.ini. PrintTo makes GoogleTest show a QString
// as quoted text, so trailing spaces can be seen in a failure.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

using testsupport::DatabaseKind;

// Character set ids as columnText takes them. A BIG_5 column declares two bytes per character and
// a NONE column one, so 20 declared bytes mean CHAR(10) in BIG_5 but CHAR(20) in NONE.
constexpr unsigned kNone = 0;
constexpr unsigned kBig5 = 56;

// There is no default case, so a compiler that checks switches can point out a kind left out here;
// such a kind would be traced with an empty name.
const char* nameOf(DatabaseKind kind) {
    switch (kind) {
    case DatabaseKind::Dialect3: return "dialect 3, NONE";
    case DatabaseKind::Dialect1: return "dialect 1";
    case DatabaseKind::Big5Declared: return "declared in BIG_5";
    }
    return "";
}

// A new kind must be added here as well as to nameOf, or the loops below will not run it.
const DatabaseKind kKinds[] = {DatabaseKind::Dialect3, DatabaseKind::Dialect1, DatabaseKind::Big5Declared};

TEST(ColumnText, ABig5ColumnIsCutBackToItsCharactersAsANoneColumnStoresThem) {
    struct Case {
        const char* name;
        QByteArray wire;  // as a NONE connection receives it
        unsigned characterSet;
        // The length in bytes, not characters: a BIG_5 CHAR(4) comes in as 8.
        unsigned declaredBytes;
        QString value;
    };
    // The rule the cases pin down: trailing spaces are cut until the value has as many Big5 bytes
    // as the column has characters, and text is not cut. 台 in a BIG_5 CHAR(4) arrives as 2 + 6
    // bytes and keeps 4, so two spaces stay. 台灣台灣 needs 8 bytes and keeps them. A VARCHAR value
    // already shorter than the limit, such as the 5 bytes of "紅茶 ", gets no padding.
    const Case cases[] = {
        {"NONE CHAR(1) keeps its byte", "Y", kNone, 1, "Y"},
        {"NONE CHAR(4) keeps its padding", db::toBig5("台  "), kNone, 4, "台  "},
        {"BIG_5 CHAR(1): the server's pad goes", "Y ", kBig5, 2, "Y"},
        {"BIG_5 CHAR(10) date", QByteArray("2008/01/05") + QByteArray(10, ' '), kBig5, 20, "2008/01/05"},
        {"BIG_5 CHAR(4) of one Chinese character", db::toBig5("台") + QByteArray(6, ' '), kBig5, 8, "台  "},
        {"BIG_5 CHAR(4) of two fills its four bytes", db::toBig5("台灣") + QByteArray(4, ' '), kBig5, 8, "台灣"},
        {"BIG_5 CHAR(4) of four keeps them all", db::toBig5("台灣台灣"), kBig5, 8, "台灣台灣"},
        {"BIG_5 CHAR(4) of spaces the value has", QByteArray("AB  ") + QByteArray(4, ' '), kBig5, 8, "AB  "},
        {"BIG_5 CHAR(10) flag of the ledger", db::toBig5("銷門市") + QByteArray(14, ' '), kBig5, 20, "銷門市    "},
        {"BIG_5 VARCHAR from a padded CHAR", QByteArray("Y") + QByteArray(9, ' '), kBig5, 20, "Y         "},
        {"BIG_5 VARCHAR as stored", db::toBig5("紅茶 "), kBig5, 20, "紅茶 "},
        {"BIG_5 empty CHAR(2)", QByteArray(4, ' '), kBig5, 4, "  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db::columnText(c.wire.constData(), c.wire.size(), c.characterSet, c.declaredBytes), c.value);
    }
    // The byte-to-character step by itself: 20 / 2 for BIG_5, 20 / 1 for NONE.
    EXPECT_EQ(db::declaredCharacters(kBig5, 20), 10);
    EXPECT_EQ(db::declaredCharacters(kNone, 20), 20);
}

TEST(ConnectionSettings, ARelativeFileIsTakenFromTheFolderOfTheConnectionsFile) {
    struct Case {
        QString database;
        QString opened;  // %1: the folder of connections.ini
    };
    // Just the plain relative names gain the folder, and the result is tidied:
    // data/../data/erp.fdb becomes data/erp.fdb. An absolute path, a host prefix or a URL has to
    // pass through unchanged, since the path in it belongs to the server's machine or is complete
    // already.
    const Case cases[] = {
        {"erp.fdb", "%1/erp.fdb"},
        {"data/../data/erp.fdb", "%1/data/erp.fdb"},
        {"/srv/erp.fdb", "/srv/erp.fdb"},
        {"localhost:erp.fdb", "localhost:erp.fdb"},
        {"10.0.0.5/3051:/srv/erp.fdb", "10.0.0.5/3051:/srv/erp.fdb"},
        {"localhost:d:\\Quenlo\\POSDATA.GDB", "localhost:d:\\Quenlo\\POSDATA.GDB"},
        {"inet://host/erp.fdb", "inet://host/erp.fdb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.database.toStdString());
        testsupport::SettingsFolder settings(c.database);
        const QString file = QDir(settings.path()).filePath("connections.ini");
        // arg() is applied only where %1 occurs, because Qt prints a warning when a string has no
        // place marker.
        EXPECT_EQ(db::ConnectionSettings::load(file).database, c.opened.contains("%1") ? c.opened.arg(settings.path()) : c.opened);
    }
}

// A database of the kind with the ERP tables, and a session on it.
struct ShopDatabase {
    explicit ShopDatabase(DatabaseKind kind)
        : database(kind, true), settings(database.path()),
          session(QDir(settings.path()).filePath(QStringLiteral("connections.ini"))) {}
    // Runs one statement and returns its rows as display texts, or an empty vector if none match.
    // The parameter is bound on every call, so the SQL must contain :key.
    std::vector<QStringList> rows(const QString& sql, const QString& key = QStringLiteral("A0001")) {
        db::Query q(session);
        q.setSql(sql);
        q.bind(QStringLiteral("key"), key);
        q.open();
        std::vector<QStringList> out;
        for (; !q.eof(); q.next()) {
            QStringList row;
            for (const db::Value& v : q.row()) row << v.text();
            out.push_back(row);
        }
        return out;
    }
    // The order of these three members matters: settings needs the path of database, and session
    // needs the path of settings. C++ builds members in declaration order and destroys them in
    // reverse, so the session goes before the files it uses.
    testsupport::FixtureDatabase database;
    testsupport::SettingsFolder settings;
    db::Session session;
};

TEST(ShopDatabases, ReceivingHeaderCellsAreTheSameOnEveryKind) {
    for (DatabaseKind kind : kKinds) {
        SCOPED_TRACE(nameOf(kind));
        ShopDatabase shop(kind);
        shop.database.exec("INSERT INTO INSTORAGE_MASTER (MASTERBILLID, AGREE, ACC_DATE, PROVIDER_ID, PROVIDER_NAME) "
                           "VALUES ('IN001', 'Y', '2008-01-31', 'P01', '大華')");
        // AMT is stored as given: 2.5 × 19.99 is 49.975, so 49.98 in the result shows that the
        // column was read, not calculated.
        shop.database.exec("INSERT INTO INSTORAGE_SUB (MASTERBILLID, BILL_DATE, FLAG, PROD_ID, QTY, V_PRICE, AMT) "
                           "VALUES ('IN001', '2008/01/05', '進貨', 'A0001', 2.5, 19.99, 49.98)");
        const auto r = shop.rows("SELECT m.AGREE, m.ACC_DATE, s.BILL_DATE, s.FLAG, m.PROVIDER_NAME, s.QTY, s.V_PRICE, "
                                 "s.AMT FROM INSTORAGE_SUB s JOIN INSTORAGE_MASTER m ON m.MASTERBILLID = s.MASTERBILLID "
                                 "WHERE s.PROD_ID = :key");
        // Stops the test before r[0] would index an empty vector; the kinds after this one are
        // then not run.
        ASSERT_EQ(r.size(), 1u);
        // ACC_DATE went in as 2008-01-31 and is shown with slashes, like the BILL_DATE text.
        EXPECT_EQ(r[0], QStringList({"Y", "2008/01/31", "2008/01/05", "進貨", "大華", "2.5", "19.99", "49.98"}));
    }
}

TEST(ShopDatabases, TheProjectsSqlFormsRunInEveryDialect) {
    for (DatabaseKind kind : kKinds) {
        SCOPED_TRACE(nameOf(kind));
        ShopDatabase shop(kind);
        shop.database.exec("INSERT INTO POS_SUB (SAL_DATE, SAL_NO, PROD_ID, SAL_QTY) VALUES ('2008/01/05', 7001, 'A0001', 3)");
        // GROUP BY takes the first three columns by position. The single row of quantity 3 gives
        // -3 as a double, shown without decimals, and a sum of 3.
        const auto r = shop.rows("SELECT CAST(SAL_NO AS VARCHAR(20)), CAST(-SAL_QTY AS DOUBLE PRECISION), "
                                 "CAST('銷門市' AS VARCHAR(10)), CAST(SUM(SAL_QTY) AS INTEGER) FROM POS_SUB "
                                 "WHERE PROD_ID = :key AND SAL_DATE LIKE '2008/01%' GROUP BY 1, 2, 3");
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0], QStringList({"7001", "-3", "銷門市", "3"}));
    }
}

// The ledger of one product whose dates are CHAR(10) columns: till lines of
// a day merge into that day's first line of the same flag and date.
TEST(ShopDatabases, LedgerMergesTillLinesOfCharDatesOnEveryKind) {
    // In the first line, -6 is -(1 + 2 + 3), 7003 is the last bill merged, and 48 is the U_PRICE
    // of the tills, as the detail row has no price. Bill 7004 stays apart because its date
    // differs.
    const std::vector<QStringList> expected = {
        {"1", "銷門市", "2008/01/05", "7003", "-6", "48", "48", "門市"},  // detail 7001, tills 7002 and 7003
        {"2", "進貨", "2008/01/05", "IN001", "10", "20", "20", "P01-大華"},
        {"3", "銷門市", "2008/01/06", "7004", "-4", "48", "48", "門市"},
    };
    for (DatabaseKind kind : kKinds) {
        SCOPED_TRACE(nameOf(kind));
        ShopDatabase shop(kind);
        auto& db = shop.database;
        // A date fills CHAR(10) exactly, so padding left on it by the BIG_5 kind would show in the
        // date cells compared below.
        for (const char* table : {"INSTORAGE_SUB", "SAL_SUB", "SALBK_SUB", "CHGQTY_SUB", "TRNIN_SUB", "TRNOUT_SUB",
                                  "SAL_SUB_DET", "SALBK_SUB_DET", "ASMPROD_SRCSUB", "ASMPROD_TARSUB"})
            db.exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN BILL_DATE TYPE CHAR(10)").arg(table));
        for (const char* table : {"POS_SUB", "POS_SUB_DET"})
            db.exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN SAL_DATE TYPE CHAR(10)").arg(table));
        db.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PSALE_PRICE, STD_COST) VALUES ('A0001', '紅茶', 50, 30.5)");
        db.exec("INSERT INTO INSTORAGE_MASTER (MASTERBILLID, PROVIDER_ID, PROVIDER_NAME) VALUES ('IN001', 'P01', '大華')");
        db.exec("INSERT INTO INSTORAGE_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, GIVE_QTY, V_PRICE) "
                "VALUES ('IN001', '2008/01/05', '進貨', 'k', 'A0001', 10, 0, 20)");
        db.exec("INSERT INTO POS_SUB_DET (D_PROD_ID, SAL_DATE, SAL_NO, T_SALQTY) VALUES ('A0001', '2008/01/05', 7001, 1)");
        db.exec("INSERT INTO POS_SUB (SAL_DATE, SAL_NO, PROD_ID, SAL_QTY, U_PRICE) VALUES ('2008/01/05', 7002, 'A0001', 2, 48)");
        db.exec("INSERT INTO POS_SUB (SAL_DATE, SAL_NO, PROD_ID, SAL_QTY, U_PRICE) VALUES ('2008/01/05', 7003, 'A0001', 3, 48)");
        db.exec("INSERT INTO POS_SUB (SAL_DATE, SAL_NO, PROD_ID, SAL_QTY, U_PRICE) VALUES ('2008/01/06', 7004, 'A0001', 4, 48)");

        db::ClientTable table(QStringLiteral("tempCDS"));
        // The table needs its fields before the ledger run can add lines to it.
        inquiries::defineLedgerTable(table);
        inquiries::runStockLedger(shop.session, table, QStringLiteral("A0001"), 0);
        std::vector<QStringList> shown;
        for (int r = 0; r < table.rowCount(); ++r) {
            QStringList line;
            // Takes all fields of the table, so a field added to the ledger changes every expected
            // line above.
            for (int f = 0; f < int(table.fields().size()); ++f) line << table.valueAt(r, f).text();
            shown.push_back(line);
        }
        EXPECT_EQ(shown, expected);
    }
}

}  // namespace
