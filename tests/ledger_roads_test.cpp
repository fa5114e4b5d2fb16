// The stock ledger's reduced roads (remarks by class, till lines reduced per
// day on the server by number or as text) against the road one by one, on
// seeded random fixtures: the same lines, field for field and numbers to the
// bit, in the same order, and the same current line. Ties in the ledger's
// order (several prices on one sale number, a till detail, a document and a
// till line of one number on one day) never show which road ran.
#include "catalogue_fixture.h"
#include "inquiries/ledger.h"
#include "inquiries/ledger_roads.h"
#include "support/fixture_database.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

using inquiries::LedgerRoad;
using Lines = std::vector<std::vector<QString>>;

struct RandomLedger {
    unsigned seed;
    bool fractions;      // some till quantities with a fraction: the reduction does not vouch for their sums
    const char* sortBy;  // a sort in force on the kept table ("" none)
    int costControl;
    LedgerRoad expected;
    // Sale numbers that run on through the days, as a shop numbering its
    // sales once for all days has them (else 1 to 150 on any day).
    bool running = false;
    // Ties: sales of several lines at several prices (a discount line at a
    // negative price among them), till details, documents and sales flagged
    // like the tills that share a sale number with a till line of their day.
    bool ties = false;
    // The till price a DOUBLE PRECISION of the form a / b (300/7, 16/11).
    bool doublePrices = false;
    // The sale number a VARCHAR: only the road as text reduces.
    bool textSaleNumbers = false;
    // Other column types shops have: the till price, the sale number (dialect 3 only when BIGINT).
    const char* priceType = nullptr;
    const char* saleNoType = nullptr;
    // Sale numbers from 1 to this on any day (not running).
    int saleNosUpTo = 150;
};

void PrintTo(const RandomLedger& c, std::ostream* out) {
    *out << "seed " << c.seed << (c.fractions ? " fractions" : "") << (c.running ? " running" : "")
         << (c.ties ? " ties" : "") << (c.doublePrices ? " double" : "") << (c.textSaleNumbers ? " text" : "")
         << (c.priceType ? " price " : "") << (c.priceType ? c.priceType : "")
         << (c.saleNoType ? " number " : "") << (c.saleNoType ? c.saleNoType : "")
         << (c.saleNosUpTo != 150 ? " up to " + std::to_string(c.saleNosUpTo) : std::string())
         << " sort '" << c.sortBy << "' cost " << c.costControl;
}

// A product with a few hundred movements on twelve days: till lines whose sale
// numbers sort differently as text and as numbers, null quantities, till
// details and sales documents flagged like the tills on some days, documents
// with and without master rows.
// A till price: from a few prices with two decimals, or a / b as a double.
QString priceOf(int saleNo, bool doublePrices) {
    static const char* const fractions[] = {"300e0/7", "16e0/11", "100e0/3", "2e0/3", "45.1e0", "0.1e0*3"};
    if (doublePrices) return QString::fromLatin1(fractions[saleNo % 6]);
    return QString::number(40 + saleNo % 7 * 1.25);
}

void alterSchema(testsupport::FixtureDatabase& db, const RandomLedger& c) {
    if (c.doublePrices)
        db.execScript(QStringLiteral("ALTER TABLE POS_SUB DROP U_PRICE;\n"
                                     "ALTER TABLE POS_SUB ADD U_PRICE DOUBLE PRECISION;\n"));
    if (c.priceType)
        db.execScript(QStringLiteral("ALTER TABLE POS_SUB DROP U_PRICE;\nALTER TABLE POS_SUB ADD U_PRICE %1;\n")
                          .arg(QLatin1String(c.priceType)));
    const char* saleNoType = c.textSaleNumbers ? "VARCHAR(20)" : c.saleNoType;
    if (saleNoType)
        db.execScript(QStringLiteral("ALTER TABLE POS_SUB DROP SAL_NO;\nALTER TABLE POS_SUB ADD SAL_NO %1;\n"
                                     "ALTER TABLE POS_SUB_DET DROP SAL_NO;\n"
                                     "ALTER TABLE POS_SUB_DET ADD SAL_NO %1;\n")
                          .arg(QLatin1String(saleNoType)));
}

