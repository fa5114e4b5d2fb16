// orlimar-report, run as the clerk runs it, prints every inquiry exactly as
// the window shows it: the same titles, the same shown columns, the same cell
// texts, under the same settings; its exit code tells success, a failure of
// the database (in the error box's words) and a wrong command line apart.
#include "grids/data_grid.h"
#include "grids/lookup_combo.h"
#include "grids/string_grid.h"
#include "report/inquiry_report.h"
#include "every_table_rows.h"
#include "printed_tables.h"
#include "report_process.h"
#include "support/settings_folder.h"
#include "window_fixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>

// Runs orlimar-report as a separate process, performs the same inquiry in the window over the same
// planted database, and brings both results to lists of Table for comparison. everyInquiry pairs
// the arguments of an inquiry with a function that carries it out in the window; the shown
// overloads read the grids, and reportArguments builds the command line. A test that needs both
// sides collects the report's output first and calls f.open afterwards. The later tests cover JSON
// and text layout, several inquiries in one run, and the exit codes. PrintTo lets gtest print a
// QString readably in a failure message.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// The columns the user sees: not hidden and not of width 0.
Table shown(const grids::DataGrid& grid) {
    Table t;
    // The visible column numbers are gathered once, so titles and cells are picked by the same
    // list and stay in step.
    std::vector<int> columns;
    for (int c = 0; c < grid.columnCount(); ++c)
        if (grid.isColumnVisible(c) && grid.columnWidth(c) > 0) columns.push_back(c);
    for (int c : columns) t.titles << grid.columnTitle(c);
    // A grid without rows still yields its titles, with an empty rows list.
    for (int r = 0; r < grid.model()->rowCount(); ++r) {
        QStringList row;
        for (int c : columns) row << grid.cellText(r, c);
        t.rows.push_back(row);
    }
    return t;
}

// Row 0 supplies the titles and lastRow is the last row read, itself included, so the caller
// decides which closing rows to leave out. A lastRow of 0 gives titles alone. Note that cell takes
// the column first, while DataGrid's cellText above takes the row first.
Table shown(const grids::StringGrid& grid, int lastRow) {
    Table t;
    for (int c = 0; c < grid.colCount(); ++c) t.titles << grid.cell(c, 0);
    for (int r = 1; r <= lastRow; ++r) {
        QStringList row;
        for (int c = 0; c < grid.colCount(); ++c) row << grid.cell(c, r);
        t.rows.push_back(row);
    }
    return t;
}

// How the window shows one inquiry: the report's arguments after the
// product, and the window's road to the same tables.
struct Inquiry {
    // Shown in failure traces, and also compared by text to single out the summary, so renaming
    // that label changes what the cost-control case checks.
    const char* label;
    QStringList arguments;
    // Returns a list because store-sales shows two tables. Calling it works the window's controls
    // and leaves their state behind for the next inquiry.
    std::function<std::vector<Table>(ui::FormOrlimar&)> inWindow;
};

// The click carries no argument saying which inquiry is meant, so the tab has to be made current
// first. The single table is wrapped in a list to suit inWindow.
std::vector<Table> onTab(ui::FormOrlimar& w, int tab, grids::DataGrid* grid) {
    w.PageControl1->setCurrentIndex(tab);
    w.SpeedButton1Click();
    return {shown(*grid)};
}

