// Receiving documents read their remark BLOBs with the rows as texts where
// they fit, and through the BLOBs where one does not: the grid is the same
// either way, short, long, empty and missing remarks alike.
#include "catalogue_fixture.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct RemarkMix {
    unsigned seed;
    int longest;  // Big5 bytes of the longest remark planted
};

class ReceivingRemarks : public ::testing::TestWithParam<RemarkMix> {};

TEST_P(ReceivingRemarks, ShowAsStoredWhateverTheirLength) {
    const RemarkMix& c = GetParam();
    CatalogueFixture f;
    std::mt19937 rng(c.seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    QString script = QStringLiteral(
        "INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME) VALUES ('P01', '大華');\n"
        "INSERT INTO INSTORAGE_MASTER (MASTERBILLID, PROVIDER_ID, PROVIDER_NAME) VALUES ('IN1', 'P01', '大華');\n"
        "INSERT INTO INSTORAGEBK_MASTER (MASTERBILLID, PROVIDER_ID, PROVIDER_NAME) VALUES ('IB1', 'P01', '大華');\n");
    std::vector<QString> expected;  // the remarks by line, in the grid's order (warehouse, document)
    for (int i = 0; i < 24; ++i) {
        const int kind = pick(0, 3);
        QString remark;
        QString literal = QStringLiteral("NULL");
        if (kind == 1) remark = QStringLiteral("備註%1 ").arg(i);  // a trailing blank stays
        if (kind == 2) remark = QString(pick(1, c.longest / 2), QChar(0x5927));
        if (kind >= 1) literal = QLatin1Char('\'') + remark + QLatin1Char('\'');
        if (kind == 3) literal = QStringLiteral("''");
        const bool back = i % 3 == 0;
        script += QStringLiteral("INSERT INTO %1 (STOCK_ID, MASTERBILLID, BILL_DATE, FLAG, PROVIDER_ID, PROD_ID, V_QTY, "
                                 "REMARK) VALUES ('W%2', '%3', '2008/01/01', '進貨', 'P01', 'A0001', 1, %4);\n")
                      .arg(back ? "INSTORAGEBK_SUB" : "INSTORAGE_SUB")
                      .arg(i, 2, 10, QLatin1Char('0'))
                      .arg(back ? "IB1" : "IN1", literal);
        expected.push_back(remark);
    }
    f.database.execScript(script);
    const db::TextTable shown = f.table(QStringLiteral("receiving"));
    const int remarkColumn = int(shown.titles.indexOf(QStringLiteral("備註")));
    ASSERT_GE(remarkColumn, 0);
    ASSERT_EQ(shown.rows.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(shown.rows[i][remarkColumn], expected[i]) << "line " << i;
}

INSTANTIATE_TEST_SUITE_P(Receiving, ReceivingRemarks,
                         ::testing::Values(RemarkMix{1, 40}, RemarkMix{2, 900}, RemarkMix{3, 5000}));

}  // namespace
