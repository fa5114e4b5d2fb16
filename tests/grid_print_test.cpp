// "匯出 PDF…" and "列印…": pages headed by the tab's caption and the product,
// the column titles on every page, the shown rows in order, "第 k / n 頁" at
// the foot; a table too wide for a portrait page turns it. Read back with
// pdftotext and pdfinfo.
#include "grids/data_grid.h"
#include "grids/filter_bar.h"
#include "grids/grid_export.h"
#include "grids/grid_filter.h"
#include "grids/string_grid.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

QString run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << ": " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pageCount(const QString& pdf) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral(R"(Pages:\s+(\d+))")).match(run(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

bool isLandscape(const QString& pdf) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral(R"(Page size:\s+([\d.]+) x ([\d.]+))"))
                                          .match(run(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() && m.captured(1).toDouble() > m.captured(2).toDouble();
}

QString pageText(const QString& pdf, int page) {
    const QString n = QString::number(page);
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), n, QStringLiteral("-l"), n,
                                             QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// Ninety sales of the product, S001 to S090, one a day from 2008/01/01.
ui::FormOrlimar& openLongLedger(WindowFixture& f) {
    f.database.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PSALE_PRICE, STD_COST, BEFORE_QTY, FIRST_COST) "
                    "VALUES ('A0001', '紅茶', 50, 30, 0, 1)");
    for (int i = 1; i <= 90; ++i)
        f.database.exec(QStringLiteral("INSERT INTO SAL_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, "
                                       "QTY, V_PRICE) VALUES ('S%1', '%2', '銷貨', '080101-100000 000', 'A0001', 1, 45)")
                            .arg(i, 3, 10, QLatin1Char('0'))
                            .arg(QDate(2008, 1, 1).addDays(i - 1).toString(QStringLiteral("yyyy/MM/dd"))));
    ui::FormOrlimar& w = f.openWithKey();
    w.Edit2->setText(QStringLiteral("紅茶"));
    w.PageControl1->setCurrentIndex(5);
    QTest::mouseClick(w.SpeedButton3, Qt::LeftButton);
    return w;
}