// Sales whose lines tie in the ledger's order but for their price and class,
// on day `date`: several prices on one sale number (a discount line at -10),
// a till detail, a transfer out and a sale flagged like the tills of the
// same number.
QString tiesOn(const QString& date, int saleNo, int variant, bool doublePrices) {
    QString script;
    auto add = [&](const QString& statement) { script += statement + QStringLiteral(";\n"); };
    const QString till = QStringLiteral("INSERT INTO POS_SUB (SAL_DATE, SAL_NO, PROD_ID, SAL_QTY, U_PRICE) "
                                        "VALUES ('%1', %2, 'A0001', %3, %4)");
    add(till.arg(date).arg(saleNo).arg(2).arg(doublePrices ? priceOf(saleNo + 1, true) : QStringLiteral("50")));
    add(till.arg(date).arg(saleNo).arg(1).arg(variant % 2 ? QStringLiteral("-10") : priceOf(saleNo, doublePrices)));
    if (variant % 3 == 0) add(till.arg(date).arg(saleNo).arg(1).arg(QStringLiteral("NULL")));
    if (variant % 2 == 0)
        add(QStringLiteral("INSERT INTO POS_SUB_DET (D_PROD_ID, SAL_DATE, SAL_NO, T_SALQTY) VALUES ('A0001', '%1', %2, 1)")
                .arg(date).arg(saleNo));
    if (variant % 4 < 2)
        add(QStringLiteral("INSERT INTO TRNOUT_SUB (MASTERBILLID, BILL_DATE, KEYINTIME, PROD_ID, QTY, V_PRICE) "
                           "VALUES ('%2', '%1', 'k', 'A0001', 3, 27)")
                .arg(date).arg(saleNo));
    if (variant % 5 < 2)
        add(QStringLiteral("INSERT INTO SAL_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, V_PRICE) "
                           "VALUES ('%2', '%1', '銷門市', 'k', 'A0001', 1, 45)")
                .arg(date).arg(saleNo));
    return script;
}

void plant(testsupport::FixtureDatabase& db, const RandomLedger& c) {
    alterSchema(db, c);
    std::mt19937 rng(c.seed);
    QString script;  // one attachment for all the rows
    auto add = [&](const QString& statement) { script += statement + QStringLiteral(";\n"); };
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    add(QStringLiteral("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PSALE_PRICE, STD_COST, BEFORE_QTY, FIRST_COST) "
            "VALUES ('A0001', '紅茶', 50, 30.5, 0, 1)"));
    auto dateOf = [](int d) { return QStringLiteral("2008/03/%1").arg(d, 2, 10, QLatin1Char('0')); };
    auto day = [&] { return dateOf(pick(1, 12)); };
    for (int i = 0; i < 160; ++i) {
        // Running numbers: day d holds 40d - 40 to 40d - 1, so that day 1
        // (0 to 39) and day 3 (80 to 119) mix numbers of one and two, two and
        // three digits, which sort differently as text and as numbers.
        const int d = c.running ? pick(1, 12) : 0;
        int saleNo = c.running ? 40 * (d - 1) + pick(0, 39) : pick(1, c.saleNosUpTo);
        // With ties, sale numbers of up to nine digits on one day too ("15" < "150007" < "16").
        if (c.ties && pick(0, 4) == 0) saleNo = pick(0, 9) == 0 ? 123456789 : saleNo * int(std::pow(10, pick(1, 5))) + pick(0, 9);
        QString qty = QString::number(pick(-2, 6));
        if (pick(0, 19) == 0) qty = QStringLiteral("NULL");
        if (c.fractions && pick(0, 9) == 0) qty = QStringLiteral("0.1");
        const QString price = saleNo % 29 == 0 ? QStringLiteral("NULL") : priceOf(saleNo, c.doublePrices);
        add(QStringLiteral("INSERT INTO POS_SUB (SAL_DATE, SAL_NO, PROD_ID, SAL_QTY, U_PRICE) "
                               "VALUES ('%1', %2, 'A0001', %3, %4)")
                    .arg(c.running ? dateOf(d) : day()).arg(saleNo).arg(qty, price));
    }
    for (int i = 0; i < 15; ++i)
        add(QStringLiteral("INSERT INTO POS_SUB_DET (D_PROD_ID, SAL_DATE, SAL_NO, T_SALQTY) "
                               "VALUES ('A0001', '%1', %2, %3)")
                    .arg(day()).arg(500 + i * 7).arg(pick(1, 3)));
    for (int i = 0; i < 40; ++i) {
        const QString bill = QStringLiteral("IN%1").arg(pick(1, 15));
        if (pick(0, 3) > 0)
            add(QStringLiteral("UPDATE OR INSERT INTO INSTORAGE_MASTER (MASTERBILLID, PROVIDER_ID, PROVIDER_NAME) "
                                   "VALUES ('%1', 'P%2', '大華%2') MATCHING (MASTERBILLID)")
                        .arg(bill).arg(pick(1, 3)));
        add(QStringLiteral("INSERT INTO INSTORAGE_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, "
                               "GIVE_QTY, V_PRICE) VALUES ('%1', '%2', '進貨', 'k', 'A0001', %3, 0, 20.5)")
                    .arg(bill, day()).arg(pick(1, 30)));
    }
    for (int i = 0; i < 40; ++i) {
        const QString bill = QStringLiteral("SA%1").arg(pick(1, 15));
        if (pick(0, 3) > 0)
            add(QStringLiteral("UPDATE OR INSERT INTO SAL_MASTER (MASTERBILLID, CUST_ID, CUST_NAME) "
                                   "VALUES ('%1', 'C%2', '好市%2') MATCHING (MASTERBILLID)")
                        .arg(bill).arg(pick(1, 3)));
        // Some flagged like the tills: a till row of their day may merge into them.
        const char* flag = pick(0, 4) == 0 ? "銷門市" : "銷貨";
        add(QStringLiteral("INSERT INTO SAL_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, V_PRICE) "
                               "VALUES ('%1', '%2', '%3', 'k', 'A0001', %4, 45)")
                    .arg(bill, day(), QString::fromUtf8(flag)).arg(pick(1, 9)));
    }
    if (c.ties)
        for (int i = 0; i < 12; ++i) script += tiesOn(day(), c.running ? 40 * pick(0, 11) + pick(0, 39) : pick(1, c.saleNosUpTo), i,
                                                       c.doublePrices);
    for (int i = 0; i < 10; ++i)
        add(QStringLiteral("INSERT INTO SALBK_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, V_PRICE) "
                               "VALUES ('SB%1', '%2', '銷貨退回', 'k', 'A0001', %3, 44)")
                    .arg(i).arg(day()).arg(pick(1, 3)));
    for (int i = 0; i < 10; ++i)
        add(QStringLiteral("INSERT INTO ASMPROD_SRCSUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, RU_QTY, "
                               "STD_COST) VALUES ('AS%1', '%2', '組合', 'k', 'A0001', %3, 25)")
                    .arg(i).arg(day()).arg(pick(1, 3)));
    db.execScript(script);
}

