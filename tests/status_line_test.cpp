// The bottom strip speaks for the visible tab: whose rows it shows, how many
// and how long they took; a tab showing another product's rows says so, a
// key that names no product says so, and a failure leaves it empty.
#include "grids/data_grid.h"
#include "grids/grid_export.h"
#include "grids/string_grid.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

void plant(testsupport::FixtureDatabase& db) {
    db.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PSALE_PRICE, STD_COST, BEFORE_QTY, FIRST_COST) "
            "VALUES ('A0001', '高山烏龍茶', 1, 1, 0, 1)");
    db.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PSALE_PRICE, STD_COST, BEFORE_QTY, FIRST_COST) "
            "VALUES ('A0002', '紅茶', 1, 1, 0, 1)");
    db.exec("INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME) VALUES ('P1', '峰茗')");
    db.exec("INSERT INTO INSTORAGE_MASTER (MASTERBILLID, AGREE) VALUES ('IN1', 'Y')");
    for (int i = 0; i < 2; ++i)
        db.exec("INSERT INTO INSTORAGE_SUB (MASTERBILLID, BILL_DATE, FLAG, PROD_ID, PROVIDER_ID, STOCK_ID, QTY, "
                "GIVE_QTY) VALUES ('IN1', '2008/02/01', '進貨', 'A0001', 'P1', 'W01', 1, 0)");
}

// "A0001 高山烏龍茶 · 2 筆 · " followed by the time.
bool says(const QLabel* strip, const QString& head) {
    return strip->text().startsWith(head + QStringLiteral(" · ")) && strip->text().endsWith(QStringLiteral(" ms"));
}

TEST(BottomStrip, SpeaksForTheVisibleTabAcrossTabSwitchesAndProductChanges) {
    WindowFixture f;
    plant(f.database);
    auto& w = f.open({"A0001"});
    EXPECT_TRUE(w.StatusLabel->text().isEmpty());  // nothing ran yet

    w.SpeedButton1Click();
    EXPECT_TRUE(says(w.StatusLabel, "A0001 高山烏龍茶 · 2 筆")) << w.StatusLabel->text().toStdString();

    w.PageControl1->setCurrentIndex(5);  // the ledger: never run
    EXPECT_TRUE(w.StatusLabel->text().isEmpty());
    w.SpeedButton3Click();
    EXPECT_TRUE(says(w.StatusLabel, "A0001 高山烏龍茶 · 2 筆")) << w.StatusLabel->text().toStdString();

    // Another product typed: the ledger still holds A0001's lines.
    w.Edit1->setText(QStringLiteral("A0002"));
    EXPECT_EQ(w.StatusLabel->text(), "顯示 A0001 的資料；按 展示 (F5) 更新");  // the ledger's own button and key
    w.Edit1->setText(QStringLiteral("A0001"));
    EXPECT_TRUE(says(w.StatusLabel, "A0001 高山烏龍茶 · 2 筆"));

    // The yearly tab counts the rows its grid shows: twelve months, then
    // every day of the month clicked, with sales or not.
    w.PageControl1->setCurrentIndex(9);
    EXPECT_TRUE(w.StatusLabel->text().isEmpty());
    w.SpeedButton7Click();
    EXPECT_TRUE(says(w.StatusLabel, "A0001 高山烏龍茶 · 2008 年 · 12 筆")) << w.StatusLabel->text().toStdString();
    w.AdvStringGrid1ClickCell(3, 1);  // the day grid: its 31 rows, days without sales too
    EXPECT_TRUE(says(w.StatusLabel, "A0001 高山烏龍茶 · 2008/03 月份 · 31 筆")) << w.StatusLabel->text().toStdString();
    EXPECT_TRUE(f.errors.empty());
}

TEST(BottomStrip, KeyOfNoProductIsNamedAndEndsTheSummaryAndLedgerWithItsOwnWords) {
    WindowFixture f;
    plant(f.database);
    auto& w = f.open({"ZZ999"});
    w.SpeedButton1Click();  // the receiving tab runs as ever, finding nothing
    EXPECT_EQ(w.StatusLabel->text(), "查無此商品：ZZ999");
    EXPECT_TRUE(f.errors.empty());

    for (int tab : {4, 5}) {
        SCOPED_TRACE(tab);
        f.errors.clear();
        w.PageControl1->setCurrentIndex(tab);
        if (tab == 4) w.SpeedButton2Click();
        else w.SpeedButton3Click();
        ASSERT_EQ(f.errors.size(), 1u);
        EXPECT_EQ(f.errors[0].message, "查無此商品：ZZ999.");
        EXPECT_TRUE(w.StatusLabel->text().isEmpty());
    }
}

