#include "ui/form_orlimar.h"

#include "settings/error_text.h"
#include "db/connection_settings.h"
#include "db/error.h"
#include "grids/data_grid.h"
#include "inquiries/catalogue.h"
#include "inquiries/product.h"
#include "ui/grid_layout.h"
#include "ui/panel.h"
#include "ui/product_search_box.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>

namespace ui {

FormOrlimar::FormOrlimar(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)),
      session_(std::make_unique<db::Session>(QDir(options_.settingsDir).filePath(settings::kConnectionsFile))) {
    setObjectName(QStringLiteral("FormOrlimar"));
    if (!options_.errorBox)
        options_.errorBox = [this](const QString& title, const QString& message) {
            QMessageBox::critical(this, title, message);
        };
    if (!options_.clock) options_.clock = settings::systemClock();
    buildControls();
    StatusLabel = new QLabel(Panel3);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setContentsMargins(6, 0, 6, 0);
    Panel::setAlign(StatusLabel, Panel::Align::Client);
    buildDataChains();
    lastRuns_.resize(size_t(PageControl1->count()));
    SearchBox = new ProductSearchBox(this);
    wireEvents();
    FormCreate();
}

FormOrlimar::~FormOrlimar() = default;

QString FormOrlimar::productKey() const { return Edit1->text(); }

namespace {
// The busy cursor for as long as a handler runs, whatever way it ends.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};
}  // namespace

bool FormOrlimar::guarded(const std::function<void()>& handler) {
    QString message;
    {
        BusyCursor busy;
        try {
            handler();
            return true;
        } catch (const db::Error& e) {
            message = e.message();
        } catch (const std::exception& e) {
            message = QString::fromLocal8Bit(e.what());
        }
    }
    options_.errorBox(options_.applicationTitle, settings::errorBoxText(message));
    return false;
}

void FormOrlimar::inquiry(int tab, const std::function<void()>& handler, const std::function<int()>& rows) {
    QElapsedTimer timer;
    timer.start();
    if (!guarded(handler)) {  // the error box has spoken; nothing stands for the tab now
        lastRuns_[size_t(tab)].reset();
        showStrip();
        return;
    }
    const int n = rows();
    if (n < 0) return;
    const qint64 elapsed = timer.elapsed();
    const QString key = productKey();
    // Whether the key names a product only colours the strip: a failed
    // look-up says nothing more than the inquiry that ran did.
    bool found = true;
    try {
        found = productExists(key);
    } catch (const db::Error&) {
    }
    lastRuns_[size_t(tab)] = TabRun{key, Edit2->text(), found, n, elapsed};
    startNotice_.clear();  // said; from now on the strip speaks for the tabs
    StatusLabel->setToolTip(QString());
    showStrip();
}

void FormOrlimar::showStrip() {
    const size_t tab = size_t(PageControl1->currentIndex());
    const std::optional<TabRun>& run = tab < lastRuns_.size() ? lastRuns_[tab] : std::nullopt;
    if (!run) {
        StatusLabel->setText(startNotice_);
    } else if (run->key != productKey()) {
        StatusLabel->setText(QStringLiteral("顯示 %1 的資料；按 查詢 更新").arg(run->key));
    } else if (!run->productFound) {
        StatusLabel->setText(inquiries::productNotFoundText(run->key));
    } else {
        const QString whose = run->name.isEmpty() ? run->key : run->key + QLatin1Char(' ') + run->name;
        StatusLabel->setText(QStringLiteral("%1 · %2 筆 · %3 ms").arg(whose).arg(run->rows).arg(run->milliseconds));
    }
}

bool FormOrlimar::productExists(const QString& key) {
    if (!lastLookup_ || lastLookup_->first != key)
        rememberLookup(key, inquiries::findProductName(*session_, key).has_value());
    return lastLookup_->second;
}

void FormOrlimar::rememberLookup(const QString& key, bool exists) { lastLookup_ = std::make_pair(key, exists); }

void FormOrlimar::FormCreate() {
    // What a clerk should know before the first inquiry, once, in the strip:
    // a settings file that could not be read (cost control is then on), a
    // connection definitions file others may read or change.
    const settings::CostControl cost = settings::readCostControlSetting(options_.settingsDir);
    flags_.costControl = cost.flag;
    flags_.costControlNotice = cost.notice;
    QStringList notices = options_.startNotices;
    if (cost.notice) notices << *cost.notice;
    notices << db::looseConnectionsFileWarning(QDir(options_.settingsDir).filePath(settings::kConnectionsFile));
    notices.removeAll(QString());
    startNotice_ = notices.join(QStringLiteral("　"));
    StatusLabel->setText(startNotice_);
    StatusLabel->setToolTip(notices.join(QLatin1Char('\n')));  // whole, where the strip is too narrow
    guarded([this] {
        flags_.taxCost = settings::readTaxCost(options_.settingsDir);
        Edit1->setText(options_.arguments.value(0));
        const std::optional<QString> name = inquiries::findProductName(*session_, productKey());
        rememberLookup(productKey(), name.has_value());
        Edit2->setText(name.value_or(QString()));
        const inquiries::Inquiry& ledger = inquiries::inquiryNamed(QStringLiteral("ledger"));
        ledger.defineTable(*tempCDS);
        applyColumnLayout(*DBGrid1, ledger.columns, flags_.costControl);
    });
}

void FormOrlimar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        FormShow();
    }
}

void FormOrlimar::FormShow() {
    TabSheet5->setEnabled(flags_.costControl == 0);
    hideCostColumns();
}

void FormOrlimar::hideCostColumns() {
    applyCostControl(*DBGrid1, inquiries::inquiryNamed(QStringLiteral("ledger")).columns, flags_.costControl);
    applyCostControl(*DBGrid2, inquiries::inquiryNamed(QStringLiteral("purchases")).columns, flags_.costControl);
}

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
