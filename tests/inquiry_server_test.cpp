// orlimar-server as a shop runs it, through real HTTPS to a real server
// process on the suite's databases: every inquiry answers as the report
// prints it, a clerk's account receives nothing cost control hides, sign-ins
// are throttled and sessions end, a client gone or a database gone never
// holds a session, and bad input gets a JSON error in Chinese.
#include "catalogue_fixture.h"
#include "every_table_rows.h"
#include "printed_tables.h"
#include "report_process.h"
#include "support/https_client.h"
#include "support/server_process.h"
#include "support/shop_certificate.h"

#include "inquiries/store_sales.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <gtest/gtest.h>
#include <zlib.h>

#include <future>
#include <map>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::HttpAnswer;
using testsupport::HttpsClient;
using testsupport::ServerProcess;

// One inquiry as the report's command line and the server's address ask for it.
struct Asked {
    // The name as it stands in the server's address, and what the tests compare with "summary" or
    // "ledger" to pick out special cases. It is not unique: store-sales, purchases, orders and
    // yearly each stand in two rows that differ in their options, so traces use the whole target
    // instead.
    const char* label;
    // Starts with the inquiry's own name, since reportTables appends this list directly after
    // A0001.
    QStringList reportArguments;  // after the product
    // Either empty or starting with "&", because inquiryTarget has already written
    // "?product=A0001" before it. It must hold the same options as reportArguments, or the two
    // answers compared are answers to different questions.
    std::string query;            // after product=A0001
};

// The date is handed in rather than read here, so the year and month asked for belong to the same
// day the fixture planted its rows with. The month goes to the report as it is, say 2026/08, and
// to the server percent-encoded as 2026%2F08, because its slash is data in the query. A new
// inquiry or option added here is taken up by each test that loops over this list.
std::vector<Asked> everyInquiry(const QDate& today) {
    const std::string year = std::to_string(today.year());
    const QString month = today.toString(QStringLiteral("yyyy/MM"));
    return {
        {"name", {"name"}, ""},
        {"receiving", {"receiving"}, ""},
        {"sales", {"sales"}, ""},
        {"store-sales", {"store-sales"}, ""},
        {"store-sales", {"store-sales", "--warehouse", "W01"}, "&warehouse=W01"},
        {"requests", {"requests"}, ""},
        {"summary", {"summary"}, ""},
        {"ledger", {"ledger"}, ""},
        {"purchases", {"purchases"}, ""},
        {"purchases", {"purchases", "--all"}, "&all=1"},
        {"transfers", {"transfers"}, ""},
        {"orders", {"orders"}, ""},
        {"orders", {"orders", "--all"}, "&all=1"},
        {"yearly", {"yearly", "--year", QString::fromStdString(year)}, "&year=" + year},
        {"yearly", {"yearly", "--month", month}, "&month=" + QUrl::toPercentEncoding(month).toStdString()},
    };
}

// With the defaults this gives the JSON address. With "export" and ".csv" the yearly row becomes
// /api/export/yearly.csv?product=A0001&year=2026: the suffix belongs to the path and comes before
// the query.
std::string inquiryTarget(const Asked& a, const char* kind = "inquiry", const char* suffix = "") {
    return std::string("/api/") + kind + "/" + a.label + suffix + "?product=A0001" + a.query;
}

// Starts the report as a process of its own on each call, so it reads the settings folder as it is
// at that moment. Tests rely on this: they rewrite the settings after their server has started and
// so get the cost-controlled report beside a server that still runs without it. A failed run is
// noted with its error text and the comparison then goes on with whatever was printed.
std::vector<Table> reportTables(const QString& settingsDir, const Asked& a) {
    const ReportRun run = runReport(QStringList{"--settings", settingsDir, "--format", "csv", "A0001"} + a.reportArguments);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return parseCsv(run.out);
}

// A body that is no JSON object, or one without a text under "error", gives an empty string.
// Together with hasChinese, which is false for an empty text, one check therefore covers both the
// form of the answer and its language.
QString errorOf(const HttpAnswer& a) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(a.body)).object().value("error").toString();
}

// One character from U+4E00 to U+9FFF, the main block of Chinese ideographs, is enough. Full-width
// punctuation such as U+FF0C lies outside the range, so a message of Latin words with Chinese
// commas does not count.
bool hasChinese(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
    return false;
}

// Titles are left out and equal texts fall together, so set arithmetic on the result works by text
// and not by place. A cost of 10 that also appears as a quantity in the other table is not counted
// as a difference.
QSet<QString> cellsOf(const std::vector<Table>& tables) {
    QSet<QString> cells;
    for (const Table& t : tables)
        for (const QStringList& r : t.rows)
            for (const QString& c : r) cells.insert(c);
    return cells;
}

