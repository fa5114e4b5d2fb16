// The search box on 100 000 products with Big5 names of 4 to 20 characters:
// the time from a keystroke to the list shown (matching, the count and the
// first 200 rows laid into the list), for fragments typed one character at a
// time. The products are handed in as the window hands them after reading
// them once.
#include "inquiries/product_search.h"
#include "ui/product_search_box.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

// Characters common in a tea and grocery shop's names.
const QString kCharacters = QStringLiteral(
    "高山烏龍茶凍頂綠紅普洱鐵觀音金萱四季春包種白毫香片花果乾糖餅乳酪牛奶咖啡可樂汽水果汁礦泉水罐瓶盒袋裝入組大中小特級精選"
    "台灣日本韓國進口有機無糖低脂全麥巧克力草莓香草檸檬蜂蜜桂圓紅豆綠豆花生芝麻杏仁核桃腰果米麵條醬油醋鹽胡椒");

std::vector<inquiries::ProductEntry> makeProducts(int count) {
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> length(4, 20);
    std::uniform_int_distribution<int> character(0, int(kCharacters.size()) - 1);
    std::vector<inquiries::ProductEntry> products;
    products.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        QString name;
        for (int n = length(random); n > 0; --n) name += kCharacters[character(random)];
        products.push_back({QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')), name,
                            QStringLiteral("471%1").arg(i, 10, 10, QLatin1Char('0')), QString::number(i % 997)});
    }
    return products;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    QElapsedTimer timer;
    timer.start();
    ui::ProductSearchBox box(nullptr);
    box.setProducts(inquiries::ProductList(makeProducts(count)));
    box.show();
    std::printf("%d products handed to the box in %lld ms\n", count, qint64(timer.elapsed()));

    const QStringList fragments = {QStringLiteral("烏龍茶"), QStringLiteral("p0123"), QStringLiteral("47100000"),
                                   QStringLiteral("有機綠茶"), QStringLiteral("xyz")};
    std::vector<double> times;
    for (const QString& fragment : fragments) {
        box.SearchEdit->clear();
        for (const QChar c : fragment) {
            timer.start();
            box.SearchEdit->insert(QString(c));  // one keystroke: the list follows at once
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::printf("%-10s %5d rows listed, %s\n", fragment.toUtf8().constData(), box.SearchList->rowCount(),
                    box.findChild<QLabel*>(QStringLiteral("SearchCount"))->text().toUtf8().constData());
    }
    std::sort(times.begin(), times.end());
    std::printf("per keystroke over %zu keystrokes: median %.1f ms, slowest %.1f ms (target: under 50 ms)\n",
                times.size(), times[times.size() / 2], times.back());
    return 0;
}
