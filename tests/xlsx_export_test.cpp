// "匯出 Excel…": one sheet named after the tab and the run's product, bold
// titles in a frozen first row, numbers as numbers with the decimals the grid
// shows, dates as dates shown yyyy/mm/dd, ids, barcodes and document numbers
// as the text the grid shows; typed-over cells filled and said under the rows. Read
// back with openpyxl, as a spreadsheet reads it.
#include "grids/data_grid.h"
#include "grids/grid_export.h"
#include "grids/grid_filter.h"
#include "grids/filter_bar.h"
#include "grids/string_grid.h"
#include "support/temp_dir.h"
#include "every_table_rows.h"
#include "window_fixture.h"

#include <QAction>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

// Exports grids to .xlsx files in a temporary folder and checks them through a second program.
// Most tests plant rows, run a tab's query and pass the grid to exportExcel, whose path goes to
// readWorkbook; columnTitled and cellAt then look things up in the JSON object that comes back.
// Row 0 of that object holds the titles, so row r of the grid is row r + 1 there. The last test
// needs neither window nor Python: it makes the export fail and listens on the error callback.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// The workbook as openpyxl reads it: sheet names, the first sheet's frozen
// cell, whether its titles are bold, each cell as [value, kind, format,
// fill, italic] (a date as the grid writes it, of kind datetime), and the
// columns' widths in characters.
const char* const kReadBack = R"(
import datetime, json, sys, openpyxl, openpyxl.utils
def shown(v):
    if isinstance(v, datetime.datetime):
        return v.strftime('%Y/%m/%d') if v.time() == datetime.time(0) else v.strftime('%Y/%m/%d %H:%M:%S')
    return v
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
rows = [[[shown(c.value), type(c.value).__name__, c.number_format,
          c.fill.fgColor.rgb if c.fill and c.fill.fill_type else None, bool(c.font.italic)] for c in row]
        for row in sheet.iter_rows()]
widths = [sheet.column_dimensions[openpyxl.utils.get_column_letter(i + 1)].width for i in range(sheet.max_column)]
print(json.dumps({"sheets": book.sheetnames, "frozen": sheet.freeze_panes,
                  "bold": [c.font.bold for c in sheet[1]], "rows": rows, "widths": widths}, ensure_ascii=False))
)";

// The system's Python, which python3-openpyxl installs into, before any other on the PATH.
QString systemPython() {
    const QString system = QStringLiteral("/usr/bin/python3");
    return QFile::exists(system) ? system : QStringLiteral("python3");
}

// The path reaches the script as sys.argv[1], since Python puts "-c" itself in argv[0]. A failure
// is recorded but does not stop the test; the caller gets an empty object.
QJsonObject readWorkbook(const QString& path) {
    QProcess python;
    python.start(systemPython(), {QStringLiteral("-c"), QString::fromUtf8(kReadBack), path});
    // The wait, up to a minute, also returns false when Python cannot be started. A non-zero exit
    // code covers a script that raised, for instance because openpyxl is not installed or the
    // workbook would not load.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return {};
    }
    // fromJson takes UTF-8 and the script does not escape Chinese text, so Python's standard
    // output has to be UTF-8 for titles to match.
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// The first three of the five items the script gives for a cell. Fill and italics are items 3 and
// 4 of the raw array, read directly by the test that needs them.
struct Cell {
    QString text;  // the value as JSON writes it
    // Python's type name, so also datetime for a date and NoneType for an empty cell.
    QString kind;  // str, int, float
    QString format;
};

// Row and column count from 0 and must lie inside the sheet.
Cell cellAt(const QJsonObject& book, int row, int column) {
    const QJsonArray c = book[QStringLiteral("rows")].toArray()[row].toArray()[column].toArray();
    const QJsonValue v = c[0];
    // JSON numbers arrive as doubles, so 12 and 114.5 become "12" and "114.5" and only the kind
    // tells int from float. An empty cell is null in JSON and gives an empty text.
    const QString text = v.isString() ? v.toString() : v.isDouble() ? QString::number(v.toDouble(), 'g', 15) : QString();
    return {text, c[1].toString(), c[2].toString()};
}

// Compares whole titles and returns the first match, or -1, which callers must rule out before
// using it as an index.
int columnTitled(const QJsonObject& book, const QString& title) {
    const QJsonArray titles = book[QStringLiteral("rows")].toArray()[0].toArray();
    for (int c = 0; c < titles.size(); ++c)
        if (titles[c].toArray()[0].toString() == title) return c;
    return -1;
}