// The entries are run in this order in one window, so an entry may rely on what an earlier one
// left selected.
std::vector<Inquiry> everyInquiry(const QDate& today) {
    const QString year = QString::number(today.year());
    // For 7 March 2024 this gives 2024/03, with the leading zero that --month demands.
    const QString month = today.toString(QStringLiteral("yyyy/MM"));
    // The functions returned below outlive this call, so they hold copies of this lambda, year and
    // month; references to these locals would dangle.
    auto storeSales = [](ui::FormOrlimar& w, bool oneWarehouse) {
        if (oneWarehouse) {
            // This branch does not choose a tab: the plain store-sales entry stands before it in
            // the list and has already made tab 2 current.
            w.wwDBLookupCombo1->setText(QStringLiteral("W01"));
            w.SpeedButton6Click();
        } else {
            w.PageControl1->setCurrentIndex(2);
            w.SpeedButton1Click();
        }
        Table figures;
        // Nine edit boxes are read three to a row, with the row's name put in front, hence the
        // empty first title. This table stands before the grid because the comparison is by order
        // and the report must print the figures first.
        figures.titles = QStringList{QString(), "數量", "金額", "均單價"};
        figures.rows = {QStringList{"今日銷售", w.Edit3->text(), w.Edit4->text(), w.Edit5->text()},
                        QStringList{"本月銷售", w.Edit6->text(), w.Edit7->text(), w.Edit8->text()},
                        QStringList{"90天銷售", w.Edit9->text(), w.Edit10->text(), w.Edit11->text()}};
        return std::vector<Table>{figures, shown(*w.zebdbgrid3)};
    };
    return {
        {"name", {"name"},
         [](ui::FormOrlimar& w) {
             // No button is pressed: the name is already in the box, looked up when the window
             // opened.
             return std::vector<Table>{Table{QStringList{"商品名稱"}, {QStringList{w.Edit2->text()}}}};
         }},
        {"receiving", {"receiving"}, [](ui::FormOrlimar& w) { return onTab(w, 0, w.zebdbgrid1); }},
        {"sales", {"sales"}, [](ui::FormOrlimar& w) { return onTab(w, 1, w.zebdbgrid2); }},
        {"store-sales", {"store-sales"}, [=](ui::FormOrlimar& w) { return storeSales(w, false); }},
        {"store-sales of one warehouse", {"store-sales", "--warehouse", "W01"},
         [=](ui::FormOrlimar& w) { return storeSales(w, true); }},
        {"requests", {"requests"}, [](ui::FormOrlimar& w) { return onTab(w, 3, w.zebdbgrid4); }},
        {"summary", {"summary"},
         [](ui::FormOrlimar& w) {
             w.SpeedButton2Click();
             // Rows count from 0, so minus 2 leaves the grid's final row out: of 10 rows, 1 to 8
             // are compared and row 9 is not. The yearly grids below use minus 1 and are read to
             // their end.
             return std::vector<Table>{shown(*w.StringGrid1, w.StringGrid1->rowCountCells() - 2)};
         }},
        {"ledger", {"ledger"},
         [](ui::FormOrlimar& w) {
             w.SpeedButton3Click();
             return std::vector<Table>{shown(*w.DBGrid1)};
         }},
        {"purchases", {"purchases"}, [](ui::FormOrlimar& w) { return onTab(w, 6, w.DBGrid2); }},
        {"transfers", {"transfers"}, [](ui::FormOrlimar& w) { return onTab(w, 7, w.zebdbgrid5); }},
        {"orders", {"orders"},
         [](ui::FormOrlimar& w) {
             w.SpeedButton5Click();
             return std::vector<Table>{shown(*w.DBGrid3)};
         }},
        {"yearly", {"yearly", "--year", year},
         [=](ui::FormOrlimar& w) {
             w.Edit_Year->setText(year);
             w.SpeedButton7Click();
             return std::vector<Table>{shown(*w.AdvStringGrid1, w.AdvStringGrid1->rowCountCells() - 1)};
         }},
        {"yearly by day", {"yearly", "--month", month},
         [=](ui::FormOrlimar& w) {
             // The yearly table is filled anew before a month in it is clicked, so this entry does
             // not depend on the one above having run.
             w.Edit_Year->setText(year);
             w.SpeedButton7Click();
             // The month's own number picks the cell, 6 for June, without any offset.
             w.AdvStringGrid1ClickCell(today.month(), 0);
             return std::vector<Table>{shown(*w.AdvStringGrid2, w.AdvStringGrid2->rowCountCells() - 1)};
         }},
    };
}

// The inquiry comes last because its list may carry options of its own: store-sales, --warehouse,
// W01 lands whole after the product A0001.
QStringList reportArguments(const WindowFixture& f, const QString& format, const QStringList& inquiry) {
    return QStringList{"--settings", f.settings.path(), "--format", format, "A0001"} + inquiry;
}

