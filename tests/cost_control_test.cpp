// Cost control (COST_CTRL of Halvern.ini) is one rule per inquiry of the
// catalogue: the receiving documents and the purchase list lose their price
// columns, the ledger its purchase/standard cost column, the summary is
// refused before it reads anything, and every other inquiry shows what it
// shows without the flag. The report command prints under the same rule in
// every format.
#include "catalogue_fixture.h"
#include "report_process.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace db {
void PrintTo(const TextTable& t, std::ostream* out) {
    *out << "\n  " << t.name.toStdString() << " [" << t.titles.join(QLatin1Char('|')).toStdString() << "]";
    for (const QStringList& r : t.rows) *out << "\n   " << r.join(QLatin1Char('|')).toStdString();
}
}  // namespace db

namespace {

const QString kWithheld = QStringLiteral("成本管制中：不提供匯整資料");

void costControl(testsupport::SettingsFolder& settings, int flag) {
    settings.writeHalvernIni(QStringLiteral("[privite]\r\nCOST_CTRL=%1\r\n").arg(flag));
}

// One row of every table an inquiry reads, dated within the fixture's
// 2008/03 (today 2008/03/31).
void plantOneOfEach(testsupport::FixtureDatabase& db) {
    db.execScript(R"(
        INSERT INTO PRODUCT VALUES ('A0001', '紅茶', '4710001', 35, 20, 5, 18);
        INSERT INTO PROVIDER VALUES ('P01', '大華');
        INSERT INTO CUSTOMER VALUES ('C01', '好市');
        INSERT INTO INSTORAGE_MASTER (MASTERBILLID, AGREE, ACC_DATE, PROVIDER_ID, PROVIDER_NAME)
          VALUES ('R001', 'Y', '2008-03-10', 'P01', '大華');
        INSERT INTO INSTORAGE_SUB (MASTERBILLID, STOCK_ID, BILL_DATE, FLAG, KEYINTIME, PROVIDER_ID, PROD_ID,
          PROD_BARCODE, TEMPPRODID, PROD_NAME, V_QTY, QTY, GIVE_QTY, B_PRICE, V_PRICE, AMT, NET_COST, STD_COST,
          REMARK) VALUES ('R001', 'S01', '2008/03/30', '進貨', '080330-101500 001', 'P01', 'A0001', '4710001',
          'T0001', '紅茶', 12, 12, 1, 10.5, 9.5, 114, 9.5, 9.75, '急件');
        INSERT INTO SAL_MASTER (MASTERBILLID, AGREE, CUST_ID, CUST_NAME) VALUES ('S001', 'N', 'C01', '好市');
        INSERT INTO SAL_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, CUST_ID, PROD_ID, PROD_BARCODE,
          TEMPPRODID, PROD_NAME, V_QTY, QTY, GIVE_QTY, B_PRICE, V_PRICE, AMT, REMARK) VALUES ('S001', '2008/03/31',
          '銷貨', '080331-090000 001', 'C01', 'A0001', '4710001', 'T0001', '紅茶', 3, 3, 0.5, 30, 28.25, 84.75,
          '月結');
        INSERT INTO POS_SUB VALUES ('2008/03/31', 7, 1, 'W01', 'A0001', '一號店', 2, 35, 70, 'N', '4710001',
          '4710001', 1, 35);
        INSERT INTO POS_SUB VALUES ('2008/03/30', 3, 1, 'W01', 'A0001', '一號店', 4, 35, 140, 'N', '4710001',
          '4710001', 1, 35);
        INSERT INTO MOVE_MASTER_REDY VALUES ('M001', 'Y', '總倉', '一號店');
        INSERT INTO MOVE_SUB_REDY VALUES ('M001', '2008/03/31', '調撥', 'S01', 'W01', 'A0001', '4710001', 'T0001',
          '紅茶', 6, 10, 9.5, 57, 11, 66, '補貨');
        INSERT INTO MOVE_MASTER VALUES ('T001', '總倉', '二號店');
        INSERT INTO MOVE_SUB VALUES ('T001', '2008/03/31', '調撥', 'S01', 'W02', 'A0001', '4710001', 'T0001',
          '紅茶', 2, 10, 9.5, 19, 11, 22, NULL);
        INSERT INTO BUYBILL_MASTER VALUES ('B001', '大華');
        INSERT INTO BUYBILL_SUB VALUES ('B001', '080301-080000 001', 'P01', 'A0001', '紅茶', '500ml', 24, '箱',
          9.25, 2);
        INSERT INTO ORDER_MASTER VALUES ('O001', 'C01', '好市');
        INSERT INTO ORDER_SUB VALUES ('O001', '080302-080000 001', 'A0001', '紅茶', '500ml', 5, '箱', 30, 0);
        INSERT INTO TRNOUT_SUB (MASTERBILLID, BILL_DATE, KEYINTIME, PROD_ID, QTY, V_PRICE, AMT)
          VALUES ('TO001', '2008/03/31', '080331-100000 001', 'A0001', 3, 12.75, 38.25);
    )");
}

