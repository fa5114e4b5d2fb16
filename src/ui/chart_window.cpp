#include "ui/chart_window.h"

#include <QChart>
#include <QChartView>
#include <QVBoxLayout>

namespace ui {

ChartWindow::ChartWindow(QWidget* owner, const QString& name, const QString& title, QSize size)
    : QWidget(owner, Qt::Window), view_(new QChartView(this)) {
    setObjectName(name);
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(owner->font());  // a window does not take its owner's font by itself
    view_->setObjectName(name + QStringLiteral("View"));
    view_->setRenderHint(QPainter::Antialiasing);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    resize(size);
}

void ChartWindow::setChart(QChart* chart) {
    QChart* previous = view_->chart();
    view_->setChart(chart);  // the view owns the new chart; the old one is ours to drop
    delete previous;
}

}  // namespace ui
