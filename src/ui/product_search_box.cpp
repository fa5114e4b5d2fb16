/*
 * Filters a product list as text is typed and reports the row chosen. New text, a new list and
 * each opening lead to showMatches, which rebuilds the table from products_. Enter, caught by the
 * event filter, and a double click meet in pickRow, which hides the box and emits the id and name
 * read from the table's own cells.
 */
#include "ui/product_search_box.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ui {

ProductSearchBox::ProductSearchBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ProductSearchBox"));
    setWindowTitle(QStringLiteral("找商品"));
    SearchEdit = new QLineEdit(this);
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    SearchEdit->setPlaceholderText(QStringLiteral("商品名稱、編號或條碼的一部分"));
    SearchList = new QTableWidget(0, int(inquiries::productListTitles().size()), this);
    SearchList->setObjectName(QStringLiteral("SearchList"));
    SearchList->setHorizontalHeaderLabels(inquiries::productListTitles());
    SearchList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SearchList->setSelectionBehavior(QAbstractItemView::SelectRows);
    SearchList->setSelectionMode(QAbstractItemView::SingleSelection);
    SearchList->setFocusPolicy(Qt::NoFocus);  // keys stay in the text box
    SearchList->verticalHeader()->hide();
    SearchList->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    SearchList->horizontalHeader()->setStretchLastSection(false);
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // Four widths here and four cells in showMatches: both must change along with
    // productListTitles, which sets the table's column count.
    const int widths[] = {digit * 14, digit * 36, digit * 16, digit * 10};
    for (int c = 0; c < 4; ++c) SearchList->setColumnWidth(c, widths[c]);
    SearchCount = new QLabel(this);
    SearchCount->setObjectName(QStringLiteral("SearchCount"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SearchEdit);
    layout->addWidget(SearchList, 1);
    layout->addWidget(SearchCount);
    // The columns add up to 76 digits, so with 8-pixel digits the box opens 608 + 40 = 648 pixels
    // wide.
    resize(widths[0] + widths[1] + widths[2] + widths[3] + 40, 420);

    SearchEdit->installEventFilter(this);
    connect(SearchEdit, &QLineEdit::textChanged, this, &ProductSearchBox::showMatches);
    connect(SearchList, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { pickRow(row); });
}

// Text already typed stays and is applied to the new list at once.
void ProductSearchBox::setProducts(inquiries::ProductList products) {
    products_ = std::move(products);
    showMatches();
}

void ProductSearchBox::start() {
    SearchEdit->clear();
    // clear() emits textChanged only if there was text, so a box that is already empty needs this
    // call to be listed afresh.
    showMatches();
    show();
    raise();
    activateWindow();
    SearchEdit->setFocus(Qt::OtherFocusReason);
}

void ProductSearchBox::showMatches() {
    const inquiries::ProductMatches matches = products_.find(SearchEdit->text(), kListLimit);
    SearchList->setUpdatesEnabled(false);
    SearchList->setRowCount(int(matches.shown.size()));
    for (int r = 0; r < int(matches.shown.size()); ++r) {
        const inquiries::ProductEntry& e = *matches.shown[size_t(r)];
        const QString cells[] = {e.id, e.name, e.barcode, e.price};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c == 3) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table owns the item and deletes the one it replaces.
            SearchList->setItem(r, c, item);
        }
    }
    SearchList->setUpdatesEnabled(true);
    // Selecting the first match lets Enter pick it without an arrow key.
    if (!matches.shown.empty()) SearchList->selectRow(0);
    // With 350 matches and the limit of 200, both numbers are shown; with 12 matches, just the
    // total.
    SearchCount->setText(matches.total > int(matches.shown.size())
                             ? QStringLiteral("共 %1 筆，列出前 %2 筆").arg(matches.total).arg(matches.shown.size())
                             : QStringLiteral("共 %1 筆").arg(matches.total));
}

void ProductSearchBox::pickRow(int row) {
    // An empty list has current row -1, so Enter there picks nothing and the box stays open.
    if (row < 0 || row >= SearchList->rowCount()) return;
    // Both texts are copied before the signal goes out, so a slot may refill the table.
    const QString id = SearchList->item(row, 0)->text();
    const QString name = SearchList->item(row, 1)->text();
    hide();
    emit picked(id, name);
}

bool ProductSearchBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == SearchEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int row = SearchList->currentRow();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            const int next = std::clamp(row + (key == Qt::Key_Down ? 1 : -1), 0, SearchList->rowCount() - 1);
            if (SearchList->rowCount() > 0) SearchList->selectRow(next);
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            pickRow(row);
            return true;  // Enter picks; it never reaches the dialog's default button
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace ui
