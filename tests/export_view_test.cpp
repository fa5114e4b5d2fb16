// The server's exports of what the page's grid shows: the rows its filter
// keeps, in the order of the column it sorts by, with the filter said under
// the product — taken apart from the address, then through a real server.
#include "catalogue_fixture.h"
#include "every_table_rows.h"
#include "printed_tables.h"
#include "report_process.h"
#include "support/https_client.h"
#include "support/server_process.h"

#include "server/export_view.h"
#include "server/inquiry_answer.h"

#include <QFile>
#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using server::ExportView;
using testsupport::ServerProcess;

// A grid as the page shows one: a date, a kind and a quantity (one empty).
server::ShownTable sampleTable() {
    // Static, so the rows outlive this call: the returned table holds only a function that reads
    // them, and a local list would be gone by the time a test asks for a cell.
    static const std::vector<QStringList> rows = {
        {"2008/03/05", "進貨", "10"}, {"2008/02/20", "銷貨", "2"}, {"2009/01/15", "進貨", "25"},
        {"", "調整", ""},             {"2008/03/28", "進貨", "3.5"},
    };
    server::ShownTable t;
    t.titles = {"日期", "單別", "數量"};
    t.types = {"date", "text", "number"};
    t.widths = {-1, -1, -1};
    t.rows = int(rows.size());
    // Row first, then column, with no range check: a caller has to stay below t.rows and the three
    // titles.
    t.cell = [](int r, int c) { return rows[size_t(r)][c]; };
    return t;
}

// A sort of -1 leaves the rows in the grid's own order. The texts go in as typed, blanks and odd
// date forms included, so that the code under test has to tidy them.
ExportView viewOf(const char* text, const char* from, const char* to, int sort = -1, bool descending = false) {
    ExportView v;
    v.criteria = {QString::fromUtf8(text), QString::fromUtf8(from), QString::fromUtf8(to)};
    v.sortColumn = sort;
    v.descending = descending;
    return v;
}

// What one view should give: rows holds row numbers of sampleTable in the order expected, not cell
// values, and line is the filter text, empty when no filter takes effect.
struct ViewCase {
    const char* label;
    ExportView view;
    std::vector<int> rows;
    const char* line;
};

}  // namespace

// Each view goes through shownRows, and the count of what is left goes on to filterLine. In the
// month case 097 is 97 + 1911 = 2008, so the range runs from 2008/03 to 2008/03/31 and keeps rows
// 0 and 4; row 3 has no date and drops out as soon as a bound is set.
TEST(ExportView, KeepsAndOrdersTheRowsAsThePageShowsThem) {
    // The quantities tell a sort by number from one by text: as texts "10" would come before "2",
    // while the numbers run empty, 2, 3.5, 10, 25, which is rows 3, 1, 4, 0, 2.
    const std::vector<ViewCase> cases = {
        {"nothing chosen: the inquiry's rows and order", viewOf("", "", ""), {0, 1, 2, 3, 4}, ""},
        {"numbers up, the empty cell first", viewOf("", "", "", 2), {3, 1, 4, 0, 2}, ""},
        {"numbers down, the empty cell last", viewOf("", "", "", 2, true), {2, 0, 4, 1, 3}, ""},
        {"dates as texts", viewOf("", "", "", 0), {3, 1, 0, 4, 2}, ""},
        {"a column the grid lacks leaves the order", viewOf("", "", "", 7), {0, 1, 2, 3, 4}, ""},
        {"a text in any cell", viewOf("進貨", "", ""), {0, 2, 4}, "篩選：進貨 · 3 / 5 筆"},
        {"filtered and sorted", viewOf(" 進貨 ", "", "", 2, true), {2, 0, 4}, "篩選：進貨 · 3 / 5 筆"},
        {"a month to a Republic-of-China day", viewOf("", "2008/3", "097/03/31"), {0, 4}, "篩選：2008/03–2008/03/31 · 2 / 5 筆"},
        {"from a year on", viewOf("", "2009", ""), {2}, "篩選：2009 起 · 1 / 5 筆"},
        {"a date box that holds no date bounds nothing", viewOf("", "not a date", ""), {0, 1, 2, 3, 4}, ""},
    };
    const server::ShownTable table = sampleTable();
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<int> rows = server::shownRows(table, c.view);
        EXPECT_EQ(rows, c.rows);
        // The total is the table's full row count, so three kept rows read "3 / 5". A sort alone
        // drops no row and gives an empty line.
        EXPECT_EQ(server::filterLine(c.view, int(rows.size()), table.rows), QString::fromUtf8(c.line));
    }
}