// Every cell as text, a number with the 17 digits that give its double back.
QString cellOf(const db::Value& v) {
    if (v.kind() == db::Value::Kind::Double) return QString::number(v.number(), 'g', 17);
    return v.text();
}

Lines linesOf(const db::ClientTable& table) {
    Lines lines;
    for (int r = 0; r < table.rowCount(); ++r) {
        std::vector<QString> line;
        for (int k = 0; k < int(table.fields().size()); ++k) line.push_back(cellOf(table.valueAt(r, k)));
        lines.push_back(line);
    }
    return lines;
}

struct Filled {
    Lines lines;
    int current;
};

Filled fill(CatalogueFixture& f, const RandomLedger& c, bool reduced, LedgerRoad* road = nullptr) {
    db::ClientTable table(QStringLiteral("tempCDS"));
    inquiries::defineLedgerTable(table);
    if (*c.sortBy) table.setIndexFieldNames(QString::fromLatin1(c.sortBy));
    if (reduced) {
        const LedgerRoad r = inquiries::fillStockLedger(f.session(), table, QStringLiteral("A0001"), c.costControl);
        if (road) *road = r;
    } else {
        inquiries::fillStockLedgerOneByOne(f.session(), table, QStringLiteral("A0001"), c.costControl);
    }
    return {linesOf(table), table.recNo()};
}

class LedgerRoads : public ::testing::TestWithParam<RandomLedger> {};

TEST_P(LedgerRoads, ReducedRoadGivesTheLinesOfTheRoadOneByOne) {
    const RandomLedger& c = GetParam();
    if (c.saleNoType && QByteArray(c.saleNoType) == "BIGINT" &&
        testsupport::databaseKindOfThisRun() == testsupport::DatabaseKind::Dialect1)
        GTEST_SKIP() << "dialect 1 has no BIGINT";
    CatalogueFixture f;
    plant(f.database, c);
    LedgerRoad road = LedgerRoad::OneByOne;
    const Filled reduced = fill(f, c, true, &road);
    const Filled oneByOne = fill(f, c, false);
    EXPECT_EQ(road, c.expected);
    ASSERT_EQ(reduced.lines.size(), oneByOne.lines.size());
    for (size_t i = 0; i < reduced.lines.size(); ++i)
        EXPECT_EQ(reduced.lines[i], oneByOne.lines[i]) << "line " << i;
    EXPECT_EQ(reduced.current, oneByOne.current);
}

