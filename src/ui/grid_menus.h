#pragma once
// What the grids' context menus need of the window: the heading of a print
// or a sheet (the tab's caption, the product in the product bar) and the
// bottom strip, which tells how many rows a filter shows.
#include <QString>

class QWidget;

namespace ui {

class FormOrlimar;

void wireGridMenus(FormOrlimar& window);

// Why a grid's cells may not be copied, saved, printed or drawn (`what`, as
// "複製、匯出或列印") now: they are no whole run's, or there are none; empty when they may.
QString refusalOf(const FormOrlimar& window, const QWidget* grid, const QString& what);

}  // namespace ui
