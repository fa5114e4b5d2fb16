// Data the ERP's own screens would not have written: bytes that are not Big5,
// padded CHAR values, texts longer than a list keeps, nulls in every column,
// a table or column that is gone. The window shows what is there, says what
// it cannot do in the error box, and stays usable. What an inquiry alone makes
// of such data is tested through the catalogue.
#include "catalogue_fixture.h"
#include "db/big5.h"
#include "grids/data_grid.h"
#include "grids/string_grid.h"
#include "window_fixture.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

enum Tab { kReceiving, kSales, kStoreSales, kRequests, kSummary, kLedger, kPurchases, kTransfers, kOrders, kYearly };

const QString kBad = QString(QChar(0xFFFD));

// The inquiry of a tab as the clerk runs it, once: bringing the tab to the
// front runs the product bar's inquiry (and the purchase list's); on the tab
// already in front the clerk presses the button; the other tabs run from a
// button of their own.
void runTab(ui::FormOrlimar& w, int tab) {
    const bool changes = w.PageControl1->currentIndex() != tab;
    w.PageControl1->setCurrentIndex(tab);
    switch (tab) {
    case kSummary: QTest::mouseClick(w.SpeedButton2, Qt::LeftButton); break;
    case kLedger: QTest::mouseClick(w.SpeedButton3, Qt::LeftButton); break;
    case kOrders: QTest::mouseClick(w.SpeedButton5, Qt::LeftButton); break;
    case kYearly: QTest::mouseClick(w.SpeedButton7, Qt::LeftButton); break;
    case kPurchases:
        if (!changes) QTest::mouseClick(w.SpeedButton4, Qt::LeftButton);
        break;
    default:
        if (!changes) QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        break;
    }
}

int fieldColumn(const grids::DataGrid& grid, const char* field) {
    for (int c = 0; c < grid.columnCount(); ++c)
        if (grid.columnFieldName(c) == QLatin1String(field)) return c;
    ADD_FAILURE() << "no column for " << field;
    return -1;
}

QString cell(const grids::DataGrid& grid, int row, const char* field) {
    const int c = fieldColumn(grid, field);
    return c < 0 ? QString() : grid.cellText(row, c);
}

QByteArray sql(const char* text) { return QByteArray(text); }

// A column declared in BIG_5 refuses such bytes.
bool refusesNonBig5Bytes() { return testsupport::databaseKindOfThisRun() == testsupport::DatabaseKind::Big5Declared; }

