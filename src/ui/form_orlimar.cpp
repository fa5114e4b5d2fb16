#include "ui/form_orlimar.h"

#include "app/error_text.h"
#include "db/error.h"
#include "grids/data_grid.h"
#include "inquiries/ledger.h"
#include "inquiries/product.h"
#include "ui/grid_layout.h"

#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>

namespace ui {

FormOrlimar::FormOrlimar(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)),
      session_(std::make_unique<db::Session>(QDir(options_.settingsDir).filePath(app::kConnectionsFile))) {
    setObjectName(QStringLiteral("FormOrlimar"));
    if (!options_.errorBox)
        options_.errorBox = [this](const QString& title, const QString& message) {
            QMessageBox::critical(this, title, message);
        };
    if (!options_.clock) options_.clock = app::systemClock();
    buildControls();
    buildDataChains();
    wireEvents();
    FormCreate();
}

FormOrlimar::~FormOrlimar() = default;

QString FormOrlimar::productKey() const { return Edit1->text(); }

void FormOrlimar::guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const db::Error& e) {
        options_.errorBox(options_.applicationTitle, app::errorBoxText(e.message()));
    } catch (const std::exception& e) {
        options_.errorBox(options_.applicationTitle, app::errorBoxText(QString::fromLocal8Bit(e.what())));
    }
}

void FormOrlimar::FormCreate() {
    guarded([this] {
        flags_.costControl = app::readCostControl(options_.settingsDir);
        flags_.taxCost = app::readTaxCost(options_.settingsDir);
        Edit1->setText(options_.arguments.value(0));
        Edit2->setText(inquiries::productNameById(*SQLQuery2, productKey()));
        inquiries::defineLedgerTable(*tempCDS);
        applyColumnLayout(*DBGrid1, inquiries::ledgerColumns(), std::nullopt);
    });
}

void FormOrlimar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        FormShow();
    }
}

void FormOrlimar::FormShow() { TabSheet5->setEnabled(flags_.costControl == 0); }

bool FormOrlimar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            Edit1KeyDown(key->key(), key->modifiers());
            break;
        }
        case QEvent::FocusOut: {
            // Only a move to another control of this window leaves the box.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) Edit1Exit();
            break;
        }
        case QEvent::MouseButtonDblClick:
            Edit1DblClick();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace ui
