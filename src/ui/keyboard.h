#pragma once
// Keys that work from anywhere in the window: back to the product box
// (Ctrl+L, Alt+D), the next and previous tab also from inside a grid
// (Ctrl+Tab, Ctrl+PgDn, Ctrl+Shift+Tab, Ctrl+PgUp), F5 for the open tab's
// own query button, F6 for its chart, and Enter in the year box. The flat
// buttons are reached with Tab and pressed with Space or Enter.
namespace ui {

class FormOrlimar;

void wireKeyboard(FormOrlimar& window);

}  // namespace ui