// Tables without the columns of the given titles.
std::vector<db::TextTable> without(std::vector<db::TextTable> tables, const QStringList& titles) {
    for (db::TextTable& t : tables) {
        for (qsizetype c = t.titles.size() - 1; c >= 0; --c) {
            if (!titles.contains(t.titles[c])) continue;
            t.titles.removeAt(c);
            for (QStringList& row : t.rows) row.removeAt(c);
        }
    }
    return tables;
}

struct Rule {
    QStringList hidden;  // titles cost control takes away
    bool cellsChange;    // the ledger empties its cost cells as well (see ledger_test); the card's stock
                         // opens 存量明細 instead of the withheld summary (see product_card_test)
    bool withheld;
    QStringList alsoStrict{};  // titles the stricter level (a server's ClerkCost=none) takes away as well
};

// Every inquiry of the catalogue must have its rule here: a new one fails
// the test until someone says what cost control does to it.
const std::map<QString, Rule>& rules() {
    static const std::map<QString, Rule> r = {
        {"name", {}},
        {"receiving", {{"折前單價", "單價"}, false, false, {"金額"}}},
        {"sales", {}},
        {"store-sales", {}},
        {"requests", {{}, false, false, {"折前單價", "單價", "金額", "撥出單價", "撥出金額"}}},
        {"summary", {{}, false, true}},
        {"ledger", {{"進/銷價"}, true, false}},
        {"purchases", {{"單價"}, false, false}},
        {"transfers", {{}, false, false, {"折前單價", "單價", "金額", "撥出單價", "撥出金額"}}},
        {"orders", {}},
        {"yearly", {}},
        {"card", {{}, true, false}},
    };
    return r;
}

TEST(CostControl, EveryInquiryOfTheCatalogueFollowsItsRule) {
    CatalogueFixture f;
    plantOneOfEach(f.database);
    inquiries::Options options;
    options.year = QStringLiteral("2008");
    for (const inquiries::Inquiry& in : inquiries::catalogue()) {
        SCOPED_TRACE(in.name.toStdString());
        const auto rule = rules().find(in.name);
        ASSERT_NE(rule, rules().end()) << "no cost rule stated for this inquiry";
        const Rule& r = rule->second;
        EXPECT_EQ(in.costRule, r.withheld ? inquiries::CostRule::Withheld
                               : r.hidden.isEmpty() ? inquiries::CostRule::Open
                                                    : inquiries::CostRule::Hidden);

        costControl(f.settings, 0);
        const std::vector<db::TextTable> open = f.run(in.name, QStringLiteral("A0001"), options);
        ASSERT_FALSE(open.empty());
        EXPECT_FALSE(open.back().rows.empty());  // something to lose
        for (const QString& title : r.hidden) EXPECT_TRUE(open.front().titles.contains(title)) << title.toStdString();

        costControl(f.settings, 1);
        if (r.withheld) {
            EXPECT_THROW(f.run(in.name, QStringLiteral("A0001"), options), inquiries::CostWithheld);
            EXPECT_EQ(f.failure(in.name, QStringLiteral("A0001"), options), kWithheld);
            continue;
        }
        const std::vector<db::TextTable> controlled = f.run(in.name, QStringLiteral("A0001"), options);
        for (const QString& title : r.hidden) EXPECT_FALSE(controlled.front().titles.contains(title)) << title.toStdString();
        if (r.cellsChange) {
            ASSERT_EQ(controlled.size(), 1u);
            EXPECT_EQ(controlled[0].titles, without(open, r.hidden)[0].titles);
            EXPECT_EQ(controlled[0].rows.size(), open[0].rows.size());
        } else {
            EXPECT_EQ(controlled, without(open, r.hidden));
        }
    }
}

