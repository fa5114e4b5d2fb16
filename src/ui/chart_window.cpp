#include "ui/chart_window.h"

#include <QChart>
#include <QChartView>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace ui {

ChartWindow::ChartWindow(QWidget* owner, const QString& name, const QString& title, QSize size, QChartView* view)
    : QWidget(owner, Qt::Window), view_(view ? view : new QChartView), column_(new QVBoxLayout(this)) {
    setObjectName(name);
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(owner->font());  // a window does not take its owner's font by itself
    view_->setParent(this);
    view_->setObjectName(name + QStringLiteral("View"));
    view_->setRenderHint(QPainter::Antialiasing);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    column_->addWidget(view_, 1);
    resize(size);
    // Over the main window, not wherever the system puts a new window.
    move(owner->window()->frameGeometry().center() - rect().center());
}

void ChartWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ChartWindow::setChart(QChart* chart) {
    QChart* previous = view_->chart();
    view_->setChart(chart);  // the view owns the new chart; the old one is ours to drop
    delete previous;
}

}  // namespace ui
