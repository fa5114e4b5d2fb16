#pragma once
// The search box: the clerk types any fragment of a product's name, id or
// barcode and picks from the list under it (↑/↓, Enter or a double click;
// Esc closes). It never writes anything and runs no query of its own: the
// window hands it the products.
#include "inquiries/product_search.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QTableWidget;

namespace ui {

class ProductSearchBox : public QDialog {
    Q_OBJECT
public:
    static constexpr int kListLimit = 200;

    explicit ProductSearchBox(QWidget* parent);
    // The products to search, read again each time the box opens.
    void setProducts(inquiries::ProductList products);
    // Opens the box empty, listing from the first product, the text box focused.
    void start();

    QLineEdit* SearchEdit = nullptr;
    QTableWidget* SearchList = nullptr;
    QLabel* SearchCount = nullptr;

signals:
    void picked(const QString& id, const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showMatches();
    void pickRow(int row);

    inquiries::ProductList products_;
};

}  // namespace ui
