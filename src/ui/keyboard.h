#pragma once
// Keys that work from anywhere in the window: back to the product box
// (Ctrl+L, Alt+D), the next and previous tab also from inside a grid
// (Ctrl+Tab, Ctrl+PgDn, Ctrl+Shift+Tab, Ctrl+PgUp), and Enter in the year box.
namespace ui {

class FormOrlimar;

void wireKeyboard(FormOrlimar& window);

}  // namespace ui
