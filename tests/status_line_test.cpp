// The bottom strip tells what the last inquiry found and how long it took;
// after an error it says nothing new.
#include "window_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

TEST(StatusLine, ShowsRowCountAndTimeAfterAnInquiryAndNothingNewAfterAnError) {
    WindowFixture f;
    f.database.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PSALE_PRICE, STD_COST) VALUES ('A0001', '茶', 1, 1)");
    f.database.exec("INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME) VALUES ('P1', '峰茗')");
    f.database.exec("INSERT INTO INSTORAGE_MASTER (MASTERBILLID, AGREE) VALUES ('IN1', 'Y')");
    for (const char* bill : {"IN1", "IN1"})
        f.database.exec(QString("INSERT INTO INSTORAGE_SUB (MASTERBILLID, PROD_ID, PROVIDER_ID, STOCK_ID) "
                                "VALUES ('%1', 'A0001', 'P1', 'W01')").arg(bill));
    auto& w = f.open({"A0001"});
    EXPECT_TRUE(w.StatusLabel->text().isEmpty());

    w.SpeedButton1Click();
    const QString after = w.StatusLabel->text();
    EXPECT_TRUE(after.startsWith(QString("2 筆 · "))) << after.toStdString();
    EXPECT_TRUE(after.endsWith(" ms"));

    w.session().disconnect();  // the window's statements hold the table
    f.database.exec("DROP TABLE INSTORAGEBK_SUB");
    w.SpeedButton1Click();
    EXPECT_EQ(f.errors.size(), 1u);
    EXPECT_EQ(w.StatusLabel->text(), after);

    // Tabs whose inquiry has its own button run nothing from the product bar.
    w.PageControl1->setCurrentIndex(4);
    EXPECT_EQ(w.StatusLabel->text(), after);
}

}  // namespace