class EveryInquiry : public ::testing::TestWithParam<int> {};  // the cost-control flag

TEST_P(EveryInquiry, CsvHoldsWhatTheWindowShowsCellForCell) {
    // The date is read once and shared by the window, the planted rows and the arguments, so these
    // agree even if midnight passes during the test.
    const QDate today = QDate::currentDate();
    WindowFixture f;
    f.today = today;
    // With parameter 0 no file is written here, so that case covers the setting being left out.
    // The write must precede both the report runs and the opening of the window.
    if (GetParam() != 0) f.settings.writeHalvernIni(QStringLiteral("[privite]\nCOST_CTRL=%1\n").arg(GetParam()));
    plantOneOfEach(f.database, today);
    const std::vector<Inquiry> inquiries = everyInquiry(today);

    // The report first: the window keeps its connection open while it lives.
    std::vector<ReportRun> runs;
    for (const Inquiry& in : inquiries) runs.push_back(runReport(reportArguments(f, "csv", in.arguments)));

    ui::FormOrlimar& w = f.open({"A0001"});
    // runs was filled in the order of inquiries, so the same index names the same inquiry in both.
    for (size_t i = 0; i < inquiries.size(); ++i) {
        SCOPED_TRACE(inquiries[i].label);
        // The label is a char pointer; wrapping both sides compares the texts, where a bare ==
        // would compare addresses.
        if (GetParam() != 0 && QLatin1String(inquiries[i].label) == QLatin1String("summary")) {
            // Withheld on both roads by the same rule: nothing printed, the
            // same words in the error box as on stderr.
            const QString withheld = QStringLiteral("成本管制中：不提供匯整資料");
            EXPECT_EQ(runs[i].exitCode, 1);
            EXPECT_TRUE(runs[i].out.isEmpty());
            EXPECT_TRUE(runs[i].err.contains(withheld)) << runs[i].err.toStdString();
            // Called only for the error it raises; the table it returns is of no interest.
            inquiries[i].inWindow(w);
            // An ASSERT, because the next line reads the first element.
            ASSERT_EQ(f.errors.size(), 1u);
            EXPECT_TRUE(f.errors[0].message.startsWith(withheld));
            // Column 0 of row 1 is the first cell under the titles; empty there means the grid was
            // not filled.
            EXPECT_EQ(w.StringGrid1->cell(0, 1), QString());
            // Emptied so that the check after the loop sees only errors nobody expected.
            f.errors.clear();
            continue;
        }
        ASSERT_EQ(runs[i].exitCode, 0) << runs[i].err.toStdString();
        const std::vector<Table> window = inquiries[i].inWindow(w);
        EXPECT_EQ(parseCsv(runs[i].out), window);
        // The last table is the one to test: for store-sales the first holds three rows whatever
        // the database contains, so its rows would prove nothing.
        EXPECT_FALSE(window.back().rows.empty());  // the case has rows to compare
    }
    EXPECT_TRUE(f.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(CostControl, EveryInquiry, ::testing::Values(0, 1));

TEST(Report, CostControlHidesThePricesOfReceivingAndLedger) {
    const QDate today = QDate::currentDate();
    WindowFixture f;
    plantOneOfEach(f.database, today);
    // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot stand in a lambda
    // that returns titles. Each call starts a new process, so a settings file written between two
    // calls counts for the second.
    auto titles = [&](const char* inquiry) {
        const ReportRun run = runReport(reportArguments(f, "csv", {inquiry}));
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return parseCsv(run.out).front().titles;
    };
    // Seeing the titles without the setting first gives the later checks their meaning; a title
    // spelt wrongly here would otherwise pass as hidden.
    EXPECT_TRUE(titles("receiving").contains(QStringLiteral("單價")));
    EXPECT_TRUE(titles("ledger").contains(QStringLiteral("進/銷價")));
    f.settings.writeHalvernIni(QStringLiteral("[privite]\nCOST_CTRL=1\n"));
    const QStringList receiving = titles("receiving");
    EXPECT_FALSE(receiving.contains(QStringLiteral("折前單價")));
    // A QStringList's contains matches whole entries, so this is a check of its own and is not
    // answered by the longer title that ends in the same characters.
    EXPECT_FALSE(receiving.contains(QStringLiteral("單價")));
    // Only the price columns go; the amount has to stay.
    EXPECT_TRUE(receiving.contains(QStringLiteral("金額")));
    EXPECT_FALSE(titles("ledger").contains(QStringLiteral("進/銷價")));
}

TEST(Report, JsonIsAnArrayOfRowsKeyedByTheTitles) {
    const QDate today = QDate::currentDate();
    WindowFixture f;
    f.today = today;
    plantOneOfEach(f.database, today);
    const ReportRun run = runReport(reportArguments(f, "json", {"ledger"}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    ASSERT_TRUE(json.isArray());

    ui::FormOrlimar& w = f.open({"A0001"});
    w.SpeedButton3Click();
    const Table window = shown(*w.DBGrid1);
    const QJsonArray rows = json.array();
    // Equal counts are required before the loop, which uses one index for both lists.
    ASSERT_EQ(rows.size(), qsizetype(window.rows.size()));
    ASSERT_GE(rows.size(), 3);
    QStringList sortedTitles = window.titles;
    sortedTitles.sort();  // an object's keys come sorted
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QJsonObject row = rows[r].toObject();
        // The keys are checked before the values because a key that is not there reads as an empty
        // string below and would match an empty cell. Two columns of the same title would also
        // show here, as they would share one key.
        EXPECT_EQ(row.keys(), sortedTitles);
        // toString gives an empty string for anything but a JSON string, so a figure written as a
        // JSON number fails unless its cell is empty.
        for (int c = 0; c < window.titles.size(); ++c)
            EXPECT_EQ(row.value(window.titles[c]).toString(), window.rows[size_t(r)][c]) << window.titles[c].toStdString();
    }
}

// Columns a character takes on a terminal, for the texts of these tests:
// ASCII one, the Chinese characters two.
int terminalColumns(const QString& text) {
    // Counts UTF-16 units: 紅茶 gives 4, A0001 gives 5, and the two together 9.
    int n = 0;
    for (const QChar c : text) n += c.unicode() >= 0x2E80 ? 2 : 1;
    return n;
}

TEST(Report, TextAlignsColumnsHoldingChineseAndLatinTexts) {
    const QDate today = QDate::currentDate();
    WindowFixture f;
    f.today = today;
    plantOneOfEach(f.database, today);
    // A second sale with a long quantity, a short amount and a Latin remark makes cell widths
    // differ between lines, so a column that is not padded shifts.
    f.database.exec("INSERT INTO SAL_MASTER (MASTERBILLID, AGREE) VALUES ('S002', 'Y')");
    f.database.exec("INSERT INTO SAL_SUB (MASTERBILLID, BILL_DATE, FLAG, CUST_ID, PROD_ID, V_QTY, AMT, REMARK) "
                    "VALUES ('S002', '2008/01/02', 'SALE', 'C01', 'A0001', 1234, 5, 'abc')");
    const ReportRun run = runReport(reportArguments(f, "text", {"sales"}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    ui::FormOrlimar& w = f.open({"A0001"});
    const Table window = onTab(w, 1, w.zebdbgrid2).front();
    std::vector<QStringList> lines = {window.titles};
    lines.insert(lines.end(), window.rows.begin(), window.rows.end());
    const QStringList printed = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Besides guarding the index, this allows no printed line other than titles and rows, such as
    // a rule between them.
    ASSERT_EQ(printed.size(), qsizetype(lines.size()));
    // Where each cell starts, in terminal columns: the same on every line.
    std::vector<int> starts(size_t(window.titles.size()), -1);
    for (size_t l = 0; l < lines.size(); ++l) {
        SCOPED_TRACE(printed[qsizetype(l)].toStdString());
        qsizetype from = 0;
        for (int c = 0; c < lines[l].size(); ++c) {
            const QString& cell = lines[l][c];
            // An empty cell has no text to find; the search position stays where the previous cell
            // ended.
            if (cell.isEmpty()) continue;
            // Searching onward from the previous cell keeps a text that occurs in two columns from
            // being found twice in the first.
            const qsizetype at = printed[qsizetype(l)].indexOf(cell, from);
            ASSERT_GE(at, 0) << cell.toStdString();
            // Position is measured in terminal columns, not characters: after 紅茶 and two spaces
            // the index is 4 but the column is 6.
            const int column = terminalColumns(printed[qsizetype(l)].left(at));
            // The first line with text in this column sets the start, with -1 meaning none seen
            // yet; later lines are held to it.
            if (starts[size_t(c)] < 0) starts[size_t(c)] = column;
            EXPECT_EQ(column, starts[size_t(c)]) << window.titles[c].toStdString();
            from = at + cell.size();
        }
    }
}

TEST(Report, SeveralProductsAndEveryInquiryRunOverOneConnectionAndAFailureStopsOnlyItsRun) {
    const QDate today = QDate::currentDate();
    WindowFixture f;
    plantOneOfEach(f.database, today);
    f.database.exec("DROP TABLE ORDER_SUB");  // the orders inquiry fails, the others do not
    // Others may not read the file now, so no warning about it reaches stderr, where the texts are
    // compared exactly below.
    QFile::setPermissions(f.settings.path() + QStringLiteral("/connections.ini"), QFile::ReadOwner | QFile::WriteOwner);
    const QStringList settings = {"--settings", f.settings.path(), "--format", "csv"};
    const QStringList products = {"A0001", "NOSUCH"};

    // Every run as it prints alone, headed and parted by an empty line; the
    // failures' messages on stderr, in the same order.
    QString expected;
    QString expectedErrors;
    // The products form the outer loop, so the combined run must finish one product before
    // starting the next.
    for (const QString& product : products) {
        for (const QString& inquiry : report::inquiryNames()) {
            const QString heading = product + QLatin1Char(' ') + inquiry;
            const ReportRun alone = runReport(settings + QStringList{product, inquiry});
            if (alone.exitCode != 0) {
                // The lone run's message brings its own line end, so only the heading is put in
                // front.
                expectedErrors += heading + QStringLiteral(": ") + alone.err;
                continue;
            }
            // The empty line goes before a block, not after it, and the first block gets none. A
            // failed run adds nothing here, so it leaves no double gap.
            expected += (expected.isEmpty() ? QString() : QStringLiteral("\n")) + QStringLiteral("== ") + heading +
                        QLatin1Char('\n') + alone.out;
        }
    }
    const ReportRun all = runReport(settings + products + QStringList{"all"});
    EXPECT_EQ(all.exitCode, 1);
    EXPECT_EQ(all.out, expected);
    EXPECT_EQ(all.err, expectedErrors);
    // The expected texts come from the program itself, so these checks make sure that orders
    // really failed over the dropped table and that yearly was printed all the same.
    EXPECT_TRUE(expectedErrors.contains(QStringLiteral("A0001 orders: "))) << expectedErrors.toStdString();
    EXPECT_TRUE(expectedErrors.contains(QStringLiteral("ORDER_SUB"))) << expectedErrors.toStdString();
    EXPECT_TRUE(expected.contains(QStringLiteral("== A0001 yearly\n")));

    // Repeated: the same again, after an empty line.
    const ReportRun once = runReport(settings + QStringList{"A0001", "ledger"});
    const ReportRun twice = runReport(settings + QStringList{"--repeat", "2", "A0001", "ledger"});
    EXPECT_EQ(twice.exitCode, 0) << twice.err.toStdString();
    // A lone run prints no heading, but a repeated one does, even for a single product and
    // inquiry.
    const QString run = QStringLiteral("== A0001 ledger\n") + once.out;
    EXPECT_EQ(twice.out, run + QLatin1Char('\n') + run);

    // JSON: an array of runs, each with its result or its error.
    const ReportRun json = runReport(QStringList{"--settings", f.settings.path(), "--format", "json", "A0001", "all"});
    const QJsonArray runs = QJsonDocument::fromJson(json.out.toUtf8()).array();
    // The failed inquiry keeps its place in the array, so the index below serves for the names
    // too.
    ASSERT_EQ(runs.size(), report::inquiryNames().size());
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const QJsonObject r = runs[i].toObject();
        const QString inquiry = report::inquiryNames()[i];
        EXPECT_EQ(r.value("product").toString(), QStringLiteral("A0001"));
        EXPECT_EQ(r.value("inquiry").toString(), inquiry);
        const ReportRun alone = runReport(QStringList{"--settings", f.settings.path(), "--format", "json", "A0001", inquiry});
        if (alone.exitCode == 0) {
            const QJsonDocument single = QJsonDocument::fromJson(alone.out.toUtf8());
            // A result may be an array or an object; both are wrapped as QJsonValue to compare
            // with the member.
            EXPECT_EQ(single.isArray() ? QJsonValue(single.array()) : QJsonValue(single.object()), r.value("result"))
                << inquiry.toStdString();
        } else {
            // The JSON error holds the message without the line end that stderr adds.
            EXPECT_EQ(r.value("error").toString() + QLatin1Char('\n'), alone.err) << inquiry.toStdString();
        }
    }
}

struct Failure {
    const char* label;
    QString database;
};

TEST(Report, DatabaseFailureExitsWithOneAndTheErrorBoxMessageButNeverThePassword) {
    // Unusual enough that finding it in the output cannot be chance.
    const QString password = QStringLiteral("Zq7-never-shown-Kp4");
    testsupport::TempDir nowhere;
    const Failure failures[] = {
        {"missing file", nowhere.file(QStringLiteral("no-such.fdb"))},
        {"nobody listening", QStringLiteral("127.0.0.1/1:") + nowhere.file(QStringLiteral("no-such.fdb"))},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.label);
        // A new fixture for each failure keeps one window's errors out of the next case.
        WindowFixture f;
        f.settings.writeConnections(failure.database, password);
        const ReportRun run = runReport(reportArguments(f, "csv", {"ledger"}));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_FALSE(run.out.contains(password));
        EXPECT_FALSE(run.err.contains(password)) << run.err.toStdString();

        // Every inquiry asked for: the first meets the failure, and the
        // others are not tried against the same server again.
        const ReportRun all = runReport(reportArguments(f, "csv", {"all"}));
        EXPECT_EQ(all.exitCode, 1);
        EXPECT_TRUE(all.out.isEmpty()) << all.out.toStdString();
        EXPECT_TRUE(all.err.contains(QStringLiteral("A0001 name: "))) << all.err.toStdString();
        EXPECT_FALSE(all.err.contains(QStringLiteral("A0001 receiving"))) << all.err.toStdString();

        f.open({"A0001"});  // the name look-up at start meets the same failure
        ASSERT_FALSE(f.errors.empty());
        // Only the end is compared, since other lines, such as a warning about the file's
        // permissions, may come before the message.
        EXPECT_TRUE(run.err.endsWith(f.errors.front().message + QLatin1Char('\n')))
            << run.err.toStdString() << "\nwindow: " << f.errors.front().message.toStdString();
    }
}

TEST(Report, WrongCommandLineExitsWithTwoAndTheUsage) {
    WindowFixture f;
    const QStringList settings = {"--settings", f.settings.path()};
    const std::vector<QStringList> wrong = {
        {"A0001", "no-such-inquiry"},
        {"ledger"},  // no product
        {},
        {"A0001", "ledger", "extra"},
        {"--format", "xml", "A0001", "ledger"},
        {"--bogus", "A0001", "ledger"},
        {"A0001", "ledger", "--year"},  // an option without its value
        {"--repeat", "0", "A0001", "ledger"},
        {"--repeat", "many", "A0001", "ledger"},
    };
    for (const QStringList& arguments : wrong) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        // The settings go first, so a list that ends in a bare option leaves it last, with nothing
        // after it to be taken as its value.
        const ReportRun run = runReport(settings + arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty());
        // Starting with the usage also rules out any other message before it.
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("usage: orlimar-report"))) << run.err.toStdString();
    }
}