TEST(HostileData, BytesThatAreNotBig5ShowAsReplacementCharacters) {
    if (refusesNonBig5Bytes()) GTEST_SKIP() << "the database refuses to store bytes that are not Big5";
    struct Case {
        const char* name;
        QByteArray stored;
        QString shown;
    };
    const Case cases[] = {
        {"a byte no Big5 text has", QByteArray("\xA4\xA4\xFF"), QStringLiteral("中") + kBad},
        {"a high byte that leads nothing", QByteArray("A\x80" "B"), "A" + kBad + "B"},
        {"a lead byte at the end", QByteArray("AB\xB0"), "AB" + kBad},
        {"a lead byte before a byte that cannot trail", QByteArray("\xA4 X"), kBad + " X"},
        {"a pair of the user-defined area", QByteArray("\x81\x40Z"), kBad + "Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowFixture f;
        testsupport::FixtureDatabase& db = f.database;
        db.execBytes(sql("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PSALE_PRICE, STD_COST, BEFORE_QTY, FIRST_COST) "
                         "VALUES ('A0001', '") + c.stored + "', 10, 5, 0, 5)");
        db.execBytes(sql("INSERT INTO PROVIDER VALUES ('P01', '") + c.stored + "')");
        db.execBytes(sql("INSERT INTO INSTORAGE_MASTER (MASTERBILLID, AGREE, PROVIDER_ID, PROVIDER_NAME) "
                         "VALUES ('R001', 'Y', 'P01', '") + c.stored + "')");
        db.execBytes(sql("INSERT INTO INSTORAGE_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROVIDER_ID, PROD_ID, "
                         "PROD_NAME, QTY, GIVE_QTY, NET_COST, REMARK) VALUES ('R001', '2008/03/05', '") +
                     c.stored + "', 'K', 'P01', 'A0001', '" + c.stored + "', 2, 0, 5, '" + c.stored + "')");

        ui::FormOrlimar& w = f.open({"A0001"});
        EXPECT_EQ(w.Edit2->text(), c.shown);

        runTab(w, kReceiving);
        ASSERT_EQ(w.zebdbgrid1->model()->rowCount(), 1);
        EXPECT_EQ(cell(*w.zebdbgrid1, 0, "PROD_NAME"), c.shown);
        EXPECT_EQ(cell(*w.zebdbgrid1, 0, "PROVIDER_NAME"), c.shown);
        EXPECT_EQ(cell(*w.zebdbgrid1, 0, "REMARK"), c.shown);  // a text BLOB
        EXPECT_EQ(cell(*w.zebdbgrid1, 0, "FLAG"), c.shown);

        runTab(w, kLedger);
        ASSERT_EQ(w.tempCDS->rowCount(), 1);
        EXPECT_EQ(cell(*w.DBGrid1, 0, "REMARK"), "P01-" + c.shown);

        runTab(w, kSummary);
        EXPECT_EQ(w.StringGrid1->cell(0, 2), c.shown);  // the receipt's flag, after the opening row
        EXPECT_TRUE(f.errors.empty()) << f.errors[0].message.toStdString();
    }
}

TEST(HostileData, CharValuesShowTheirPaddingAsStored) {
    CatalogueFixture f;
    testsupport::FixtureDatabase& db = f.database;
    db.exec("ALTER TABLE INSTORAGE_MASTER ALTER COLUMN AGREE TYPE CHAR(4)");
    db.exec("INSERT INTO PROVIDER VALUES ('P01', '大華')");
    struct Case {
        const char* bill;
        const char* stored;  // into CHAR(4)
        QString shown;
    };
    const Case cases[] = {
        {"R1", "Y", "Y   "},
        {"R2", "是", "是  "},  // two Big5 bytes and two spaces
        {"R3", "", "    "},
        {"R4", "Y N ", "Y N "},
        {"R5", "可以", "可以"},
    };
    for (const Case& c : cases) {
        db.exec(QStringLiteral("INSERT INTO INSTORAGE_MASTER (MASTERBILLID, AGREE) VALUES ('%1', '%2')")
                    .arg(c.bill, QString::fromUtf8(c.stored)));
        db.exec(QStringLiteral("INSERT INTO INSTORAGE_SUB (MASTERBILLID, STOCK_ID, PROVIDER_ID, PROD_ID) "
                               "VALUES ('%1', 'S01', 'P01', 'A0001')").arg(c.bill));
    }
    // CHAR(1) as the ERP has it: an empty text is stored as one space.
    db.exec("INSERT INTO MOVE_MASTER_REDY (MASTERBILLID, CLOSED) VALUES ('Q1', '')");
    db.exec("INSERT INTO MOVE_MASTER_REDY (MASTERBILLID, CLOSED) VALUES ('Q2', 'Y')");
    db.exec("INSERT INTO MOVE_SUB_REDY (MASTERBILLID, BILL_DATE, PROD_ID) VALUES ('Q1', '2008/03/01', 'A0001')");
    db.exec("INSERT INTO MOVE_SUB_REDY (MASTERBILLID, BILL_DATE, PROD_ID) VALUES ('Q2', '2008/03/02', 'A0001')");

    const db::TextTable receiving = f.table(QStringLiteral("receiving"));
    ASSERT_EQ(receiving.rows.size(), std::size(cases));
    QStringList bills, agreed;
    for (const Case& c : cases) {
        bills << QString::fromLatin1(c.bill);
        agreed << c.shown;
    }
    EXPECT_EQ(column(receiving, "單號"), bills);
    EXPECT_EQ(column(receiving, "覆核"), agreed);
    EXPECT_EQ(column(f.table(QStringLiteral("requests")), "覆核"), QStringList({" ", "Y"}));
}

TEST(HostileData, TextsLongerThanAListFieldAreCutBetweenCharacters) {
    if (refusesNonBig5Bytes()) GTEST_SKIP() << "the database refuses to store bytes that are not Big5";
    CatalogueFixture f;
    testsupport::FixtureDatabase& db = f.database;
    // Wider than the 50 bytes the purchase list keeps of a name.
    db.exec("ALTER TABLE BUYBILL_SUB ALTER COLUMN PROD_NAME TYPE VARCHAR(120)");
    const QString a49(49, QChar('A'));
    struct Case {
        const char* bill;
        QByteArray stored;
        QString shown;
    };
    const Case cases[] = {
        {"B1", db::toBig5(a49 + "高山"), a49},                      // 高 would take bytes 50 and 51
        {"B2", db::toBig5(a49.left(48) + "高山"), a49.left(48) + "高"},  // 高 ends on byte 50
        {"B3", db::toBig5(QString(30, QChar(u'茶'))), QString(25, QChar(u'茶'))},
        {"B4", db::toBig5(a49 + "BC"), a49 + "B"},
        {"B5", QByteArray(60, '\xFF'), QString(50, QChar(0xFFFD))},  // each stands for one byte
        {"B6", db::toBig5(a49) + "\xA4", a49 + kBad},              // a lead byte cut off by the writer
    };
    for (const Case& c : cases) {
        db.exec(QStringLiteral("INSERT INTO BUYBILL_MASTER (MASTERBILLID) VALUES ('%1')").arg(c.bill));
        db.execBytes(sql("INSERT INTO BUYBILL_SUB (MASTERBILLID, PROD_ID, PROD_NAME) VALUES ('") + c.bill +
                     "', 'A0001', '" + c.stored + "')");
    }
    db::ClientTable list(QStringLiteral("CDS_BuyList"));
    inquiries::inquiryNamed(QStringLiteral("purchases")).defineTable(list);
    f.runInto(QStringLiteral("purchases"), list);
    const db::TextTable shown = f.table(QStringLiteral("purchases"));
    ASSERT_EQ(list.rowCount(), int(std::size(cases)));
    ASSERT_EQ(shown.rows.size(), std::size(cases));
    const QStringList shownBills = column(shown, "單號"), shownNames = column(shown, "商品名稱");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bill);
        bool found = false;
        for (int r = 0; r < list.rowCount(); ++r) {
            if (list.valueAt(r, list.requireField("MASTERBILLID")).text() != QLatin1String(c.bill)) continue;
            found = true;
            EXPECT_EQ(list.valueAt(r, list.requireField("PROD_NAME")).text(), c.shown);
            EXPECT_EQ(shownNames[shownBills.indexOf(QLatin1String(c.bill))], c.shown);
            EXPECT_LE(db::big5Size(c.shown), 50);
        }
        EXPECT_TRUE(found);
    }
}