// Answers the file name question with a fixed path, so no dialog waits for a user. The lambda
// holds its own copy of the path because the exporter keeps it after this function returns. A
// failed export is recorded and the path still returned.
QString exportExcel(QAbstractItemView* grid, const testsupport::TempDir& folder, const QString& name) {
    const QString path = folder.file(name);
    grids::exporterOf(grid)->setAskFileName([path](QWidget*) { return path; });
    EXPECT_TRUE(grids::exporterOf(grid)->exportExcel());
    return path;
}

TEST(ExcelExport, ReceivingLinesKeepBarcodesAsTextAndFiguresAsNumbers) {
    WindowFixture f;
    f.database.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PSALE_PRICE, STD_COST, BEFORE_QTY, FIRST_COST) "
                    "VALUES ('0012', '紅茶', 50, 30, 0, 1)");
    f.database.exec("INSERT INTO PROVIDER VALUES ('P01', '大華')");
    // ACC_DATE differs from the line's BILL_DATE, so the 2008/03/05 expected below can only be the
    // line's date.
    f.database.exec("INSERT INTO INSTORAGE_MASTER (MASTERBILLID, AGREE, ACC_DATE) VALUES ('0801', 'Y', '2008-03-10')");
    // AMT is neither 12 x 9.5 = 114 nor 12 x 10.5 = 126, so the 114.5 expected below has to be the
    // stored amount and not a product of quantity and price.
    f.database.exec(
        "INSERT INTO INSTORAGE_SUB (MASTERBILLID, STOCK_ID, BILL_DATE, FLAG, PROVIDER_ID, PROD_ID, PROD_BARCODE, "
        "TEMPPRODID, PROD_NAME, V_QTY, GIVE_QTY, B_PRICE, V_PRICE, AMT, REMARK) VALUES ('0801', 'S01', "
        "'2008/03/05', '進貨', 'P01', '0012', '0471234567890', 'T0001', '紅茶', 12, 1, 10.5, 9.5, 114.5, '')");
    ui::FormOrlimar& w = f.openWithKey(QStringLiteral("0012"));
    w.PageControl1->setCurrentIndex(0);
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    ASSERT_EQ(w.zebdbgrid1->model()->rowCount(), 1);
    testsupport::TempDir folder;
    const QJsonObject book = readWorkbook(exportExcel(w.zebdbgrid1, folder, QStringLiteral("進貨.xlsx")));

    EXPECT_EQ(book[QStringLiteral("sheets")].toArray().first().toString(), QStringLiteral("進項資料 0012"));
    // A2 is the first cell that scrolls: row 1 is frozen and no column is.
    EXPECT_EQ(book[QStringLiteral("frozen")].toString(), QStringLiteral("A2"));
    for (const QJsonValue bold : book[QStringLiteral("bold")].toArray()) EXPECT_TRUE(bold.toBool());
    struct Expected {
        const char* title;
        Cell cell;
    };
    // 0801, 0012 and the barcode begin with a zero that a number would lose, so both text and kind
    // are checked.
    const Expected expected[] = {
        {"單號", {"0801", "str", "General"}},
        {"日期", {"2008/03/05", "datetime", "yyyy/mm/dd"}},
        {"單品條碼", {"0471234567890", "str", "General"}},
        {"單品編號", {"0012", "str", "General"}},
        {"數量", {"12", "int", "0"}},
        {"金額", {"114.5", "float", "0.0"}},
        {"贈", {"1", "int", "0"}},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.title);
        // Columns are found by title, so their order in the sheet is not pinned here.
        const int c = columnTitled(book, QString::fromUtf8(e.title));
        ASSERT_GE(c, 0);
        const Cell got = cellAt(book, 1, c);
        EXPECT_EQ(got.text, e.cell.text);
        EXPECT_EQ(got.kind, e.cell.kind);
        EXPECT_EQ(got.format, e.cell.format);
    }
    EXPECT_TRUE(f.errors.empty());
}