// The stricter level is given to a run, never read from the settings: the
// server's clerks under ClerkCost=none. It takes away what the Parts' level
// does and the amounts and prices a cost can be worked out from; every other
// cell stays as that level shows it.
TEST(CostControl, TheStricterLevelAlsoTakesAwayWhatACostCanBeWorkedOutFrom) {
    CatalogueFixture f;
    plantOneOfEach(f.database);
    costControl(f.settings, 1);
    settings::Flags strict = settings::readFlags(f.settings.path());
    EXPECT_FALSE(strict.costStrict);
    EXPECT_EQ(inquiries::costLevel(strict), inquiries::CostLevel::Figures);
    strict.costStrict = true;
    EXPECT_EQ(inquiries::costLevel(strict), inquiries::CostLevel::Strict);
    inquiries::Options options;
    options.year = QStringLiteral("2008");
    for (const inquiries::Inquiry& in : inquiries::catalogue()) {
        SCOPED_TRACE(in.name.toStdString());
        const Rule& r = rules().at(in.name);
        const inquiries::Request request{f.session(), QStringLiteral("A0001"), options, strict, f.today};
        if (r.withheld) {
            EXPECT_THROW(inquiries::runToTables(in, request), inquiries::CostWithheld);
            continue;
        }
        const std::vector<db::TextTable> figures = f.run(in.name, QStringLiteral("A0001"), options);
        for (const QString& title : r.alsoStrict) EXPECT_TRUE(figures.front().titles.contains(title)) << title.toStdString();
        EXPECT_EQ(inquiries::runToTables(in, request), without(figures, r.alsoStrict));
    }
}

TEST(CostControl, WithheldSummaryTouchesNoTable) {
    CatalogueFixture f;
    // Every table the summary reads is gone: any query would fail with the
    // server's message.
    for (const char* table : {"PRODUCT", "INSTORAGE_SUB", "INSTORAGEBK_SUB", "SAL_SUB", "POS_SUB"})
        f.database.exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
    ASSERT_TRUE(f.failure(QStringLiteral("summary")).has_value());
    EXPECT_NE(*f.failure(QStringLiteral("summary")), kWithheld);
    costControl(f.settings, 1);
    EXPECT_THROW(f.run(QStringLiteral("summary")), inquiries::CostWithheld);
    // Even where the tax-cost flag cannot be read, the refusal comes first.
    f.settings.removeFile(QStringLiteral("Halvern.Dat"));
    EXPECT_EQ(f.failure(QStringLiteral("summary")), kWithheld);
}

// --- through orlimar-report -------------------------------------------------

// The words of a printed text: its cells, whatever the format puts between them.
QStringList words(const QString& text) {
    static const QRegularExpression between(QStringLiteral("[\\s,\"{}\\[\\]:]+"));
    return text.split(between, Qt::SkipEmptyParts);
}

