#pragma once
// The warehouse lookup box: an editable box whose drop-down list shows rows of
// a client table in fixed-width columns; choosing a row puts its key field
// into the box. Typing never opens the list; the button does, after
// beforeDropDown() lets the owner load the table.
#include "db/client_table.h"

#include <QComboBox>
#include <QPointer>

#include <vector>

class QStandardItemModel;
class QTableView;

namespace grids {

struct LookupColumn {
    QString fieldName;
    int widthChars;
};

class LookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit LookupCombo(QWidget* parent = nullptr);
    void setLookupTable(db::ClientTable* table);
    void setLookupField(const QString& field);      // the value a chosen row gives the box
    void setListColumns(std::vector<LookupColumn> columns);
    void setDropDownCount(int rows);
    QString text() const;                           // what the box holds now
    void setText(const QString& text);
    // The width in pixels of a list column of the given number of characters.
    int listColumnWidth(int widthChars) const;

signals:
    void beforeDropDown();

protected:
    void showPopup() override;

private:
    void fillList();
    void onActivated(int index);

    QPointer<db::ClientTable> table_;
    QString lookupField_;
    std::vector<LookupColumn> columns_;
    QStandardItemModel* listModel_ = nullptr;
    QTableView* listView_ = nullptr;
};

}  // namespace grids
