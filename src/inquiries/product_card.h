#pragma once
// The product at a glance, as a clerk at the shelf wants it: what it is,
// what it sells for, how many are in stock, how it sold and when it last
// came in and went out. Every figure is taken from the inquiry of a tab and
// names that tab, so a reader can open it for the rows behind the figure.
#include "inquiries/catalogue.h"

namespace inquiries {

// The card's titles: 項目, 內容, 出處 (the caption of the tab the figure comes from).
const QStringList& productCardTitles();

// Fills the grid with one row per figure. The key may be a product's id, or
// the barcode or temporary id of one product (see resolveKey); the stock on
// hand is the summary's last closing stock, given as a quantity alone, so
// the card holds no cost figure under any flag.
void runProductCard(const Request& request, Output& output);

}  // namespace inquiries