// takeExportView changes the target it is given: the view's options leave the query and the
// inquiry's own stay, which is why product alone is left at the end.
TEST(ExportView, IsTakenOutOfTheAddressLeavingTheInquirysOptions) {
    // The escapes are the UTF-8 bytes of 進貨 and the slash of 2008/3, so the checks below also show
    // that the values arrive decoded.
    auto target = server::parseTarget("/api/export/sales.csv?product=A0001&filter=%E9%80%B2%E8%B2%A8&from=2008%2F3&sort=2&desc=1");
    ASSERT_TRUE(target);
    const server::TakenView taken = server::takeExportView(*target);
    EXPECT_TRUE(taken.error.isEmpty());
    EXPECT_EQ(taken.view.criteria.text, QStringLiteral("進貨"));
    EXPECT_EQ(taken.view.criteria.fromDate, QStringLiteral("2008/3"));
    EXPECT_EQ(taken.view.sortColumn, 2);
    EXPECT_TRUE(taken.view.descending);
    ASSERT_EQ(target->query.size(), 1u);
    EXPECT_EQ(target->query[0].first, QStringLiteral("product"));
    // A sort that is no number, a negative one, and an option given twice. The -1 that means "no
    // sort" inside a view is refused when an address spells it out.
    for (const char* bad : {"/api/export/sales.csv?product=A0001&sort=x", "/api/export/sales.csv?product=A0001&sort=-1",
                            "/api/export/sales.csv?product=A0001&filter=a&filter=b"}) {
        SCOPED_TRACE(bad);
        auto t = server::parseTarget(bad);
        // The address itself has to parse, so that the refusal below can come only from
        // takeExportView.
        ASSERT_TRUE(t);
        EXPECT_FALSE(server::takeExportView(*t).error.isEmpty());
    }
}

namespace {

// Writes the bytes to a temporary file and returns what pdftotext prints for it. If the tool is
// not installed the text is empty, and a search in it fails.
QString textOfPdf(const std::string& bytes) {
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("export.pdf"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes.data(), qint64(bytes.size()));
    // Closed before the tool starts: bytes still in the file's buffer would be missing from what
    // it reads.
    f.close();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

// The ledger filtered to one kind and sorted down by a number: the CSV holds
// those rows in that order, the PDF says the filter, a bad sort is refused.
TEST(ExportViewServer, TheFilesHoldTheFilteredRowsInTheSortedOrder) {
    CatalogueFixture f;
    plantOneOfEach(f.database, QDate::currentDate());
    makeConnectionsPrivate(f.settings.path());
    ServerProcess server(f.settings.path());
    auto manager = server.manager();
    // The unfiltered inquiry is the yardstick: the expected rows are worked out from this answer,
    // not written down here.
    const std::vector<Table> answer = parseAnswerTables(manager.get("/api/inquiry/ledger?product=A0001").body);
    ASSERT_EQ(answer.size(), 1u);
    const Table& all = answer[0];
    ASSERT_GT(all.rows.size(), 3u);
    // The kind of the second row, and the first column of numbers.
    const int kind = int(all.titles.indexOf(QStringLiteral("單別")));
    // indexOf gives -1 for a missing title, which must not be used as an index below.
    ASSERT_GE(kind, 0);
    const QString chosen = all.rows[1][kind];
    std::vector<QStringList> want;
    // The cells are joined with a control character, so a match cannot run from the end of one
    // cell into the start of the next.
    for (const QStringList& r : all.rows)
        if (r.join(QChar(0x1f)).contains(chosen)) want.push_back(r);
    // At least one row has to fall out, or an export that ignored the filter would pass too.
    ASSERT_LT(want.size(), all.rows.size());
    std::reverse(want.begin(), want.end());  // 序 down: the inquiry's order reversed

    // One query serves both files, so the CSV and the PDF are asked for the same view. The Chinese
    // text has to be percent-encoded to travel in an address.
    const std::string query = "?product=A0001&filter=" + QUrl::toPercentEncoding(chosen).toStdString() + "&sort=0&desc=1";
    const testsupport::HttpAnswer csv = manager.get("/api/export/ledger.csv" + query);
    ASSERT_EQ(csv.status, 200) << csv.body;
    // The byte order mark is taken off first; left on, it would stick to the first title and spoil
    // the comparison.
    const std::vector<Table> file = parseCsv(QString::fromUtf8(csv.body).remove(QChar(0xfeff)));
    ASSERT_EQ(file.size(), 1u);
    EXPECT_EQ(file[0].titles, all.titles);
    EXPECT_EQ(file[0].rows, want);

    const testsupport::HttpAnswer pdf = manager.get("/api/export/ledger.pdf" + query);
    ASSERT_EQ(pdf.status, 200);
    const QString line = QStringLiteral("篩選：%1 · %2 / %3 筆").arg(chosen).arg(want.size()).arg(all.rows.size());
    EXPECT_TRUE(textOfPdf(pdf.body).contains(line)) << textOfPdf(pdf.body).toStdString();

    EXPECT_EQ(manager.get("/api/export/ledger.csv?product=A0001&sort=first").status, 400);
    EXPECT_EQ(manager.get("/api/inquiry/ledger?product=A0001&sort=0").status, 400);  // the JSON answer takes no view
}