TEST(Report, AMonthThatDoesNotExistIsAWrongCommandLineSaidInChinese) {
    WindowFixture f;
    struct Case {
        const char* month;
        const char* said;
    };
    // The first two have the right form but a number outside 01 to 12; the last two have the wrong
    // form, a dash or a single digit. Each kind has its own sentence.
    const Case cases[] = {
        {"2008/13", "沒有 2008/13 這個月份：月份是 01 到 12"},
        {"2008/00", "沒有 2008/00 這個月份：月份是 01 到 12"},
        {"2008-06", "月份須寫成 YYYY/MM，例如 2026/06：2008-06"},
        {"2008/6", "月份須寫成 YYYY/MM，例如 2026/06：2008/6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month);
        const ReportRun run = runReport({"--settings", f.settings.path(), "--month", c.month, "A0001", "yearly"});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("orlimar-report: ") + QString::fromUtf8(c.said) + QLatin1Char('\n')))
            << run.err.toStdString();
    }
    // 12 is the highest month accepted, and the month after it falls in another year. This test
    // plants no rows, so the line for the 31st shows that days are listed without sales.
    const ReportRun december = runReport({"--settings", f.settings.path(), "--month", "2008/12", "A0001", "yearly"});
    EXPECT_EQ(december.exitCode, 0) << december.err.toStdString();
    EXPECT_TRUE(december.out.contains(QStringLiteral("2008/12/31"))) << december.out.toStdString();
}

