// What leaves the window is labelled by the run that filled the grid, not by
// the product box; typed-over cells show and are said; the strip resolves
// every key an inquiry resolves and names the button that refreshes a tab;
// the stock chart opens on the movements and zooms on its dates; the keys and
// the smallest window. Read back with pdftotext; screenshots go to
// $ORLIMAR_SCREENSHOTS when it is set.
#include "grids/data_grid.h"
#include "grids/filter_bar.h"
#include "grids/lookup_combo.h"
#include "grids/grid_export.h"
#include "grids/grid_filter.h"
#include "grids/string_grid.h"
#include "support/temp_dir.h"
#include "ui/panel.h"
#include "ui/radio_group.h"
#include "ui/stock_chart.h"
#include "every_table_rows.h"
#include "window_fixture.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QHeaderView>
#include <QPrinter>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <cmath>

#include <gtest/gtest.h>

// googletest finds this overload by argument-dependent lookup, and QString lives in the global
// namespace, so it has to stand here and not in the unnamed namespace below. It makes a failed
// comparison of two QStrings print them as quoted UTF-8 text.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// pdftotext's reading of a file: "-layout" keeps the page's columns, "-raw"
// the order of drawing (a wrapped cell's lines one after another).
QString pdfText(const QString& pdf, const QString& mode = QStringLiteral("-layout")) {
    QProcess p;
    // The lone "-" as output file makes pdftotext write to standard output, so no text file is
    // left behind. The tool must be on the PATH.
    p.start(QStringLiteral("pdftotext"), {mode, pdf, QStringLiteral("-")});
    // waitForFinished is false both when the program cannot be started and when it runs past 60
    // seconds. Either way the test is marked failed and goes on with an empty text; a later check
    // that something is absent then passes on that empty text, but the failure is already
    // recorded.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString plainPdfText(const QString& pdf) { return pdfText(pdf, QStringLiteral("-raw")); }

// Paints the widget into a picture for a person to look at; nothing is compared with it. With the
// variable unset or empty it returns at once, so tests may call it freely.
void shoot(QWidget* widget, const QString& name) {
    const QString folder = qEnvironmentVariable("ORLIMAR_SCREENSHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    widget->grab().save(QDir(folder).filePath(name));
}

void pdfFirstPage(const QString& pdf, const QString& name) {
    const QString folder = qEnvironmentVariable("ORLIMAR_SCREENSHOTS");
    if (folder.isEmpty()) return;
    // "-singlefile" makes pdftoppm write exactly one file without a page number in its name and
    // add ".png" itself, so callers pass a name without the ending. The exit code is ignored: a
    // picture that could not be made does not fail a test.
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                                   QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                   QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                                                   QDir(folder).filePath(name)});
}

// Pixels of the first page of a PDF in the tint under typed-over cells.
int tintedPixels(const QString& pdf) {
    testsupport::TempDir folder;
    const QString png = folder.file(QStringLiteral("page"));
    // At 72 dots per inch one pixel is one PDF point, so the count is an area in square points.
    // Only page 1 is drawn; typed-over cells on later pages are not counted.
    if (QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                                                      QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                      QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, png}) != 0) {
        ADD_FAILURE() << "pdftoppm failed on " << pdf.toStdString();
        // -1 fails both kinds of check the callers make: more than 100 pixels, and exactly 0.
        return -1;
    }
    const QImage page(png + QStringLiteral(".png"));
    const QColor tint = grids::typedCellColor();
    int n = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // Each channel may be off by 4, which allows for rounding when the page is drawn.
            // Pixels where a letter's edge blends into the tint fall outside that and are not
            // counted, so the result is a little less than the area of the cells.
            if (std::abs(c.red() - tint.red()) <= 4 && std::abs(c.green() - tint.green()) <= 4 &&
                std::abs(c.blue() - tint.blue()) <= 4)
                ++n;
        }
    return n;
}

// Two products; A0001 has a barcode, receipts under its id, its barcode and a
// temporary id, sales over more than a year and a purchase order.
void plant(testsupport::FixtureDatabase& db) {
    // The opening of 10 pieces at a cost of 2 is the base of the figures checked in the chart
    // test: with the receipt of 10 at 4 the average cost is (10×2 + 10×4) / 20 = 3.
    db.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PROD_BARCODE, PSALE_PRICE, STD_COST, BEFORE_QTY, FIRST_COST) "
            "VALUES ('A0001', '高山烏龍茶', '4712345000015', 50, 30, 10, 2)");
    db.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PSALE_PRICE, STD_COST, BEFORE_QTY, FIRST_COST) "
            "VALUES ('A0002', '阿里山金萱茶', 1, 1, 0, 1)");
    db.exec("INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME) VALUES ('P1', '峰茗')");
    db.exec("INSERT INTO INSTORAGE_MASTER (MASTERBILLID, AGREE) VALUES ('IN1', 'Y')");
    db.exec("INSERT INTO INSTORAGE_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, PROD_BARCODE, PROVIDER_ID, "
            "STOCK_ID, QTY, GIVE_QTY, NET_COST) VALUES ('IN1', '2007/01/10', '進貨', '070110-090000 000', 'A0001', "
            "'4712345000015', 'P1', 'W01', 10, 0, 4)");
    // This receipt has an empty PROD_ID and only a TEMPPRODID, so it is found by the key T-77
    // alone. It does not count towards A0001: the stock the chart test expects, 16 on 2007/12/01,
    // is 10 + 10 − 4 sales.
    db.exec("INSERT INTO INSTORAGE_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, TEMPPRODID, PROVIDER_ID, "
            "STOCK_ID, QTY, GIVE_QTY, NET_COST) VALUES ('IN1', '2007/02/10', '進貨', '070210-090000 000', '', 'T-77', "
            "'P1', 'W01', 1, 0, 4)");
    // One piece sold every three months, counted back from 2008/03/01: i = 0 gives 2008/03/01,
    // then 2007/12/01, 2007/09/01, 2007/06/01 and 2007/03/01 for i = 4. The filter and chart tests
    // rest on these dates, so moving one changes their expected numbers.
    for (int i = 0; i < 5; ++i)
        db.exec(QStringLiteral("INSERT INTO SAL_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, QTY, AMT) "
                               "VALUES ('SA%1', '%2', '銷貨', '080101-090000 000', 'A0001', 1, 50)")
                    .arg(i)
                    .arg(QDate(2008, 3, 1).addMonths(-3 * i).toString(QStringLiteral("yyyy/MM/dd"))));
}

// Local midnight of the date in milliseconds since the epoch, the unit in which the chart's
// visible range and marked point are compared.
double ms(const QDate& d) { return double(QDateTime(d, QTime(0, 0)).toMSecsSinceEpoch()); }

