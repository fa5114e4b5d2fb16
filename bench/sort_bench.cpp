// Sorting a large client table by a text column in memory, as a title click
// does: 100 000 product lines with Big5 names of 5 to 20 characters.
//
// Usage: sort_bench [rows] [repetitions]
// Prints, in milliseconds, the median and range of the ascending sort and of
// the descending index, each from the order the rows were written in.
#include "db/big5.h"
#include "db/client_table.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <utility>
#include <vector>

namespace {

using db::Value;

// Characters product names are made of: common Chinese characters, a few
// of them often, with the digits, letters and units that name sizes.
const char* const kCommonChinese =
    "的一是不了人我在有他這中大來上國個到說們為子和你地出道也時年得就那要下以生會自著去之過家學對可她裡後小"
    "麼心多天而能好都然沒日於起還發成事只作當想看文無開手十用主行方又如前所本見經頭面公同三已老從動兩長知民"
    "樣現分將外但身些與高意進把法此實回二理美點月明其種聲全工己話兒者向情部正名定女問力機給等幾很業最間新什"
    "打便位因重被走電四第門相次東政海口使教西再平真聽世氣信北少關並內加化由卻代軍產入先山五太水萬市眼體別處"
    "總才場師書比住員九笑性通目華報立馬命張活難神數件安表原車白應路期叫死常提感金何更反合放做系計或司利受光"
    "王果親界及今京務制解各任至清物台象記邊共風戰干接它許八特覺望直服毛林題建南度統色字請交愛讓認算論百吃義"
    "科怎元社術結六功指思非流每青管夫連遠資隊跟帶花快條院變聯言權往展該領傳近留紅治決周保達辦運武半候七必城"
    "父強步完革深區即求品士轉量空甚眾技輕程告江語英基派滿式李息寫呢識極令黃德收臉錢黨倒未持取設始版雙歷越史"
    "商千片容研像找友孩站廣改議形委早房音火際則首單據導影失拿網香似斯專石若兵弟誰校讀志飛觀爭究包組造落視濟"
    "茶奶粉餅乾糖果醬油米麵包蛋豆腐牛豬雞魚蝦醋鹽酒咖啡汁罐瓶盒袋箱包裝特大號";
const char* const kAscii = "0123456789ABCDEFGHJKLMNPRSTUVWXYZ-/ ";
const char* const kUnits[] = {"ml", "g", "kg", "L", "入", "包", "盒", "瓶"};

class NameMaker {
public:
    explicit NameMaker(unsigned seed) : random_(seed) {
        for (QChar c : QString::fromUtf8(kCommonChinese))
            if (!db::toBig5(QString(c)).contains(char(0xFF))) chinese_.push_back(c);
        ascii_ = QString::fromLatin1(kAscii);
    }

    // A brand and product word in Chinese, sometimes a size or a model code.
    QString next() {
        const int length = pick(5, 20);
        QString name;
        name.reserve(length);
        // A name starts with one of a few hundred brands, as real product lists do.
        const int brand = zipf();
        for (int i = 0; i < 2 && name.size() < length; ++i)
            name.append(chinese_[size_t((brand * 7 + i * 13) % int(chinese_.size()))]);
        while (name.size() < length) {
            const int kind = pick(0, 9);
            if (kind == 0 && name.size() + 4 <= length) {
                name.append(QString::number(pick(1, 2000)));
                name.append(QString::fromUtf8(kUnits[pick(0, 7)]));
            } else if (kind == 1) {
                name.append(ascii_[pick(0, int(ascii_.size()) - 1)]);
            } else {
                name.append(chinese_[size_t(pick(0, int(chinese_.size()) - 1))]);
            }
        }
        return name.left(length);
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    int zipf() {
        // Few brands often, many seldom.
        const double u = std::uniform_real_distribution<double>(0.0, 1.0)(random_);
        return int(400 * u * u * u);
    }

    std::mt19937 random_;
    std::vector<QChar> chinese_;
    QString ascii_;
};

void fill(db::ClientTable& table, int rows) {
    table.setFieldDefs({{"sno", Value::Kind::Integer, 0, {}},
                        {"PROD_NAME", Value::Kind::Text, 50, {}},
                        {"QTY", Value::Kind::Double, 0, {}}});
    table.createDataSet();
    NameMaker names(20080331);
    std::mt19937 random(7);
    table.disableControls();
    for (int r = 0; r < rows; ++r) {
        table.append();
        table.setField("sno", Value(qint64(r + 1)));
        table.setField("PROD_NAME", Value(names.next()));
        table.setField("QTY", Value(double(std::uniform_int_distribution<int>(-50, 500)(random))));
        table.post();
    }
    table.enableControls();
}

// Wall time, and the CPU time of this thread, which other work on a busy
// machine does not inflate.
struct Stopwatch {
    QElapsedTimer wall;
    timespec cpu{};
    Stopwatch() {
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        wall.start();
    }
    std::pair<double, double> elapsedMs() const {
        const double w = double(wall.nsecsElapsed()) / 1e6;
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        const double c = double(now.tv_sec - cpu.tv_sec) * 1e3 + double(now.tv_nsec - cpu.tv_nsec) / 1e6;
        return {w, c};
    }
};

struct Figures {
    double wallMedian = 0;
    double wallLow = 0;
    double wallHigh = 0;
    double cpuMedian = 0;
};

template <typename F>
Figures measure(int repetitions, F&& run) {
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < repetitions; ++i) {
        const auto [w, c] = run();
        wall.push_back(w);
        cpu.push_back(c);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], wall.front(), wall.back(), cpu[cpu.size() / 2]};
}

void print(const char* what, const Figures& f) {
    std::printf("%-40s median %7.1f ms (min %.1f, max %.1f), CPU median %.1f ms\n", what, f.wallMedian, f.wallLow,
                f.wallHigh, f.cpuMedian);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int repetitions = argc > 2 ? std::atoi(argv[2]) : 11;

    db::ClientTable table("bench");
    QElapsedTimer fillTimer;
    fillTimer.start();
    fill(table, rows);
    std::printf("%d rows, %d repetitions (fill %.0f ms)\n", table.rowCount(), repetitions,
                double(fillTimer.nsecsElapsed()) / 1e6);

    // Each repetition starts from the order the rows were written in.
    const Figures ascending = measure(repetitions, [&] {
        table.setIndexFieldNames(QString());
        const Stopwatch t;
        table.setIndexFieldNames("PROD_NAME");
        return t.elapsedMs();
    });
    print("ascending by text (index field names)", ascending);

    table.addIndexDef({"iPROD_NAME", {"PROD_NAME"}, {"PROD_NAME"}, false});
    const Figures descending = measure(repetitions, [&] {
        table.setIndexFieldNames(QString());
        const Stopwatch t;
        table.setIndexName("iPROD_NAME");
        return t.elapsedMs();
    });
    print("descending by text (index definition)", descending);

    std::printf("sort by text: %.1f ms median wall, %.1f ms CPU (target < 150 ms)\n", ascending.wallMedian,
                ascending.cpuMedian);
    return 0;
}
