// Sorting a grid's rows by a click on a column title, in memory.
#include "ui/form_orlimar.h"

#include "grids/data_grid.h"

namespace ui {

namespace {

// Each mark is a single QChar, so an old one comes off a title with mid(1).
const QChar kAscendingMark(0x25B2);   // ▲
const QChar kDescendingMark(0x25BC);  // ▼

// Every title click but the first tab's: one ascending order, nothing marked.
void sortAscending(grids::DataGrid& grid, int column) {
    db::ClientTable* table = grid.table();
    if (!table) return;
    const QString field = grid.columnFieldName(column);
    // The name idIndex serves whatever column is clicked, so the definition made for the previous
    // column has to go first.
    table->clearIndexDefs();
    table->addIndexDef({QStringLiteral("idIndex"), {field}, {}, true});
    table->setIndexFieldNames(field);
}

}  // namespace

// Alternates by the table's order at the moment of the click, whatever column.
void FormOrlimar::zebdbgrid1TitleClick(int column) {
    guarded([this, column] {
        grids::DataGrid& grid = *zebdbgrid1;
        db::ClientTable* table = grid.table();
        if (!table) return;
        const QString field = grid.columnFieldName(column);
        // The mark may sit on another column than the one clicked, so every title is stripped
        // before the new mark is set; otherwise marks would pile up.
        for (int c = 0; c < grid.columnCount(); ++c) {
            const QString title = grid.columnTitle(c);
            if (title.startsWith(kAscendingMark) || title.startsWith(kDescendingMark)) grid.setColumnTitle(c, title.mid(1));
        }
        // Field names that are set mean an ascending order is in force. From an unsorted table, a
        // click on A sorts A ascending, then one on B sorts B descending, and another on B sorts
        // it ascending.
        if (!table->indexFieldNames().isEmpty()) {
            const QString index = QStringLiteral("i") + field;
            // A field QTY gets the index iQTY, defined on its first descending sort and found by
            // name after that.
            if (table->findIndexDef(index) < 0) table->addIndexDef({index, {field}, {field}, false});
            table->setIndexFieldNames(QString());
            table->setIndexName(index);
            grid.setColumnTitle(column, kDescendingMark + grid.columnTitle(column));
        } else {
            table->setIndexName(QString());
            table->setIndexFieldNames(field);
            grid.setColumnTitle(column, kAscendingMark + grid.columnTitle(column));
        }
        table->first();
    });
}

void FormOrlimar::zebdbgrid2TitleClick(int column) {
    guarded([this, column] { sortAscending(*zebdbgrid2, column); });
}

void FormOrlimar::zebdbgrid3TitleClick(int column) {
    guarded([this, column] { sortAscending(*zebdbgrid3, column); });
}

// The grid comes from the caller, so this handler is not tied to one member.
void FormOrlimar::zebdbgrid4TitleClick(grids::DataGrid* grid, int column) {
    guarded([grid, column] { sortAscending(*grid, column); });
}

void FormOrlimar::DBGrid1TitleClick(int column) {
    guarded([this, column] { sortAscending(*DBGrid1, column); });
}

}  // namespace ui
