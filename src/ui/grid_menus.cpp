#include "ui/grid_menus.h"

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

// The caption of the tab a grid lies on.
QString tabCaption(const FormOrlimar& w, const QWidget* grid) {
    for (int i = 0; i < w.PageControl1->count(); ++i)
        if (w.PageControl1->widget(i)->isAncestorOf(grid)) return w.PageControl1->tabText(i);
    return w.windowTitle();
}

// Today's till lines leave the program under titles a reader knows; the grid
// keeps the query's column names.
const QHash<QString, QString> kTillLineTitles = {
    {QStringLiteral("SAL_DATE"), QStringLiteral("銷售日期")},  {QStringLiteral("SAL_NO"), QStringLiteral("銷售單號")},
    {QStringLiteral("ORD_NO"), QStringLiteral("序號")},        {QStringLiteral("CO_NAME"), QStringLiteral("門市")},
    {QStringLiteral("SAL_QTY"), QStringLiteral("數量")},       {QStringLiteral("U_PRICE"), QStringLiteral("單價")},
    {QStringLiteral("AMT"), QStringLiteral("金額")},           {QStringLiteral("SAL_CODE"), QStringLiteral("銷售代碼")},
    {QStringLiteral("BAR_CODE"), QStringLiteral("條碼")},      {QStringLiteral("V_BAR_CODE"), QStringLiteral("變價條碼")},
    {QStringLiteral("PAK_QTY"), QStringLiteral("包裝數量")},   {QStringLiteral("ORG_PRICE"), QStringLiteral("原價")},
};

// Whose rows went out, for the strip's confirmation.
QString whose(const FormOrlimar& w, const QWidget* grid) {
    const RunLabel* run = w.runLabelOf(grid);
    if (!run) return {};
    QStringList parts{run->product()};
    if (!run->optionsText().isEmpty()) parts << run->optionsText();
    return parts.join(QStringLiteral(" · ")) + QLatin1Char(' ');
}

QString typedTail(int typed) {
    return typed > 0 ? QStringLiteral("（含手動修改 %1 格，僅在畫面上）").arg(typed) : QString();
}

}  // namespace

void wireGridMenus(FormOrlimar& w) {
    w.zebdbgrid3->setExportTitles(kTillLineTitles);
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
                                 w.StatusLabel->setText(QStringLiteral("已複製 %1 列%2").arg(rows).arg(typedTail(typed)));
                             });
            QObject::connect(exporter, &grids::GridExporter::printed, w.StatusLabel,
                             [&w, grid](int rows, int pages, const QString& where) {
                                 w.StatusLabel->setText(QStringLiteral("已列印 %1%2 筆，%3 頁：%4")
                                                            .arg(whose(w, grid))
                                                            .arg(rows)
                                                            .arg(pages)
                                                            .arg(where));
                             });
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
            QObject::connect(filter, &grids::GridFilter::countsChanged, w.StatusLabel, [&w](int shown, int total) {
                w.StatusLabel->setText(grids::GridFilter::countText(shown, total));
            });
            QObject::connect(filter, &grids::GridFilter::closed, &w, &FormOrlimar::showStrip);
        }
    }
}

}  // namespace ui