// The words of a PDF or the cells of a workbook, as a reader of the file sees them.
QString textOfFile(const std::string& bytes, const char* suffix) {
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("export") + QLatin1String(suffix));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes.data(), qint64(bytes.size()));
    // Closing writes out what is still buffered; the program started below opens the file by its
    // path and would otherwise find it short.
    f.close();
    QProcess p;
    // Any suffix other than .pdf is read as a workbook. With -layout, pdftotext keeps the cells of
    // a row on one line, and the final "-" sends the text to standard output, where it is
    // collected below.
    if (QLatin1String(suffix) == QLatin1String(".pdf")) {
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    } else {
        // The system's Python, which python3-openpyxl installs into.
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import openpyxl,sys\nfor r in openpyxl.load_workbook(sys.argv[1]).active.iter_rows(values_only=True):\n"
                                " print('\\t'.join('' if v is None else str(v) for v in r))"),
                 path});
    }
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Waits until the server's pool has no busy session; false after the limit.
bool poolIdleWithin(HttpsClient& manager, std::chrono::milliseconds limit) {
    QElapsedTimer waited;
    waited.start();
    // The limit is in milliseconds as elapsed() is; a caller's seconds(5) converts by itself to
    // 5000.
    while (waited.elapsed() < limit.count()) {
        const QJsonObject pool =
            QJsonDocument::fromJson(QByteArray::fromStdString(manager.get("/api/status").body)).object()["pool"].toObject();
        // The test for "busy" has to come first. A failed or refused status request gives an empty
        // object, whose missing numbers read as 0 and would pass for an idle pool. Requests still
        // waiting count as well, since they take the session as soon as it is free.
        if (pool.contains("busy") && pool["busy"].toInt() == 0 && pool["waiting"].toInt() == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// A gzipped body as the browser unpacks it; empty when it is not gzip.
std::string gunzipped(const std::string& bytes) {
    // Zeroed so that zlib finds null allocators, which select its own, and no input yet;
    // inflateInit2 reads these fields.
    z_stream z{};
    // 15 allows the largest window, 32 KB, and adding 16 accepts the gzip wrapping alone. A bare
    // zlib or deflate stream therefore ends in a data error and comes back as empty.
    if (inflateInit2(&z, 15 + 16) != Z_OK) return {};
    // next_in is not const in zlib's default interface, though inflate does not write through it;
    // hence the cast.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = uInt(bytes.size());
    std::string out;
    int rc = Z_OK;
    // The loop goes on while inflate reports plain progress. It ends at the end of the stream, on
    // damaged data, and on a stream cut short as well: with no input left inflate returns
    // Z_BUF_ERROR, so a truncated body cannot keep it turning.
    while (rc == Z_OK) {
        char buffer[65536];
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        // avail_out is the room left over. If 1000 of the 65536 bytes are unused, 64536 are
        // appended.
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    // A complete stream must also have used up all the input, so bytes trailing after it give an
    // empty result. A correct gzip of nothing is empty too, which is why the caller asks for a
    // non-empty text before comparing.
    return rc == Z_STREAM_END && z.avail_in == 0 ? out : std::string();
}

// An inquiry's answer without what differs between two runs of it.
std::string withoutRunTimes(std::string json) {
    // Matches the time of the run and its duration only where they stand next to each other in
    // this order. If the server wrote them otherwise, nothing would be cut and two runs of one
    // inquiry would compare as different.
    static const QRegularExpression times(QStringLiteral("\"ranAt\":\"[^\"]*\",\"ms\":[0-9]+"));
    return QString::fromStdString(json).replace(times, QString()).toStdString();
}

// gtest builds a new object for each test, so each has its own fixture and planted rows and no
// test sees another's changes. The server is not started here on purpose: it reads its settings
// when it starts, so a test first arranges the database, the settings and the server options it
// needs, then starts the server, then signs in its clients.
class InquiryServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        plantOneOfEach(f.database, today);
        makeConnectionsPrivate(f.settings.path());
    }
    CatalogueFixture f;
    // Read once per test, so that the rows planted in SetUp and the year and month built by
    // everyInquiry agree even if midnight passes while the test runs.
    const QDate today = QDate::currentDate();
};

// The printed report serves as the expected value: it reaches the same database by another
// program, so no figures need to be written down here. Whole tables are compared, titles included,
// for each form of each inquiry.
TEST_F(InquiryServerTest, EveryInquiryAnswersAsTheReportPrints) {
    ServerProcess server(f.settings.path());
    HttpsClient manager = server.manager();
    for (const Asked& a : everyInquiry(today)) {
        SCOPED_TRACE(inquiryTarget(a));
        const HttpAnswer answer = manager.get(inquiryTarget(a));
        ASSERT_EQ(answer.status, 200) << answer.body;
        EXPECT_EQ(answer.header("content-type"), "application/json; charset=utf-8");
        // Both sides are brought to the same Table form, one from JSON and one from CSV, so order
        // of rows, order of columns and the text of each cell must all agree.
        EXPECT_EQ(parseAnswerTables(answer.body), reportTables(f.settings.path(), a));
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(answer.body)).object();
        EXPECT_EQ(o["product"].toObject()["label"].toString(), QStringLiteral("A0001 紅茶"));
        EXPECT_FALSE(o["costControl"].toBool());
    }
    // 找商品 finds as the report's --find does.
    const ReportRun found = runReport({"--settings", f.settings.path(), "--format", "csv", "--find", "紅"});
    // The search answers with a single table and not a list of them, so it is wrapped in the
    // "tables" list parseAnswerTables expects. %E7%B4%85 is the UTF-8 form of 紅, the same text the
    // report was given as it stands.
    EXPECT_EQ(parseAnswerTables("{\"tables\":[" + manager.get("/api/find?text=%E7%B4%85").body + "]}"),
              parseCsv(found.out));
    // A barcode names the product as the window's label does.
    const HttpAnswer byBarcode = manager.get("/api/inquiry/sales?product=4710001");
    EXPECT_EQ(
        QJsonDocument::fromJson(QByteArray::fromStdString(byBarcode.body)).object()["product"].toObject()["label"].toString(),
        QStringLiteral("A0001 紅茶（條碼 4710001）"));
}

// A barcode or a temporary id of one product runs the tabs that match ids
// for that product, every label saying both keys; the tabs that match
// barcodes keep the key; a key of several products gets them to choose from.
TEST_F(InquiryServerTest, AKeyOfOneProductAnswersForItAndAKeyOfSeveralListsThem) {
    // Two products are given one barcode, so the key 4719999 cannot be settled to a single
    // product. A0001's own barcode and temporary id stay unambiguous for the first half of the
    // test.
    f.database.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PROD_BARCODE) VALUES ('C0003', '烏龍', '4719999')");
    f.database.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PROD_BARCODE) VALUES ('D0004', '包種', '4719999')");
    ServerProcess server(f.settings.path());
    HttpsClient manager = server.manager();
    auto object = [](const HttpAnswer& a) { return QJsonDocument::fromJson(QByteArray::fromStdString(a.body)).object(); };
    for (const Asked& a : everyInquiry(today)) {
        const std::string byId = std::string("/api/inquiry/") + a.label + "?product=A0001" + a.query;
        // Asked by id first, as the expected tables: the other keys may change the label and key
        // of the answer but no cell of its tables.
        const std::vector<Table> tablesById = parseAnswerTables(manager.get(byId).body);
        for (const auto& [key, label] : {std::pair{"4710001", "A0001 紅茶（條碼 4710001）"},
                                         std::pair{"T0001", "A0001 紅茶（臨時編號 T0001）"}}) {
            const std::string target = std::string("/api/inquiry/") + a.label + "?product=" + key + a.query;
            SCOPED_TRACE(target);
            const HttpAnswer answer = manager.get(target);
            ASSERT_EQ(answer.status, 200) << answer.body;
            EXPECT_EQ(parseAnswerTables(answer.body), tablesById);
            EXPECT_EQ(object(answer)["product"].toObject()["label"].toString(), QString::fromUtf8(label));
            // The label names the product that was found, while "key" gives back what was typed.
            // An answer to T0001 thus says A0001 in the label and T0001 as its key.
            EXPECT_EQ(object(answer)["product"].toObject()["key"].toString(), QString::fromUtf8(key));
        }
    }
    // Several: the tabs that match ids list them; the receiving tab matches the barcode itself.
    const HttpAnswer several = manager.get("/api/inquiry/ledger?product=4719999");
    // Status 300 carries an error sentence and, beside it, a table of the products to choose from.
    // The first cell of each row is the product's id, which can be sent as the next request's key.
    EXPECT_EQ(several.status, 300);
    EXPECT_EQ(errorOf(several), QStringLiteral("4719999 是 C0003 烏龍、D0004 包種 的條碼，請選一個商品"));
    const QJsonArray choices = object(several)["choices"].toObject()["rows"].toArray();
    ASSERT_EQ(choices.size(), 2);
    EXPECT_EQ(choices[0].toArray()[0].toString(), "C0003");
    EXPECT_EQ(choices[1].toArray()[0].toString(), "D0004");
    EXPECT_EQ(manager.get("/api/card?product=4719999").status, 300);
    EXPECT_EQ(manager.get("/api/inquiry/receiving?product=4719999").status, 200);
}

// The card answers as the report prints it, by any key of the product; a
// clerk's holds the stock on hand and no cost figure.
TEST_F(InquiryServerTest, TheCardAnswersAsTheReportPrintsAndAClerksHoldsNoCost) {
    ServerProcess server(f.settings.path());
    HttpsClient manager = server.manager();
    HttpsClient clerk = server.clerk();
    // Run once, by id. Each of the three keys below must give exactly this card.
    const ReportRun card = runReport({"--settings", f.settings.path(), "--format", "csv", "A0001", "card"});
    ASSERT_EQ(card.exitCode, 0) << card.err.toStdString();
    for (const char* key : {"A0001", "4710001", "T0001"}) {
        SCOPED_TRACE(key);
        const HttpAnswer answer = manager.get(std::string("/api/card?product=") + key);
        ASSERT_EQ(answer.status, 200) << answer.body;
        EXPECT_EQ(parseAnswerTables(answer.body), parseCsv(card.out));
    }
    // The clerk's card: the same stock, no figure of the manager's summary's cost columns.
    const std::vector<Table> summary = parseAnswerTables(manager.get("/api/inquiry/summary?product=A0001").body);
    // The manager's summary supplies the figures to look for: columns 5 and 7 of its rows are the
    // cost columns, counted from 0. Changing the order of the summary's columns means changing
    // these indexes and the 6 used for the stock below.
    QSet<QString> costs;
    for (const QStringList& row : summary[0].rows) costs << row[5] << row[7];
    // An empty cell has to go, because an empty text is found at the start of any body and would
    // make the search below fail for nothing.
    costs.remove(QString());
    // Without at least one figure the checks that follow would pass without having looked for
    // anything.
    ASSERT_FALSE(costs.isEmpty());
    const HttpAnswer clerks = clerk.get("/api/card?product=4710001");
    ASSERT_EQ(clerks.status, 200) << clerks.body;
    const std::vector<Table> clerkCard = parseAnswerTables(clerks.body);
    EXPECT_TRUE(cellsOf(clerkCard).intersect(costs).isEmpty());
    // The raw body is searched besides the cells, so a cost carried in some field outside the
    // tables would show up too.
    for (const QString& cost : costs) EXPECT_EQ(clerks.body.find(cost.toStdString()), std::string::npos) << cost.toStdString();
    const std::vector<Table> managers = parseAnswerTables(manager.get("/api/card?product=A0001").body);
    // The loop reads both cards by the same row number, so unequal lengths must stop the test
    // before it indexes past the shorter one.
    ASSERT_EQ(clerkCard[0].rows.size(), managers[0].rows.size());
    for (size_t r = 0; r < managers[0].rows.size(); ++r)
        if (managers[0].rows[r][0] == QStringLiteral("庫存")) {
            EXPECT_EQ(clerkCard[0].rows[r][1], managers[0].rows[r][1]);
            // The stock on the card is the stock of the summary's last row, so the card and the
            // summary must agree on the final balance.
            EXPECT_EQ(managers[0].rows[r][1], summary[0].rows.back()[6]);
        }
}

