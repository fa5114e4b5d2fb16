#include "ui/panel.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QDynamicPropertyChangeEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <vector>

namespace ui {

namespace {

constexpr const char* kAlignProperty = "panelAlign";

// Watches one container and its children, and places the aligned children
// whenever the container's size, its set of children, or an aligned child's
// size, visibility or alignment changes. Owned by the container.
class ChildAligner : public QObject {
public:
    explicit ChildAligner(QWidget* container) : QObject(container), container_(container) {
        container_->installEventFilter(this);
        for (QObject* child : container_->children())
            if (child && child->isWidgetType()) child->installEventFilter(this);
    }

    void realign();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* container_;
    bool aligning_ = false;  // placing a child resizes it; that must not start another pass
};

ChildAligner* alignerOf(const QWidget* container) {
    for (QObject* child : container->children())
        if (auto* aligner = dynamic_cast<ChildAligner*>(child)) return aligner;
    return nullptr;
}

// A child that was hidden on purpose takes no room; one that is merely not
// shown yet (its window has not appeared) does.
bool takesRoom(const QWidget* child) {
    if (child->isWindow()) return false;
    return !(child->testAttribute(Qt::WA_WState_Hidden) && child->testAttribute(Qt::WA_WState_ExplicitShowHide));
}

void ChildAligner::realign() {
    if (aligning_) return;
    aligning_ = true;

    std::vector<std::pair<QWidget*, Panel::Align>> aligned;
    // While the container deletes its children, the ones already gone are null.
    for (QObject* object : container_->children()) {
        if (!object || !object->isWidgetType()) continue;
        auto* child = static_cast<QWidget*>(object);
        const Panel::Align align = Panel::align(child);
        if (align != Panel::Align::None && takesRoom(child)) aligned.emplace_back(child, align);
    }

    // The free area as edges (right and bottom exclusive), shrinking as
    // children take their strips: top ones first, then bottom, left, client.
    const QRect inner = container_->contentsRect();
    int left = inner.x();
    int top = inner.y();
    int right = inner.x() + inner.width();
    int bottom = inner.y() + inner.height();
    const auto place = [](QWidget* child, int x, int y, int width, int height) {
        setGeometryNow(child, QRect(x, y, std::max(width, 0), std::max(height, 0)));
    };
    for (const auto& [child, align] : aligned) {
        if (align != Panel::Align::Top) continue;
        const int height = child->height();
        place(child, left, top, right - left, height);
        top += height;
    }
    for (const auto& [child, align] : aligned) {
        if (align != Panel::Align::Bottom) continue;
        const int height = child->height();
        place(child, left, bottom - height, right - left, height);
        bottom -= height;
    }
    for (const auto& [child, align] : aligned) {
        if (align != Panel::Align::Left) continue;
        const int width = child->width();
        place(child, left, top, width, bottom - top);
        left += width;
    }
    for (const auto& [child, align] : aligned) {
        if (align == Panel::Align::Client) place(child, left, top, right - left, bottom - top);
    }

    aligning_ = false;
}

bool ChildAligner::eventFilter(QObject* watched, QEvent* event) {
    if (watched == container_) {
        switch (event->type()) {
        case QEvent::Resize:
            realign();
            break;
        case QEvent::ChildAdded: {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType()) child->installEventFilter(this);
            break;  // a new child carries no alignment yet; setAlign places it
        }
        case QEvent::ChildRemoved: {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            child->removeEventFilter(this);
            // A child being deleted is no widget any more by now: place the rest anyway.
            realign();
            break;
        }
        default:
            break;
        }
        return false;
    }

    if (watched->parent() != container_ || !watched->isWidgetType()) return false;
    auto* child = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (Panel::align(child) != Panel::Align::None) realign();
        break;
    case QEvent::DynamicPropertyChange:
        if (static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == kAlignProperty) realign();
        break;
    default:
        break;
    }
    return false;
}

}  // namespace

Panel::Panel(QWidget* parent, Bevel bevel) : QFrame(parent) {
    if (bevel == Bevel::Raised) {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setLineWidth(1);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
    keepAligned(this);
}

void Panel::setCaption(const QString& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    update();
}

void Panel::setAlign(QWidget* child, Align align) {
    child->setProperty(kAlignProperty, static_cast<int>(align));
    // The property change reaches a watching parent as an event; placing
    // directly as well covers a parent that began watching after the child came.
    if (QWidget* parent = child->parentWidget())
        if (ChildAligner* aligner = alignerOf(parent)) aligner->realign();
}

Panel::Align Panel::align(const QWidget* child) {
    const QVariant value = child->property(kAlignProperty);
    if (!value.isValid()) return Align::None;
    const int raw = value.toInt();
    if (raw < static_cast<int>(Align::None) || raw > static_cast<int>(Align::Client)) return Align::None;
    return static_cast<Align>(raw);
}

void Panel::keepAligned(QWidget* container) {
    ChildAligner* aligner = alignerOf(container);
    if (!aligner) aligner = new ChildAligner(container);
    aligner->realign();
}

void Panel::realign() {
    if (ChildAligner* aligner = alignerOf(this)) aligner->realign();
}

void Panel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (caption_.isEmpty()) return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), Qt::AlignCenter, caption_);
}

void setGeometryNow(QWidget* widget, const QRect& geometry) {
    const QSize oldSize = widget->size();
    widget->setGeometry(geometry);
    // A visible widget has had its resize event inside setGeometry already.
    if (!widget->isVisible() && widget->size() != oldSize) {
        QResizeEvent resized(widget->size(), oldSize);
        QCoreApplication::sendEvent(widget, &resized);
    }
}

}  // namespace ui
