/*
 * Fills a fixture database with a small fixed set of rows about product A0001, so that inquiries
 * have something to find. Headers and lines are tied by document number, such as R001 or S001, so
 * a number changed in one insert must be changed in its partner. Dates that have to follow the
 * clock are worked out from the day passed in, while the entry times are fixed texts. Nothing is
 * deleted first, so a second call on the same database inserts the same rows again.
 */
#include "every_table_rows.h"

// The slash form is the one the BILL_DATE texts use; with the year first and zeros filled in, such
// texts also sort by date.
QString dateText(const QDate& d) { return d.toString(QStringLiteral("yyyy/MM/dd")); }

void plantOneOfEach(testsupport::FixtureDatabase& db, const QDate& today) {
    const QString day = dateText(today);
    const QString yesterday = dateText(today.addDays(-1));
    // Puts the two days in place of the named marks, which can stand anywhere in a statement or be
    // absent. The source text is UTF-8 and is converted as such, or the Chinese names would be
    // spoiled.
    auto exec = [&](const char* sql) { db.exec(QString::fromUtf8(sql).replace(QStringLiteral("{today}"), day)
                                                   .replace(QStringLiteral("{yesterday}"), yesterday)); };
    // Inserts without a column list depend on the number and order of the columns in the fixture's
    // tables, so a change there must be followed here.
    exec("INSERT INTO PRODUCT VALUES ('A0001', '紅茶', '4710001', 35, 20, 5, 18)");
    exec("INSERT INTO PROVIDER VALUES ('P01', '大華')");
    exec("INSERT INTO CUSTOMER VALUES ('C01', '好市')");
    exec("INSERT INTO INSTORAGE_MASTER (MASTERBILLID, AGREE, ACC_DATE, PROVIDER_ID, PROVIDER_NAME) "
         "VALUES ('R001', 'Y', '2008-03-10', 'P01', '大華')");
    // The receipt is dated yesterday and the sale below today, so an inquiry limited to today
    // finds only the sale. The remark holds a comma inside one value.
    exec("INSERT INTO INSTORAGE_SUB (MASTERBILLID, STOCK_ID, BILL_DATE, FLAG, KEYINTIME, PROVIDER_ID, PROD_ID, "
         "PROD_BARCODE, TEMPPRODID, PROD_NAME, V_QTY, QTY, GIVE_QTY, B_PRICE, V_PRICE, AMT, NET_COST, STD_COST, "
         "REMARK) VALUES ('R001', 'S01', '{yesterday}', '進貨', '080310-101500 001', 'P01', 'A0001', '4710001', "
         "'T0001', '紅茶', 12, 12, 1, 10.5, 9.5, 114, 9.5, 9.75, '急件, 週五')");
    exec("INSERT INTO SAL_MASTER (MASTERBILLID, AGREE, CUST_ID, CUST_NAME) VALUES ('S001', 'N', 'C01', '好市')");
    exec("INSERT INTO SAL_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, CUST_ID, PROD_ID, PROD_BARCODE, "
         "TEMPPRODID, PROD_NAME, V_QTY, QTY, GIVE_QTY, B_PRICE, V_PRICE, AMT, REMARK) VALUES ('S001', '{today}', "
         "'銷貨', '080311-090000 001', 'C01', 'A0001', '4710001', 'T0001', '紅茶', 3, 3, 0.5, 30, 28.25, 84.75, "
         "'月結')");
    exec("INSERT INTO POS_SUB VALUES ('{today}', 7, 1, 'W01', 'A0001', '一號店', 2, 35, 70, 'N', '4710001', "
         "'4710001', 1, 35)");
    exec("INSERT INTO POS_SUB VALUES ('{today}', 9, 2, 'W02', 'A0001', '二號店', 1, 33.5, 33.5, 'N', '4710001', "
         "'4710001', 1, 35)");
    // The only till line of yesterday. Today's two give 2 + 1 = 3 pieces and 70 + 33.5 = 103.5;
    // with this one it is 7 pieces and 243.5.
    exec("INSERT INTO POS_SUB VALUES ('{yesterday}', 3, 1, 'W01', 'A0001', '一號店', 4, 35, 140, 'N', '4710001', "
         "'4710001', 1, 35)");
    exec("INSERT INTO MOVE_MASTER_REDY VALUES ('M001', 'Y', '總倉', '一號店')");
    // Two amounts at two prices: 6 * 9.5 = 57 and 6 * 11 = 66.
    exec("INSERT INTO MOVE_SUB_REDY VALUES ('M001', '{today}', '調撥', 'S01', 'W01', 'A0001', '4710001', 'T0001', "
         "'紅茶', 6, 10, 9.5, 57, 11, 66, '補貨')");
    exec("INSERT INTO MOVE_MASTER VALUES ('T001', '總倉', '二號店')");
    // Its remark is NULL where the request above has a text, so both kinds of cell occur.
    exec("INSERT INTO MOVE_SUB VALUES ('T001', '{today}', '調撥', 'S01', 'W02', 'A0001', '4710001', 'T0001', "
         "'紅茶', 2, 10, 9.5, 19, 11, 22, NULL)");
    exec("INSERT INTO BUYBILL_MASTER VALUES ('B001', '大華')");
    exec("INSERT INTO BUYBILL_SUB VALUES ('B001', '080301-080000 001', 'P01', 'A0001', '紅茶', '500ml', 24, '箱', "
         "9.25, 2)");
    exec("INSERT INTO ORDER_MASTER VALUES ('O001', 'C01', '好市')");
    exec("INSERT INTO ORDER_SUB VALUES ('O001', '080302-080000 001', 'A0001', '紅茶', '500ml', 5, '箱', 30, 0)");
}


// Plants the two transfer lines and nothing else; the product row for A0001 comes from
// plantOneOfEach.
void plantTransfersInAndOut(testsupport::FixtureDatabase& db, const QDate& today) {
    const QString day = dateText(today);
    // The incoming line carries its price in STD_COST, 4 * 13.25 = 53, and the outgoing one in
    // V_PRICE, 3 * 12.75 = 38.25. The prices differ, so a test can tell which column was read.
    db.exec(QStringLiteral("INSERT INTO TRNIN_SUB (MASTERBILLID, BILL_DATE, KEYINTIME, PROD_ID, QTY, STD_COST, AMT) "
                           "VALUES ('TI001', '%1', '080312-080000 001', 'A0001', 4, 13.25, 53)").arg(day));
    db.exec(QStringLiteral("INSERT INTO TRNOUT_SUB (MASTERBILLID, BILL_DATE, KEYINTIME, PROD_ID, QTY, V_PRICE, AMT) "
                           "VALUES ('TO001', '%1', '080312-090000 001', 'A0001', 3, 12.75, 38.25)").arg(day));
}