// A till line's sale number names a sale: text in the till lines' sheet as
// in the ledger's, beside the till lines' quantities as numbers.
TEST(ExcelExport, SaleNumbersAreTextInTheTillLinesAndTheLedger) {
    WindowFixture f;
    plantOneOfEach(f.database, f.today);
    // The sale number is all digits without a leading zero, so its text alone would look the same
    // as a number; the kind has to tell them apart.
    f.database.exec(QStringLiteral("INSERT INTO POS_SUB VALUES ('%1', 102731, 1, 'W01', 'A0001', '一號店', 3, 35, 105, "
                                   "'N', '4710001', '4710001', 1, 35)")
                        .arg(dateText(f.today)));
    ui::FormOrlimar& w = f.open({QStringLiteral("A0001")});
    testsupport::TempDir folder;
    // SpeedButton1 fills zebdbgrid1 on tab 0 and zebdbgrid3 on this one, so the tab must be chosen
    // before the click.
    w.PageControl1->setCurrentIndex(2);
    w.SpeedButton1Click();
    w.PageControl1->setCurrentIndex(5);
    w.SpeedButton3Click();
    ASSERT_TRUE(f.errors.empty()) << f.errors[0].message.toStdString();
    struct Case {
        QAbstractItemView* grid;
        const char* number;    // the sale number's title
        const char* quantity;  // a figure's, still a number
    };
    for (const Case c : {Case{w.zebdbgrid3, "銷售單號", "數量"}, Case{w.DBGrid1, "單號", "數量"}}) {
        SCOPED_TRACE(c.number);
        // The grid's object name keeps the two workbooks apart in the shared folder.
        const QJsonObject book = readWorkbook(exportExcel(c.grid, folder, QStringLiteral("%1.xlsx").arg(c.grid->objectName())));
        const int number = columnTitled(book, QString::fromUtf8(c.number));
        const int quantity = columnTitled(book, QString::fromUtf8(c.quantity));
        ASSERT_GE(number, 0);
        ASSERT_GE(quantity, 0);
        bool seen = false;
        const int rows = int(book[QStringLiteral("rows")].toArray().size());
        ASSERT_GT(rows, 1);
        for (int r = 1; r < rows; ++r) {
            const Cell sale = cellAt(book, r, number);
            seen = seen || sale.text == QStringLiteral("102731");
            // Rows without a sale number, such as a blank row under the data, have nothing to
            // check.
            if (!sale.text.isEmpty()) {
                EXPECT_EQ(sale.kind, QStringLiteral("str")) << sale.text.toStdString();
            }
            // Not str rather than int, since an empty cell reads back as NoneType.
            EXPECT_NE(cellAt(book, r, quantity).kind, QStringLiteral("str"));
        }
        // The planted sale is required only among the till lines; for the ledger it is enough that
        // the numbers it shows are text.
        if (c.grid == w.zebdbgrid3) {
            EXPECT_TRUE(seen) << "sale 102731";
        }
    }
}

TEST(ExcelExport, SummaryFiguresAreNumbersWithTheGridsDecimalsAndFilteredRowsStayOut) {
    WindowFixture f;
    f.database.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PSALE_PRICE, STD_COST, BEFORE_QTY, FIRST_COST) "
                    "VALUES ('A0001', '紅茶', 50, 30, 10, 2)");
    f.database.exec("INSERT INTO INSTORAGE_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, GIVE_QTY, "
                    "NET_COST) VALUES ('IN1', '2008/03/01', '進貨', '080301-090000 000', 'A0001', 10, 0, 4)");
    f.database.exec("INSERT INTO SAL_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, AMT) "
                    "VALUES ('SA1', '2008/03/02', '銷貨', '080302-090000 000', 'A0001', 5, 250)");
    ui::FormOrlimar& w = f.openWithKey();
    w.PageControl1->setCurrentIndex(4);
    QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
    grids::GridFilter& filter = *grids::filterOf(w.StringGrid1);
    filter.open();
    // Nothing is pressed after the text is set, so the filter has to act on the change itself.
    filter.bar()->fromBox()->setText(QStringLiteral("2008"));
    testsupport::TempDir folder;
    const QJsonObject book = readWorkbook(exportExcel(w.StringGrid1, folder, QStringLiteral("匯整.xlsx")));

    EXPECT_EQ(book[QStringLiteral("sheets")].toArray().first().toString(), QStringLiteral("匯整資料 A0001"));
    const QJsonArray rows = book[QStringLiteral("rows")].toArray();
    // Titles, the receipt, the sale (the opening row is filtered out), a blank
    // row, then the run and the filter.
    ASSERT_EQ(rows.size(), 6);
    EXPECT_TRUE(cellAt(book, 3, 0).text.isEmpty());
    // Only the start is compared; what follows the query date is left open.
    EXPECT_TRUE(cellAt(book, 4, 0).text.startsWith(QStringLiteral("商品：A0001 紅茶 · 查詢：2008/03/31"))) << cellAt(book, 4, 0).text.toStdString();
    EXPECT_EQ(cellAt(book, 5, 0).text, QStringLiteral("篩選：2008 起 · 2 / 3 筆"));
    // The opening 10 at 2 make 20 and the receipt's 10 at 4 make 40, so 20 pieces worth 60 stand
    // at an average of 3. Whole values read back as int even under "0.000": the decimals live in
    // the format, not in the value.
    const Cell expected[] = {
        {"進貨", "str", "General"}, {"2008/03/01", "datetime", "yyyy/mm/dd"}, {"080301-090000 000", "str", "General"},
        {"10", "int", "0"},         {"40", "int", "0"},               {"3", "int", "0.000"},
        {"20", "int", "0"},         {"60", "int", "0.000"},
    };
    for (int c = 0; c < 8; ++c) {
        SCOPED_TRACE(c);
        const Cell got = cellAt(book, 1, c);
        EXPECT_EQ(got.text, expected[c].text);
        EXPECT_EQ(got.kind, expected[c].kind);
        EXPECT_EQ(got.format, expected[c].format);
    }
    // The sale of 5 goes out as a negative quantity.
    EXPECT_EQ(cellAt(book, 2, 3).text, QStringLiteral("-5"));
}

