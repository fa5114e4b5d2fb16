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

TEST(GridPrint, PageTurnsWhenTheColumnsNeedIt) {
    struct Case {
        int columnWidth;
        bool landscape;
    };
    for (const Case c : {Case{100, false}, Case{200, true}}) {
        SCOPED_TRACE(c.columnWidth);
        grids::StringGrid grid(6, 3);
        for (int col = 0; col < 6; ++col) {
            grid.setColWidth(col, c.columnWidth);
            grid.setCell(col, 0, QStringLiteral("欄%1").arg(col));
            grid.setCell(col, 1, QString::number(col));
        }
        testsupport::TempDir folder;
        const QString pdf = folder.file(QStringLiteral("wide.pdf"));
        grids::exporterOf(&grid)->setAskFileName([pdf](QWidget*) { return pdf; });
        ASSERT_TRUE(grids::exporterOf(&grid)->exportPdf());
        EXPECT_EQ(isLandscape(pdf), c.landscape);
        EXPECT_EQ(pageCount(pdf), 1);
        EXPECT_TRUE(pageText(pdf, 1).contains(QStringLiteral("欄5"))) << pageText(pdf, 1).toStdString();
    }
}

}  // namespace