INSTANTIATE_TEST_SUITE_P(
    StockLedger, LedgerRoads,
    ::testing::Values(RandomLedger{1, false, "", 0, LedgerRoad::ReducedByNumber},
                      RandomLedger{2, false, "", 1, LedgerRoad::ReducedByNumber},
                      RandomLedger{3, false, "", 0, LedgerRoad::ReducedByNumber},
                      RandomLedger{4, true, "", 0, LedgerRoad::OneByOne},
                      // A sort with several lines of a day to merge into: one by one.
                      RandomLedger{5, false, "QTY", 0, LedgerRoad::OneByOne},
                      RandomLedger{6, false, "sno", 1, LedgerRoad::OneByOne},
                      // Days 1 and 3 mix lengths of sale numbers; days with a
                      // till line without price are read again line by line.
                      RandomLedger{11, false, "", 0, LedgerRoad::ReducedByNumber, true},
                      RandomLedger{12, false, "", 1, LedgerRoad::ReducedByNumber, true},
                      RandomLedger{13, true, "", 0, LedgerRoad::OneByOne, true},
                      RandomLedger{14, false, "QTY", 0, LedgerRoad::ReducedByNumber, true},
                      // Ties, double prices a / b and text sale numbers, alone and together.
                      RandomLedger{21, false, "", 0, LedgerRoad::ReducedByNumber, false, true},
                      RandomLedger{22, false, "", 1, LedgerRoad::ReducedByNumber, true, true},
                      RandomLedger{23, false, "", 0, LedgerRoad::ReducedByNumber, false, false, true},
                      RandomLedger{24, false, "", 0, LedgerRoad::ReducedByNumber, true, true, true},
                      RandomLedger{25, false, "", 0, LedgerRoad::Reduced, false, true, false, true},
                      RandomLedger{26, false, "", 0, LedgerRoad::Reduced, true, true, true, true},
                      // Under a sort the days read again line by line merge as one by one.
                      RandomLedger{27, false, "QTY", 0, LedgerRoad::ReducedByNumber, false, true, true},
                      RandomLedger{28, true, "", 0, LedgerRoad::OneByOne, true, true},
                      // The column types of the schemas shops keep; sale numbers of
                      // one and two digits on every day (as tills numbering from 1
                      // daily have them), with ties past two digits read again.
                      RandomLedger{31, false, "", 0, LedgerRoad::ReducedByNumber, true, false, false, false, "NUMERIC(15,4)"},
                      RandomLedger{32, false, "", 1, LedgerRoad::ReducedByNumber, true, true, false, false, "INTEGER"},
                      RandomLedger{33, false, "", 0, LedgerRoad::ReducedByNumber, true, true, false, false, nullptr, "BIGINT"},
                      RandomLedger{34, false, "", 0, LedgerRoad::ReducedByNumber, false, false, false, false, nullptr, "SMALLINT", 60},
                      RandomLedger{35, false, "", 0, LedgerRoad::ReducedByNumber, false, true, false, false, nullptr, nullptr, 60},
                      RandomLedger{36, false, "", 0, LedgerRoad::ReducedByNumber, false, true, true, false, nullptr, nullptr, 60}));

// Till lines alone under a sort: each day has only its own line, and the
// reduction holds.
TEST(StockLedger, ReducedRoadHoldsUnderASortWhereEachDayHasOneLine) {
    CatalogueFixture f;
    f.database.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PSALE_PRICE, STD_COST, BEFORE_QTY, FIRST_COST) "
                    "VALUES ('A0001', '紅茶', 50, 30.5, 0, 1)");
    QString script;
    for (int i = 0; i < 30; ++i)
        script += QStringLiteral("INSERT INTO POS_SUB (SAL_DATE, SAL_NO, PROD_ID, SAL_QTY, U_PRICE) "
                                 "VALUES ('2008/03/0%1', %2, 'A0001', %3, %4);\n")
                      .arg(i % 4 + 1).arg(i * 37 % 23).arg(i % 5).arg(40 + i * 37 % 23);
    f.database.execScript(script);
    f.database.exec("INSERT INTO INSTORAGE_SUB (MASTERBILLID, BILL_DATE, FLAG, PROD_ID, QTY, GIVE_QTY, V_PRICE) "
                    "VALUES ('D1', '2008/03/02', '進貨', 'A0001', 7, 0, 20)");
    const RandomLedger c{0, false, "QTY", 0, LedgerRoad::ReducedByNumber};
    LedgerRoad road = LedgerRoad::OneByOne;
    const Filled reduced = fill(f, c, true, &road);
    const Filled oneByOne = fill(f, c, false);
    EXPECT_EQ(road, LedgerRoad::ReducedByNumber);
    EXPECT_EQ(reduced.lines, oneByOne.lines);
    EXPECT_EQ(reduced.current, oneByOne.current);
}