// Rows that hold their keys and nothing else, for every table the inquiries
// read: what each tab does with them.
TEST(HostileData, NullsInEveryColumnShowEmptyCellsOrAClearError) {
    WindowFixture f;
    f.database.execScript(R"(
        INSERT INTO PRODUCT (PROD_ID) VALUES ('A0001');
        INSERT INTO PROVIDER (PROVIDER_ID) VALUES ('P01');
        INSERT INTO CUSTOMER (CUST_ID) VALUES ('C01');
        INSERT INTO INSTORAGE_MASTER (MASTERBILLID) VALUES ('R1');
        INSERT INTO INSTORAGE_SUB (MASTERBILLID, PROVIDER_ID, PROD_ID) VALUES ('R1', 'P01', 'A0001');
        INSERT INTO INSTORAGEBK_MASTER (MASTERBILLID) VALUES ('RB1');
        INSERT INTO INSTORAGEBK_SUB (MASTERBILLID, PROVIDER_ID, PROD_ID) VALUES ('RB1', 'P01', 'A0001');
        INSERT INTO SAL_MASTER (MASTERBILLID) VALUES ('S1');
        INSERT INTO SAL_SUB (MASTERBILLID, CUST_ID, PROD_ID) VALUES ('S1', 'C01', 'A0001');
        INSERT INTO SALBK_MASTER (MASTERBILLID) VALUES ('SB1');
        INSERT INTO SALBK_SUB (MASTERBILLID, CUST_ID, PROD_ID) VALUES ('SB1', 'C01', 'A0001');
        INSERT INTO SAL_SUB_DET (D_PROD_ID) VALUES ('A0001');
        INSERT INTO SALBK_SUB_DET (D_PROD_ID) VALUES ('A0001');
        INSERT INTO POS_SUB (SAL_DATE, PROD_ID) VALUES ('2008/03/31', 'A0001');
        INSERT INTO POS_SUB (PROD_ID) VALUES ('A0001');
        INSERT INTO POS_SUB_DET (D_PROD_ID) VALUES ('A0001');
        INSERT INTO MOVE_MASTER_REDY (MASTERBILLID) VALUES ('Q1');
        INSERT INTO MOVE_SUB_REDY (MASTERBILLID, PROD_ID) VALUES ('Q1', 'A0001');
        INSERT INTO MOVE_MASTER (MASTERBILLID) VALUES ('M1');
        INSERT INTO MOVE_SUB (MASTERBILLID, PROD_ID) VALUES ('M1', 'A0001');
        INSERT INTO TRNIN_SUB (PROD_ID) VALUES ('A0001');
        INSERT INTO TRNOUT_SUB (PROD_ID) VALUES ('A0001');
        INSERT INTO CHGQTY_SUB (PROD_ID) VALUES ('A0001');
        INSERT INTO ASMPROD_SRCSUB (PROD_ID) VALUES ('A0001');
        INSERT INTO ASMPROD_TARSUB (PROD_ID) VALUES ('A0001');
        INSERT INTO BUYBILL_MASTER (MASTERBILLID) VALUES ('B1');
        INSERT INTO BUYBILL_SUB (MASTERBILLID, PROD_ID) VALUES ('B1', 'A0001');
        INSERT INTO ORDER_MASTER (MASTERBILLID) VALUES ('D1');
        INSERT INTO ORDER_SUB (MASTERBILLID, PROD_ID) VALUES ('D1', 'A0001');
    )");
    ui::FormOrlimar& w = f.open({"A0001"});
    ASSERT_TRUE(f.errors.empty()) << f.errors[0].message.toStdString();
    EXPECT_EQ(w.Edit2->text(), "");

    // Cells of the first row that are not keys show empty.
    auto emptyBut = [](const grids::DataGrid& grid, QStringList keys) {
        for (int c = 0; c < grid.columnCount(); ++c) {
            const QString field = grid.columnFieldName(c);
            if (keys.contains(field)) continue;
            EXPECT_EQ(grid.cellText(0, c), "") << field.toStdString();
        }
    };
    const QStringList documentKeys = {"MASTERBILLID", "PROVIDER_ID", "CUST_ID", "PROD_ID"};
    struct Shows {
        const char* name;
        int tab;
        std::function<void(ui::FormOrlimar&)> expect;
    };
    const Shows shows[] = {
        {"receiving", kReceiving,
         [&](ui::FormOrlimar& w) {
             ASSERT_EQ(w.zebdbgrid1->model()->rowCount(), 2);
             emptyBut(*w.zebdbgrid1, documentKeys);
         }},
        {"sales", kSales,
         [&](ui::FormOrlimar& w) {
             ASSERT_EQ(w.zebdbgrid2->model()->rowCount(), 2);
             emptyBut(*w.zebdbgrid2, documentKeys);
         }},
        {"store sales", kStoreSales,
         [&](ui::FormOrlimar& w) {
             // Sums of nothing but nulls are null: empty, and no average to divide.
             for (QLineEdit* e : {w.Edit3, w.Edit4, w.Edit6, w.Edit7, w.Edit9, w.Edit10}) EXPECT_EQ(e->text(), "");
             for (QLineEdit* e : {w.Edit5, w.Edit8, w.Edit11}) EXPECT_EQ(e->text(), "0");
             ASSERT_EQ(w.ClientDataSet3->rowCount(), 1);
         }},
        {"requests", kRequests,
         [&](ui::FormOrlimar& w) {
             ASSERT_EQ(w.zebdbgrid4->model()->rowCount(), 1);
             emptyBut(*w.zebdbgrid4, documentKeys);
         }},
        {"purchases", kPurchases,
         [&](ui::FormOrlimar& w) {
             ASSERT_EQ(w.CDS_BuyList->rowCount(), 1);
             emptyBut(*w.DBGrid2, documentKeys);
         }},
        {"transfers", kTransfers,
         [&](ui::FormOrlimar& w) {
             ASSERT_EQ(w.zebdbgrid5->model()->rowCount(), 1);
             emptyBut(*w.zebdbgrid5, documentKeys + QStringList{"CLOSED"});
         }},
        {"orders", kOrders,
         [&](ui::FormOrlimar& w) {
             ASSERT_EQ(w.CDS_OrdList->rowCount(), 1);
             emptyBut(*w.DBGrid3, documentKeys);
         }},
        {"yearly", kYearly,
         [&](ui::FormOrlimar& w) {
             EXPECT_EQ(w.AdvStringGrid1->cell(0, 3), "2008/03");
             for (int c = 1; c <= 4; ++c) EXPECT_EQ(w.AdvStringGrid1->cell(c, 3), "0");
             w.AdvStringGrid1ClickCell(3, 0);
             EXPECT_EQ(w.AdvStringGrid2->cell(0, 31), "2008/03/31");
             for (int c = 1; c <= 5; ++c) EXPECT_EQ(w.AdvStringGrid2->cell(c, 31), "0");
         }},
    };
    for (const Shows& s : shows) {
        SCOPED_TRACE(s.name);
        runTab(w, s.tab);
        s.expect(w);
        EXPECT_TRUE(f.errors.empty()) << f.errors[0].message.toStdString();
        f.errors.clear();
    }

    // The summary and the ledger need the product's prices and opening cost
    // as numbers: a null one is a conversion error, and nothing is shown.
    for (int tab : {kSummary, kLedger}) {
        SCOPED_TRACE(tab);
        runTab(w, tab);
        ASSERT_EQ(f.errors.size(), 1u);
        EXPECT_EQ(f.errors[0].message, "Could not convert variant of type (Null) into type (Double)");
        f.errors.clear();
    }
    EXPECT_EQ(w.tempCDS->rowCount(), 0);

    // With them, the ledger lists every movement: the dateless lines first,
    // quantities empty but where a till line merged into another (an empty
    // quantity counts as 0 there), documents without a master named "-".
    w.session().disconnect();
    f.database.exec("UPDATE PRODUCT SET PSALE_PRICE = 10, STD_COST = 5, FIRST_COST = 5, BEFORE_QTY = 0");
    runTab(w, kLedger);
    EXPECT_TRUE(f.errors.empty()) << f.errors[0].message.toStdString();
    // Lines equal in date and number come by movement class, then flag,
    // price and quantity: the same order on every kind of database.
    const QStringList ledger = {
        "1|調整||||||",        "2|銷門市|||0|||門市", "3|撥入||||||",    "4|撥出||||||",
        "5|||||5|5|",          "6|||||5|5|",        "7|||||10|5|",     "8|拆解入庫||||10|5|",
        "9|||R1||||-",         "10|||RB1||||-",     "11|||S1||||-",    "12|||SB1||||-",
        "13|銷門市|2008/03/31|||||門市",
    };
    ASSERT_EQ(w.tempCDS->rowCount(), ledger.size());
    for (int r = 0; r < w.tempCDS->rowCount(); ++r) {
        QStringList shown;
        for (int c = 0; c < w.DBGrid1->columnCount(); ++c) shown << w.DBGrid1->cellText(r, c);
        EXPECT_EQ(shown.join('|'), ledger[r]);
    }
    // The summary's first row is one of the dateless lines, whose flag is null: headers only.
    runTab(w, kSummary);
    EXPECT_TRUE(f.errors.empty()) << f.errors[0].message.toStdString();
    EXPECT_EQ(w.StringGrid1->cell(0, 0), "單別");
    EXPECT_EQ(w.StringGrid1->cell(0, 1), "");
}