// Runs the ledger for A0001, then changes the product box without running again. The grid now
// holds rows of one product while the box shows another, and each output must follow the grid.
TEST(RunLabels, StaleLedgerExportsPrintsAndConfirmsTheProductItRanFor) {
    WindowFixture f;
    plant(f.database);
    ui::FormOrlimar& w = f.open({QStringLiteral("A0001")});
    w.PageControl1->setCurrentIndex(5);
    QTest::mouseClick(w.SpeedButton3, Qt::LeftButton);
    w.Edit1->setText(QStringLiteral("A0002"));
    w.Edit2->setText(QStringLiteral("阿里山金萱茶"));
    EXPECT_EQ(w.StatusLabel->text(), QStringLiteral("顯示 A0001 的資料；按 展示 (F5) 更新"));

    grids::GridExporter* exporter = grids::exporterOf(w.DBGrid1);
    // The name is built from the tab's title, the run's product and the run's day; 20080331 is the
    // day the fixture's clock gives unless a test sets another.
    EXPECT_EQ(QFileInfo(exporter->proposedFileName(QStringLiteral(".pdf"))).fileName(),
              QStringLiteral("存量明細_A0001_20080331.pdf"));
    testsupport::TempDir folder;
    const QString pdf = folder.file(QStringLiteral("ledger.pdf"));
    // Stands in for the file dialog, which would wait for a user. The path is captured by value
    // because the exporter keeps the function for later exports.
    exporter->setAskFileName([pdf](QWidget*) { return pdf; });
    ASSERT_TRUE(exporter->exportPdf());
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("A0001 高山烏龍茶"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("A0002")));
    // The confirmation names the run's product and time, not the product box's.
    EXPECT_TRUE(w.StatusLabel->text().startsWith(QStringLiteral("已匯出 A0001 高山烏龍茶 · 查詢：2008/03/31 ")))
        << w.StatusLabel->text().toStdString();
    pdfFirstPage(pdf, QStringLiteral("stale-ledger-pdf"));

    const QString printed = folder.file(QStringLiteral("printed.pdf"));
    QString proposed;
    // Takes the place of the print dialog and turns the job into a PDF, so no printer is needed.
    // The document name is read here because the exporter has already set it by the time it asks;
    // returning true lets the printing go ahead.
    exporter->setAskPrinter([&](QPrinter& printer, QWidget*) {
        proposed = printer.docName();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    });
    ASSERT_TRUE(exporter->print());
    // The print job carries the same name as the exported file, without an ending.
    EXPECT_EQ(proposed, QStringLiteral("存量明細_A0001_20080331"));
    EXPECT_TRUE(pdfText(printed).contains(QStringLiteral("A0001 高山烏龍茶")));
    const ui::RunLabel* run = w.runLabelOf(w.DBGrid1);
    // A grid that has not been filled by a run has no label, so the pointer is checked before its
    // time is used below.
    ASSERT_NE(run, nullptr);
    // The whole sentence is compared here: product and time of the run, the number of rows, one
    // page, and the path in the platform's own separators.
    EXPECT_EQ(w.StatusLabel->text(), QStringLiteral("已列印 A0001 高山烏龍茶 · %1 %2 筆，1 頁：%3")
                                         .arg(run->timeText())
                                         .arg(w.tempCDS->rowCount())
                                         .arg(QDir::toNativeSeparators(printed)));
    EXPECT_TRUE(f.errors.empty());
}

// The purchase tab is run with the second choice, all data, and the choice is then set back. File
// name and heading must keep the option the run was made with.
TEST(RunLabels, OptionsOfTheRunNameTheFileAndTheHeading) {
    WindowFixture f;
    plant(f.database);
    ui::FormOrlimar& w = f.open({QStringLiteral("A0001")});
    w.PageControl1->setCurrentIndex(6);
    w.RadioGroup1->setItemIndex(1);
    w.SpeedButton4Click();
    w.RadioGroup1->setItemIndex(0);  // changed since: the grid still holds every line
    grids::GridExporter* exporter = grids::exporterOf(w.DBGrid2);
    EXPECT_EQ(QFileInfo(exporter->proposedFileName(QStringLiteral(".csv"))).fileName(),
              QStringLiteral("採購記錄_A0001_所有_20080331.csv"));
    // The heading spells the option out as 所有資料, while the file name above uses the shorter 所有.
    EXPECT_EQ(exporter->heading().options, QStringLiteral("所有資料"));
    // Only the start is compared, because the time of day follows the date.
    EXPECT_TRUE(grids::productLine(exporter->heading()).startsWith(QStringLiteral("商品：A0001 高山烏龍茶 · 所有資料 · 查詢：2008/03/31")))
        << grids::productLine(exporter->heading()).toStdString();
}

// The warehouse is chosen by its id, W01, but shown with its name from STOCK_ITEM, so both rows
// are planted before the window opens. The file name takes the id alone; strip and heading take id
// and name.
TEST(RunLabels, StoreSalesWarehouseIsInTheStripTheFileNameTheHeadingAndChineseTitles) {
    WindowFixture f;
    plant(f.database);
    f.database.exec("INSERT INTO STOCK_ITEM (STOCK_ID, STOCK_NAME) VALUES ('W01', '福華')");
    f.database.exec("INSERT INTO POS_SUB (SAL_DATE, SAL_NO, STOCK_ID, PROD_ID, SAL_QTY, AMT) "
                    "VALUES ('2008/03/31', 1, 'W01', 'A0001', 2, 100)");
    ui::FormOrlimar& w = f.open({QStringLiteral("A0001")});
    w.PageControl1->setCurrentIndex(2);
    // The combo's before-drop-down handler runs ahead of the choice, in the order a user opening
    // the list and picking W01 would cause.
    w.wwDBLookupCombo1BeforeDropDown();
    w.wwDBLookupCombo1->setText(QStringLiteral("W01"));
    w.SpeedButton6Click();
    EXPECT_TRUE(w.StatusLabel->text().startsWith(QStringLiteral("A0001 高山烏龍茶 · 倉庫：W01 福華 · 1 筆")))
        << w.StatusLabel->text().toStdString();
    grids::GridExporter* exporter = grids::exporterOf(w.zebdbgrid3);
    EXPECT_EQ(QFileInfo(exporter->proposedFileName(QStringLiteral(".csv"))).fileName(),
              QStringLiteral("門市銷售_A0001_W01_20080331.csv"));
    EXPECT_EQ(exporter->heading().options, QStringLiteral("倉庫：W01 福華"));
    // The text made for output has its own Chinese column titles. The grid goes on showing the
    // field names, which the last check of this test pins down.
    const db::TextTable text = grids::gridText(*w.zebdbgrid3, grids::Cells::All);
    // CO_NAME holds the name the till printed for the product: titled by that, not as a store.
    EXPECT_EQ(text.titles.mid(0, 4), (QStringList{QStringLiteral("銷售日期"), QStringLiteral("銷售單號"),
                                                  QStringLiteral("序號"), QStringLiteral("品名")}));
    EXPECT_EQ(w.zebdbgrid3->columnTitle(0), QStringLiteral("SAL_DATE"));  // the grid keeps its own
}

// The chart is opened only after the product box has changed, so a title taken from the box would
// name A0002. It must come from the label of the run that filled the summary grid.
TEST(RunLabels, StaleSummaryChartIsTitledByItsOwnRun) {
    WindowFixture f;
    plant(f.database);
    ui::FormOrlimar& w = f.open({QStringLiteral("A0001")});
    w.PageControl1->setCurrentIndex(4);
    QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
    w.Edit1->setText(QStringLiteral("A0002"));
    EXPECT_EQ(w.StatusLabel->text(), QStringLiteral("顯示 A0001 的資料；按 檢視資料 (F5) 更新"));
    QTest::mouseClick(w.SummaryChartButton, Qt::LeftButton);
    // The chart window is a child of the main window and is found by its object name; the other
    // chart tests rely on the same name.
    auto* chart = w.findChild<ui::StockChart*>(QStringLiteral("StockChart"));
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->view()->chart()->title().contains(QStringLiteral("A0001 高山烏龍茶")));
    EXPECT_FALSE(chart->view()->chart()->title().contains(QStringLiteral("A0002")));
    EXPECT_TRUE(chart->view()->chart()->title().contains(w.runLabelOf(w.StringGrid1)->timeText()))
        << chart->view()->chart()->title().toStdString();  // when the rows were read
    EXPECT_EQ(chart->windowTitle(), QStringLiteral("匯整資料 · A0001 高山烏龍茶 · 庫存圖表"));
}

