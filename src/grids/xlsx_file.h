#pragma once
// "匯出 Excel…": the shown cells as a workbook of one sheet. Numbers go in as
// numbers showing the decimals the grid shows; every other cell (ids,
// barcodes, document numbers, dates) as the text the grid shows, so a
// barcode keeps its leading zero and all its digits.
#include "grids/sheet_print.h"
#include "grids/shown_grid.h"

#include <QString>

namespace grids {

// A name Excel takes for a sheet: at most 31 characters, none of []:*?/\ .
QString sheetName(const QString& wanted);

// Writes the workbook to `path`; an earlier file of that name is replaced only
// when the whole workbook was written. On failure returns false and says why.
// The sheet is named by the heading's caption and product; typed-over cells
// are filled with the grid's tint and the heading's notes follow the rows.
bool writeXlsx(const QString& path, const ShownGrid& sheet, const PageHeading& heading, QString* error);

}  // namespace grids