TEST(HostileData, MissingTableOrColumnFailsThatInquiryAndTheNextOneWorks) {
    struct Case {
        const char* ddl;
        int tab;
        const char* named;  // the server's message names it
    };
    const Case cases[] = {
        {"ALTER TABLE INSTORAGE_SUB DROP REMARK", kReceiving, "REMARK"},
        {"DROP TABLE SALBK_SUB", kSales, "SALBK_SUB"},
        {"ALTER TABLE POS_SUB DROP U_PRICE", kStoreSales, "U_PRICE"},
        {"ALTER TABLE MOVE_MASTER_REDY DROP CLOSED", kRequests, "CLOSED"},
        {"ALTER TABLE PRODUCT DROP FIRST_COST", kSummary, "FIRST_COST"},
        {"DROP TABLE CHGQTY_SUB", kLedger, "CHGQTY_SUB"},
        {"ALTER TABLE BUYBILL_SUB DROP PROD_SCALE", kPurchases, "PROD_SCALE"},
        {"ALTER TABLE MOVE_SUB DROP A_AMT", kTransfers, "A_AMT"},
        {"DROP TABLE ORDER_MASTER", kOrders, "ORDER_MASTER"},
        {"ALTER TABLE INSTORAGE_SUB DROP GIVE_QTY", kYearly, "GIVE_QTY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ddl);
        WindowFixture f;
        f.database.exec(c.ddl);
        f.database.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME) VALUES ('A0001', '紅茶')");
        f.database.exec("INSERT INTO CUSTOMER VALUES ('C01', '好市')");
        f.database.exec("INSERT INTO SAL_MASTER (MASTERBILLID) VALUES ('S1')");
        f.database.exec("INSERT INTO SAL_SUB (MASTERBILLID, CUST_ID, PROD_ID) VALUES ('S1', 'C01', 'A0001')");
        f.database.exec("INSERT INTO MOVE_MASTER (MASTERBILLID) VALUES ('M1')");
        f.database.exec("INSERT INTO MOVE_SUB (MASTERBILLID, BILL_DATE, PROD_ID) VALUES ('M1', '2008/03/01', 'A0001')");
        ui::FormOrlimar& w = f.open({"A0001"});
        ASSERT_TRUE(f.errors.empty()) << f.errors[0].message.toStdString();

        runTab(w, c.tab);
        ASSERT_EQ(f.errors.size(), 1u);
        EXPECT_TRUE(f.errors[0].message.contains(QLatin1String(c.named))) << f.errors[0].message.toStdString();
        EXPECT_EQ(f.errors[0].title, "Orlimar");

        // The window goes on: another tab's inquiry shows its rows, and the
        // broken one fails the same way again.
        f.errors.clear();
        const bool salesBroken = c.tab == kSales;
        runTab(w, salesBroken ? kTransfers : kSales);
        EXPECT_TRUE(f.errors.empty()) << f.errors[0].message.toStdString();
        EXPECT_EQ((salesBroken ? w.zebdbgrid5 : w.zebdbgrid2)->model()->rowCount(), 1);
        EXPECT_EQ(w.Edit2->text(), "紅茶");
        f.errors.clear();
        runTab(w, c.tab);
        ASSERT_EQ(f.errors.size(), 1u);
        EXPECT_TRUE(f.errors[0].message.contains(QLatin1String(c.named))) << f.errors[0].message.toStdString();
    }
}

}  // namespace
