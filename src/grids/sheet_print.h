#pragma once
// "列印…" and "匯出 PDF…": the shown cells as pages. Each page carries the
// heading (the tab's caption, the product, when it was printed), the column
// titles, its rows and "第 1 / 3 頁" at the foot. No cell is cut short: a
// column is as wide as its title and widest cell, a long text wraps onto
// more lines of its row; a table too wide for a portrait page turns the page,
// one too wide for a landscape page wraps its long texts sooner and, only
// then, is drawn smaller.
#include "grids/shown_grid.h"

#include <QDateTime>
#include <QFont>
#include <QPageLayout>

class QPagedPaintDevice;

namespace grids {

struct PageHeading {
    QString caption;  // the tab's caption, else the window's title
    QString productId;
    QString productName;
    QString options;     // what the run was asked for beyond the product ("倉庫：W01 福華")
    QStringList fileTags;  // parts a file name adds after the product (a warehouse id, a year)
    QDateTime ranAt;     // when the rows were read; invalid: never
    QStringList notes;   // lines under the product: the filter, typed values
    QDateTime printedAt;
};

// The line under the caption: "商品：A0001 紅茶 · 倉庫：W01 · 查詢：2026/12/15 10:02".
QString productLine(const PageHeading& heading);

// The orientation these column widths need on a page of this size and margins.
QPageLayout::Orientation orientationFor(const ShownGrid& sheet, QPageLayout layout);

// A4 with margins of 12 mm, turned as the cells need it in the font.
QPageLayout pageLayoutFor(const ShownGrid& sheet, const QFont& font);

// Paints every page on the device, whose page layout is set already; returns
// the number of pages, 0 when the device could not be painted on.
int paintSheet(QPagedPaintDevice& device, const ShownGrid& sheet, const PageHeading& heading, const QFont& font);

}  // namespace grids