TEST(BottomStrip, FailedInquiryClearsTheStripOfItsTab) {
    WindowFixture f;
    plant(f.database);
    auto& w = f.open({"A0001"});
    w.SpeedButton1Click();
    ASSERT_FALSE(w.StatusLabel->text().isEmpty());
    w.session().disconnect();  // the window's statements hold the table
    f.database.exec("DROP TABLE INSTORAGEBK_SUB");
    w.SpeedButton1Click();
    EXPECT_EQ(f.errors.size(), 1u);
    EXPECT_TRUE(w.StatusLabel->text().isEmpty());
    // Tabs whose inquiry has its own button run nothing from the product bar.
    w.PageControl1->setCurrentIndex(4);
    EXPECT_TRUE(w.StatusLabel->text().isEmpty());
}

TEST(BottomStrip, ExportProposesCaptionProductAndDateAndConfirmsTheSave) {
    WindowFixture f;
    plant(f.database);
    auto& w = f.open({"A0001"});
    w.PageControl1->setCurrentIndex(5);
    w.SpeedButton3Click();
    grids::GridExporter* exporter = grids::exporterOf(w.DBGrid1);
    ASSERT_NE(exporter, nullptr);
    const QString proposed = exporter->proposedFileName(QStringLiteral(".csv"));
    EXPECT_EQ(QFileInfo(proposed).fileName(),
              QStringLiteral("存量明細_A0001_%1.csv").arg(f.today.toString(QStringLiteral("yyyyMMdd"))));  // the run's day

    testsupport::TempDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("ledger.csv"));
    exporter->setAskFileName([file](QWidget*) { return file; });
    ASSERT_TRUE(exporter->exportCsv());
    EXPECT_TRUE(QFile::exists(file));
    // Whose rows and when they were read, not the product box's product.
    EXPECT_EQ(w.StatusLabel->text(), QStringLiteral("已匯出 A0001 高山烏龍茶 · %1 2 筆：%2")
                                         .arg(w.runLabelOf(w.DBGrid1)->timeText(), QDir::toNativeSeparators(file)));
    EXPECT_TRUE(w.StatusLabel->text().contains(QStringLiteral("查詢：2008/03/31 ")));
    // The next save of any grid opens where this one went.
    EXPECT_EQ(QFileInfo(grids::exporterOf(w.zebdbgrid1)->proposedFileName(QStringLiteral(".csv"))).absolutePath(),
              QFileInfo(file).absolutePath());
}

}  // namespace

namespace {

// The yearly tab matches ids alone: asked by A0001's barcode it keeps that
// matching (no sales), and the strip says whose barcode it is; the receiving
// tab finds the lines by it and has nothing to add.
TEST(BottomStrip, ABarcodeOnATabThatMatchesIdsSaysWhoseItIsAndToAskByTheId) {
    WindowFixture f;
    plant(f.database);
    f.database.exec("UPDATE PRODUCT SET PROD_BARCODE = '4712345000015' WHERE PROD_ID = 'A0001'");
    f.database.exec("UPDATE INSTORAGE_SUB SET PROD_BARCODE = '4712345000015'");
    auto& w = f.open({"4712345000015"});
    w.PageControl1->setCurrentIndex(9);
    w.SpeedButton7Click();
    EXPECT_TRUE(w.StatusLabel->text().endsWith(
        "4712345000015 是 A0001 高山烏龍茶 的條碼；年度銷售只以商品編號查詢，請以 A0001 查詢"))
        << w.StatusLabel->text().toStdString();
    w.PageControl1->setCurrentIndex(0);
    w.SpeedButton1Click();
    EXPECT_TRUE(says(w.StatusLabel, "4712345000015 A0001 高山烏龍茶 · 2 筆")) << w.StatusLabel->text().toStdString();
    EXPECT_TRUE(f.errors.empty());
}

}  // namespace
