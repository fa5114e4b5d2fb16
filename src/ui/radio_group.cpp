#include "ui/radio_group.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFontMetrics>
#include <QRadioButton>

#include <algorithm>

namespace ui {

RadioGroup::RadioGroup(QWidget* parent) : QGroupBox(parent), group_(new QButtonGroup(this)) {
    group_->setExclusive(true);
}

void RadioGroup::setItems(const QStringList& items) {
    const int chosen = itemIndex();
    for (QRadioButton* button : buttons_) {
        group_->removeButton(button);
        delete button;
    }
    buttons_.clear();
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items.at(i), this);
        group_->addButton(button, i);
        buttons_.push_back(button);
        if (isVisible()) button->show();  // children added after the box appeared are not shown by themselves
    }
    if (chosen >= 0 && chosen < items.size()) buttons_[chosen]->setChecked(true);
    arrangeButtons();
}

QStringList RadioGroup::items() const {
    QStringList texts;
    for (const QRadioButton* button : buttons_) texts << button->text();
    return texts;
}

void RadioGroup::setColumns(int columns) {
    columns_ = std::clamp(columns, 1, 16);
    arrangeButtons();
}

int RadioGroup::itemIndex() const { return group_->checkedId(); }

void RadioGroup::setItemIndex(int index) {
    if (index >= 0 && index < static_cast<int>(buttons_.size())) {
        buttons_[index]->setChecked(true);
        return;
    }
    // An exclusive group refuses to uncheck its last checked button.
    group_->setExclusive(false);
    for (QRadioButton* button : buttons_) button->setChecked(false);
    group_->setExclusive(true);
}

QRadioButton* RadioGroup::button(int index) const {
    if (index < 0 || index >= static_cast<int>(buttons_.size())) return nullptr;
    return buttons_[index];
}

void RadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    arrangeButtons();
}

void RadioGroup::changeEvent(QEvent* event) {
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::FontChange) arrangeButtons();
}

// Columns share the width left after an 8-pixel margin at the left (and 2 at
// the right); rows share the height below a caption line, the remainder of
// the division split above and below.
void RadioGroup::arrangeButtons() {
    const int count = static_cast<int>(buttons_.size());
    if (count == 0) return;
    const int textHeight = QFontMetrics(font()).height();
    const int perColumn = (count + columns_ - 1) / columns_;
    const int buttonWidth = std::max((width() - 10) / columns_, 0);
    const int rowsHeight = std::max(height() - textHeight - 5, 0);
    const int buttonHeight = rowsHeight / perColumn;
    const int topMargin = textHeight + 1 + (rowsHeight % perColumn) / 2;
    for (int i = 0; i < count; ++i) {
        buttons_[i]->setGeometry((i / perColumn) * buttonWidth + 8, (i % perColumn) * buttonHeight + topMargin,
                                 buttonWidth, buttonHeight);
    }
}

}  // namespace ui