TEST(BottomStripKeys, BarcodeAndTemporaryIdAreNeverCalledUnknown) {
    struct Case {
        const char* key;
        const char* head;  // how the strip starts
    };
    // The four ways a key can end: a product id; a barcode, which is shown first and then resolved
    // to id and name; a temporary id, which finds its receipt but has no product to name; and a
    // key that nothing matches, the only one reported as unknown.
    const Case cases[] = {
        {"A0001", "A0001 高山烏龍茶 · 1 筆"},
        {"4712345000015", "4712345000015 A0001 高山烏龍茶 · 1 筆"},
        {"T-77", "T-77 · 1 筆"},
        {"ZZ999", "查無此商品：ZZ999"},
    };
    WindowFixture f;
    plant(f.database);
    ui::FormOrlimar& w = f.open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        w.Edit1->setText(QString::fromUtf8(c.key));
        // Enter in the product box starts the inquiry. The same window serves all four keys, so
        // each strip must replace the one before it.
        QTest::keyClick(w.Edit1, Qt::Key_Return);
        EXPECT_TRUE(w.StatusLabel->text().startsWith(QString::fromUtf8(c.head))) << w.StatusLabel->text().toStdString();
    }
    // A key without a match is an ordinary answer in the strip and must not be raised as an error.
    EXPECT_TRUE(f.errors.empty());
}

TEST(BottomStripKeys, StaleHintNamesTheButtonThatRefreshesTheTab) {
    struct Case {
        int tab;
        const char* hint;
    };
    WindowFixture f;
    plant(f.database);
    ui::FormOrlimar& w = f.open({QStringLiteral("A0001")});
    for (const Case c : {Case{0, "查詢"}, Case{4, "檢視資料"}, Case{5, "展示"}, Case{9, "本頁的 查詢"}}) {
        SCOPED_TRACE(c.tab);
        // The box goes back to A0001 before each run, since the round before left A0002 in it;
        // otherwise the run would be for A0002 and the last line would make nothing stale.
        w.Edit1->setText(QStringLiteral("A0001"));
        w.PageControl1->setCurrentIndex(c.tab);
        if (c.tab == 0) w.SpeedButton1Click();
        if (c.tab == 4) w.SpeedButton2Click();
        if (c.tab == 5) w.SpeedButton3Click();
        if (c.tab == 9) QTest::keyClick(w.Edit_Year, Qt::Key_Return);  // Enter in the year box runs the year
        w.Edit1->setText(QStringLiteral("A0002"));
        EXPECT_EQ(w.StatusLabel->text(), QStringLiteral("顯示 A0001 的資料；按 %1 (F5) 更新").arg(QString::fromUtf8(c.hint)));
    }
}

TEST(BottomStripKeys, YearBoxStartsAtTheClocksYearAndTheCostControlledTabSaysWhy) {
    WindowFixture f;
    // Clock and settings are set before open(), so the window already finds them when it is built.
    // The year differs from the fixture's usual 2008, so a fixed default could not pass.
    f.today = QDate(2026, 12, 15);
    f.settings.writeHalvernIni(QStringLiteral("[privite]\nCOST_CTRL=1\n"));
    ui::FormOrlimar& w = f.open();
    w.show();
    EXPECT_EQ(w.Edit_Year->text(), QStringLiteral("2026"));
    EXPECT_FALSE(w.TabSheet5->isEnabled());
    // Tab indexes count from 0, so TabSheet5 is tab 4. The tab's tooltip gives the reason it is
    // disabled, which a user could not tell from the grey page alone.
    EXPECT_TRUE(w.PageControl1->tabToolTip(4).contains(QStringLiteral("成本管制中")));
}

TEST(TypedCells, AreMarkedCountedAndSaidInEveryOutput) {
    WindowFixture f;
    plant(f.database);
    ui::FormOrlimar& w = f.open({QStringLiteral("A0001")});
    w.PageControl1->setCurrentIndex(5);
    w.SpeedButton3Click();
    grids::DataGrid& grid = *w.DBGrid1;
    // The column is looked up by its title, so the test does not depend on the order of columns; a
    // negative index means there is no such title.
    const int quantity = columnTitled(grid, "數量");
    ASSERT_GE(quantity, 0);
    // Writing through the model is how this test types into a cell. Rows 0 and 1 are changed and
    // row 2 is left alone, so the marks can be checked on both kinds.
    ASSERT_TRUE(grid.model()->setData(grid.model()->index(0, quantity), QStringLiteral("99")));
    ASSERT_TRUE(grid.model()->setData(grid.model()->index(1, quantity), QStringLiteral("98")));
    EXPECT_TRUE(grid.isCellTyped(0, quantity));
    EXPECT_FALSE(grid.isCellTyped(2, quantity));
    EXPECT_EQ(grid.typedCellCount(), 2);
    EXPECT_TRUE(w.StatusLabel->text().endsWith(QStringLiteral(" · 已手動修改 2 格，僅在畫面上"))) << w.StatusLabel->text().toStdString();
    w.show();
    shoot(&w, QStringLiteral("typed-cells.png"));

    grids::GridExporter* exporter = grids::exporterOf(&grid);
    testsupport::TempDir folder;
    const QString csv = folder.file(QStringLiteral("ledger.csv"));
    exporter->setAskFileName([csv](QWidget*) { return csv; });
    ASSERT_TRUE(exporter->exportCsv());
    EXPECT_TRUE(w.StatusLabel->text().endsWith(QStringLiteral("（含手動修改 2 格，僅在畫面上）")));
    exporter->copyToClipboard();
    // The copied text is separated by tabs, so 99 between two tabs shows the typed value as a
    // whole cell and not as part of a longer number.
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("\t99\t")));
    EXPECT_TRUE(w.StatusLabel->text().endsWith(QStringLiteral("（含手動修改 2 格，僅在畫面上）")));
    const QString pdf = folder.file(QStringLiteral("ledger.pdf"));
    exporter->setAskFileName([pdf](QWidget*) { return pdf; });
    ASSERT_TRUE(exporter->exportPdf());
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("含手動修改的值 2 格")));
    // Pages mark the two cells as the grid and the Excel sheet do: on the tint the note names.
    const int tinted = tintedPixels(pdf);
    // A floor, not a measured size: well above stray pixels of a similar colour, and low enough
    // that column widths may change without breaking the test.
    EXPECT_GT(tinted, 100) << "typed cells drawn on the tint";
    pdfFirstPage(pdf, QStringLiteral("typed-cells-pdf"));
    const QString printed = folder.file(QStringLiteral("printed.pdf"));
    exporter->setAskPrinter([&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    });
    ASSERT_TRUE(exporter->print());
    // Printing is checked apart from the PDF export, as it is started by another call and reaches
    // its file through the printer set up above.
    EXPECT_GT(tintedPixels(printed), 100);

    // The next run replaces the rows and forgets what was typed; its pages have no tint.
    w.SpeedButton3Click();
    EXPECT_EQ(grid.typedCellCount(), 0);
    // The exporter still holds the file function set for the first PDF, so this overwrites the
    // same file. The count below therefore reads the new page.
    ASSERT_TRUE(exporter->exportPdf());
    EXPECT_EQ(tintedPixels(pdf), 0);
}

TEST(OutputTitles, CarryNoSortMark) {
    WindowFixture f;
    plant(f.database);
    ui::FormOrlimar& w = f.open({QStringLiteral("A0001")});
    w.SpeedButton1Click();
    // Calls the handler of a click on the fourth title, which sorts by that column and puts ▲
    // before its title.
    w.zebdbgrid1TitleClick(3);
    // Without a mark on the screen the loop below would prove nothing, so the test stops here if
    // the grid was not sorted.
    ASSERT_TRUE(w.zebdbgrid1->columnTitle(3).startsWith(QChar(0x25B2)));
    const db::TextTable text = grids::gridText(*w.zebdbgrid1, grids::Cells::All);
    for (const QString& title : text.titles) {
        EXPECT_FALSE(title.contains(QChar(0x25B2)));
        // 0x25BC is ▼, the mark of the opposite order; neither may reach an output.
        EXPECT_FALSE(title.contains(QChar(0x25BC)));
    }
    EXPECT_EQ(text.titles.value(3), grids::titleWithoutSortMark(w.zebdbgrid1->columnTitle(3)));
}

