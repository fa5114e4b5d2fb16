// Filtering a large ledger grid as the user types: 100 000 stock-ledger lines
// in the window's data grid, offscreen, and the filter bar's text and dates
// changed one keystroke at a time.
//
// Usage: filter_bench [rows] [repetitions]
// Prints, in milliseconds, the reading of the rows when the bar opens, and the
// median and largest time of one keystroke (the rows matched, the view's rows
// hidden or shown, the posted work of the view done).
#include "db/client_table.h"
#include "grids/data_grid.h"
#include "grids/filter_bar.h"
#include "grids/grid_filter.h"
#include "inquiries/ledger.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using db::Value;

void fill(db::ClientTable& table, int rows) {
    inquiries::defineLedgerTable(table);
    const char* const flags[] = {"進貨", "銷貨", "銷退", "撥入", "撥出", "調整", "銷門市"};
    const char* const remarks[] = {"大華食品", "統一超商", "門市", "台北倉", "急件", "-"};
    std::mt19937 random(20080331);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    table.disableControls();
    for (int r = 0; r < rows; ++r) {
        const QDate day = QDate(2000, 1, 1).addDays(r * 3000LL / rows);
        table.append();
        table.setField("sno", Value(qint64(r + 1)));
        table.setField("FLAG", Value(QString::fromUtf8(flags[pick(0, 6)])));
        table.setField("BILL_DATE", Value(day.toString(QStringLiteral("yyyy/MM/dd"))));
        table.setField("MASTERBILLID", Value(QStringLiteral("SA%1").arg(r + 1, 8, 10, QLatin1Char('0'))));
        table.setField("QTY", Value(double(pick(-50, 500))));
        table.setField("PSALE_PRICE", Value(double(pick(10, 900)) / 2));
        table.setField("B_PRICE", Value(double(pick(10, 900)) / 4));
        table.setField("REMARK", Value(QString::fromUtf8(remarks[pick(0, 5)])));
        table.post();
    }
    table.enableControls();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int repetitions = argc > 2 ? std::atoi(argv[2]) : 3;
    const bool verbose = qEnvironmentVariableIsSet("FILTER_BENCH_KEYS");  // each keystroke's own time

    db::ClientTable table(QStringLiteral("tempCDS"));
    fill(table, rows);
    grids::DataGrid grid;
    grid.resize(800, 340);
    grid.setTable(&table);
    grid.show();
    QCoreApplication::processEvents();
    grids::GridFilter& filter = *grids::filterOf(&grid);

    // What a clerk types: a document number digit by digit, a customer, a
    // month range, then the text taken back.
    struct Key {
        QLineEdit* (grids::FilterBar::*box)() const;
        const char* text;
    };
    const Key keys[] = {
        {&grids::FilterBar::textBox, "s"},        {&grids::FilterBar::textBox, "sa"},
        {&grids::FilterBar::textBox, "sa0"},      {&grids::FilterBar::textBox, "sa00"},
        {&grids::FilterBar::textBox, "sa000"},    {&grids::FilterBar::textBox, "sa0001"},
        {&grids::FilterBar::textBox, "sa00012"},  {&grids::FilterBar::textBox, ""},
        {&grids::FilterBar::textBox, "統"},       {&grids::FilterBar::textBox, "統一"},
        {&grids::FilterBar::fromBox, "2005"},     {&grids::FilterBar::fromBox, "2005/03"},
        {&grids::FilterBar::toBox, "2006/02"},    {&grids::FilterBar::textBox, ""},
        {&grids::FilterBar::fromBox, ""},         {&grids::FilterBar::toBox, ""},
    };
    std::vector<double> openings;
    std::vector<double> keystrokes;
    QElapsedTimer timer;
    for (int rep = 0; rep < repetitions; ++rep) {
        timer.start();
        filter.open();
        QCoreApplication::processEvents();
        openings.push_back(double(timer.nsecsElapsed()) / 1e6);
        for (const Key& key : keys) {
            QLineEdit* box = (filter.bar()->*key.box)();
            timer.start();
            box->setText(QString::fromUtf8(key.text));
            QCoreApplication::processEvents();
            keystrokes.push_back(double(timer.nsecsElapsed()) / 1e6);
            if (verbose) std::printf("  %-8s %6d shown  %6.1f ms\n", key.text, filter.shownRows(), keystrokes.back());
        }
        filter.close();
        QCoreApplication::processEvents();
    }
    std::printf("rows %d, %zu keystrokes\n", rows, keystrokes.size());
    std::printf("bar opened (rows read): median %.1f ms\n", median(openings));
    std::printf("keystroke: median %.1f ms, largest %.1f ms\n", median(keystrokes),
                *std::max_element(keystrokes.begin(), keystrokes.end()));
    return 0;
}
