/*
 * Copies what a grid currently shows into plain lists of columns and rows. A readerOf overload
 * wraps a data grid or a string grid in the lambdas of a GridReader, and shownGrid walks that
 * reader without knowing which kind is behind it. The lambdas hold the grid by reference, so a
 * reader must not outlive its grid, while the finished ShownGrid keeps its own texts.
 */
#include "grids/shown_grid.h"

#include "grids/data_grid.h"
#include "grids/string_grid.h"

namespace grids {

QString titleWithoutSortMark(const QString& title) {
    static const QString kMarks = QStringLiteral("\u25B2\u25BC");  // ▲ ▼
    // Marks go from the two ends only: "▲Qty▼" gives "Qty", one inside the title stays, and a
    // title of nothing but marks ends up empty.
    QString out = title;
    while (!out.isEmpty() && kMarks.contains(out.front())) out.remove(0, 1);
    while (!out.isEmpty() && kMarks.contains(out.back())) out.chop(1);
    return out;
}

GridReader readerOf(const DataGrid& grid) {
    GridReader r;
    r.view = &grid;
    r.firstRow = 0;
    r.endRow = [&grid] { return grid.model()->rowCount(); };
    r.shownColumns = [&grid] {
        std::vector<int> out;
        // A column of no width is as good as hidden: nobody sees it.
        for (int c = 0; c < grid.columnCount(); ++c)
            if (grid.isColumnVisible(c) && grid.columnWidth(c) > 0) out.push_back(c);
        return out;
    };
    r.title = [&grid](int c) { return grid.exportTitle(c); };
    r.cell = [&grid](int row, int c) { return grid.cellText(row, c); };
    r.width = [&grid](int c) { return grid.columnWidth(c); };
    r.numeric = [&grid](int c) {
        const db::FieldDef* f = grid.columnField(c);
        // A column without a field counts as text.
        return f && (f->kind == db::Value::Kind::Integer || f->kind == db::Value::Kind::Double) && !grid.isTextField(c);
    };
    r.typed = [&grid](int row, int c) { return grid.isCellTyped(row, c); };
    return r;
}

GridReader readerOf(const StringGrid& grid) {
    GridReader r;
    r.view = &grid;
    r.firstRow = grid.fixedRows() > 0 ? 1 : 0;
    r.shownColumns = [&grid] {
        std::vector<int> out;
        for (int c = 0; c < grid.colCount(); ++c)
            if (!grid.isColumnHidden(c) && grid.colWidth(c) > 0) out.push_back(c);
        return out;
    };
    // Rows with no text at the end are room left for the next query, not data.
    r.endRow = [&grid, first = r.firstRow, columns = r.shownColumns] {
        const std::vector<int> shown = columns();
        // Walks up from the bottom, so a blank row between filled ones stays. With titles in row 0
        // and the last text in row 6 of 10, the end is 7. Text in an unshown column does not keep
        // a row.
        int end = grid.rowCountCells();
        auto blank = [&](int row) {
            for (int c : shown)
                if (!grid.cell(c, row).isEmpty()) return false;
            return true;
        };
        while (end > first && blank(end - 1)) --end;
        return end;
    };
    r.title = [&grid](int c) { return grid.fixedRows() > 0 ? titleWithoutSortMark(grid.cell(c, 0)) : QString(); };
    r.cell = [&grid](int row, int c) { return grid.cell(c, row); };
    r.width = [&grid](int c) { return grid.colWidth(c); };
    r.numeric = [&grid](int c) { return grid.isColumnNumeric(c); };
    // typed stays unset here; shownGrid tests it first, as calling an empty std::function throws.
    return r;
}

ShownGrid shownGrid(const GridReader& reader) {
    ShownGrid out;
    const std::vector<int> columns = reader.shownColumns();
    for (int c : columns) out.columns.push_back({reader.title(c), reader.width(c), reader.numeric(c)});
    const int end = reader.endRow();
    for (int row = reader.firstRow; row < end; ++row) {
        if (reader.view && reader.view->isRowHidden(row)) continue;
        QStringList line;
        for (size_t i = 0; i < columns.size(); ++i) {
            line << reader.cell(row, columns[i]);
            // Keyed by position in the copy, so this must precede the push_back: with rows from 1
            // and row 2 hidden, grid row 5 is 3.
            if (reader.typed && reader.typed(row, columns[i])) out.typed.insert({int(out.rows.size()), int(i)});
        }
        out.rows.push_back(line);
    }
    return out;
}

}  // namespace grids