// The server runs without cost control in its settings and must hide the costs because the account
// is a clerk's. The expected tables come from the report run under COST_CTRL=1, so a clerk is held
// to the same view as a whole shop under cost control. The exports are then searched for whatever
// the manager's answer holds and the clerk's does not.
TEST_F(InquiryServerTest, AClerkReceivesExactlyWhatCostControlShows) {
    plantTransfersInAndOut(f.database, today);
    ServerProcess server(f.settings.path());
    HttpsClient manager = server.manager();
    HttpsClient clerk = server.clerk();
    // The report under COST_CTRL=1 is what the window shows; the server read
    // its own settings (no cost control) when it started.
    f.settings.writeHalvernIni(QStringLiteral("[privite]\nCOST_CTRL=1\n"));

    for (const Asked& a : everyInquiry(today)) {
        SCOPED_TRACE(inquiryTarget(a));
        const HttpAnswer answer = clerk.get(inquiryTarget(a));
        // The summary is withheld as a whole and not column by column, and so are its three export
        // forms. There is no table to compare, hence the continue.
        if (QLatin1String(a.label) == QLatin1String("summary")) {
            EXPECT_EQ(answer.status, 403);
            EXPECT_EQ(errorOf(answer), QStringLiteral("成本管制中：不提供匯整資料"));
            for (const char* suffix : {".csv", ".xlsx", ".pdf"})
                EXPECT_EQ(clerk.get(inquiryTarget(a, "export", suffix)).status, 403);
            continue;
        }
        ASSERT_EQ(answer.status, 200) << answer.body;
        const std::vector<Table> shown = parseAnswerTables(answer.body);
        EXPECT_EQ(shown, reportTables(f.settings.path(), a));
        EXPECT_TRUE(QJsonDocument::fromJson(QByteArray::fromStdString(answer.body)).object()["costControl"].toBool());

        // Titles and values the manager sees and the clerk does not appear in
        // no export of the clerk's.
        const std::vector<Table> managers = parseAnswerTables(manager.get(inquiryTarget(a)).body);
        // A value is hidden when the manager's tables hold its text and the clerk's tables nowhere
        // do. If the manager sees 12.75 and 3 and the clerk sees 3, just 12.75 is searched for; a
        // cost that happens to equal a visible quantity drops out.
        const QSet<QString> hidden = cellsOf(managers).subtract(cellsOf(shown));
        QSet<QString> hiddenTitles;
        // The last table of an answer is the one whose titles are compared here and whose first
        // title is looked for in the export.
        for (const QString& title : managers.back().titles)
            if (!shown.back().titles.contains(title)) hiddenTitles.insert(title);
        for (const char* suffix : {".csv", ".xlsx", ".pdf"}) {
            SCOPED_TRACE(suffix);
            const HttpAnswer file = clerk.get(inquiryTarget(a, "export", suffix));
            ASSERT_EQ(file.status, 200) << file.body;
            EXPECT_NE(file.header("content-disposition").find("attachment;"), std::string::npos);
            const QString text = QLatin1String(suffix) == QLatin1String(".csv") ? file.text() : textOfFile(file.body, suffix);
            // Till lines leave under the titles a reader knows, as from the window.
            const QString firstTitle = shown.back().titles.value(0);
            // The title is looked up in the renaming map and stands for itself when it has no
            // entry there. Finding it also proves that text was read out of the file at all; the
            // searches below for things that must be absent would pass on an empty text.
            EXPECT_TRUE(text.contains(inquiries::tillLineExportTitles().value(firstTitle, firstTitle))) << text.toStdString();
            for (const QString& title : hiddenTitles) EXPECT_FALSE(text.contains(title)) << title.toStdString();
            // Cutting at blanks, commas and quotes compares whole words: a hidden 12 is then not
            // found inside 12.75 or in a date such as 2026/08/12.
            const QStringList words = text.split(QRegularExpression(QStringLiteral("[\\s,\"]+")), Qt::SkipEmptyParts);
            for (const QString& value : hidden) {
                if (!value.isEmpty()) {
                    EXPECT_FALSE(words.contains(value)) << value.toStdString();
                }
            }
        }
        if (QLatin1String(a.label) == QLatin1String("ledger") || QLatin1String(a.label) == QLatin1String("receiving")) {
            EXPECT_FALSE(hidden.isEmpty()) << "the fixture has cost figures to hide here";
        }
        // The transfer out is priced at cost: its 售價 goes with the costs.
        if (QLatin1String(a.label) == QLatin1String("ledger")) {
            EXPECT_TRUE(hidden.contains(QStringLiteral("12.75")));
        }
    }
    const QJsonObject me = QJsonDocument::fromJson(QByteArray::fromStdString(clerk.get("/api/me").body)).object();
    EXPECT_EQ(me["role"].toString(), QStringLiteral("clerk"));
    // The account's own list of inquiries has to say the same as the refusals above: withheld for
    // the summary and for no other name.
    for (const QJsonValue& in : me["inquiries"].toArray())
        EXPECT_EQ(in.toObject()["withheld"].toBool(), in.toObject()["name"].toString() == QStringLiteral("summary"));
    // The manager's summary the server answers all the same.
    EXPECT_EQ(manager.get("/api/inquiry/summary?product=A0001").status, 200);
}

// Tables without the columns of the given titles.
std::vector<Table> without(std::vector<Table> tables, const QStringList& titles) {
    // Works on its own copy of the tables, so the caller's manager tables stay whole for later
    // checks.
    for (Table& t : tables)
        for (qsizetype c = t.titles.size() - 1; c >= 0; --c) {
            // Columns are visited from the last to the first, so a removal shifts only columns
            // already dealt with. Of 數量, 單價, 金額 with the last two to go, index 2 is removed, then
            // 1; going upwards, 金額 would slide into index 1 and be passed over. The index is
            // signed, so a table without titles starts at -1 and the loop does not run.
            if (!titles.contains(t.titles[c])) continue;
            t.titles.removeAt(c);
            // Title and cell go together, which keeps each row as wide as the titles. A row must
            // have a cell for each title, or removeAt is called out of range.
            for (QStringList& row : t.rows) row.removeAt(c);
        }
    return tables;
}

// Hiding cost columns is not enough when an amount divided by its quantity gives the cost: an
// amount of 114 beside 12 pieces is 9.5 each. Under ClerkCost=none those amounts and prices go as
// well. The test first compares the tables with the expected ones, then gathers all texts the
// clerk was given, refusals included, and searches them for forbidden titles and figures.
TEST_F(InquiryServerTest, UnderClerkCostNoneAClerkReceivesNothingACostCanBeWorkedOutFrom) {
    plantTransfersInAndOut(f.database, today);
    ServerProcess server(f.settings.path(), {"ClerkCost=none"});
    HttpsClient manager = server.manager();
    HttpsClient clerk = server.clerk();
    // Per inquiry, the titles a clerk does not receive: the cost figures of
    // cost control, and the amounts and prices a cost can be worked out from.
    const std::map<std::string, QStringList> hiddenTitles = {
        {"receiving", {"折前單價", "單價", "金額"}},
        {"requests", {"折前單價", "單價", "金額", "撥出單價", "撥出金額"}},
        {"transfers", {"折前單價", "單價", "金額", "撥出單價", "撥出金額"}},
        {"ledger", {"進/銷價"}},
        {"purchases", {"單價"}},
    };
    // Every cost figure of the fixture, and every figure that gives one away
    // beside its quantity: the receipt's prices and amount, the transfers'
    // prices and amounts, the purchase price, the ledger's transfer prices.
    const QStringList costFigures = {"10.5", "9.5", "114", "10", "57", "11", "66", "19", "22", "9.25", "13.25", "12.75"};
    // The report under cost control: the ledger as the window shows it to a clerk.
    f.settings.writeHalvernIni(QStringLiteral("[privite]\nCOST_CTRL=1\n"));

    // Collected over all inquiries, to show at the end that each figure searched for in the
    // clerk's texts is really one the manager is sent.
    QSet<QString> managersCells;
    for (const Asked& a : everyInquiry(today)) {
        SCOPED_TRACE(inquiryTarget(a));
        const std::vector<Table> managers = parseAnswerTables(manager.get(inquiryTarget(a)).body);
        managersCells.unite(cellsOf(managers));
        const HttpAnswer answer = clerk.get(inquiryTarget(a));
        std::vector<QString> texts;  // everything the clerk received of this inquiry
        if (QLatin1String(a.label) == QLatin1String("summary")) {
            EXPECT_EQ(answer.status, 403);
            texts.push_back(errorOf(answer));
        } else {
            ASSERT_EQ(answer.status, 200) << answer.body;
            const std::vector<Table> shown = parseAnswerTables(answer.body);
            const auto titles = hiddenTitles.find(a.label);
            if (QLatin1String(a.label) == QLatin1String("ledger")) {
                // Removing a column does not describe the clerk's ledger: the column 售價 stays, yet
                // the price of a transfer out is withheld in it. The cost-controlled report is
                // therefore the expected value here.
                EXPECT_EQ(shown, reportTables(f.settings.path(), a));
            } else {
                // An inquiry without an entry in hiddenTitles gets an empty list, so the clerk
                // must receive the very tables the manager does. This keeps the setting from
                // hiding more than it should.
                EXPECT_EQ(shown, without(managers, titles == hiddenTitles.end() ? QStringList() : titles->second));
            }
            for (const QString& cell : cellsOf(shown)) texts.push_back(cell);
        }
        for (const char* suffix : {".csv", ".xlsx", ".pdf"}) {
            const HttpAnswer file = clerk.get(inquiryTarget(a, "export", suffix));
            // A CSV and any refusal are readable as they come; a successful workbook or PDF has to
            // be read by its own tool first.
            const bool text = QLatin1String(suffix) == QLatin1String(".csv") || file.status != 200;
            texts.push_back(text ? file.text() : textOfFile(file.body, suffix));
        }
        for (const QString& text : texts) {
            if (const auto titles = hiddenTitles.find(a.label); titles != hiddenTitles.end()) {
                for (const QString& title : titles->second) {
                    // Titles are searched for as part of the text, so 單價 also catches 折前單價 and
                    // 撥出單價. A new visible column whose title contains one of these words would
                    // fail here.
                    EXPECT_FALSE(text.contains(title)) << title.toStdString();
                }
            }
            const QStringList words = text.split(QRegularExpression(QStringLiteral("[\\s,\"]+")), Qt::SkipEmptyParts);
            for (const QString& figure : costFigures) {
                // Figures are compared as whole words, whatever they stand for. Rows added to the
                // fixture must therefore not give the clerk a quantity of, say, 10, 11 or 19, or
                // this fails although no cost was shown.
                EXPECT_FALSE(words.contains(figure)) << figure.toStdString();
            }
        }
    }
    // The search means something: the manager receives every one of them.
    for (const QString& figure : costFigures) {
        EXPECT_TRUE(managersCells.contains(figure)) << figure.toStdString();
    }
    EXPECT_TRUE(QJsonDocument::fromJson(QByteArray::fromStdString(clerk.get("/api/me").body)).object()["costControl"].toBool());
    // A value the server does not know is no setting it guesses at: it does not start.
    EXPECT_THROW(ServerProcess(f.settings.path(), {"ClerkCost=some"}), std::exception);
}

