#pragma once
// What the page's grid shows of a run when a file of it is asked for: the
// rows its filter keeps, in the order of the column it is sorted by. The
// page sends them as the export's query (filter, from, to, sort, desc); the
// export then holds the rows the clerk sees, as the window's exports do.
#include "grids/row_matcher.h"
#include "server/request_target.h"

#include <QString>

#include <optional>
#include <vector>

namespace server {

struct ShownTable;

struct ExportView {
    grids::RowCriteria criteria;  // the filter's text and date range
    int sortColumn = -1;          // -1: the inquiry's own order
    bool descending = false;

    bool isFiltered() const;
};

// Takes the view's parameters out of the target, leaving the inquiry's own;
// the error text a clerk reads when one of them is not understood.
struct TakenView {
    ExportView view;
    QString error;
};
TakenView takeExportView(RequestTarget& target);

// The table's rows the view keeps, in its order: numbers sort as numbers
// (empty cells first going up), other cells by their text; equal cells keep
// the inquiry's order. The date range applies to the first column of dates,
// one titled 日期 first, as the grid's filter finds it.
std::vector<int> shownRows(const ShownTable& table, const ExportView& view);

// The line a filtered export carries under its product, as the window's:
// "篩選：進貨 · 2008/01–2008/03 · 30 / 740 筆"; empty when nothing is filtered.
QString filterLine(const ExportView& view, int shown, int total);

}  // namespace server