TEST(ExcelExport, TypedOverCellsAreFilledInItalicsAndSaidUnderTheRows) {
    WindowFixture f;
    f.database.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PSALE_PRICE, STD_COST, BEFORE_QTY, FIRST_COST) "
                    "VALUES ('A0001', '紅茶', 50, 30, 0, 1)");
    f.database.exec("INSERT INTO SAL_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, V_PRICE) "
                    "VALUES ('S1', '2008/03/02', '銷貨', '080302-090000 000', 'A0001', 5, 45)");
    ui::FormOrlimar& w = f.openWithKey();
    w.PageControl1->setCurrentIndex(5);
    w.SpeedButton3Click();
    grids::DataGrid& grid = *w.DBGrid1;
    const int quantity = columnTitled(grid, "數量");
    ASSERT_GE(quantity, 0);
    // Goes through the model as an edit would, replacing the planted 5; the sheet must carry the
    // 7.
    ASSERT_TRUE(grid.model()->setData(grid.model()->index(0, quantity), QStringLiteral("7")));
    testsupport::TempDir folder;
    const QJsonObject book = readWorkbook(exportExcel(&grid, folder, QStringLiteral("typed.xlsx")));
    const int c = columnTitled(book, QStringLiteral("數量"));
    ASSERT_GE(c, 0);
    // The raw array, because Cell drops the fill and the italics.
    const QJsonArray cell = book[QStringLiteral("rows")].toArray()[1].toArray()[c].toArray();
    EXPECT_EQ(cell[0].toDouble(), 7);
    // Alpha first, then red, green and blue.
    EXPECT_EQ(cell[3].toString(), QStringLiteral("FFFFECB3"));  // the grid's tint
    EXPECT_TRUE(cell[4].toBool());
    const QJsonArray rows = book[QStringLiteral("rows")].toArray();
    EXPECT_TRUE(cellAt(book, int(rows.size()) - 1, 0).text.startsWith(QStringLiteral("含手動修改的值 1 格")));

    // The remark column, a hundred bytes wide in the grid, is as wide as its
    // title and cells need in the sheet.
    const QJsonArray widths = book[QStringLiteral("widths")].toArray();
    const int remark = columnTitled(book, QStringLiteral("備註"));
    ASSERT_GE(remark, 0);
    // The grid measures in pixels and the sheet in characters, so each has its own bound. The
    // lower bound of 4 leaves room for the title's two double-width characters.
    EXPECT_GT(grid.columnWidth(columnTitled(grid, "備註")), 500);
    EXPECT_LT(widths[remark].toDouble(), 20) << widths[remark].toDouble();
    EXPECT_GE(widths[remark].toDouble(), 4);
}

TEST(ExcelExport, FileThatCannotBeWrittenIsReportedAndNothingIsLeft) {
    grids::StringGrid grid(2, 3);
    // Column first, then row: the title and one month go into the first column.
    grid.setCell(0, 0, QStringLiteral("月份"));
    grid.setCell(0, 1, QStringLiteral("2008/01"));
    testsupport::TempDir folder;
    // The subfolder is never created, so the file cannot be opened for writing.
    const QString path = folder.file(QStringLiteral("no-such-folder/months.xlsx"));
    grids::exporterOf(&grid)->setAskFileName([path](QWidget*) { return path; });
    std::vector<QString> shown;
    // Collects messages in place of the error display, so the test can count them and no box waits
    // for an answer.
    grids::exporterOf(&grid)->setShowError([&](QWidget*, const QString& m) { shown.push_back(m); });
    EXPECT_FALSE(grids::exporterOf(&grid)->exportExcel());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("months.xlsx")));
    EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