TEST(Report, WithoutTheSettingsDatasetOnlyTheSummaryFailsWithTheWindowsMessage) {
    const QDate today = QDate::currentDate();
    WindowFixture f;
    plantOneOfEach(f.database, today);
    f.settings.removeFile(QStringLiteral("Halvern.Dat"));
    // Keeps the permissions warning off stderr, which must be empty for receiving and match
    // exactly for the summary.
    makeConnectionsPrivate(f.settings.path());

    const ReportRun receiving = runReport(reportArguments(f, "csv", {"receiving"}));
    EXPECT_EQ(receiving.exitCode, 0) << receiving.err.toStdString();
    EXPECT_TRUE(receiving.err.isEmpty()) << receiving.err.toStdString();
    const std::vector<Table> printed = parseCsv(receiving.out);
    ASSERT_EQ(printed.size(), 1u);
    ASSERT_EQ(printed[0].rows.size(), 1u);
    EXPECT_EQ(printed[0].rows[0][1], QStringLiteral("R001"));

    const ReportRun summary = runReport(reportArguments(f, "csv", {"summary"}));
    const ReportRun all = runReport(reportArguments(f, "csv", {"all"}));

    // The window meets the missing file at start-up and says so in the error box.
    f.open({"A0001"});
    ASSERT_EQ(f.errors.size(), 1u);
    const QString message = f.errors[0].message;
    EXPECT_TRUE(message.contains(QStringLiteral("Halvern.Dat"))) << message.toStdString();

    EXPECT_EQ(summary.exitCode, 1);
    EXPECT_TRUE(summary.out.isEmpty()) << summary.out.toStdString();
    EXPECT_EQ(summary.err, message + QLatin1Char('\n'));

    EXPECT_EQ(all.exitCode, 1);
    EXPECT_EQ(all.err, QStringLiteral("A0001 summary: ") + message + QLatin1Char('\n'));
    for (const QString& inquiry : report::inquiryNames()) {
        SCOPED_TRACE(inquiry.toStdString());
        // Comparing two truth values checks both directions: the heading must be there for the
        // other inquiries and absent for the summary.
        EXPECT_EQ(all.out.contains(QStringLiteral("== A0001 ") + inquiry + QLatin1Char('\n')),
                  inquiry != QLatin1String("summary"));
    }
}

}  // namespace
