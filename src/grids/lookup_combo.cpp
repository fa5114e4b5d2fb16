/*
 * Fills an editable combo box's drop-down from a client table each time it opens, so the list
 * shows the table as it is then. showPopup() first lets the owner load the table, then fillList()
 * copies its rows into a private model, and the popup is widened last. Each row carries its lookup
 * value under a role of its own, which onActivated() writes into the box and fillList() uses to
 * find the row matching the present text.
 */
#include "grids/lookup_combo.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QStandardItemModel>
#include <QTableView>

namespace grids {

namespace {

constexpr int kColumnPadding = 4;
constexpr int kLookupRole = Qt::UserRole + 1;  // the row's lookup-field value

}  // namespace

LookupCombo::LookupCombo(QWidget* parent)
    : QComboBox(parent), listModel_(new QStandardItemModel(this)), listView_(new QTableView) {
    // Must come before setCompleter(): the completer belongs to the line edit, which is created
    // here along with a default one.
    setEditable(true);
    // Typing neither completes from the list nor opens it, and Enter adds nothing to it.
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(8);

    setModel(listModel_);
    setView(listView_);  // the box takes ownership
    listView_->horizontalHeader()->hide();
    listView_->verticalHeader()->hide();
    listView_->setShowGrid(false);
    listView_->setWordWrap(false);
    listView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    listView_->setSelectionMode(QAbstractItemView::SingleSelection);
    listView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listView_->verticalHeader()->setMinimumSectionSize(1);
    listView_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2);
    listView_->horizontalHeader()->setMinimumSectionSize(1);

    // activated comes only from a user's choice, so the setCurrentIndex() in fillList() does not
    // end up in onActivated().
    connect(this, &QComboBox::activated, this, &LookupCombo::onActivated);
}

// The table is not owned; the pointer turns null if it is destroyed, and the list then opens
// empty.
void LookupCombo::setLookupTable(db::ClientTable* table) { table_ = table; }

void LookupCombo::setLookupField(const QString& field) { lookupField_ = field; }

void LookupCombo::setListColumns(std::vector<LookupColumn> columns) { columns_ = std::move(columns); }

void LookupCombo::setDropDownCount(int rows) { setMaxVisibleItems(std::max(1, rows)); }

QString LookupCombo::text() const { return currentText(); }

void LookupCombo::setText(const QString& text) { setEditText(text); }

// With a digit 7 pixels wide, 10 characters give 10 * 7 + 4 = 74.
int LookupCombo::listColumnWidth(int widthChars) const {
    return widthChars * fontMetrics().horizontalAdvance(QLatin1Char('0')) + kColumnPadding;
}

void LookupCombo::showPopup() {
    emit beforeDropDown();
    fillList();

    QComboBox::showPopup();

    // The list is as wide as its columns (at least as the box) and opens
    // left-aligned under the box.
    QWidget* popup = listView_->window();
    // The view must sit in a popup window of its own, or the geometry below would resize the
    // window holding the box.
    if (!popup || popup == window()) return;
    int listWidth = 2 * listView_->frameWidth();
    for (const LookupColumn& c : columns_) listWidth += listColumnWidth(c.widthChars);
    if (listModel_->rowCount() > maxVisibleItems())
        listWidth += listView_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, listView_);
    const int around = popup->width() - listView_->width();  // the popup's own frame
    const int width = std::max(this->width(), listWidth + std::max(0, around));
    const QPoint left = mapToGlobal(QPoint(0, 0));
    // Only x and the width change; y stays where the base class put the popup, be it below or
    // above the box.
    popup->setGeometry(left.x(), popup->y(), width, popup->height());
}

void LookupCombo::fillList() {
    // Refilling resets the box's text: keep what it holds.
    const QString kept = currentText();
    // This drops the columns too, so their count is set again here and their widths after the rows
    // are in.
    listModel_->clear();
    listModel_->setColumnCount(int(columns_.size()));
    if (table_ && table_->isActive()) {
        std::vector<int> fields;
        for (const LookupColumn& c : columns_) fields.push_back(table_->fieldIndex(c.fieldName));
        const int key = table_->fieldIndex(lookupField_);
        for (int r = 0; r < table_->rowCount(); ++r) {
            QList<QStandardItem*> row;
            for (int f : fields) {
                // A negative field index leaves a blank cell, which keeps the later columns in
                // place.
                auto* item = new QStandardItem(f >= 0 ? table_->valueAt(r, f).text() : QString());
                item->setEditable(false);
                row.append(item);
            }
            // With no list columns the row still needs one item to carry the lookup value.
            if (row.isEmpty()) row.append(new QStandardItem);
            row.first()->setData(key >= 0 ? table_->valueAt(r, key).text() : QString(), kLookupRole);
            listModel_->appendRow(row);
        }
    }
    for (int c = 0; c < int(columns_.size()); ++c)
        listView_->horizontalHeader()->resizeSection(c, listColumnWidth(columns_[size_t(c)].widthChars));

    // The first row whose value equals the text exactly wins; with none, -1 leaves no row
    // selected.
    int match = -1;
    for (int r = 0; r < listModel_->rowCount() && match < 0; ++r)
        if (listModel_->item(r, 0)->data(kLookupRole).toString() == kept) match = r;
    setCurrentIndex(match);
    // Must follow setCurrentIndex(), which replaces the text with the row's first column or clears
    // it.
    setEditText(kept);
}

void LookupCombo::onActivated(int index) {
    if (index < 0 || index >= listModel_->rowCount()) return;
    // The base class has already put the first column's text in the box; a row showing "Main" with
    // lookup value "01" leaves "01" there.
    setEditText(listModel_->item(index, 0)->data(kLookupRole).toString());
}

}  // namespace grids