TEST(FilteredOutput, HeadingNamesTheFilter) {
    WindowFixture f;
    plant(f.database);
    ui::FormOrlimar& w = f.open({QStringLiteral("A0001")});
    w.PageControl1->setCurrentIndex(5);
    w.SpeedButton3Click();
    grids::GridFilter& filter = *grids::filterOf(w.DBGrid1);
    filter.open();
    // The filter takes dates in more than one form: eight digits without separators here, and a
    // Republic-of-China year in the next box, where 096 means 96 + 1911 = 2007. The note prints
    // both in the same yyyy/MM/dd form.
    filter.bar()->fromBox()->setText(QStringLiteral("20070601"));
    filter.bar()->toBox()->setText(QStringLiteral("096/12/31"));  // the Republic-of-China year
    EXPECT_EQ(filter.shownRows(), 3);  // the sales of 2007/06/01, 2007/09/01 and 2007/12/01
    const QString note = grids::filterNote(filter);
    EXPECT_EQ(note, QStringLiteral("篩選：2007/06/01–2007/12/31 · 3 / %1 筆").arg(filter.totalRows()));
    testsupport::TempDir folder;
    const QString pdf = folder.file(QStringLiteral("filtered.pdf"));
    grids::exporterOf(w.DBGrid1)->setAskFileName([pdf](QWidget*) { return pdf; });
    ASSERT_TRUE(grids::exporterOf(w.DBGrid1)->exportPdf());
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("篩選：2007/06/01–2007/12/31")));

    // A text that is no date: the box turns red and bounds nothing.
    filter.bar()->toBox()->setText(QStringLiteral("2007/13/01"));
    EXPECT_TRUE(filter.bar()->toBox()->property("invalidDate").toBool());
    // The two rows hidden are the receipt of 2007/01/10 and the sale of 2007/03/01. The sale of
    // 2008/03/01, cut off before by the to-date, is back.
    EXPECT_EQ(filter.shownRows(), filter.totalRows() - 2);  // the from-date alone
}

