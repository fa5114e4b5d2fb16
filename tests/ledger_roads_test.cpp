// The stock ledger's reduced road (remarks by class, till lines reduced per
// day on the server) against the road one by one, on seeded random fixtures:
// the same lines, field for field, in the same order, and the same current line.
#include "catalogue_fixture.h"
#include "inquiries/ledger.h"
#include "inquiries/ledger_roads.h"
#include "support/fixture_database.h"

#include <gtest/gtest.h>

#include <random>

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
};

void PrintTo(const RandomLedger& c, std::ostream* out) {
    *out << "seed " << c.seed << (c.fractions ? " fractions" : "") << (c.running ? " running" : "") << " sort '"
         << c.sortBy << "' cost " << c.costControl;
}

// A product with a few hundred movements on twelve days: till lines whose sale
// numbers sort differently as text and as numbers, null quantities, till
// details and sales documents flagged like the tills on some days, documents
// with and without master rows.
void plant(testsupport::FixtureDatabase& db, const RandomLedger& c) {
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
        const int saleNo = c.running ? 40 * (d - 1) + pick(0, 39) : pick(1, 150);
        QString qty = QString::number(pick(-2, 6));
        if (pick(0, 19) == 0) qty = QStringLiteral("NULL");
        if (c.fractions && pick(0, 9) == 0) qty = QStringLiteral("0.1");
        const QString price = saleNo % 29 == 0 ? QStringLiteral("NULL") : QString::number(40 + saleNo % 7 * 1.25);
        // One price per sale number, or none: till lines that tie in the ledger's
        // order agree on it (a null price sorts last among them on the server).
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
    Filled out{{}, table.recNo()};
    for (int r = 0; r < table.rowCount(); ++r) {
        std::vector<QString> line;
        for (int c2 = 0; c2 < int(table.fields().size()); ++c2) line.push_back(table.valueAt(r, c2).text());
        out.lines.push_back(line);
    }
    return out;
}

class LedgerRoads : public ::testing::TestWithParam<RandomLedger> {};

TEST_P(LedgerRoads, ReducedRoadGivesTheLinesOfTheRoadOneByOne) {
    const RandomLedger& c = GetParam();
    CatalogueFixture f;
    plant(f.database, c);
    LedgerRoad road = LedgerRoad::OneByOne;
    const Filled reduced = fill(f, c, true, &road);
    const Filled oneByOne = fill(f, c, false);
    // A dialect-1 price is a double: by number it could come back changed.
    const bool doublePrices = testsupport::databaseKindOfThisRun() == testsupport::DatabaseKind::Dialect1;
    EXPECT_EQ(road, doublePrices && c.expected == LedgerRoad::ReducedByNumber ? LedgerRoad::Reduced : c.expected);
    ASSERT_EQ(reduced.lines.size(), oneByOne.lines.size());
    for (size_t i = 0; i < reduced.lines.size(); ++i)
        EXPECT_EQ(reduced.lines[i], oneByOne.lines[i]) << "line " << i;
    EXPECT_EQ(reduced.current, oneByOne.current);
}

INSTANTIATE_TEST_SUITE_P(
    StockLedger, LedgerRoads,
    ::testing::Values(RandomLedger{1, false, "", 0, LedgerRoad::Reduced},
                      RandomLedger{2, false, "", 1, LedgerRoad::Reduced},
                      RandomLedger{3, false, "", 0, LedgerRoad::Reduced},
                      RandomLedger{4, true, "", 0, LedgerRoad::OneByOne},
                      // A sort with several lines of a day to merge into: one by one.
                      RandomLedger{5, false, "QTY", 0, LedgerRoad::OneByOne},
                      RandomLedger{6, false, "sno", 1, LedgerRoad::OneByOne},
                      // Most days by number, days 1 and 3 and those with a
                      // till line without price read again as text.
                      RandomLedger{11, false, "", 0, LedgerRoad::ReducedByNumber, true},
                      RandomLedger{12, false, "", 1, LedgerRoad::ReducedByNumber, true},
                      RandomLedger{13, true, "", 0, LedgerRoad::OneByOne, true},
                      RandomLedger{14, false, "QTY", 0, LedgerRoad::OneByOne, true}));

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
    const RandomLedger c{0, false, "QTY", 0, LedgerRoad::Reduced};
    LedgerRoad road = LedgerRoad::OneByOne;
    const Filled reduced = fill(f, c, true, &road);
    const Filled oneByOne = fill(f, c, false);
    EXPECT_EQ(road, LedgerRoad::Reduced);
    EXPECT_EQ(reduced.lines, oneByOne.lines);
    EXPECT_EQ(reduced.current, oneByOne.current);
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
        Lines lines;
        for (int r = 0; r < table.rowCount(); ++r) {
            std::vector<QString> line;
            for (int k = 0; k < int(table.fields().size()); ++k) line.push_back(table.valueAt(r, k).text());
            lines.push_back(line);
        }
        return std::make_pair(message, lines);
    };
    const auto reduced = attempt(true);
    const auto oneByOne = attempt(false);
    EXPECT_TRUE(reduced.first.contains(QStringLiteral("SAL_MASTER"))) << reduced.first.toStdString();
    EXPECT_EQ(reduced.first, oneByOne.first);
    EXPECT_EQ(reduced.second, oneByOne.second);
}

}  // namespace
