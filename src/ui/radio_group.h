#pragma once
// A group box of radio buttons set out in columns, filled column by column,
// of which at most one is chosen; the chosen one is known by its index.
#include <QGroupBox>
#include <QStringList>

#include <vector>

class QButtonGroup;
class QRadioButton;

namespace ui {

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit RadioGroup(QWidget* parent = nullptr);

    void setItems(const QStringList& items);
    QStringList items() const;
    void setColumns(int columns);
    int columns() const { return columns_; }
    int itemIndex() const;  // -1 when no item is chosen
    void setItemIndex(int index);
    QRadioButton* button(int index) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void arrangeButtons();

    QButtonGroup* group_;
    std::vector<QRadioButton*> buttons_;
    int columns_ = 1;
};

}  // namespace ui