TEST(StockChartSpans, RangeButtonsWheelAndDragChangeTheDatesShown) {
    WindowFixture f;
    plant(f.database);
    ui::FormOrlimar& w = f.open({QStringLiteral("A0001")});
    w.show();
    w.PageControl1->setCurrentIndex(4);
    QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
    QTest::mouseClick(w.SummaryChartButton, Qt::LeftButton);
    auto* chart = w.findChild<ui::StockChart*>(QStringLiteral("StockChart"));
    ASSERT_NE(chart, nullptr);
    // The chart needs a real size on the screen before positions in it mean anything, so the test
    // waits until the window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chart));
    EXPECT_TRUE(w.frameGeometry().contains(chart->frameGeometry().center()));  // over the main window

    // Everything: from the first movement, the opening drawn there, not from 2000.
    const auto [from, to] = chart->visibleRange();
    EXPECT_GT(from, ms(QDate(2006, 12, 1)));
    EXPECT_LT(from, ms(QDate(2007, 1, 10)));
    EXPECT_GT(to, ms(QDate(2008, 3, 1)));
    shoot(chart, QStringLiteral("stock-chart-all.png"));

    QTest::mouseClick(chart->findChild<QToolButton*>(QStringLiteral("ThreeMonthsButton")), Qt::LeftButton);
    const auto [from3, to3] = chart->visibleRange();
    // The span is counted back from the last movement, 2008/03/01, and not from today; from
    // 2008/03/31 it would start at the end of December. 36e5 is an hour in milliseconds, so the
    // start may be off by two hours.
    EXPECT_NEAR(from3, ms(QDate(2007, 12, 1)), 36e5 * 2);
    EXPECT_GE(to3, ms(QDate(2008, 3, 1)));
    // The mouse over the chart reads out the row in force at that date.
    const QPoint over = chart->view()->viewport()->rect().center();
    // The event is built by hand and sent straight to the viewport, with no button held, so the
    // chart takes it as pointing and not as a drag.
    QMouseEvent hover(QEvent::MouseMove, QPointF(over), chart->view()->viewport()->mapToGlobal(QPointF(over)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(chart->view()->viewport(), &hover);
    EXPECT_TRUE(chart->readout().startsWith(QStringLiteral("2007/12/01 · 銷貨 · 數量 -1 · 期末庫存 16"))) << chart->readout().toStdString();
    shoot(chart, QStringLiteral("stock-chart-3-months-hover.png"));
    // A date after the last movement reads out that last row: 10 + 10 − 5 = 15 pieces, at the
    // average cost of 3.
    chart->readOutAt(ms(QDate(2008, 3, 5)));
    EXPECT_EQ(chart->readout(), QStringLiteral("2008/03/01 · 銷貨 · 數量 -1 · 期末庫存 15 · 平均成本 3"));
    // The row read out is marked where it lies on the stock line.
    ASSERT_TRUE(chart->markedPoint().has_value());
    // The mark sits on the row's own date, 2008/03/01, and not on the 5th that was asked for.
    EXPECT_EQ(*chart->markedPoint(), QPointF(ms(QDate(2008, 3, 1)), 15));
    shoot(chart, QStringLiteral("stock-chart-3-months.png"));

    // Other dates in view: the read-out and its mark go until the mouse points again.
    const QString hint = chart->readout();
    QTest::mouseClick(chart->findChild<QToolButton*>(QStringLiteral("YearButton")), Qt::LeftButton);
    // One year back from the last movement, 2008/03/01, again within two hours.
    EXPECT_NEAR(chart->visibleRange().first, ms(QDate(2007, 3, 1)), 36e5 * 2);
    EXPECT_FALSE(chart->readout().contains(QStringLiteral("期末庫存 15"))) << chart->readout().toStdString();
    EXPECT_FALSE(chart->markedPoint().has_value());

    // The wheel narrows the span about the mouse; a drag moves it.
    QTest::mouseClick(chart->findChild<QToolButton*>(QStringLiteral("ResetButton")), Qt::LeftButton);
    const double before = chart->visibleRange().second - chart->visibleRange().first;
    const QPoint middle = chart->view()->rect().center();
    // An angle of 120 is one notch of a usual wheel, turned away from the user. One notch must
    // leave 0.8 of the span, so a span of 100 days becomes 80.
    QWheelEvent wheel(middle, chart->view()->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(chart->view()->viewport(), &wheel);
    const double after = chart->visibleRange().second - chart->visibleRange().first;
    EXPECT_NEAR(after / before, 0.8, 0.01);
    const double left = chart->visibleRange().first;
    QTest::mousePress(chart->view()->viewport(), Qt::LeftButton, Qt::NoModifier, middle);
    // The move reports the left button as held, which is what sets it apart from the hover above;
    // press, move and release must come in this order to make a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(middle + QPoint(100, 0)), chart->view()->viewport()->mapToGlobal(QPointF(middle + QPoint(100, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(chart->view()->viewport(), &move);
    QTest::mouseRelease(chart->view()->viewport(), Qt::LeftButton, Qt::NoModifier, middle + QPoint(100, 0));
    EXPECT_LT(chart->visibleRange().first, left);  // dragged right: earlier dates come in

    // Closing may delete the chart, and the plain pointer would then dangle. QPointer turns null
    // in that case, so either a deleted or a hidden window passes.
    QPointer<ui::StockChart> open = chart;
    QTest::keyClick(chart->view(), Qt::Key_Escape);
    EXPECT_TRUE(open.isNull() || !open->isVisible());
}

// Relative luminance of a colour, from 0 for black to 1 for white. Each sRGB channel is first
// turned into linear light and then weighted, green the most, because the eye does not see the
// three equally bright.
double luminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

TEST(WindowReach, DisabledNameBoxReadsAtAContrastOfAtLeast4Point5) {
    WindowFixture f;
    plant(f.database);
    ui::FormOrlimar& w = f.open({QStringLiteral("A0001")});
    w.show();
    EXPECT_FALSE(w.Edit2->isEnabled());
    const QPalette& p = w.Edit2->palette();
    // The Disabled group is asked for by name, as those are the colours used while the box cannot
    // be edited. The test reads the palette, not the pixels drawn.
    const double text = luminance(p.color(QPalette::Disabled, QPalette::Text));
    const double base = luminance(p.color(QPalette::Disabled, QPalette::Base));
    // The lighter colour goes on top whichever of the two it is, so the ratio is at least 1 for
    // dark on light and for light on dark.
    const double ratio = (std::max(text, base) + 0.05) / (std::min(text, base) + 0.05);
    EXPECT_GE(ratio, 4.5);
    shoot(w.Panel1, QStringLiteral("name-box.png"));
}

TEST(WindowReach, KeysReturnToTheProductBoxAndSwitchTabsFromAGrid) {
    WindowFixture f;
    plant(f.database);
    ui::FormOrlimar& w = f.open({QStringLiteral("A0001")});
    w.show();
    w.activateWindow();
    // A widget reports focus only while its window is the active one, so the focus checks below
    // need this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.SpeedButton1Click();
    w.zebdbgrid1->setFocus();
    ASSERT_TRUE(w.zebdbgrid1->hasFocus());
    // The key goes to the grid, not to the product box, so the test shows that the grid does not
    // swallow it.
    QTest::keyClick(w.zebdbgrid1, Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(w.Edit1->hasFocus());
    EXPECT_TRUE(w.Edit1->toolTip().contains(QStringLiteral("Ctrl+L")));

    w.zebdbgrid1->setFocus();
    // The window starts on tab 0. Ctrl+Tab moves to tab 1, Ctrl+PageDown to tab 2, and Ctrl+PageUp
    // back to tab 1.
    QTest::keyClick(w.zebdbgrid1, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(w.PageControl1->currentIndex(), 1);
    w.zebdbgrid2->setFocus();
    QTest::keyClick(w.zebdbgrid2, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(w.PageControl1->currentIndex(), 2);
    // The grid that had the focus is on a tab now hidden, so the key is sent to whatever widget
    // took the focus after the switch.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(w.PageControl1->currentIndex(), 1);

    // Tab leaves the grid.
    w.zebdbgrid2->setFocus();
    QTest::keyClick(w.zebdbgrid2, Qt::Key_Tab);
    EXPECT_FALSE(w.zebdbgrid2->hasFocus());
}

// Keyboard alone: F5 presses the open tab's own query button (門市查詢 once
// a warehouse is chosen), F6 its chart; each button names its key.
TEST(WindowReach, F5PressesTheOpenTabsOwnQueryButtonAndF6ItsChart) {
    WindowFixture f;
    plant(f.database);
    f.database.exec("INSERT INTO STOCK_ITEM (STOCK_ID, STOCK_NAME) VALUES ('W01', '福華')");
    ui::FormOrlimar& w = f.open({QStringLiteral("A0001")});
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    struct Case {
        int tab;
        QToolButton* button;
        QWidget* grid;
    };
    // Tab 2 is listed with the product bar's button, because no warehouse is chosen yet; the part
    // after the loop chooses one and expects the tab's own button.
    const Case cases[] = {{0, w.SpeedButton1, w.zebdbgrid1},    {2, w.SpeedButton1, w.zebdbgrid3},
                          {3, w.SpeedButton1, w.zebdbgrid4},    {4, w.SpeedButton2, w.StringGrid1},
                          {5, w.SpeedButton3, w.DBGrid1},       {6, w.SpeedButton4, w.DBGrid2},
                          {7, w.SpeedButton1, w.zebdbgrid5},    {8, w.SpeedButton5, w.DBGrid3},
                          {9, w.SpeedButton7, w.AdvStringGrid1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        w.Edit1->setText(QStringLiteral("A0001"));
        w.PageControl1->setCurrentIndex(c.tab);
        // The window opened on A0001, and changing the text alone runs nothing. A label with the
        // key A0002 can therefore only come from an F5 pressed in this loop.
        w.Edit1->setText(QStringLiteral("A0002"));
        w.Edit1->setFocus();
        QTest::keyClick(w.Edit1, Qt::Key_F5);
        const ui::RunLabel* run = w.runLabelOf(c.grid);
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->key, QStringLiteral("A0002"));
        EXPECT_TRUE(c.button->toolTip().contains(QStringLiteral("F5"))) << c.button->toolTip().toStdString();
    }
    // The store-sales tab with a warehouse chosen: F5 is 門市查詢.
    w.PageControl1->setCurrentIndex(2);
    w.wwDBLookupCombo1BeforeDropDown();
    w.wwDBLookupCombo1->setText(QStringLiteral("W01"));
    QTest::keyClick(w.Edit1, Qt::Key_F5);
    ASSERT_NE(w.runLabelOf(w.zebdbgrid3), nullptr);
    EXPECT_EQ(w.runLabelOf(w.zebdbgrid3)->optionsText(), QStringLiteral("倉庫：W01 福華"));
    EXPECT_TRUE(w.SpeedButton6->toolTip().contains(QStringLiteral("F5")));
    // The text after << is evaluated only when the check fails, that is when the list is not
    // empty, so errors[0] exists whenever it is read.
    EXPECT_TRUE(f.errors.empty()) << f.errors[0].message.toStdString();

    // F6: the chart of the summary and of the year.
    w.PageControl1->setCurrentIndex(4);
    QTest::keyClick(w.Edit1, Qt::Key_F6);
    QPointer<QWidget> stock = w.findChild<ui::StockChart*>(QStringLiteral("StockChart"));
    ASSERT_FALSE(stock.isNull());
    EXPECT_TRUE(stock->isVisible());
    stock->close();
    // The chart window took the activation, so the main window is made active again before the
    // next key.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.PageControl1->setCurrentIndex(9);
    QTest::keyClick(w.Edit1, Qt::Key_F6);
    QWidget* year = w.findChild<QWidget*>(QStringLiteral("YearChart"));
    ASSERT_NE(year, nullptr);
    EXPECT_TRUE(year->isVisible());
    EXPECT_TRUE(w.ChartButton->toolTip().contains(QStringLiteral("F6")));
    year->close();
}

// Tab reaches the product bar's buttons and then the open tab's own, in the
// order they stand; Enter or Space on a button presses it.
TEST(WindowReach, TabReachesEveryButtonInOrderAndEnterOrSpacePressesIt) {
    WindowFixture f;
    plant(f.database);
    ui::FormOrlimar& w = f.open({QStringLiteral("A0001")});
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    struct Case {
        int tab;
        // Stops that must be reached in this order; other widgets may lie between them. A list of
        // nullable pointers would fail only at the search, so each tab names widgets the window
        // creates.
        std::vector<QWidget*> stops;  // after the product bar and the tab row, in order
    };
    const Case cases[] = {
        {2, {w.wwDBLookupCombo1, w.SpeedButton6, w.zebdbgrid3}},
        {4, {w.SpeedButton2, w.SummaryChartButton, w.StringGrid1}},
        {5, {w.SpeedButton3, w.DBGrid1}},
        {6, {w.RadioGroup1, w.SpeedButton4, w.DBGrid2}},
        {8, {w.RadioGroup2, w.SpeedButton5, w.DBGrid3}},
        {9, {w.Edit_Year, w.SpeedButton7, w.ChartButton, w.AdvStringGrid1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        w.PageControl1->setCurrentIndex(c.tab);
        w.Edit1->setFocus();
        std::vector<QWidget*> reached;
        // Walks the Tab order until it comes round to the product box. The limit of 30 ends the
        // loop if the focus gets stuck in a widget or never returns.
        for (int i = 0; i < 30; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            if (now == w.Edit1) break;
            reached.push_back(now);
        }
        // The three entries read next must exist, so the test stops here on a shorter walk.
        ASSERT_GE(reached.size(), 3u);
        EXPECT_EQ(reached[0], w.SpeedButton1);
        EXPECT_EQ(reached[1], w.SearchButton);
        EXPECT_EQ(reached[2], w.PageControl1->tabBar());
        auto at = reached.begin() + 3;
        for (QWidget* stop : c.stops) {
            // A group's or combo's own child may be the one that takes the focus.
            const auto found = std::find_if(at, reached.end(), [stop](QWidget* r) { return r == stop || stop->isAncestorOf(r); });
            ASSERT_NE(found, reached.end()) << stop->objectName().toStdString() << " not reached in order";
            // The search for the next stop begins behind the one just found. A button that is
            // reached, but too early, therefore counts as not reached.
            at = found + 1;
        }
    }
    // Enter and Space on the ledger's 展示.
    w.PageControl1->setCurrentIndex(5);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        // Each key runs another product: Enter A0002, then Space A0001. The label left by the
        // first press cannot satisfy the check for the second.
        w.Edit1->setText(key == Qt::Key_Return ? QStringLiteral("A0002") : QStringLiteral("A0001"));
        w.SpeedButton3->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(w.SpeedButton3->hasFocus());
        if (key == Qt::Key_Return) shoot(&w, QStringLiteral("keyboard-focus-on-button.png"));
        QTest::keyClick(w.SpeedButton3, key);
        // The press may take effect a moment later, so the label is polled for up to 3 seconds. It
        // is tested for null first, because the ledger has not been run before the first press.
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.runLabelOf(w.DBGrid1) && w.runLabelOf(w.DBGrid1)->key == w.Edit1->text(); }, 3000))
            << "key " << key;
    }
    EXPECT_TRUE(f.errors.empty());
}

// In the narrowest window the store-sales figures scroll sideways, none cut
// off, and the till lines stay below them.
TEST(WindowReach, StoreSalesFiguresScrollInTheNarrowestWindow) {
    WindowFixture f;
    plant(f.database);
    ui::FormOrlimar& w = f.open({QStringLiteral("A0001")});
    w.show();
    w.resize(w.minimumWidth(), 461);
    w.PageControl1->setCurrentIndex(2);
    auto* scroller = w.findChild<QScrollArea*>(QStringLiteral("Panel4Scroller"));
    ASSERT_NE(scroller, nullptr);
    // The new width takes effect while events are processed, so the layout is polled and not read
    // at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroller->horizontalScrollBar()->isVisible(); }, 2000))
        << "window " << w.width() << ", figures " << w.Panel4->minimumWidth();
    // QRect::bottom() is the last row of pixels inside the rectangle, so the grid's top is to be
    // one pixel further down: touching the scroller, without a gap or an overlap.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.zebdbgrid3->y() == scroller->geometry().bottom() + 1; }, 2000));
    EXPECT_EQ(w.Panel4->height(), 144);  // the scroll bar lies below the figures, not over them
    shoot(&w, QStringLiteral("store-sales-600px.png"));
    scroller->ensureWidgetVisible(w.GroupBox3, 0, 0);
    // The box is measured in the viewport's coordinates after scrolling, so being inside the
    // viewport's rectangle means that the whole box can be seen.
    const QRect box(w.GroupBox3->mapTo(scroller->viewport(), QPoint(0, 0)), w.GroupBox3->size());
    EXPECT_TRUE(scroller->viewport()->rect().contains(box)) << "90天銷售 whole in view";
    shoot(&w, QStringLiteral("store-sales-600px-scrolled.png"));

    w.resize(806, 461);
    // At 806 pixels the figures fit. The scroll bar has to go, the scroller has to be exactly the
    // figures' 144 pixels high, and the grid has to start right beneath it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scroller->horizontalScrollBar()->isVisible(); }, 2000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroller->height() == 144; }, 2000));
    EXPECT_EQ(w.zebdbgrid3->y(), 144);
}

// The summary's key-in times and a five-digit ledger number show whole.
TEST(WindowReach, SummaryTimesAndLedgerNumbersAreNotCut) {
    WindowFixture f;
    plant(f.database);
    ui::FormOrlimar& w = f.open({QStringLiteral("A0001")});
    w.show();
    w.PageControl1->setCurrentIndex(4);
    w.SpeedButton2Click();
    grids::StringGrid& summary = *w.StringGrid1;
    // cell() takes the column first and then the row, and row 0 holds the titles. This makes sure
    // that column 2 is the time before its width is judged.
    ASSERT_EQ(summary.cell(2, 0), QStringLiteral("時間"));
    ASSERT_GT(summary.rowCountCells(), 2);
    for (int r = 1; r < summary.rowCountCells(); ++r)
        EXPECT_GE(summary.colWidth(2), summary.fontMetrics().horizontalAdvance(summary.cell(2, r))) << r;
    w.PageControl1->setCurrentIndex(5);
    w.SpeedButton3Click();
    // The width is measured for a number of five digits, so the check needs no ledger of that many
    // rows.
    EXPECT_GE(w.DBGrid1->columnWidth(0), w.DBGrid1->fontMetrics().horizontalAdvance(QStringLiteral("99999")));
    EXPECT_TRUE(f.errors.empty());
}

// A0001 with a line in every table, and what cut cells on paper and in the
// grids: 序 past 100, 銷貨退回 and 拆解, a long remark, a long till-line
// name, document numbers of 13 characters.
void plantLongCells(testsupport::FixtureDatabase& db, const QDate& today) {
    plantOneOfEach(db, today);
    const QString day = dateText(today);
    db.exec(QStringLiteral("INSERT INTO SAL_MASTER (MASTERBILLID, AGREE, CUST_ID, CUST_NAME) VALUES ('SA20080331001', 'Y', "
                           "'C01', '好市')"));
    // One Firebird block inserts 110 sales in a single call, enough to take the ledger's numbering
    // past 100. LPAD keeps the key-in times equally long and in order: i = 0 gives 080331-100000
    // 000 and i = 109 gives 080331-100109 000.
    db.exec(QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 110) DO BEGIN "
                           "INSERT INTO SAL_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, CUST_ID, PROD_ID, QTY, V_QTY, "
                           "V_PRICE, AMT) VALUES ('SA20080331001', '%1', '銷貨', '080331-1' || LPAD(:i, 5, '0') || ' 000', "
                           "'C01', 'A0001', 1, 1, 45, 45); i = i + 1; END END")
                .arg(day));
    db.exec("INSERT INTO SALBK_MASTER (MASTERBILLID, AGREE) VALUES ('SB20080331001', 'Y')");
    db.exec(QStringLiteral("INSERT INTO SALBK_SUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, CUST_ID, PROD_ID, QTY, V_QTY, "
                           "V_PRICE, AMT, REMARK) VALUES ('SB20080331001', '%1', '銷貨退回', '080331-200000 000', 'C01', "
                           "'A0001', 2, 2, 45, 90, '客戶退回外盒破損兩盒，已另行補寄新品')")
                .arg(day));
    db.exec(QStringLiteral("INSERT INTO ASMPROD_SRCSUB (MASTERBILLID, BILL_DATE, FLAG, KEYINTIME, PROD_ID, RU_QTY, STD_COST) "
                           "VALUES ('AS20080331001', '%1', '拆解', '080331-210000 000', 'A0001', 1, 20)")
                .arg(day));
    // No columns are named, so the values must follow the order in which the table declares them;
    // a column added to the table breaks this line. The same holds for the four transfer inserts
    // below.
    db.exec(QStringLiteral("INSERT INTO POS_SUB VALUES ('%1', 102731, 1, 'W01', 'A0001', '高山烏龍茶 特級春茶 150g 禮盒裝', "
                           "1, 35, 35, 'N', '4710001', '4710001', 1, 35)")
                .arg(day));
    db.exec("INSERT INTO MOVE_MASTER_REDY VALUES ('MV20260811001', 'Y', '總倉', '一號店')");
    db.exec(QStringLiteral("INSERT INTO MOVE_SUB_REDY VALUES ('MV20260811001', '%1', '調撥', 'S01', 'W01', 'A0001', "
                           "'4710001', 'T0001', '紅茶', 6, 10, 9.5, 57, 11, 66, '補貨')")
                .arg(day));
    // A second transfer under another number, in the other pair of tables: 001 above is looked for
    // on tab 3, and this one on tab 7.
    db.exec("INSERT INTO MOVE_MASTER VALUES ('MV20260811002', '總倉', '二號店')");
    db.exec(QStringLiteral("INSERT INTO MOVE_SUB VALUES ('MV20260811002', '%1', '調撥', 'S01', 'W02', 'A0001', '4710001', "
                           "'T0001', '紅茶', 2, 10, 9.5, 19, 11, 22, NULL)")
                .arg(day));
}

// One tab with the grid on it and the call that fills that grid. The grid is held by its Qt base
// class because some tabs have a DataGrid and others a StringGrid.
struct TabGrid {
    int tab;
    QAbstractItemView* grid;
    std::function<void()> run;
};

// The functions hold the window by reference, so the list must not outlive it. Callers open the
// tab first and then call run().
std::vector<TabGrid> everyTabsGrid(ui::FormOrlimar& w) {
    return {
        {0, w.zebdbgrid1, [&w] { w.SpeedButton1Click(); }}, {1, w.zebdbgrid2, [&w] { w.SpeedButton1Click(); }},
        {2, w.zebdbgrid3, [&w] { w.SpeedButton1Click(); }}, {3, w.zebdbgrid4, [&w] { w.SpeedButton1Click(); }},
        {4, w.StringGrid1, [&w] { w.SpeedButton2Click(); }}, {5, w.DBGrid1, [&w] { w.SpeedButton3Click(); }},
        {6, w.DBGrid2, [&w] { w.SpeedButton4Click(); }},     {7, w.zebdbgrid5, [&w] { w.SpeedButton1Click(); }},
        {8, w.DBGrid3, [&w] { w.SpeedButton5Click(); }},     {9, w.AdvStringGrid1, [&w] { w.SpeedButton7Click(); }},
    };
}

db::TextTable allCells(QAbstractItemView* grid) {
    // The two grid classes have separate gridText overloads, so the real type is found by a cast.
    // Anything that is not a DataGrid is taken for a StringGrid, and no other class may be passed.
    if (auto* data = qobject_cast<grids::DataGrid*>(grid)) return grids::gridText(*data, grids::Cells::All);
    return grids::gridText(*qobject_cast<grids::StringGrid*>(grid), grids::Cells::All);
}

// Every tab's PDF of A0001, read back: each title and cell whole, no "…".
TEST(WholeCells, EveryTabsPdfHoldsEachCellWhole) {
    WindowFixture f;
    plantLongCells(f.database, f.today);
    ui::FormOrlimar& w = f.open({QStringLiteral("A0001")});
    w.resize(1300, 760);
    w.show();
    // Tab 9 shows one year, so the year box is set to the year in which the rows were planted.
    w.Edit_Year->setText(QString::number(f.today.year()));
    testsupport::TempDir folder;
    for (const TabGrid& t : everyTabsGrid(w)) {
        SCOPED_TRACE(t.tab);
        w.PageControl1->setCurrentIndex(t.tab);
        t.run();
        ASSERT_TRUE(f.errors.empty()) << f.errors[0].message.toStdString();
        // The cells are read from the grid before the export and serve as the list of what the PDF
        // must hold.
        const db::TextTable cells = allCells(t.grid);
        ASSERT_FALSE(cells.rows.empty());
        const QString pdf = folder.file(QStringLiteral("tab%1.pdf").arg(t.tab));
        grids::exporterOf(t.grid)->setAskFileName([pdf](QWidget*) { return pdf; });
        ASSERT_TRUE(grids::exporterOf(t.grid)->exportPdf());
        const QString text = pdfText(pdf);
        // A long text wraps onto lines of its own: read in order, it is whole.
        QString wrapped = plainPdfText(pdf);
        // With the line breaks removed, a cell wrapped onto two or three lines is one run of text
        // again. The layout reading would have the neighbouring columns between its parts.
        wrapped.remove(QLatin1Char('\n'));
        EXPECT_FALSE(text.contains(QChar(0x2026))) << "an ellipsis in place of a cell's text";
        for (const QString& title : cells.titles) EXPECT_TRUE(text.contains(title.trimmed())) << title.toStdString();
        int checked = 0;
        for (const QStringList& row : cells.rows)
            for (const QString& cell : row) {
                // An empty text is contained in every text, so an empty cell would pass without
                // showing anything. Leaving it out keeps the count below a count of real
                // comparisons.
                if (cell.trimmed().isEmpty()) continue;
                ++checked;
                EXPECT_TRUE(text.contains(cell.trimmed()) || wrapped.contains(cell.trimmed())) << "cut: " << cell.toStdString();
            }
        EXPECT_GT(checked, 0);
        if (t.tab == 5) {
            EXPECT_TRUE(text.contains(QStringLiteral("銷貨退回")));
            EXPECT_TRUE(text.contains(QStringLiteral("拆解")));
            // The 110 planted sales must all be in the ledger, so its PDF covers rows numbered
            // past 100.
            EXPECT_GE(cells.rows.size(), 110u);
        }
        pdfFirstPage(pdf, QStringLiteral("pdf-tab%1-page1").arg(t.tab));
        if (t.tab == 2) {
            EXPECT_TRUE(text.contains(QStringLiteral("高山烏龍茶 特級春茶 150g 禮盒裝")));
        }
    }
}

// Document numbers longer than the grid's usual width show whole in the
// transfer and sales grids, at 1300×760 and maximised.
TEST(WholeCells, DocumentNumbersShowWholeInTheWindowsGrids) {
    WindowFixture f;
    plantLongCells(f.database, f.today);
    ui::FormOrlimar& w = f.open({QStringLiteral("A0001")});
    struct Case {
        int tab;
        grids::DataGrid* grid;
        const char* number;
    };
    const Case cases[] = {{3, w.zebdbgrid4, "MV20260811001"}, {7, w.zebdbgrid5, "MV20260811002"}, {1, w.zebdbgrid2, "SA20080331001"}};
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised);
        if (maximised) w.showMaximized();
        else {
            w.resize(1300, 760);
            w.show();
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.tab);
            w.PageControl1->setCurrentIndex(c.tab);
            w.SpeedButton1Click();
            ASSERT_TRUE(f.errors.empty()) << f.errors[0].message.toStdString();
            const int column = 0;  // 單號
            // A label shows that the inquiry really filled this grid, and that the widths below
            // are not those of an untouched one.
            ASSERT_EQ(w.runLabelOf(c.grid) != nullptr, true);
            bool seen = false;
            for (int r = 0; r < c.grid->model()->rowCount(); ++r) {
                const QString id = c.grid->cellText(r, column);
                seen = seen || id == QString::fromLatin1(c.number);
                // The text needs 4 pixels besides its own width, as a cell does not draw right up
                // to its edges.
                EXPECT_GE(c.grid->columnWidth(column), c.grid->fontMetrics().horizontalAdvance(id) + 4) << id.toStdString();
            }
            // Guards the width check: without the long number in the grid, short ones would pass
            // in a narrow column.
            EXPECT_TRUE(seen) << c.number;
            EXPECT_EQ(c.grid->horizontalHeader()->sectionSize(column), c.grid->columnWidth(column));
            // The pictures are named by tab only, so they are taken in the first round; the
            // maximised round would overwrite them.
            if (!maximised) shoot(&w, QStringLiteral("document-numbers-tab%1.png").arg(c.tab));
        }
    }
}