// A key on two PRODUCT rows (a shop's table without its primary key): the
// join of the road one by one doubles each till line, so that road runs.
TEST(StockLedger, AKeyOnTwoProductRowsGoesOneByOne) {
    CatalogueFixture f;
    const RandomLedger c{8, false, "", 0, LedgerRoad::OneByOne};
    plant(f.database, c);
    f.database.exec("ALTER TABLE PRODUCT DROP CONSTRAINT PK_PRODUCT");
    f.database.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PSALE_PRICE, STD_COST, BEFORE_QTY, FIRST_COST) "
                    "VALUES ('A0001', '紅茶', 50, 30.5, 0, 1)");
    LedgerRoad road = LedgerRoad::ReducedByNumber;
    const Filled reduced = fill(f, c, true, &road);
    EXPECT_EQ(road, LedgerRoad::OneByOne);
    EXPECT_EQ(reduced.lines, fill(f, c, false).lines);
}

// A master table missing: the run ends at the same line with the same
// message, the lines before it kept, whichever road starts.
TEST(StockLedger, MissingMasterTableEndsBothRoadsAlike) {
    CatalogueFixture f;
    const RandomLedger c{7, false, "", 0, LedgerRoad::OneByOne};
    plant(f.database, c);
    f.database.exec("DROP TABLE SAL_MASTER");
    auto attempt = [&](bool reduced) {
        db::ClientTable table(QStringLiteral("tempCDS"));
        inquiries::defineLedgerTable(table);
        QString message;
        try {
            if (reduced) inquiries::fillStockLedger(f.session(), table, QStringLiteral("A0001"), 0);
            else inquiries::fillStockLedgerOneByOne(f.session(), table, QStringLiteral("A0001"), 0);
        } catch (const db::Error& e) {
            message = e.message();
        }
        return std::make_pair(message, linesOf(table));
    };
    const auto reduced = attempt(true);
    const auto oneByOne = attempt(false);
    EXPECT_TRUE(reduced.first.contains(QStringLiteral("SAL_MASTER"))) << reduced.first.toStdString();
    EXPECT_EQ(reduced.first, oneByOne.first);
    EXPECT_EQ(reduced.second, oneByOne.second);
}

// What another day holds can send the ledger down another road (a discount
// line read again line by line, a fraction one by one); the lines of a day
// with ties stay as they were, to the last digit.
TEST(StockLedger, ADaysLinesDoNotChangeWithTheRoadThatOtherDaysChoose) {
    for (const bool doublePrices : {false, true}) {
        CatalogueFixture f;
        const RandomLedger c{0, false, "", 0, LedgerRoad::ReducedByNumber, false, false, doublePrices};
        alterSchema(f.database, c);
        f.database.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PSALE_PRICE, STD_COST, BEFORE_QTY, FIRST_COST) "
                        "VALUES ('A0001', '紅茶', 50, 30.5, 0, 1)");
        QString script;
        for (int variant = 0; variant < 6; ++variant) script += tiesOn(QStringLiteral("2008/03/05"), 8000 + variant * 3, variant, doublePrices);
        script += QStringLiteral("INSERT INTO POS_SUB (SAL_DATE, SAL_NO, PROD_ID, SAL_QTY, U_PRICE) "
                                 "VALUES ('2008/03/05', 9, 'A0001', 1, 12.5);\n");
        f.database.execScript(script);
        auto dayLines = [&](LedgerRoad expected) {
            LedgerRoad road = LedgerRoad::OneByOne;
            const Filled all = fill(f, c, true, &road);
            EXPECT_EQ(road, expected) << (doublePrices ? "double prices" : "fixed-point prices");
            EXPECT_EQ(all.lines, fill(f, c, false).lines);
            Lines day;
            for (const auto& line : all.lines)
                if (line[2] == QStringLiteral("2008/03/05")) day.push_back(line);
            return day;
        };
        const Lines before = dayLines(LedgerRoad::ReducedByNumber);
        ASSERT_FALSE(before.empty());
        // Till lines at a negative price on a later day: that day is read again line by line.
        f.database.exec("INSERT INTO POS_SUB (SAL_DATE, SAL_NO, PROD_ID, SAL_QTY, U_PRICE) "
                        "VALUES ('2008/03/09', 40, 'A0001', 1, -5)");
        EXPECT_EQ(dayLines(LedgerRoad::ReducedByNumber), before);
        // Half units on a later day: the whole ledger one by one.
        f.database.execScript(QStringLiteral("INSERT INTO POS_SUB (SAL_DATE, SAL_NO, PROD_ID, SAL_QTY, U_PRICE) "
                                             "VALUES ('2008/03/10', 41, 'A0001', 0.5, 50);\n"
                                             "INSERT INTO POS_SUB (SAL_DATE, SAL_NO, PROD_ID, SAL_QTY, U_PRICE) "
                                             "VALUES ('2008/03/10', 42, 'A0001', 0.5, 50);\n"));
        EXPECT_EQ(dayLines(LedgerRoad::OneByOne), before);
    }
}

