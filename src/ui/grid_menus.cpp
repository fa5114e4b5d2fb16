#include "ui/grid_menus.h"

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

}  // namespace

void wireGridMenus(FormOrlimar& w) {
    for (QTableView* grid : w.findChildren<QTableView*>()) {
        if (grids::GridExporter* exporter = grids::exporterOf(grid)) {
            QObject::connect(exporter, &grids::GridExporter::exported, w.StatusLabel,
                             [&w](int rows, const QString& fileName) {
                                 w.StatusLabel->setText(QStringLiteral("已匯出 %1 筆：%2")
                                                            .arg(rows)
                                                            .arg(QDir::toNativeSeparators(fileName)));
                             });
            exporter->setHeading([&w, grid] {
                grids::PageHeading h;
                h.caption = tabCaption(w, grid);
                h.productId = w.Edit1->text();
                h.productName = w.Edit2->text();
                return h;
            });
        }
        if (grids::GridFilter* filter = grids::filterOf(grid)) {
            QObject::connect(filter, &grids::GridFilter::countsChanged, w.StatusLabel, [&w](int shown, int total) {
                w.StatusLabel->setText(grids::GridFilter::countText(shown, total));
            });
            QObject::connect(filter, &grids::GridFilter::closed, &w, &FormOrlimar::showStrip);
        }
    }
}

}  // namespace ui