// A right click on a cell of a column wider than the grid opens the menu
// where it is: the grid does not scroll sideways.
TEST(WindowReach, RightClickInAWideColumnDoesNotScrollTheGrid) {
    WindowFixture f;
    plantLongCells(f.database, f.today);
    ui::FormOrlimar& w = f.open({QStringLiteral("A0001")});
    w.resize(806, 461);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.PageControl1->setCurrentIndex(1);
    w.SpeedButton1Click();
    grids::DataGrid& grid = *w.zebdbgrid2;
    ASSERT_GE(grid.model()->rowCount(), 2);
    const int remark = 13;
    // Twice as wide as the view, so the column cannot be shown whole, and a grid that tries to
    // bring the clicked cell into view would have to scroll.
    grid.setColumnWidth(remark, grid.viewport()->width() * 2);
    grid.setCurrentIndex(grid.model()->index(0, 0));
    QScrollBar* sideways = grid.horizontalScrollBar();
    // The column's position is relative to the current scroll, so adding the bar's value gives its
    // place in the whole grid. Half a view more puts its left edge off the screen: the view then
    // shows the column from 0.5 to 1.5 view widths, and nothing else.
    sideways->setValue(grid.columnViewportPosition(remark) + sideways->value() + grid.viewport()->width() / 2);
    const int before = sideways->value();
    ASSERT_GT(before, 0);
    const QPoint inCell(grid.viewport()->width() / 2, grid.rowViewportPosition(1) + grid.rowHeight(1) / 2);
    ASSERT_EQ(grid.indexAt(inCell).column(), remark);
    QTest::mousePress(grid.viewport(), Qt::RightButton, {}, inCell);
    QTest::mouseRelease(grid.viewport(), Qt::RightButton, {}, inCell);
    // The current cell was set to row 0 before, so row 1 shows that the click was taken. Only then
    // does an unmoved scroll bar mean anything.
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_EQ(sideways->value(), before);
}