// The price of a sale merged into its day shows as the column stores it:
// a double a / b to the bit, on every road.
TEST(StockLedger, DoublePricesShowToTheBitOnEveryRoad) {
    CatalogueFixture f;
    const RandomLedger c{0, false, "", 0, LedgerRoad::ReducedByNumber, false, false, true};
    alterSchema(f.database, c);
    f.database.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PSALE_PRICE, STD_COST, BEFORE_QTY, FIRST_COST) "
                    "VALUES ('A0001', '紅茶', 50, 30.5, 0, 1)");
    const char* const prices[] = {"300e0/7", "16e0/11", "1e0/3", "123456.789e0/7", "0.1e0+0.2e0"};
    const double expected[] = {300.0 / 7, 16.0 / 11, 1.0 / 3, 123456.789 / 7, 0.1 + 0.2};
    QString script;
    for (int i = 0; i < 5; ++i)
        script += QStringLiteral("INSERT INTO POS_SUB (SAL_DATE, SAL_NO, PROD_ID, SAL_QTY, U_PRICE) "
                                 "VALUES ('2008/03/%1', %2, 'A0001', 1, %3);\n"
                                 "INSERT INTO POS_SUB (SAL_DATE, SAL_NO, PROD_ID, SAL_QTY, U_PRICE) "
                                 "VALUES ('2008/03/%1', 7, 'A0001', 1, 2);\n")
                      .arg(i + 10).arg(100 + i).arg(QLatin1String(prices[i]));
    f.database.execScript(script);
    LedgerRoad road = LedgerRoad::OneByOne;
    const Filled reduced = fill(f, c, true, &road);
    EXPECT_EQ(road, LedgerRoad::ReducedByNumber);
    EXPECT_EQ(reduced.lines, fill(f, c, false).lines);
    ASSERT_EQ(reduced.lines.size(), 5u);
    // "7" sorts after "10x" as text: the line shows sale 7 at 2; the 17 digits
    // of each a / b price come from a day where it is the last sale's.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(reduced.lines[i][5], QStringLiteral("2")) << i;
    for (int i = 0; i < 5; ++i) {
        f.database.exec(QStringLiteral("DELETE FROM POS_SUB WHERE SAL_DATE = '2008/03/%1' AND SAL_NO = 7").arg(i + 10));
    }
    const Filled alone = fill(f, c, true, &road);
    EXPECT_EQ(road, LedgerRoad::ReducedByNumber);
    EXPECT_EQ(alone.lines, fill(f, c, false).lines);
    ASSERT_EQ(alone.lines.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(alone.lines[i][5], QString::number(expected[i], 'g', 17)) << prices[i];
}

// Till lines without a date: a null and an empty or blank text are two
// groups to the server but may be one line to the ledger. Each comes back
// when its day is read again, as the road one by one has it.
struct UndatedCase {
    const char* name;
    const char* dateType;
    const char* saleNoType;
    const char* dates[5];  // of sale numbers 1 to 5
    bool undatedReceipt;   // a document without a date among them
    LedgerRoad expected;
};

void PrintTo(const UndatedCase& c, std::ostream* out) { *out << c.name; }

class UndatedTillLines : public ::testing::TestWithParam<UndatedCase> {};

// A date column of another type, its index (IX_TABLE_COLUMN) dropped with it.
QString retypedDate(const QString& table, const QString& column, const char* type) {
    return QStringLiteral("DROP INDEX IX_%1_%2;\nALTER TABLE %1 DROP %2;\nALTER TABLE %1 ADD %2 %3;\n")
        .arg(table, column, QLatin1String(type));
}