// Every inquiry's PDF of A0001 read back: each cell of its grid whole (a
// wrapped text's lines in the order drawn), no "…" in place of any.
TEST_F(InquiryServerTest, EveryPdfHoldsEachCellWhole) {
    // A bill number and a remark too long for a narrow column make the PDF wrap its cells. The
    // detail lines and their master row are given the same new bill number in the two statements,
    // so they still belong together when the inquiries join them.
    f.database.exec("UPDATE SAL_SUB SET FLAG = '銷貨退回', MASTERBILLID = 'MV20260811001', "
                    "REMARK = '客戶退回外盒破損兩盒，已另行補寄新品' WHERE MASTERBILLID = 'S001'");
    f.database.exec("UPDATE SAL_MASTER SET MASTERBILLID = 'MV20260811001' WHERE MASTERBILLID = 'S001'");
    ServerProcess server(f.settings.path());
    HttpsClient manager = server.manager();
    for (const Asked& a : everyInquiry(today)) {
        if (QLatin1String(a.label) == QLatin1String("name")) continue;
        SCOPED_TRACE(inquiryTarget(a));
        const std::vector<Table> shown = parseAnswerTables(manager.get(inquiryTarget(a)).body);
        ASSERT_FALSE(shown.empty());
        const HttpAnswer file = manager.get(inquiryTarget(a, "export", ".pdf"));
        ASSERT_EQ(file.status, 200) << file.body;
        // The file is read in two ways. The laid-out text holds a cell that fits on one line; the
        // raw text follows the order of drawing and has its line breaks taken out, so a remark
        // drawn as two lines reads as one again.
        const QString laidOut = textOfFile(file.body, ".pdf");
        testsupport::TempDir dir;
        const QString path = dir.file(QStringLiteral("export.pdf"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file.body.data(), qint64(file.body.size()));
        out.close();
        QProcess raw;
        raw.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")});
        ASSERT_TRUE(raw.waitForFinished(60000));
        const QString drawn = QString::fromUtf8(raw.readAllStandardOutput()).remove(QLatin1Char('\n'));
        // U+2026 is the ellipsis, the sign a shortened text would end in.
        EXPECT_FALSE(laidOut.contains(QChar(0x2026))) << laidOut.toStdString();
        for (const QStringList& row : shown.back().rows)
            for (const QString& cell : row) {
                // A blank cell leaves nothing in the PDF to look for.
                if (cell.trimmed().isEmpty()) continue;
                // Either reading is enough. A wrapped cell is broken up by its neighbours in the
                // laid-out text and is found in the raw one.
                EXPECT_TRUE(laidOut.contains(cell.trimmed()) || drawn.contains(cell.trimmed())) << "cut: " << cell.toStdString();
            }
    }
}

// Here the setting is written before the server starts, unlike in the clerk tests, so the server
// itself reads it. It then outranks the role: a manager is refused the summary and gets the ledger
// without its cost column.
TEST_F(InquiryServerTest, CostControlInTheSettingsHidesCostFromManagersToo) {
    f.settings.writeHalvernIni(QStringLiteral("[privite]\nCOST_CTRL=1\n"));
    ServerProcess server(f.settings.path());
    HttpsClient manager = server.manager();
    EXPECT_EQ(manager.get("/api/inquiry/summary?product=A0001").status, 403);
    const HttpAnswer ledger = manager.get("/api/inquiry/ledger?product=A0001");
    EXPECT_EQ(parseAnswerTables(ledger.body), reportTables(f.settings.path(), {"ledger", {"ledger"}, ""}));
    EXPECT_FALSE(parseAnswerTables(ledger.body).at(0).titles.contains(QStringLiteral("進/銷價")));
}

// Each of five wrong passwords is answered late, and the sixth attempt is refused with 429
// although its password is right. The lock belongs to the account tried, which is why the manager
// can still sign in from the same machine afterwards.
TEST_F(InquiryServerTest, FailedSignInsAreSlowedThenRefusedForAWhile) {
    ServerProcess server(f.settings.path());
    HttpsClient guesser = server.client();
    for (int attempt = 1; attempt <= 5; ++attempt) {
        QElapsedTimer took;
        took.start();
        // The raw string ends before the closing quote of the password, so the number can be put
        // in: the first body is {"name":"clerk","password":"guess1"}.
        const HttpAnswer a = guesser.post("/api/signin", R"({"name":"clerk","password":"guess)" +
                                                             std::to_string(attempt) + "\"}");
        EXPECT_EQ(a.status, 401);
        EXPECT_EQ(errorOf(a), QStringLiteral("帳號或密碼不對"));
        EXPECT_GE(took.elapsed(), 900) << "a failure is answered late";
    }
    // Locked: even the right password waits, and the answer says how long.
    const HttpAnswer locked = guesser.post("/api/signin", R"({"name":"clerk","password":"clerk-password-1"})");
    EXPECT_EQ(locked.status, 429);
    // A missing header is read as "0" and fails the comparison; std::stoi on an empty text would
    // throw instead.
    EXPECT_GT(std::stoi(locked.header("retry-after").empty() ? "0" : locked.header("retry-after")), 0);
    EXPECT_TRUE(hasChinese(errorOf(locked)));
    // The refused attempt must not have handed out a session along with its 429.
    EXPECT_TRUE(guesser.cookie.empty());
    // An unknown account is answered as a wrong password; another account is not locked.
    EXPECT_EQ(server.client().post("/api/signin", R"({"name":"nobody","password":"x"})").status, 401);
    EXPECT_NO_THROW(server.manager());
}