// Contrast of two colours in either order: 1 for equal ones and (1 + 0.05) / (0 + 0.05) = 21 for
// black and white.
double contrast(const QColor& a, const QColor& b) {
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The rows a grid shows, from its top, three times as large, for a person to look at.
void shootRows(QAbstractItemView* grid, const QString& name) {
    const QPixmap rows = grid->grab(QRect(0, 0, std::min(grid->width(), 420), std::min(grid->height(), 110)));
    const QString folder = qEnvironmentVariable("ORLIMAR_SCREENSHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    // Fast transformation repeats each pixel as a 3×3 block instead of smoothing, so a line of
    // text cut by one pixel stays visible.
    rows.scaled(rows.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(QDir(folder).filePath(name));
}

// Chinese sits whole in its row in every data grid, centred, clear of the
// row line; the focused cell stands out from the rows around it.
TEST(WindowReach, ChineseSitsWholeInItsRowsAndTheFocusedCellStandsOut) {
    WindowFixture f;
    plantLongCells(f.database, f.today);
    ui::FormOrlimar& w = f.open({QStringLiteral("A0001")});
    w.resize(1300, 760);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    struct Case {
        int tab;
        grids::DataGrid* grid;
        int column;  // a column of Chinese texts
    };
    for (const Case& c : {Case{5, w.DBGrid1, 1}, Case{1, w.zebdbgrid2, 3}, Case{3, w.zebdbgrid4, 3}}) {
        SCOPED_TRACE(c.tab);
        w.PageControl1->setCurrentIndex(c.tab);
        for (const TabGrid& t : everyTabsGrid(w))
            if (t.tab == c.tab) t.run();
        ASSERT_TRUE(f.errors.empty()) << f.errors[0].message.toStdString();
        grids::DataGrid& grid = *c.grid;
        grid.scrollToTop();
        // The focus is taken out of the grid, so that no focus frame is in the picture being
        // measured.
        w.Edit1->setFocus();
        QApplication::processEvents();
        // The viewport is grabbed, not the whole grid, because visualRect and rowViewportPosition
        // count from the viewport's corner, without the header.
        const QImage image = grid.viewport()->grab().toImage();
        const QColor base = grid.palette().color(QPalette::Base);
        for (int row = 0; row < std::min(3, grid.model()->rowCount()); ++row) {
            SCOPED_TRACE(row);
            // The current cell may be drawn on a highlight, and its fill would be taken for ink.
            if (grid.currentIndex().row() == row && grid.currentIndex().column() == c.column) continue;
            ASSERT_FALSE(grid.cellText(row, c.column).isEmpty());
            const QRect cell = grid.visualRect(grid.model()->index(row, c.column));
            const int lineY = grid.rowViewportPosition(row) + grid.rowHeight(row) - 1;  // the row line
            int first = -1, last = -1;
            for (int y = cell.top(); y < lineY; ++y)
                for (int x = cell.left() + 1; x < cell.right() - 1; ++x)
                    if (contrast(image.pixelColor(x, y), base) > 2.0) {
                        if (first < 0) first = y;
                        last = y;
                        break;
                    }
            ASSERT_GE(first, 0) << "no text drawn";
            EXPECT_GT(first, cell.top()) << "ink touches the row's top";
            EXPECT_LT(last, lineY - 1) << "ink reaches the row line: its bottom is cut";
            // Blank lines above and below the ink may differ by 2 at most. With the top at 0, the
            // row line at 23 and ink from 4 to 17 there are 4 above and 22 − 17 = 5 below, which
            // passes.
            EXPECT_LE(std::abs((first - cell.top()) - (lineY - 1 - last)), 2) << "the text sits low or high";
        }
        shootRows(&grid, QStringLiteral("grid-rows-3x-tab%1.png").arg(c.tab));

        // The focused cell: a frame at 3:1 at least against the rows around
        // it and against its own fill, whatever the highlight is.
        grid.setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid.hasFocus(); }));
        grid.setCurrentIndex(grid.model()->index(1, c.column));
        QApplication::processEvents();
        const QImage focused = grid.viewport()->grab().toImage();
        const QRect cell = grid.visualRect(grid.currentIndex());
        // One pixel in from the left edge at half height lies on the frame; three pixels in from
        // the right edge lies past the frame, on the cell's own fill.
        const QColor edge = focused.pixelColor(cell.left() + 1, cell.center().y());
        const QColor inside = focused.pixelColor(cell.right() - 3, cell.center().y());
        EXPECT_GE(contrast(edge, base), 3.0) << edge.name().toStdString();
        EXPECT_GE(contrast(edge, inside), 3.0) << edge.name().toStdString() << " on " << inside.name().toStdString();
        shootRows(&grid, QStringLiteral("grid-focus-3x-tab%1.png").arg(c.tab));
    }
}

TEST(WindowReach, ProductBarButtonsStayInsideTheSmallestWindow) {
    WindowFixture f;
    ui::FormOrlimar& w = f.open();
    w.show();
    w.resize(200, 150);  // asked for less than the window allows
    // Gives the event loop a moment to apply the size before the widths are read.
    QTest::qWait(10);
    EXPECT_GE(w.width(), w.minimumWidth());
    // The two buttons are cast to one common type, because the list in the loop cannot be deduced
    // from different ones.
    for (QWidget* button : {static_cast<QWidget*>(w.SpeedButton1), static_cast<QWidget*>(w.SearchButton)}) {
        // The button's rectangle is moved into the window's coordinates, as its own position
        // counts from the panel it sits on.
        const QRect inWindow(button->mapTo(&w, QPoint(0, 0)), button->size());
        EXPECT_TRUE(w.rect().contains(inWindow)) << button->objectName().toStdString();
    }
    shoot(&w, QStringLiteral("smallest-window.png"));
}

}  // namespace