TEST_P(UndatedTillLines, ComeBackOnTheReducedRoadsAsOneByOne) {
    const UndatedCase& c = GetParam();
    CatalogueFixture f;
    f.database.execScript(retypedDate(QStringLiteral("POS_SUB"), QStringLiteral("SAL_DATE"), c.dateType) +
                          QStringLiteral("ALTER TABLE POS_SUB DROP SAL_NO;\nALTER TABLE POS_SUB ADD SAL_NO %1;\n")
                              .arg(QLatin1String(c.saleNoType)));
    f.database.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PSALE_PRICE, STD_COST, BEFORE_QTY, FIRST_COST) "
                    "VALUES ('A0001', '紅茶', 50, 30.5, 0, 1)");
    const int qty[5] = {1, 1, 2, 1, 1};
    const int price[5] = {10, 10, 10, 10, 3};
    QString script;
    for (int i = 0; i < 5; ++i)
        script += QStringLiteral("INSERT INTO POS_SUB (SAL_DATE, SAL_NO, PROD_ID, SAL_QTY, U_PRICE) "
                                 "VALUES (%1, %2, 'A0001', %3, %4);\n")
                      .arg(QLatin1String(c.dates[i])).arg(i + 1).arg(qty[i]).arg(price[i]);
    if (c.undatedReceipt)
        script += QStringLiteral("INSERT INTO INSTORAGE_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, "
                                 "GIVE_QTY, V_PRICE) VALUES ('IN1', NULL, '進貨', 'k', 'A0001', 7, 0, 20);\n");
    f.database.execScript(script);
    const RandomLedger plain{0, false, "", 0, c.expected};
    LedgerRoad road = LedgerRoad::OneByOne;
    const Filled reduced = fill(f, plain, true, &road);
    const Filled oneByOne = fill(f, plain, false);
    EXPECT_EQ(road, c.expected);
    EXPECT_EQ(reduced.lines, oneByOne.lines);
    EXPECT_EQ(reduced.current, oneByOne.current);
    double total = 0;
    for (const auto& line : reduced.lines) total += line[4].toDouble();
    EXPECT_EQ(total, c.undatedReceipt ? 1 : -6);
    if (QByteArray(c.name) == "NullAndEmpty") {
        EXPECT_EQ(reduced.lines, (Lines{{"1", "銷門市", "", "4", "-5", "10", "10", "門市"},
                                        {"2", "銷門市", "2009/05/01", "5", "-1", "3", "3", "門市"}}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    StockLedger, UndatedTillLines,
    ::testing::Values(
        UndatedCase{"NullAndEmpty", "VARCHAR(10)", "INTEGER", {"NULL", "NULL", "''", "''", "'2009/05/01'"}, false,
                    LedgerRoad::ReducedByNumber},
        UndatedCase{"NullAndBlank", "VARCHAR(10)", "INTEGER", {"NULL", "NULL", "'  '", "''", "'2009/05/01'"}, false,
                    LedgerRoad::ReducedByNumber},
        UndatedCase{"NullOnly", "VARCHAR(10)", "INTEGER", {"NULL", "'2009/05/01'", "NULL", "NULL", "'2009/05/01'"}, true,
                    LedgerRoad::ReducedByNumber},
        UndatedCase{"NullAndEmptyWithAnUndatedReceipt", "VARCHAR(10)", "INTEGER",
                    {"NULL", "NULL", "''", "''", "'2009/05/01'"}, true, LedgerRoad::ReducedByNumber},
        UndatedCase{"DoubleSaleNumbers", "VARCHAR(10)", "DOUBLE PRECISION", {"NULL", "NULL", "''", "''", "'2009/05/01'"},
                    false, LedgerRoad::Reduced},
        UndatedCase{"TextSaleNumbers", "VARCHAR(10)", "VARCHAR(20)", {"NULL", "NULL", "''", "''", "'2009/05/01'"}, true,
                    LedgerRoad::Reduced},
        UndatedCase{"CharDates", "CHAR(10)", "INTEGER", {"NULL", "NULL", "''", "''", "'2009/05/01'"}, false,
                    LedgerRoad::ReducedByNumber},
        UndatedCase{"CharDatesTextSaleNumbers", "CHAR(10)", "VARCHAR(20)", {"NULL", "''", "NULL", "'  '", "'2009/05/01'"},
                    true, LedgerRoad::Reduced}),
    [](const auto& info) { return std::string(info.param.name); });

// Sale and document dates kept as a DATE or a TIMESTAMP (a dialect-1 DATE is
// one): one line per day, "YYYY/MM/DD", in calendar order, on every road, and
// the summary's rows of the same days.
struct DatedCase {
    const char* name;
    const char* dateType;
    const char* saleNoType;
    LedgerRoad expected;
};

void PrintTo(const DatedCase& c, std::ostream* out) { *out << c.name; }

class DatedMovements : public ::testing::TestWithParam<DatedCase> {};

TEST_P(DatedMovements, AreOneLinePerDayInCalendarOrderOnEveryRoad) {
    const DatedCase& c = GetParam();
    CatalogueFixture f;
    QString ddl = QStringLiteral("ALTER TABLE POS_SUB DROP SAL_NO;\nALTER TABLE POS_SUB ADD SAL_NO %1;\n")
                      .arg(QLatin1String(c.saleNoType));
    for (const char* table : {"POS_SUB.SAL_DATE", "POS_SUB_DET.SAL_DATE", "INSTORAGE_SUB.BILL_DATE", "SAL_SUB.BILL_DATE"}) {
        const QStringList name = QString::fromLatin1(table).split(QLatin1Char('.'));
        ddl += retypedDate(name[0], name[1], c.dateType);
    }
    f.database.execScript(ddl);
    // A dialect-3 DATE takes no time of day.
    const bool timed = QByteArray(c.dateType) == "TIMESTAMP" ||
                       testsupport::databaseKindOfThisRun() == testsupport::DatabaseKind::Dialect1;
    auto at = [&](const char* day, const char* time) {
        return timed ? QStringLiteral("'%1 %2'").arg(QLatin1String(day), QLatin1String(time))
                     : QStringLiteral("'%1'").arg(QLatin1String(day));
    };
    QString script = QStringLiteral(
        "INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PSALE_PRICE, STD_COST, BEFORE_QTY, FIRST_COST) "
        "VALUES ('A0001', '紅茶', 50, 30.5, 0, 1);\n");
    const QString till = QStringLiteral("INSERT INTO POS_SUB (SAL_DATE, SAL_NO, PROD_ID, SAL_QTY, U_PRICE) "
                                        "VALUES (%1, %2, 'A0001', %3, %4);\n");
    script += till.arg(at("2009-03-01", "09:00:00")).arg(1).arg(1).arg(10);
    script += till.arg(at("2009-03-01", "18:30:00")).arg(2).arg(2).arg(10);
    script += till.arg(at("2009-02-15", "12:00:00")).arg(3).arg(1).arg(12);
    script += till.arg(at("2008-12-31", "23:59:59")).arg(4).arg(3).arg(9);
    script += till.arg(at("2010-01-05", "08:00:00")).arg(5).arg(1).arg(11);
    // "10" before "5" as text: by number, a day read again line by line.
    script += till.arg(at("2010-01-05", "20:00:00")).arg(10).arg(1).arg(11);
    script += QStringLiteral("INSERT INTO POS_SUB_DET (D_PROD_ID, SAL_DATE, SAL_NO, T_SALQTY) VALUES ('A0001', %1, 7, 1);\n")
                  .arg(at("2009-03-01", "12:00:00"));
    script += QStringLiteral("INSERT INTO INSTORAGE_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, GIVE_QTY, "
                             "V_PRICE, NET_COST) VALUES ('IN1', %1, '進貨', 'k', 'A0001', 10, 0, 20, 20);\n")
                  .arg(at("2009-02-15", "10:00:00"));
    script += QStringLiteral("INSERT INTO SAL_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, V_PRICE) "
                             "VALUES ('SA1', %1, '銷貨', 'k', 'A0001', 2, 45);\n")
                  .arg(at("2010-01-05", "15:00:00"));
    f.database.execScript(script);

    const Lines expected = {
        {"1", "銷門市", "2008/12/31", "4", "-3", "9", "9", "門市"},
        {"2", "銷門市", "2009/02/15", "3", "-1", "12", "12", "門市"},
        {"3", "進貨", "2009/02/15", "IN1", "10", "20", "20", "-"},
        {"4", "銷門市", "2009/03/01", "2", "-3", "10", "10", "門市"},
        {"5", "銷門市", "2009/03/01", "7", "-1", "30.5", "30.5", ""},
        {"6", "銷門市", "2010/01/05", "5", "-2", "11", "11", "門市"},
        {"7", "銷貨", "2010/01/05", "SA1", "-2", "45", "45", "-"},
    };
    const RandomLedger plain{0, false, "", 0, c.expected};
    LedgerRoad road = LedgerRoad::OneByOne;
    EXPECT_EQ(fill(f, plain, true, &road).lines, expected);
    EXPECT_EQ(road, c.expected);
    EXPECT_EQ(fill(f, plain, false).lines, expected);

    const db::TextTable summary = f.table(QStringLiteral("summary"));
    EXPECT_EQ(column(summary, "日期"), (QStringList{"2000/01/01", "2008/12/31", "2009/02/15", "2009/02/15", "2009/03/01",
                                                    "2009/03/01", "2010/01/05", "2010/01/05"}));
    // A day's till lines and its till details are two rows, in either order.
    QStringList quantities;
    for (const QStringList& row : summary.rows) quantities << row[1] + QLatin1Char(' ') + row[3];
    quantities.sort();
    EXPECT_EQ(quantities, (QStringList{"2000/01/01 0", "2008/12/31 -3", "2009/02/15 -1", "2009/02/15 10",
                                       "2009/03/01 -1", "2009/03/01 -3", "2010/01/05 -2", "2010/01/05 -2"}));
}

INSTANTIATE_TEST_SUITE_P(StockLedger, DatedMovements,
                         ::testing::Values(DatedCase{"Date", "DATE", "INTEGER", LedgerRoad::ReducedByNumber},
                                           DatedCase{"Timestamp", "TIMESTAMP", "INTEGER", LedgerRoad::ReducedByNumber},
                                           DatedCase{"DateTextSaleNumbers", "DATE", "VARCHAR(20)", LedgerRoad::Reduced},
                                           DatedCase{"TimestampTextSaleNumbers", "TIMESTAMP", "VARCHAR(20)",
                                                     LedgerRoad::Reduced}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
