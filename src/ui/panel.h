#pragma once
// A panel as the window's layout is drawn with: a raised one-pixel bevel (or
// none, for tab pages), an optional caption drawn centred, and children placed
// by the alignment each one carries: top ones stacked along the top keeping
// their heights, bottom ones along the bottom, left ones at the left keeping
// their widths, and the client one filling what is left. Children without an
// alignment keep their own geometry.
#include <QFrame>
#include <QString>

class QRect;

namespace ui {

class Panel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
public:
    enum class Align { None, Top, Bottom, Left, Client };
    enum class Bevel { Raised, None };

    explicit Panel(QWidget* parent = nullptr, Bevel bevel = Bevel::Raised);

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);

    // The alignment travels with the child (a dynamic property), so any
    // widget can carry one; its parent re-places its children at once.
    static void setAlign(QWidget* child, Align align);
    static Align align(const QWidget* child);

    // Lets a plain widget (the window itself) place its aligned children the
    // same way whenever it is resized or its children change.
    static void keepAligned(QWidget* container);

    // Places the aligned children again within the area inside the bevel.
    void realign();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
};

// Sets a widget's geometry and, while the widget has never been shown, tells
// it at once of its new size, so that widgets inside it are laid out before
// the window first appears (Qt otherwise holds the resize back until then).
void setGeometryNow(QWidget* widget, const QRect& geometry);

}  // namespace ui