QString bill(int i) { return QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')); }

// Every page has the heading and the titles, the rows in order, none twice,
// every page but the last full, and its number out of all.
void expectPages(const QString& pdf, const QStringList& shown, const QStringList& hidden) {
    const int pages = pageCount(pdf);
    ASSERT_GE(pages, 2);
    QStringList seen;
    int perPage = 0;
    for (int p = 1; p <= pages; ++p) {
        SCOPED_TRACE(p);
        const QString text = pageText(pdf, p);
        EXPECT_TRUE(text.contains(QStringLiteral("存量明細")));
        EXPECT_TRUE(text.contains(QStringLiteral("A0001 紅茶")));
        EXPECT_TRUE(text.contains(QStringLiteral("列印：")));
        for (const char* title : {"序", "單別", "日期", "單號", "數量", "售價", "進/銷價", "備註"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(title))) << title;
        EXPECT_TRUE(text.contains(QStringLiteral("第 %1 / %2 頁").arg(p).arg(pages))) << text.toStdString();
        int onPage = 0;
        for (const QRegularExpressionMatch& m : QRegularExpression(QStringLiteral(R"(\bS\d{3}\b)")).globalMatch(text)) {
            seen << m.captured(0);
            ++onPage;
        }
        if (p == 1) perPage = onPage;
        if (p < pages) EXPECT_EQ(onPage, perPage);
        else EXPECT_TRUE(onPage >= 1 && onPage <= perPage);
    }
    EXPECT_EQ(seen, shown);
    for (const QString& h : hidden) EXPECT_FALSE(seen.contains(h));
}

TEST(GridPrint, PdfOfTheFilteredLedgerHoldsHeadingTitlesAndEveryShownRowOnFullPages) {
    WindowFixture f;
    ui::FormOrlimar& w = openLongLedger(f);
    grids::GridFilter& filter = *grids::filterOf(w.DBGrid1);
    filter.open();
    filter.bar()->toBox()->setText(QStringLiteral("2008/03/20"));  // S001 to S080
    testsupport::TempDir folder;
    const QString pdf = folder.file(QStringLiteral("存量明細.pdf"));
    grids::exporterOf(w.DBGrid1)->setAskFileName([pdf](QWidget*) { return pdf; });
    ASSERT_TRUE(grids::exporterOf(w.DBGrid1)->exportPdf());
    QStringList shown;
    for (int i = 1; i <= 80; ++i) shown << bill(i);
    QStringList hidden;
    for (int i = 81; i <= 90; ++i) hidden << bill(i);
    expectPages(pdf, shown, hidden);
    EXPECT_TRUE(f.errors.empty());
}

TEST(GridPrint, PrintGoesToThePrinterTheDialogChose) {
    WindowFixture f;
    ui::FormOrlimar& w = openLongLedger(f);
    testsupport::TempDir folder;
    const QString pdf = folder.file(QStringLiteral("printed.pdf"));
    int asked = 0;
    grids::exporterOf(w.DBGrid1)->setAskPrinter([&](QPrinter& printer, QWidget*) {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    ASSERT_TRUE(grids::exporterOf(w.DBGrid1)->print());
    EXPECT_EQ(asked, 1);
    QStringList shown;
    for (int i = 1; i <= 90; ++i) shown << bill(i);
    expectPages(pdf, shown, {});

    // Cancelled: nothing printed.
    grids::exporterOf(w.DBGrid1)->setAskPrinter([](QPrinter&, QWidget*) { return false; });
    EXPECT_FALSE(grids::exporterOf(w.DBGrid1)->print());
}

// The page takes the widths its cells need, not the grid's: six columns of
// 20-digit numbers turn it, six of short ones however wide in the grid do not.
TEST(GridPrint, PageTurnsWhenTheColumnsNeedIt) {
    struct Case {
        int columnWidth;
        const char* cell;
        bool landscape;
    };
    for (const Case c : {Case{100, "qz", false}, Case{300, "qz", false}, Case{40, "12345678901234567890", true}}) {
        SCOPED_TRACE(c.columnWidth);
        grids::StringGrid grid(6, 3);
        for (int col = 0; col < 6; ++col) {
            grid.setColWidth(col, c.columnWidth);
            grid.setCell(col, 0, QStringLiteral("欄%1").arg(col));
            grid.setCell(col, 1, QString::fromLatin1(c.cell));
        }
        testsupport::TempDir folder;
        const QString pdf = folder.file(QStringLiteral("wide.pdf"));
        grids::exporterOf(&grid)->setAskFileName([pdf](QWidget*) { return pdf; });
        ASSERT_TRUE(grids::exporterOf(&grid)->exportPdf());
        EXPECT_EQ(isLandscape(pdf), c.landscape);
        EXPECT_EQ(pageCount(pdf), 1);
        EXPECT_TRUE(pageText(pdf, 1).contains(QStringLiteral("欄5"))) << pageText(pdf, 1).toStdString();
        EXPECT_EQ(pageText(pdf, 1).count(QString::fromLatin1(c.cell)), 6);
    }
}

// Nothing is cut short on paper: a figure or a kind in a column the grid
// keeps narrow prints whole, a text longer than a column may be wraps onto
// more lines of its row, and the rows after it stay in order.
TEST(GridPrint, NarrowColumnsPrintWholeAndLongTextsWrap) {
    const QString remark = QStringLiteral("客戶來電說明外盒在運送途中受潮破損，要求退回兩盒並另行補寄新品，"
                                          "請倉庫於週五前出貨並附上檢驗報告與發票影本，另請業務於下週回訪確認");
    grids::StringGrid grid(4, 4);
    grid.setNumericColumns({0});
    const QStringList titles = {QStringLiteral("序"), QStringLiteral("單別"), QStringLiteral("單號"), QStringLiteral("備註")};
    const QStringList first = {QStringLiteral("100"), QStringLiteral("銷貨退回"), QStringLiteral("MV20260811001"), remark};
    const QStringList second = {QStringLiteral("101"), QStringLiteral("拆解"), QStringLiteral("MV20260811002"), QStringLiteral("週五")};
    for (int col = 0; col < 4; ++col) {
        grid.setColWidth(col, 20);  // narrower than any of its cells
        grid.setCell(col, 0, titles[col]);
        grid.setCell(col, 1, first[col]);
        grid.setCell(col, 2, second[col]);
    }
    testsupport::TempDir folder;
    const QString pdf = folder.file(QStringLiteral("narrow.pdf"));
    grids::exporterOf(&grid)->setAskFileName([pdf](QWidget*) { return pdf; });
    ASSERT_TRUE(grids::exporterOf(&grid)->exportPdf());
    ASSERT_EQ(pageCount(pdf), 1);
    const QString laidOut = pageText(pdf, 1);
    EXPECT_FALSE(laidOut.contains(QChar(0x2026))) << laidOut.toStdString();
    for (const QStringList& row : {titles, first, second})
        for (const QString& cell : row) {
            if (cell == remark) continue;
            EXPECT_TRUE(laidOut.contains(cell)) << cell.toStdString();
        }
    // The remark on lines of its own, read back in order as one text.
    const QString read = run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    QString joined = read;
    joined.remove(QLatin1Char('\n'));
    EXPECT_TRUE(joined.contains(remark)) << read.toStdString();
    EXPECT_FALSE(laidOut.contains(remark)) << "the remark wraps";
    EXPECT_LT(laidOut.indexOf(QStringLiteral("MV20260811001")), laidOut.indexOf(QStringLiteral("MV20260811002")));
}

}  // namespace