// What "all" printed of each inquiry: the text under its "== A0001 NAME"
// heading, or the JSON of its run's result.
std::map<QString, QString> printedRuns(const QString& format, const QString& out) {
    std::map<QString, QString> runs;
    if (format == QLatin1String("json")) {
        for (const QJsonValue& v : QJsonDocument::fromJson(out.toUtf8()).array()) {
            const QJsonObject run = v.toObject();
            const QJsonValue result = run.value("result");
            runs[run.value("inquiry").toString()] =
                QString::fromUtf8(result.isArray() ? QJsonDocument(result.toArray()).toJson()
                                                   : QJsonDocument(result.toObject()).toJson());
        }
        return runs;
    }
    static const QRegularExpression heading(QStringLiteral("^== A0001 (\\S+)\\n"),
                                            QRegularExpression::MultilineOption);
    QRegularExpressionMatchIterator it = heading.globalMatch(out);
    QString name;
    qsizetype from = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (!name.isEmpty()) runs[name] = out.mid(from, m.capturedStart() - from);
        name = m.captured(1);
        from = m.capturedEnd();
    }
    if (!name.isEmpty()) runs[name] = out.mid(from);
    return runs;
}

QStringList reportArguments(const DatabaseFixture& f, const QString& format, const QString& inquiry) {
    return {"--settings", f.settings.path(), "--format", format, "A0001", inquiry};
}

TEST(CostControl, ReportPrintsNoCostColumnInAnyFormatAndLeavesTheSummaryOut) {
    DatabaseFixture f;  // no connection of its own: the report opens the database
    plantOneOfEach(f.database);
    makeConnectionsPrivate(f.settings.path());

    // Without cost control the cost titles are printed: what the words below look for.
    const ReportRun plain = runReport(reportArguments(f, "csv", "all"));
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    std::map<QString, QString> runs = printedRuns("csv", plain.out);
    EXPECT_EQ(runs.size(), rules().size());
    for (const auto& [inquiry, rule] : rules())
        for (const QString& title : rule.hidden)
            EXPECT_TRUE(words(runs[inquiry]).contains(title)) << inquiry.toStdString() << " " << title.toStdString();
    // The transfer out's price is its cost: the ledger's 撥出 line shows it in 售價.
    EXPECT_TRUE(words(runs["ledger"]).contains(QStringLiteral("12.75")));

    f.settings.writeHalvernIni(QStringLiteral("[privite]\r\nCOST_CTRL=1\r\n"));
    for (const QString format : {"text", "csv", "json"}) {
        SCOPED_TRACE(format.toStdString());
        const ReportRun all = runReport(reportArguments(f, format, "all"));
        EXPECT_EQ(all.exitCode, 0) << all.err.toStdString();
        EXPECT_EQ(all.err, QStringLiteral("A0001 summary: ") + kWithheld + QLatin1Char('\n'));
        EXPECT_FALSE(all.out.contains(QStringLiteral("== A0001 summary")));
        runs = printedRuns(format, all.out);
        EXPECT_EQ(runs.count(QStringLiteral("summary")), 0u);
        EXPECT_EQ(runs.size(), rules().size() - 1);
        for (const auto& [inquiry, rule] : rules()) {
            SCOPED_TRACE(inquiry.toStdString());
            if (rule.withheld) continue;
            EXPECT_FALSE(runs[inquiry].isEmpty());
            for (const QString& title : rule.hidden) EXPECT_FALSE(words(runs[inquiry]).contains(title)) << title.toStdString();
        }
        EXPECT_TRUE(words(runs["ledger"]).contains(QStringLiteral("撥出")));
        EXPECT_FALSE(words(runs["ledger"]).contains(QStringLiteral("12.75")));

        const ReportRun summary = runReport(reportArguments(f, format, "summary"));
        EXPECT_EQ(summary.exitCode, 1);
        EXPECT_TRUE(summary.out.isEmpty()) << summary.out.toStdString();
        EXPECT_TRUE(summary.err.contains(kWithheld)) << summary.err.toStdString();
    }
}

}  // namespace