// Covers the two ends of a session. The pauses are chosen around the limit of 3000 ms: 1500 ms
// stays inside it, and 3500 ms without a request is past it. A slow machine eats into the first
// margin, so shortening the limit makes the test less steady.
TEST_F(InquiryServerTest, SessionsEndAfterTheirIdleTimeAndAtSignOut) {
    ServerProcess server(f.settings.path(), {"SessionIdleMinutes=0.05"});  // 3 seconds
    HttpsClient clerk = server.client();
    const HttpAnswer signedIn = clerk.post("/api/signin", R"({"name":"clerk","password":"clerk-password-1"})");
    ASSERT_EQ(signedIn.status, 200);
    const std::string cookie = signedIn.header("set-cookie");
    for (const char* flag : {"HttpOnly", "Secure", "SameSite=Strict"}) EXPECT_NE(cookie.find(flag), std::string::npos);
    EXPECT_EQ(clerk.get("/api/me").status, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(clerk.get("/api/me").status, 200) << "a request keeps the session alive";
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    EXPECT_EQ(clerk.get("/api/me").status, 401);

    HttpsClient again = server.clerk();
    // Copied before signing out, so that the old token is at hand whatever the client does with
    // its cookie. The session must have ended on the server and not just in the browser.
    const std::string kept = again.cookie;
    EXPECT_EQ(again.post("/api/signout", "{}").status, 200);
    again.cookie = kept;  // the old token, sent again after sign-out
    EXPECT_EQ(again.get("/api/inquiry/name?product=A0001").status, 401);
}

TEST_F(InquiryServerTest, AClientGoneMidLedgerCancelsItsStatement) {
    // The ledger has to be still running when the client leaves after 1500 ms; on the plain
    // fixture it could be finished by then and nothing would be left to cancel.
    makeTillLinesSlow(f.database);
    // With a single session, one that stayed held by the abandoned ledger would leave none for the
    // next request, so a leak cannot go unnoticed.
    ServerProcess server(f.settings.path(), {"PoolSize=1"});
    HttpsClient manager = server.manager();
    manager.walkAway("/api/inquiry/ledger?product=A0001", std::chrono::milliseconds(1500));
    QElapsedTimer freed;
    freed.start();
    EXPECT_TRUE(poolIdleWithin(manager, std::chrono::seconds(5))) << server.log().toStdString();
    // The pool's only session answers the next request.
    EXPECT_EQ(manager.get("/api/inquiry/name?product=A0001").status, 200);
    // Measured from the moment the client left: up to 5 seconds for the pool to become idle, and
    // the rest for the short inquiry that then uses the session.
    EXPECT_LT(freed.elapsed(), 6000);
    // The dash stands where the row count would be, since the ledger never reached its end. 499 is
    // the status commonly logged for a client that closed the connection; nobody receives it.
    EXPECT_TRUE(server.log().contains(QStringLiteral("inquiry=ledger product=A0001 rows=- ")));
    EXPECT_TRUE(server.log().contains(QStringLiteral("status=499")));
}

// One client occupies the only session from a second thread while the test asks for another
// inquiry. That request must be turned away soon, with a time to try again, and not wait for the
// slow ledger to end.
TEST_F(InquiryServerTest, AFullPoolAnswersBusyWithRetryAfter) {
    makeTillLinesSlow(f.database);
    ServerProcess server(f.settings.path(), {"PoolSize=1", "PoolWait=1"});
    HttpsClient manager = server.manager();
    // The thread gets a client of its own, so the two requests run side by side and share no
    // connection or cookie.
    HttpsClient slowClient = server.manager();
    std::thread slow([&] { slowClient.walkAway("/api/inquiry/ledger?product=A0001", std::chrono::seconds(5)); });
    // The pool's only session is taken by the slow ledger.
    QElapsedTimer waited;
    waited.start();
    // Waits until the ledger really holds the session. If the name inquiry were sent first, it
    // would take the session itself and answer 200. The status address can be asked meanwhile
    // because it answers while the pool is full.
    while (waited.elapsed() < 5000 &&
           QJsonDocument::fromJson(QByteArray::fromStdString(manager.get("/api/status").body))
                   .object()["pool"].toObject()["busy"].toInt() != 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    QElapsedTimer took;
    took.start();
    const HttpAnswer busy = manager.get("/api/inquiry/name?product=A0001");
    EXPECT_EQ(busy.status, 503);
    EXPECT_EQ(busy.header("retry-after"), "5");
    EXPECT_TRUE(hasChinese(errorOf(busy)));
    EXPECT_LT(took.elapsed(), 3000);
    // The thread must be joined before it goes out of scope, or the program is terminated. The
    // checks between its start and this line are therefore EXPECT and not ASSERT, which would
    // return from the test early.
    slow.join();
    EXPECT_TRUE(poolIdleWithin(manager, std::chrono::seconds(5)));
    EXPECT_EQ(manager.get("/api/inquiry/name?product=A0001").status, 200);
}

TEST_F(InquiryServerTest, AStoppedOrSilentDatabaseServerIsSaidAndTheNextRequestReconnects) {
    // Null when the tests' database is not behind a server process; there is then nothing to stop
    // or suspend, and the test is skipped.
    testsupport::PrivateServer* database = DatabaseFixture::server();
    if (!database) GTEST_SKIP() << "needs the database behind a server";
    // The 2 seconds set here appear word for word in the message checked further down, so the two
    // must be changed together.
    ServerProcess server(f.settings.path(), {"QueryTimeout=2"});
    HttpsClient manager = server.manager();
    // Leaves the server with a connection that has worked, so what follows is the loss of a live
    // connection and not a first one that fails.
    ASSERT_EQ(manager.get("/api/inquiry/ledger?product=A0001").status, 200);

    HttpsClient clerk = server.clerk();
    // A stopped server breaks the connection and is answered with 502. The suspended one further
    // down keeps it open and says nothing, which only the time limit can end, with 504.
    database->stop();
    const HttpAnswer lost = manager.get("/api/inquiry/ledger?product=A0001");
    EXPECT_EQ(lost.status, 502);
    EXPECT_TRUE(hasChinese(errorOf(lost))) << lost.body;
    // A clerk reads what to do, and nothing of where the database is; the log keeps it.
    const HttpAnswer clerkLost = clerk.get("/api/inquiry/ledger?product=A0001");
    EXPECT_EQ(clerkLost.status, 502);
    EXPECT_TRUE(hasChinese(errorOf(clerkLost))) << clerkLost.body;
    for (const QString& detail : {QStringLiteral("127.0.0.1"), QString::number(database->port()),
                                  QFileInfo(f.database.path()).fileName(), QStringLiteral("/")})
        EXPECT_FALSE(errorOf(clerkLost).contains(detail)) << clerkLost.body;
    database->start();
    // The first request after the restart must already succeed: the broken connection may not be
    // handed out once more and cost the user a second error.
    EXPECT_EQ(manager.get("/api/inquiry/ledger?product=A0001").status, 200);
    EXPECT_EQ(manager.get("/api/inquiry/sales?product=A0001").status, 200);

    database->suspend();
    QElapsedTimer took;
    took.start();
    const HttpAnswer silent = manager.get("/api/inquiry/ledger?product=A0001");
    // Taken before the database is resumed, so the figure holds the wait for the answer and
    // nothing else. Resuming comes before the checks, so they run against a database that is awake
    // again.
    const qint64 waited = took.elapsed();
    database->resume();
    EXPECT_EQ(silent.status, 504) << "after " << waited << " ms";
    // A busy server is as silent as a stuck one: the answer says what to do, never blames it.
    EXPECT_TRUE(errorOf(silent).startsWith(QStringLiteral("這次查詢超過 2 秒的時間上限，資料庫伺服器 "))) << silent.body;
    EXPECT_TRUE(errorOf(silent).endsWith(
        QStringLiteral("伺服器可能正忙，請稍後再查一次；若常常如此，請 IT 調大 server.ini 的 QueryTimeout。")))
        << silent.body;
    // Looser than the 2 second limit, to leave room for giving up the connection on a busy
    // machine; it still shows that the request does not hang.
    EXPECT_LT(waited, 15000);
    EXPECT_EQ(manager.get("/api/inquiry/ledger?product=A0001").status, 200);
    // No answer, log line or error names the database's credentials.
    const QString password = database->readerPassword();
    EXPECT_FALSE(server.log().contains(password));
    EXPECT_FALSE(lost.text().contains(password));
}

struct BadInput {
    const char* label;
    // Written out by hand because many cases are requests a proper client would not form: no Host
    // line, a body over the limit, or no HTTP at all.
    std::string request;  // the bytes after the TLS handshake
    int status;
};

// Each case is one request on a connection of its own, with the status it must get. Whatever is
// wrong, down to bytes that are no HTTP, the answer has to be JSON with a Chinese sentence under
// "error", and the server has to go on serving afterwards.
TEST_F(InquiryServerTest, BadInputGetsAJsonErrorInChineseAndNothingElse) {
    ServerProcess server(f.settings.path());
    // A manager's session goes with the requests built below, so a refusal comes from the bad
    // input and not from a missing sign-in, which would be a 401.
    const std::string cookie = server.manager().cookie;
    // Builds a correct GET around the target. Lines given in extra must each end in \r\n, since
    // the closing header follows directly. Cases that need a wrong Host or none write their whole
    // request themselves.
    auto get = [&](const std::string& target, const std::string& extra = {}) {
        return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookie + "\r\n" + extra +
               "Connection: close\r\n\r\n";
    };
    const std::vector<BadInput> cases = {
        {"unknown inquiry", get("/api/inquiry/nosuch?product=A0001"), 404},
        {"unknown option", get("/api/inquiry/ledger?product=A0001&colour=red"), 400},
        {"an option twice", get("/api/inquiry/ledger?product=A0001&product=A0002"), 400},
        {"no product", get("/api/inquiry/ledger"), 400},
        {"a key past the column width", get("/api/inquiry/ledger?product=" + std::string(41, 'A')), 400},
        {"a key Big5 cannot hold", get("/api/inquiry/ledger?product=%F0%9F%8D%B5"), 400},
        {"bytes that are not UTF-8", get("/api/inquiry/ledger?product=%FF%FE"), 400},
        {"a control character", get("/api/inquiry/ledger?product=A%00"), 400},
        {"a year that is no year", get("/api/inquiry/yearly?product=A0001&year=20x6"), 400},
        {"a month that is no month", get("/api/inquiry/yearly?product=A0001&month=2026-06"), 400},
        {"a month that does not exist", get("/api/inquiry/yearly?product=A0001&month=2026%2F13"), 400},
        {"month nought", get("/api/inquiry/yearly?product=A0001&month=2026%2F00"), 400},
        {"the export of a month that does not exist", get("/api/export/yearly.csv?product=A0001&month=2026%2F13"), 400},
        {"an unknown export", get("/api/export/ledger.exe?product=A0001"), 404},
        {"an unknown path", get("/api/nothing"), 404},
        {"a path up and out", get("/../../etc/passwd"), 404},
        {"a path up and out, encoded", get("/%2e%2e/%2e%2e/etc/passwd"), 404},
        {"out of the chart folder", get("/vendor/chart.js/..%2f..%2f..%2f..%2fetc/passwd"), 404},
        {"a hidden file", get("/.git/config"), 404},
        {"a Host with a space", "GET /api/me HTTP/1.1\r\nHost: a b\r\nConnection: close\r\n\r\n", 400},
        {"a Host with markup", "GET /api/me HTTP/1.1\r\nHost: <script>\r\nConnection: close\r\n\r\n", 400},
        {"no Host", "GET /api/me HTTP/1.1\r\nConnection: close\r\n\r\n", 400},
        {"oversized headers", get("/api/me", "X-Filler: " + std::string(10000, 'x') + "\r\n"), 431},
        {"an oversized body",
         "POST /api/signin HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n"
         "Connection: close\r\n\r\n" + std::string(100000, ' '),
         413},
        {"no HTTP at all", "HELLO THERE\r\n\r\n", 400},
        {"a sign-in that is no JSON",
         "POST /api/signin HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: 3\r\n"
         "Connection: close\r\n\r\n{{{",
         400},
        {"a sign-in from another site",
         "POST /api/signin HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: https://evil.example\r\nContent-Type: "
         "application/json\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}",
         403},
        {"a method the server has not", "DELETE /api/me HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", 405},
        {"a sign-in by GET", get("/api/signin"), 405},
        {"a negative limit", get("/api/find?text=A&limit=-1"), 400},
        {"a limit of none", get("/api/find?text=A&limit=0"), 400},
        {"an unknown product", get("/api/inquiry/ledger?product=NOSUCH"), 404},
    };
    for (const BadInput& c : cases) {
        SCOPED_TRACE(c.label);
        // A new client per case: each well-formed request asks for the connection to be closed,
        // and a malformed one leaves it in no state to go on.
        const HttpAnswer a = server.client().raw(c.request);
        EXPECT_EQ(a.status, c.status) << a.body;
        EXPECT_EQ(a.header("content-type"), "application/json; charset=utf-8");
        EXPECT_TRUE(hasChinese(errorOf(a))) << a.body;
        // "root:" is how the password file usually begins, so no path that climbs out of the web
        // folder may bring its contents back under any status.
        EXPECT_EQ(a.body.find("root:"), std::string::npos);
    }
    // The page shows the server's words as they come.
    EXPECT_EQ(errorOf(server.manager().get("/api/inquiry/yearly?product=A0001&month=2026%2F13")),
              QStringLiteral("沒有 2026/13 這個月份：月份是 01 到 12"));
    // An option twice is said as such; a limit past every product gives them all.
    const HttpAnswer twice = server.client().raw(get("/api/inquiry/ledger?product=A0001&product=A0002"));
    EXPECT_TRUE(errorOf(twice).startsWith(QStringLiteral("選項重複："))) << twice.body;
    // The number is larger than a 64-bit integer can hold. It must still count as a very high
    // limit and not overflow into a negative one or be refused as no number.
    EXPECT_EQ(server.client().raw(get("/api/find?text=A&limit=99999999999999999999")).status, 200);
    // Nothing else happened: the server answers as before.
    EXPECT_EQ(server.manager().get("/api/inquiry/name?product=A0001").status, 200);
}

// The targets are the page itself, one of its inner addresses, an API answer, an inquiry and an
// address that does not exist, so the headers are checked on errors as well as on successes. A
// reload of /p/A0001/ledger must bring the page, which is why that address answers with HTML.
TEST_F(InquiryServerTest, EveryAnswerCarriesTheSecurityHeadersAndThePageHasItsAddresses) {
    ServerProcess server(f.settings.path());
    HttpsClient manager = server.manager();
    for (const std::string target : {"/", "/p/A0001/ledger", "/api/me", "/api/inquiry/name?product=A0001", "/nothing"}) {
        SCOPED_TRACE(target);
        const HttpAnswer a = manager.get(target);
        EXPECT_NE(a.status, 0);
        // WebAssembly (the barcode decoder) may compile; no other script than the page's own.
        EXPECT_NE(a.header("content-security-policy").find("script-src 'self' 'wasm-unsafe-eval';"), std::string::npos);
        // The search begins at style-src, because the permitted 'wasm-unsafe-eval' in script-src
        // ends in the same letters and would be found from the start. This depends on script-src
        // standing before style-src in the header.
        EXPECT_EQ(a.header("content-security-policy").find("unsafe-eval'", a.header("content-security-policy").find("style-src")),
                  std::string::npos);
        EXPECT_NE(a.header("content-security-policy").find("frame-ancestors 'none'"), std::string::npos);
        EXPECT_EQ(a.header("x-content-type-options"), "nosniff");
        EXPECT_EQ(a.header("x-frame-options"), "DENY");
        EXPECT_NE(a.header("strict-transport-security"), "");
    }
    const HttpAnswer page = manager.get("/p/A0001/ledger");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.header("content-type"), "text/html; charset=utf-8");
    EXPECT_NE(page.body.find("zh-Hant-TW"), std::string::npos);
    // A client without a sign-in gets no inquiry, while the decoder's files below are served to
    // one.
    EXPECT_EQ(server.client().get("/api/inquiry/ledger?product=A0001").status, 401);
    // The barcode decoder is the page's own file, vendored at build time.
    const HttpAnswer wasm = server.client().get("/vendor/barcode-detector/zxing_reader.wasm");
    EXPECT_EQ(wasm.status, 200);
    EXPECT_EQ(wasm.header("content-type"), "application/wasm");
    // The first four bytes of any WebAssembly module are a zero byte and "asm". The length is
    // given because a string made from the literal alone would end at the zero byte and be empty.
    EXPECT_EQ(wasm.body.substr(0, 4), std::string("\0asm", 4));
    EXPECT_EQ(server.client().get("/vendor/barcode-detector/barcode-detector.js").status, 200);
}

// Each target is fetched twice, without and with gzip accepted, and the unpacked bytes must equal
// the plain ones. The list holds streamed answers, answers sent whole, files of the page, and two
// formats that are compressed already and must be sent as they are.
TEST_F(InquiryServerTest, AnswersAreGzippedForAClientThatTakesItAndUnpackToThePlainBytes) {
    ServerProcess server(f.settings.path());
    HttpsClient manager = server.manager();
    struct Case {
        std::string target;
        bool gzipped;  // when the client takes it
    };
    const Case cases[] = {
        {"/api/inquiry/ledger?product=A0001", true},  // streamed JSON
        {"/api/export/ledger.csv?product=A0001", true},  // streamed CSV
        {"/api/me", true},                              // a whole JSON answer
        {"/", true},
        {"/js/main.js", true},
        {"/page.css", true},
        {"/manifest.webmanifest", true},
        {"/vendor/chart.js/chart.min.js", true},
        {"/icons/orlimar-512.png", false},  // compressed already
        {"/api/export/ledger.xlsx?product=A0001", false},
    };
    const std::vector<std::pair<std::string, std::string>> takesGzip = {{"Accept-Encoding", "gzip, deflate, br"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const HttpAnswer plain = manager.get(c.target);
        const HttpAnswer packed = manager.get(c.target, takesGzip);
        ASSERT_EQ(plain.status, 200);
        ASSERT_EQ(packed.status, 200);
        EXPECT_EQ(plain.header("content-encoding"), "");
        EXPECT_EQ(packed.header("content-encoding"), c.gzipped ? "gzip" : "");
        if (!c.gzipped) continue;
        // Both forms must name Accept-Encoding in Vary, the plain one too: a cache that had stored
        // either without it could hand it to a client asking for the other.
        EXPECT_NE(plain.header("vary").find("Accept-Encoding"), std::string::npos);
        EXPECT_NE(packed.header("vary").find("Accept-Encoding"), std::string::npos);
        const std::string unpacked = gunzipped(packed.body);
        ASSERT_FALSE(unpacked.empty());
        // rfind from position 0 asks whether the target starts so. An inquiry is run anew for each
        // request and its time and duration differ; the other targets must match byte for byte.
        if (c.target.rfind("/api/inquiry/", 0) == 0)
            EXPECT_EQ(withoutRunTimes(unpacked), withoutRunTimes(plain.body));
        else
            EXPECT_EQ(unpacked, plain.body);
        if (c.target == "/vendor/chart.js/chart.min.js") {
            // A chart library is plain script text, so it must shrink to less than half; this
            // shows that packing is done in earnest and not just wrapped.
            EXPECT_LT(packed.body.size() * 2, plain.body.size());
        }
    }
    // gzip refused by the client (q=0), or not named: plain.
    for (const std::string accept : {"gzip;q=0, br", "br", "identity"})
        EXPECT_EQ(manager.get("/api/me", {{"Accept-Encoding", accept}}).header("content-encoding"), "") << accept;
    // An asterisk accepts any coding, so gzip may be used though it is not named.
    EXPECT_EQ(manager.get("/api/me", {{"Accept-Encoding", "*"}}).header("content-encoding"), "gzip");
}

// A page file's tag depends on its content, and a browser that sends the tag back gets 304 with no
// body until the file changes. The service worker's version must follow the same changes, although
// sw.js itself is not touched.
TEST_F(InquiryServerTest, PageFilesAreTaggedByContentAndAskedAgainGet304) {
    // A web folder of the test's own, to change a file of the page.
    testsupport::TempDir web;
    QFile::copy(QStringLiteral(ORLIMAR_SOURCE_DIR "/web/sw.js"), web.file("sw.js"));
    // Truncating matters for the second version, which is shorter than the first: without it the
    // old text would remain after the new.
    const auto write = [&web](const char* name, const QByteArray& text) {
        QFile file(web.file(name));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
    };
    write("index.html", "<!doctype html><title>page</title>");
    // The line is 21 bytes long, so 40 of them make 840 bytes of repeated text, a body that packs
    // to far less than its size in the gzip round.
    write("a.js", QByteArray("// the first version\n").repeated(40));
    ServerProcess server(f.settings.path(), {"Web=" + web.path()});
    HttpsClient client = server.client();
    const std::vector<std::pair<std::string, std::string>> takesGzip = {{"Accept-Encoding", "gzip"}};

    for (const bool gzip : {false, true}) {
        SCOPED_TRACE(gzip ? "gzip" : "plain");
        const auto headers = gzip ? takesGzip : std::vector<std::pair<std::string, std::string>>{};
        const HttpAnswer first = client.get("/a.js", headers);
        const std::string tag = first.header("etag");
        ASSERT_EQ(first.status, 200);
        ASSERT_FALSE(tag.empty());
        // no-cache lets the browser keep the file but makes it ask each time before using it, and
        // that question is what the tag and the 304 answer.
        EXPECT_EQ(first.header("cache-control"), "no-cache");
        // Starts from the same headers as the first request: the gzip form has a tag of its own,
        // so the tag must be sent back for the form it came with.
        auto again = headers;
        again.emplace_back("If-None-Match", tag);
        const HttpAnswer same = client.get("/a.js", again);
        EXPECT_EQ(same.status, 304);
        EXPECT_TRUE(same.body.empty());
        EXPECT_EQ(same.header("etag"), tag);
    }
    // The gzipped file is another representation: another tag.
    EXPECT_NE(client.get("/a.js").header("etag"), client.get("/a.js", takesGzip).header("etag"));

    // A changed file: a new tag and its new text, and the service worker a new version.
    const std::string oldTag = client.get("/a.js").header("etag");
    // Fetched before a.js is rewritten, to have the earlier version to compare with.
    const std::string oldWorker = client.get("/sw.js").body;
    write("a.js", "// the second version\n");
    const HttpAnswer changed = client.get("/a.js", {{"If-None-Match", oldTag}});
    EXPECT_EQ(changed.status, 200);
    EXPECT_EQ(changed.body, "// the second version\n");
    EXPECT_NE(changed.header("etag"), oldTag);
    const std::string worker = client.get("/sw.js").body;
    static const QRegularExpression version(QStringLiteral("const VERSION = '([0-9a-f]{16})';"));
    // captured(1) is empty when nothing matches. That is why both versions are checked to be
    // non-empty before they are compared with each other.
    const QString oldVersion = version.match(QString::fromStdString(oldWorker)).captured(1);
    const QString newVersion = version.match(QString::fromStdString(worker)).captured(1);
    EXPECT_FALSE(oldVersion.isEmpty()) << oldWorker;
    EXPECT_FALSE(newVersion.isEmpty()) << worker;
    EXPECT_NE(oldVersion, newVersion);
}

// The list inside the worker is read back as data and each entry is fetched by a client that has
// not signed in. An entry must therefore exist and be open to anyone, must be no API answer, which
// could hold a shop's figures, and must not be the worker itself.
TEST_F(InquiryServerTest, TheServiceWorkerListsThePagesOwnFilesAndNoAnswer) {
    ServerProcess server(f.settings.path());
    HttpsClient client = server.client();
    const HttpAnswer worker = client.get("/sw.js");
    ASSERT_EQ(worker.status, 200);
    EXPECT_EQ(worker.header("content-type"), "text/javascript; charset=utf-8");
    const QString text = QString::fromStdString(worker.body);
    // Takes the text up to the first closing bracket and reads it as JSON, so the list in the
    // worker must have double quotes, no trailing comma and no bracket inside a name.
    static const QRegularExpression list(QStringLiteral("const FILES = (\\[[^\\]]*\\]);"));
    const QJsonArray files = QJsonDocument::fromJson(list.match(text).captured(1).toUtf8()).array();
    QStringList listed;
    for (const auto& file : files) listed << file.toString();
    for (const char* file : {"/", "/page.css", "/js/main.js", "/js/app_install.js", "/manifest.webmanifest",
                             "/favicon.ico", "/icons/orlimar-192.png", "/vendor/chart.js/chart.min.js"})
        EXPECT_TRUE(listed.contains(QLatin1String(file))) << file << " " << text.toStdString();
    for (const QString& file : listed) {
        EXPECT_FALSE(file.startsWith(QLatin1String("/api/"))) << file.toStdString();
        EXPECT_NE(file, QStringLiteral("/sw.js"));
        EXPECT_EQ(client.get(file.toStdString()).status, 200) << file.toStdString();
    }
    // The favicon and the manifest, as a browser asks for them.
    const HttpAnswer icon = client.get("/favicon.ico");
    EXPECT_EQ(icon.header("content-type"), "image/x-icon");
    const HttpAnswer manifest = client.get("/manifest.webmanifest");
    EXPECT_EQ(manifest.header("content-type"), "application/manifest+json");
    const QJsonObject m = QJsonDocument::fromJson(QByteArray::fromStdString(manifest.body)).object();
    EXPECT_EQ(m["name"].toString(), QStringLiteral("商品查詢"));
    EXPECT_EQ(m["display"].toString(), QStringLiteral("standalone"));
}

// A program's exit code and what it wrote.
std::pair<int, QString> runProgram(const QString& program, const QStringList& arguments) {
    // Error output is merged with the normal output, so the text returned with a failure holds the
    // reason the program gave.
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    // Also true when the program could not be started. On a timeout the return destroys the
    // QProcess, which kills the program still running.
    if (!p.waitForFinished(60000)) return {-1, QStringLiteral("did not end")};
    // An exit code means something only after a normal end; a crash gives -1, which cannot be
    // taken for the 0 of success.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

QByteArray contentOf(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Follows the shop's certificate through its life: the keys are private files, a device that
// trusts the shop CA alone can reach the server, each name and address in the certificate is
// accepted, and a renewal leaves the CA as it was. At the end the certificate is replaced by one
// from another authority, which a renewal must leave alone.
TEST_F(InquiryServerTest, TheShopCaSignsTheServerForEveryNameAndAddressOfTheMachine) {
    testsupport::ShopCertificate shop(f.settings.path());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(shop.caKey()).constData(), &st), 0);
    // The mask keeps the permission bits and drops the file type, which st_mode holds as well.
    // 0600 means that the owner alone reads and writes the key.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(shop.key()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    ServerProcess server(f.settings.path(), shop.serverIni());
    // Verified against the shop CA alone, by address.
    HttpsClient device(server.port(), shop.ca().toStdString());
    const HttpAnswer page = device.get("/ca");
    ASSERT_EQ(page.status, 200);
    for (const char* words : {"信任商店憑證", "下載商店憑證", "Android", "iPhone", "Windows", "<svg", "憑證指紋"})
        EXPECT_NE(page.body.find(words), std::string::npos) << words;
    const HttpAnswer download = device.get("/ca/orlimar-shop-ca.crt");
    EXPECT_EQ(download.header("content-type"), "application/x-x509-ca-cert");
    // The bytes offered for download must be those of the CA file itself, since this is what a
    // device installs as trusted.
    EXPECT_EQ(QByteArray::fromStdString(download.body), contentOf(shop.ca()));

    // Every name and address in the certificate, as curl with only the shop CA checks it.
    const auto [altRead, alt] =
        runProgram("openssl", {"x509", "-in", shop.certificate(), "-noout", "-ext", "subjectAltName"});
    ASSERT_EQ(altRead, 0) << alt.toStdString();
    QStringList names, addresses;
    // openssl prints a heading line first and the names on the next, so the text is taken from the
    // second line on and cut at its commas.
    for (const QString& item : alt.section(QLatin1Char('\n'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString t = item.trimmed();
        // The prefix is cut off by its length: "DNS:" has 4 characters and "IP Address:" has 11,
        // so DNS:localhost leaves localhost.
        if (t.startsWith(QLatin1String("DNS:"))) names << t.mid(4);
        if (t.startsWith(QLatin1String("IP Address:"))) addresses << t.mid(11);
    }
    // Zeroed, and gethostname is given one byte less than the array, so the name is terminated
    // even if it had to be cut.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    EXPECT_TRUE(names.contains(QString::fromUtf8(host).toLower())) << alt.toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("localhost"))) << alt.toStdString();
    EXPECT_TRUE(addresses.contains(QStringLiteral("127.0.0.1"))) << alt.toStdString();
    // The loopback address and at least one more, so the certificate is not good for this machine
    // alone.
    EXPECT_GE(addresses.size(), 2);
    const QString port = QString::number(server.port());
    // Checks one name as a device would. --cacert puts the shop CA in place of curl's usual
    // authorities, and --noproxy with an asterisk keeps a proxy set in the environment from coming
    // between. The code is 0 only if the certificate was accepted for urlHost.
    const auto curl = [&](const QString& urlHost, const QStringList& route) {
        return runProgram("curl", QStringList{"-sS", "-o", "/dev/null", "--max-time", "20", "--noproxy", "*",
                                              "--cacert", shop.ca()} +
                                      route + QStringList{"https://" + urlHost + ":" + port + "/ca"});
    };
    // curl reads this as host:port:host:port with the first two left empty, which stands for any.
    // The connection then goes to the loopback address while the certificate is still checked
    // against the name in the URL, so names no DNS knows can be tested.
    const QString toLoopback = "::127.0.0.1:" + port;
    for (const QString& name : names) {
        const auto [code, said] = curl(name, {"--connect-to", toLoopback});
        EXPECT_EQ(code, 0) << name.toStdString() << ": " << said.toStdString();
    }
    for (const QString& address : addresses) {
        // An address with a colon is IPv6 and needs brackets in a URL, or its colons would be read
        // as the start of a port.
        const QString urlHost = address.contains(QLatin1Char(':')) ? "[" + address + "]" : address;
        const auto [code, said] = curl(urlHost, {"--connect-to", toLoopback});
        EXPECT_EQ(code, 0) << address.toStdString() << ": " << said.toStdString();
    }
    // A name it was not made for is refused: curl does check.
    EXPECT_NE(curl(QStringLiteral("not-this-shop.example"), {"--connect-to", toLoopback}).first, 0);

    // Renewed: a new certificate under the same CA, which devices already trust.
    const QByteArray ca = contentOf(shop.ca());
    const QByteArray before = contentOf(shop.certificate());
    QString said;
    EXPECT_EQ(shop.renew(&said), 0) << said.toStdString();
    EXPECT_EQ(contentOf(shop.ca()), ca);
    EXPECT_NE(contentOf(shop.certificate()), before);
    // The new certificate has to verify against the unchanged CA; that the two files differ would
    // not show it.
    EXPECT_EQ(runProgram("openssl", {"verify", "-CAfile", shop.ca(), shop.certificate()}).first, 0);

    // IT's certificate, of another authority, stays as it is.
    testsupport::TempDir it;
    const QString itCa = it.file("it-ca.crt"), itKey = it.file("it-ca.key"), leafKey = it.file("leaf.key"),
                  request = it.file("leaf.csr"), leaf = it.file("leaf.crt");
    // -nodes leaves the keys without a passphrase, so openssl does not stop to ask for one. The
    // three commands make an authority, a request and a certificate signed by that authority.
    ASSERT_EQ(runProgram("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "30", "-subj",
                                     "/CN=IT CA", "-keyout", itKey, "-out", itCa}).first, 0);
    ASSERT_EQ(runProgram("openssl", {"req", "-new", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=shop.example",
                                     "-keyout", leafKey, "-out", request}).first, 0);
    ASSERT_EQ(runProgram("openssl", {"x509", "-req", "-in", request, "-CA", itCa, "-CAkey", itKey, "-CAcreateserial",
                                     "-days", "30", "-out", leaf}).first, 0);
    // QFile::copy does not overwrite an existing file, so the shop's certificate has to be removed
    // first.
    QFile::remove(shop.certificate());
    ASSERT_TRUE(QFile::copy(leaf, shop.certificate()));
    EXPECT_EQ(shop.renew(&said), 1);
    EXPECT_TRUE(said.contains(QStringLiteral("IT's own"))) << said.toStdString();
    EXPECT_EQ(contentOf(shop.certificate()), contentOf(leaf));
}

// One inquiry and one failed sign-in are made, then the log is read once. The inquiry must be
// there with account, address, product, row count, duration and status; the password tried, the
// clerk's real one and the session's token must not.
TEST_F(InquiryServerTest, TheAccessLogSaysWhoAskedWhatAndNeverASecret) {
    ServerProcess server(f.settings.path());
    HttpsClient clerk = server.clerk();
    clerk.get("/api/inquiry/ledger?product=A0001");
    server.client().post("/api/signin", R"({"name":"clerk","password":"a-wrong-secret"})");
    // The cookie has the form name=token; the token alone is searched for, so it would be found in
    // the log without its name too.
    const std::string token = clerk.cookie.substr(clerk.cookie.find('=') + 1);
    const QString log = server.log();
    EXPECT_TRUE(log.contains(QRegularExpression(
        QStringLiteral("account=clerk address=127\\.0\\.0\\.1 GET /api/inquiry/ledger inquiry=ledger product=A0001 "
                       "rows=[0-9]+ ms=[0-9]+ status=200"))))
        << log.toStdString();
    for (const QString& secret : {QStringLiteral("a-wrong-secret"), QString::fromLatin1(ServerProcess::kClerkPassword),
                                  QString::fromStdString(token), QStringLiteral("masterkey")})
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString();
}

// The commands are runs of the server's program beside the one that is serving, and work on the
// same accounts file. The running server must take up each change without a restart, for sessions
// already open as well as for new sign-ins.
TEST_F(InquiryServerTest, AccountsAreKeptByTheCommandsAndChangesCountAtOnce) {
    ServerProcess server(f.settings.path());
    const ServerProcess::Command list = server.command({"--list-users"});
    EXPECT_EQ(list.out, QStringLiteral("boss\tmanager\nclerk\tclerk\n"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(server.accountsFile()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QFile accounts(server.accountsFile());
    ASSERT_TRUE(accounts.open(QIODevice::ReadOnly));
    EXPECT_FALSE(accounts.readAll().contains("clerk-password-1"));
    // The exit codes tell two failures apart: 2 for a role that does not exist, 1 for a password
    // that is too short.
    EXPECT_EQ(server.command({"--add-user", "x", "--role", "admin"}, QStringLiteral("long-enough-1")).exitCode, 2);
    EXPECT_EQ(server.command({"--add-user", "short", "--role", "clerk"}, QStringLiteral("short")).exitCode, 1);

    HttpsClient clerk = server.clerk();
    // A new role ends the sessions of before; signed in again, it counts. A
    // removed account is out at once.
    ASSERT_EQ(server.command({"--add-user", "clerk", "--role", "manager", "--replace"}, QStringLiteral("clerk-password-1")).exitCode, 0);
    // 401 and not 200: the session opened as a clerk is ended by the change and does not silently
    // gain the manager's rights.
    EXPECT_EQ(clerk.get("/api/inquiry/summary?product=A0001").status, 401);
    ASSERT_TRUE(clerk.signIn("clerk", "clerk-password-1"));
    EXPECT_EQ(clerk.get("/api/inquiry/summary?product=A0001").status, 200);
    ASSERT_EQ(server.command({"--remove-user", "clerk"}).exitCode, 0);
    EXPECT_EQ(clerk.get("/api/me").status, 401);

    // An accounts file others may read holds no account until it is private again.
    ::chmod(QFile::encodeName(server.accountsFile()).constData(), 0644);
    // Name and password are right; the sign-in fails because of the file's permissions alone. Once
    // they are 0600 again the same sign-in works, with no restart between.
    EXPECT_FALSE(server.client().signIn(ServerProcess::kManager, ServerProcess::kManagerPassword));
    EXPECT_TRUE(server.log().contains(QStringLiteral("accounts refused")));
    ::chmod(QFile::encodeName(server.accountsFile()).constData(), 0600);
    EXPECT_TRUE(server.client().signIn(ServerProcess::kManager, ServerProcess::kManagerPassword));
}

// In this mode a proxy on the same machine holds the certificate, and the server trusts it to name
// the real client. That holds only while no one else can reach the port, so the second half checks
// that the server will not start on an address open to the network.
TEST_F(InquiryServerTest, PlainHttpOnlyBehindAProxyOfTheSameMachine) {
    ServerProcess server(f.settings.path(), {"PlainHttp=1"});
    HttpsClient proxied = server.client();
    ASSERT_TRUE(proxied.signIn(ServerProcess::kManager, ServerProcess::kManagerPassword));
    const HttpAnswer a = proxied.get("/api/inquiry/name?product=A0001", {{"X-Real-IP", "192.0.2.7"}});
    EXPECT_EQ(a.status, 200);
    // The header tells browsers to use HTTPS from then on and has no effect over plain HTTP, so it
    // is left out here.
    EXPECT_EQ(a.header("strict-transport-security"), "");
    // The proxy's word for the client's address: in the log and for the sign-in limits.
    EXPECT_TRUE(server.log().contains(QStringLiteral("account=boss address=192.0.2.7 GET /api/inquiry/name")))
        << server.log().toStdString();

    // On an address others reach, passwords would cross the network in the clear: refused.
    f.settings.writeFile(QStringLiteral("server.ini"), "[Server]\nPlainHttp=1\nAddress=0.0.0.0\nPort=0\n");
    // Without arguments the program would start serving, so this run ends only because the
    // settings are refused.
    const ServerProcess::Command refused = server.command({});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("PlainHttp=1 is for a proxy on this machine alone"))) << refused.err.toStdString();
}

}  // namespace
