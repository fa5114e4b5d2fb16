#include "ui/form_orlimar.h"

#include "settings/error_text.h"
#include "db/connection_settings.h"
#include "db/error.h"
#include "grids/data_grid.h"
#include "grids/lookup_combo.h"
#include "grids/grid_filter.h"
#include "inquiries/catalogue.h"
#include "inquiries/product.h"
#include "db/termination_signals.h"
#include "ui/grid_layout.h"
#include "ui/grid_snapshot.h"
#include "ui/inquiry_runner.h"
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
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace ui {

FormOrlimar::FormOrlimar(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)),
      session_(std::make_shared<db::Session>(QDir(options_.settingsDir).filePath(settings::kConnectionsFile))) {
    queryTimeout_ = db::ConnectionSettings::queryTimeoutOf(session_->connectionsFile());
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
    tabNotes_.resize(size_t(PageControl1->count()));
    SearchBox = new ProductSearchBox(this);
    runner_ = new InquiryRunner(this);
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

FormOrlimar::Outcome FormOrlimar::guardedRun(const std::function<void()>& handler) {
    if (runner_->busy()) return Outcome::Failed;  // one run at a time
    QString message;
    QString cancelled;
    {
        BusyCursor busy;
        // A connection lost in an earlier handler may open again now, never
        // within this one.
        session_->beginRun();
        try {
            handler();
            session_->endRun();
            return Outcome::Done;
        } catch (const RunCancelled& e) {
            cancelled = e.message();
        } catch (const std::exception& e) {
            message = settings::errorBoxText(e);
        }
        session_->endRun();
    }
    if (!cancelled.isEmpty()) {
        // The user asked for it: the strip says so, no error box.
        StatusLabel->setText(cancelled);
        StatusLabel->setToolTip(QString());
        return Outcome::Cancelled;
    }
    // A signal is ending the program: the error is its own connection closing.
    if (!db::endingBySignal()) options_.errorBox(options_.applicationTitle, message);
    return Outcome::Failed;
}

bool FormOrlimar::guarded(const std::function<void()>& handler) { return guardedRun(handler) == Outcome::Done; }

void FormOrlimar::inquiry(int tab, const std::function<void()>& handler, const std::function<int()>& rows) {
    QElapsedTimer timer;
    timer.start();
    const Outcome outcome = guardedRun(handler);
    if (outcome != Outcome::Done) {  // nothing stands for the tab now
        lastRuns_[size_t(tab)].reset();
        forgetRun(tab);
        // A cancel stays said while the tab is in front; an error box has spoken.
        tabNotes_[size_t(tab)] = outcome == Outcome::Cancelled ? StatusLabel->text() : QString();
        showStrip();
        return;
    }
    const int n = rows();
    if (n < 0) return;
    runSucceeded(tab, n, timer.elapsed());
}

void FormOrlimar::runSucceeded(int tab, int n, qint64 elapsed) {
    const QString key = productKey();
    // Whether the key names a product only colours the strip: a failed
    // look-up says nothing more than the inquiry that ran did.
    bool found = true;
    try {
        found = productExists(key);
    } catch (const db::Error&) {
    }
    lastRuns_[size_t(tab)] = TabRun{key, Edit2->text(), found, n, elapsed};
    tabNotes_[size_t(tab)].clear();
    recordRun(tab);
    startNotice_.clear();  // said; from now on the strip speaks for the tabs
    StatusLabel->setToolTip(QString());
    showStrip();
}

QString FormOrlimar::refreshHint(int tab) const {
    switch (tab) {
    case 4: return SpeedButton2->text() + QStringLiteral(" (F5)");
    case 5: return SpeedButton3->text() + QStringLiteral(" (F5)");
    case 6:
    case 8:
    case 9: return QStringLiteral("本頁的 ") + SpeedButton7->text() + QStringLiteral(" (F5)");
    case 2:
        if (!wwDBLookupCombo1->text().trimmed().isEmpty()) return SpeedButton6->text() + QStringLiteral(" (F5)");
        return SpeedButton1->text() + QStringLiteral(" (F5)");
    default: return SpeedButton1->text() + QStringLiteral(" (F5)");
    }
}

QToolButton* FormOrlimar::refreshButton(int tab) const {
    switch (tab) {
    case 2: return wwDBLookupCombo1->text().trimmed().isEmpty() ? SpeedButton1 : SpeedButton6;
    case 4: return SpeedButton2;
    case 5: return SpeedButton3;
    case 6: return SpeedButton4;
    case 8: return SpeedButton5;
    case 9: return SpeedButton7;
    default: return SpeedButton1;
    }
}

void FormOrlimar::showStrip() {
    const size_t tab = size_t(PageControl1->currentIndex());
    const std::optional<TabRun>& run = tab < lastRuns_.size() ? lastRuns_[tab] : std::nullopt;
    if (!run) {
        const QString note = tab < tabNotes_.size() ? tabNotes_[tab] : QString();
        StatusLabel->setText(note.isEmpty() ? startNotice_ : note);
    } else if (run->key != productKey()) {
        StatusLabel->setText(QStringLiteral("顯示 %1 的資料；按 %2 更新").arg(run->key, refreshHint(int(tab))));
    } else if (!run->productFound) {
        StatusLabel->setText(inquiries::productNotFoundText(run->key));
    } else {
        QStringList parts{run->name.isEmpty() ? run->key : run->key + QLatin1Char(' ') + run->name};
        const RunLabel* label = nullptr;
        for (const auto& [grid, l] : runLabels_)
            if (l.tab == int(tab) && (!label || l.at > label->at)) label = &l;
        if (label && !label->optionsText().isEmpty()) parts << label->optionsText();
        parts << QStringLiteral("%1 筆").arg(run->rows) << QStringLiteral("%1 ms").arg(run->milliseconds);
        StatusLabel->setText(parts.join(QStringLiteral(" · ")));
    }
    if (run && run->key == productKey() && !run->askById.isEmpty())
        StatusLabel->setText(StatusLabel->text() + QStringLiteral(" · ") + run->askById);
    // Whatever else it says: rows a filter hides, and values typed over on
    // this tab, which are no database values.
    QStringList notes;
    int typed = 0;
    if (QWidget* page = PageControl1->currentWidget()) {
        for (const QTableView* grid : page->findChildren<QTableView*>())
            if (const grids::GridFilter* filter = grids::filterOf(grid); filter && filter->isActive())
                notes << grids::GridFilter::countText(filter->shownRows(), filter->totalRows());
        for (const grids::DataGrid* grid : page->findChildren<grids::DataGrid*>()) typed += grid->typedCellCount();
    }
    if (typed > 0) notes << QStringLiteral("已手動修改 %1 格，僅在畫面上").arg(typed);
    if (!notes.isEmpty()) {
        if (!StatusLabel->text().isEmpty()) notes.prepend(StatusLabel->text());
        StatusLabel->setText(notes.join(QStringLiteral(" · ")));
    }
}

const std::optional<QString>& FormOrlimar::productNameOf(const QString& key) {
    if (!lastLookup_ || lastLookup_->first != key)
        rememberLookup(key, offThreadValue<std::optional<QString>>(QStringLiteral("查詢 商品名稱"), [key](db::Session& s) {
                           return inquiries::findProductName(s, key);
                       }));
    return lastLookup_->second;
}

bool FormOrlimar::productExists(const QString& key) { return productNameOf(key).has_value(); }

void FormOrlimar::rememberLookup(const QString& key, std::optional<QString> name) {
    lastLookup_ = std::make_pair(key, std::move(name));
}

void FormOrlimar::offThread(const QString& what, std::function<void(db::Session&)> work) {
    const std::shared_ptr<db::Session> session = session_;
    try {
        runner_->run(what, session, queryTimeout_, [session, work = std::move(work)] { work(*session); });
    } catch (const db::ConnectionAbandoned& e) {
        // The old connection stays with the thread that waits on it.
        session_ = std::make_shared<db::Session>(session->connectionsFile());
        session_->beginRun();  // the handler's run goes on (and ends) on the new one
        if (runner_->lastRunCancelledByUser())
            throw RunCancelled(QStringLiteral("已取消：%1；%2").arg(what, e.message()));
        throw;
    } catch (const std::exception&) {
        // Whatever the engine answered a cancel the user asked for, it is no failure.
        if (runner_->lastRunCancelledByUser()) throw RunCancelled(QStringLiteral("已取消：%1").arg(what));
        throw;
    }
    // The work may have ended before the engine saw the cancel (its last rows
    // being merged here): what the user cancelled stays cancelled.
    if (runner_->lastRunCancelledByUser()) throw RunCancelled(QStringLiteral("已取消：%1").arg(what));
}

namespace {
// The cells under a grid's titles (row 0) emptied, and the rows that held
// them gone: the titles and one empty row stay, as a run of no lines leaves them.
void dropRows(inquiries::CellGrid& grid) {
    if (grid.rowCount() > 2) grid.setRowCount(2);
    for (int r = 1; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.colCount(); ++c)
            if (!grid.cell(c, r).isEmpty()) grid.setCell(c, r, QString());
}
}  // namespace

void FormOrlimar::runInquiryInto(const inquiries::Inquiry& inquiry, inquiries::Options options, db::ClientTable* table,
                                 inquiries::CellGrid* grid) {
    std::shared_ptr<db::ClientTable> freshTable;
    if (table) {
        freshTable = std::make_shared<db::ClientTable>(table->name());
        table->copyInto(*freshTable);
    }
    const std::shared_ptr<GridSnapshot> freshGrid = grid ? std::make_shared<GridSnapshot>(*grid) : nullptr;
    lastOptions_ = options;  // what the run's label will say it ran with
    const QString what = inquiry.tab >= 0 ? PageControl1->tabText(inquiry.tab) : QStringLiteral("商品名稱");
    const inquiries::Inquiry* in = &inquiry;
    const QString key = productKey();
    const settings::Flags flags = flags_;
    const QDate today = options_.clock();
    // What the run left, as it left it, once it has ended: a failing run
    // leaves what it wrote before the error, as the handlers always did.
    auto apply = [&] {
        if (table) table->takeContentsFrom(*freshTable);
        if (grid) freshGrid->copyInto(*grid);
    };
    // A run stopped from outside (取消, the time limit, a connection given
    // up) leaves nothing of its own, and nothing of the run before either:
    // the table shows no rows under the fields it had, so the grid keeps its
    // columns, and the cells under the grid's titles are emptied.
    auto showNoRows = [&] {
        if (table && table->isActive()) table->emptyDataSet();
        if (grid) dropRows(*grid);
    };
    try {
        offThread(QStringLiteral("查詢 ") + what, [=](db::Session& session) {
            inquiries::Output output{freshTable.get(), freshGrid.get()};
            inquiries::runInquiry(*in, {session, key, options, flags, today}, output);
        });
    } catch (const RunCancelled&) {
        showNoRows();
        throw;
    } catch (const db::ConnectionAbandoned&) {
        showNoRows();  // the run's copies stay with its thread
        throw;
    } catch (const db::NoAnswer&) {
        showNoRows();
        throw;
    } catch (...) {
        apply();
        throw;
    }
    apply();
}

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
        // The ledger's table and columns need no database: a server that
        // fails at start leaves the ledger ready for its first run.
        const inquiries::Inquiry& ledger = inquiries::inquiryNamed(QStringLiteral("ledger"));
        ledger.defineTable(*tempCDS);
        applyColumnLayout(*DBGrid1, ledger.columns, flags_.costControl);
        startLookupPending_ = true;
    });
}

void FormOrlimar::lookUpStartProduct() {
    if (!startLookupPending_) return;
    startLookupPending_ = false;
    // Like Enter in the product box: the overlay, 取消 and the error box.
    guarded([this] {
        const QString key = productKey();
        const std::optional<QString> name = offThreadValue<std::optional<QString>>(
            QStringLiteral("查詢 商品名稱"), [key](db::Session& s) { return inquiries::findProductName(s, key); });
        rememberLookup(key, name);
        // A key typed meanwhile has its own look-up.
        if (productKey() == key) Edit2->setText(name.value_or(QString()));
    });
}

void FormOrlimar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        FormShow();
        // The product's name is looked up once the window is on the screen,
        // so that a slow or silent server shows the overlay and 取消.
        if (startLookupPending_) QTimer::singleShot(0, this, &FormOrlimar::lookUpStartProduct);
    }
}

void FormOrlimar::FormShow() {
    TabSheet5->setEnabled(flags_.costControl == 0);
    if (flags_.costControl != 0)
        PageControl1->setTabToolTip(PageControl1->indexOf(TabSheet5), QStringLiteral("成本管制中：不提供匯整資料"));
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
