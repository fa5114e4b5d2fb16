#include "ui/grid_menus.h"

#include "inquiries/store_sales.h"

#include "grids/data_grid.h"
#include "grids/grid_export.h"
#include "grids/grid_filter.h"
#include "ui/form_orlimar.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>

namespace ui {

namespace {

// The tab a grid lies on, -1 for none.
int tabOf(const FormOrlimar& w, const QWidget* grid) {
    for (int i = 0; i < w.PageControl1->count(); ++i)
        if (w.PageControl1->widget(i)->isAncestorOf(grid)) return i;
    return -1;
}

// The caption of the tab a grid lies on.
QString tabCaption(const FormOrlimar& w, const QWidget* grid) {
    const int tab = tabOf(w, grid);
    return tab >= 0 ? w.PageControl1->tabText(tab) : w.windowTitle();
}


// Whose rows went out and when they were read, for the strip's confirmation.
QString whose(const FormOrlimar& w, const QWidget* grid) {
    const RunLabel* run = w.runLabelOf(grid);
    if (!run) return {};
    QStringList parts{run->product()};
    if (!run->optionsText().isEmpty()) parts << run->optionsText();
    parts << run->timeText();
    return parts.join(QStringLiteral(" · ")) + QLatin1Char(' ');
}

QString typedTail(int typed) {
    return typed > 0 ? QStringLiteral("（含手動修改 %1 格，僅在畫面上）").arg(typed) : QString();
}

}  // namespace

// Rows of no whole run (a cancelled or failed one, or none yet) have nothing
// to be labelled by: they never leave the program as if they were a result.
QString refusalOf(const FormOrlimar& w, const QWidget* grid, const QString& what) {
    if (w.runLabelOf(grid)) return {};
    const int tab = tabOf(w, grid);
    return QStringLiteral("這個表格沒有完整的查詢結果，不能%1：請先按 %2 查詢。")
        .arg(what, tab >= 0 ? w.refreshHint(tab) : QStringLiteral("查詢"));
}

void wireGridMenus(FormOrlimar& w) {
    w.zebdbgrid3->setExportTitles(inquiries::tillLineExportTitles());
    w.zebdbgrid3->setTextFields(inquiries::tillLineTextFields());
    // Every grid's save dialog opens where the last file went, for as long as the window is open.
    const auto lastFolder = std::make_shared<QString>();
    for (QTableView* grid : w.findChildren<QTableView*>()) {
        if (grids::GridExporter* exporter = grids::exporterOf(grid)) {
            QObject::connect(exporter, &grids::GridExporter::exported, w.StatusLabel,
                             [&w, grid](int rows, const QString& fileName, int typed) {
                                 w.StatusLabel->setText(QStringLiteral("已匯出 %1%2 筆：%3%4")
                                                            .arg(whose(w, grid))
                                                            .arg(rows)
                                                            .arg(QDir::toNativeSeparators(fileName), typedTail(typed)));
                             });
            QObject::connect(exporter, &grids::GridExporter::copied, w.StatusLabel,
                             [&w](int rows, int typed) {
                                 w.StatusLabel->setText(QStringLiteral("已複製 %1 筆%2").arg(rows).arg(typedTail(typed)));
                             });
            QObject::connect(exporter, &grids::GridExporter::printed, w.StatusLabel,
                             [&w, grid](int rows, int pages, const QString& where) {
                                 w.StatusLabel->setText(QStringLiteral("已列印 %1%2 筆，%3 頁：%4")
                                                            .arg(whose(w, grid))
                                                            .arg(rows)
                                                            .arg(pages)
                                                            .arg(where));
                             });
            exporter->setRefusal([&w, grid] { return refusalOf(w, grid, QStringLiteral("複製、匯出或列印")); });
            exporter->setFolderMemory(lastFolder);
            // The grid's own run names what it holds; the product box may name another product by now.
            exporter->setHeading([&w, grid] {
                grids::PageHeading h;
                h.caption = tabCaption(w, grid);
                if (const RunLabel* run = w.runLabelOf(grid)) {
                    h.productId = run->productId;
                    h.productName = run->productName;
                    h.options = run->optionsText();
                    h.fileTags = run->fileTags();
                    h.ranAt = run->at;
                }
                return h;
            });
        }
        // A typed-over cell is counted in the strip at once.
        if (qobject_cast<grids::DataGrid*>(grid))
            QObject::connect(grid->model(), &QAbstractItemModel::dataChanged, &w, &FormOrlimar::showStrip);
        if (grids::GridFilter* filter = grids::filterOf(grid)) {
            // The strip adds the counts to what it says of the tab (stale rows, typed cells).
            QObject::connect(filter, &grids::GridFilter::countsChanged, &w, &FormOrlimar::showStrip);
            QObject::connect(filter, &grids::GridFilter::closed, &w, &FormOrlimar::showStrip);
        }
    }
}

}  // namespace ui
