#pragma once
// What the grids' context menus need of the window: the heading of a print
// or a sheet (the tab's caption, the product in the product bar) and the
// bottom strip, which tells how many rows a filter shows.
namespace ui {

class FormOrlimar;

void wireGridMenus(FormOrlimar& window);

}  // namespace ui
