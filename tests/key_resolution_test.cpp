// What a product key names: a product's id; the barcode of one product or of
// several; a temporary id that document lines give a product; nothing. The
// tabs that match ids alone run for the one product such a key names, the
// tabs that match barcodes keep the key; the report keeps each tab's own
// matching and says whose barcode it was asked by.
#include "catalogue_fixture.h"
#include "every_table_rows.h"
#include "report_process.h"

#include "inquiries/key_resolution.h"

#include <gtest/gtest.h>

void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

using inquiries::KeyResolution;
using Kind = KeyResolution::Kind;

class KeyResolutionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A0001 紅茶, barcode 4710001, temporary id T0001 on its document lines.
        plantOneOfEach(f.database, f.today);
        f.database.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PROD_BARCODE) VALUES ('C0003', '烏龍', '4719999')");
        f.database.exec("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, PROD_BARCODE) VALUES ('D0004', '包種', '4719999')");
        makeConnectionsPrivate(f.settings.path());
    }
    KeyResolution resolve(const QString& key) { return inquiries::resolveKey(f.session(), key); }
    CatalogueFixture f;
};

QStringList idsOf(const KeyResolution& r) {
    QStringList ids;
    for (const inquiries::KeyProduct& p : r.products) ids << p.id;
    return ids;
}

TEST_F(KeyResolutionTest, AKeyNamesTheProductsWhoseIdBarcodeOrTemporaryIdItIs) {
    struct Case {
        const char* key;
        Kind kind;
        QStringList ids;
        const char* word;
    };
    const Case cases[] = {
        {"A0001", Kind::ProductId, {"A0001"}, ""},
        {"4710001", Kind::Barcode, {"A0001"}, "條碼"},
        {"T0001", Kind::TempId, {"A0001"}, "臨時編號"},
        {"4719999", Kind::Barcode, {"C0003", "D0004"}, "條碼"},
        {"Z9999", Kind::None, {}, ""},
        {"", Kind::None, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const KeyResolution r = resolve(QString::fromUtf8(c.key));
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(idsOf(r), c.ids);
        EXPECT_EQ(r.keyWord(), QString::fromUtf8(c.word));
    }
    const KeyResolution byBarcode = resolve("4710001");
    ASSERT_NE(byBarcode.one(), nullptr);
    EXPECT_EQ(byBarcode.one()->name, "紅茶");
    EXPECT_EQ(byBarcode.one()->barcode, "4710001");
    EXPECT_EQ(byBarcode.one()->price, "35");
}

TEST_F(KeyResolutionTest, TabsMatchingIdsRunForTheOneProductTabsMatchingBarcodesKeepTheKey) {
    inquiries::Options options;
    options.year = QString::number(f.today.year());
    for (const inquiries::Inquiry& in : inquiries::catalogue()) {
        if (in.tab == inquiries::kCardTab) continue;  // resolves its key itself
        SCOPED_TRACE(in.name.toStdString());
        for (const char* key : {"4710001", "T0001"}) {
            SCOPED_TRACE(key);
            const QString run = inquiries::keyToRun(in, resolve(key), key);
            EXPECT_EQ(run, inquiries::matchesBarcodes(in) ? QString::fromUtf8(key) : QStringLiteral("A0001"));
            // Either way the rows are the product's.
            EXPECT_EQ(f.run(in.name, run, options), f.run(in.name, "A0001", options));
        }
        EXPECT_EQ(inquiries::keyToRun(in, resolve("A0001"), "A0001"), "A0001");
        EXPECT_EQ(inquiries::keyToRun(in, resolve("Z9999"), "Z9999"), "Z9999");
        if (inquiries::matchesBarcodes(in)) EXPECT_EQ(inquiries::keyToRun(in, resolve("4719999"), "4719999"), "4719999");
        else EXPECT_THROW(inquiries::keyToRun(in, resolve("4719999"), "4719999"), inquiries::SeveralProducts);
    }
    const inquiries::Inquiry& ledger = inquiries::inquiryNamed("ledger");
    try {
        inquiries::keyToRun(ledger, resolve("4719999"), "4719999");
        FAIL() << "several products";
    } catch (const inquiries::SeveralProducts& e) {
        EXPECT_EQ(e.message(), "4719999 是 C0003 烏龍、D0004 包種 的條碼，請選一個商品");
        EXPECT_EQ(idsOf(e.resolution()), (QStringList{"C0003", "D0004"}));
    }
}

TEST_F(KeyResolutionTest, TheReportKeepsEachTabsMatchingAndSaysWhoseKeyItIs) {
    struct Case {
        const char* key;
        const char* inquiry;
        int exitCode;
        const char* err;
    };
    const Case cases[] = {
        // The summary needs the product's own row: not found, and whose barcode it is.
        {"4710001", "summary", 1,
         "查無此商品：4710001（4710001 是 A0001 紅茶 的條碼；匯整資料只以商品編號查詢，請以 A0001 查詢）\n"},
        {"T0001", "ledger", 1,
         "查無此商品：T0001（T0001 是 A0001 紅茶 的臨時編號；存量明細只以商品編號查詢，請以 A0001 查詢）\n"},
        // The purchases find no line by it and say so beside the empty table.
        {"T0001", "purchases", 0, "T0001 是 A0001 紅茶 的臨時編號；採購記錄只以商品編號查詢，請以 A0001 查詢\n"},
        {"4719999", "yearly", 0, "4719999 是 C0003 烏龍、D0004 包種 的條碼；年度銷售只以商品編號查詢，請以其中一個商品編號查詢\n"},
        // Tabs that match barcodes find the lines and have nothing to add.
        {"4710001", "receiving", 0, ""},
        {"A0001", "ledger", 0, ""},
        {"Z9999", "summary", 1, "查無此商品：Z9999.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.inquiry);
        const ReportRun run = runReport({"--settings", f.settings.path(), c.key, c.inquiry});
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.err, QString::fromUtf8(c.err));
    }
}

}  // namespace
