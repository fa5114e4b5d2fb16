/*
 * Runs a piece of work on a detached thread while the caller waits in a nested event loop, which
 * keeps the window painting. For that wait run() shares a Job with the worker, filters the
 * application's events to hold back input, and starts a ticker that watches the time limits. The
 * worker ends the wait by queuing a quit to the loop; a cancel only asks the session to stop, and
 * the ticker ends the wait itself if that takes too long. Afterwards run() returns, rethrows the
 * worker's error or abandons the session. The members describe one run at a time.
 */
#include "ui/inquiry_runner.h"

#include "db/error.h"
#include "db/termination_signals.h"
#include "settings/error_text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <thread>

namespace ui {

namespace {
// A run that ends sooner shows nothing: no flicker for the common quick one.
constexpr int kOverlayAfterMs = 500;
// How long the server may take to answer a cancel before it is given up.
constexpr int kCancelGraceMs = 4000;
const QString kLimitSetting = QStringLiteral("connections.ini 的 QueryTimeout");

// What the worker and the waiting window share; the worker keeps it alive
// even after the window has stopped waiting.
struct Job {
    std::function<void()> work;
    std::exception_ptr error;
    // Guards done and loop. error needs no lock: the worker writes it before setting done, and
    // run() reads it only after seeing done.
    std::mutex mutex;
    bool done = false;
    QEventLoop* loop = nullptr;  // null once nobody waits
};

// The process's worker threads not ended yet (threads are the process's,
// not one runner's).
std::atomic<int> workersRunning{0};

// Painting, timers and mouse moves are not listed, so they still reach the window during a run.
// Close is handled apart in eventFilter.
bool isInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
        return true;
    default:
        return false;
    }
}
}  // namespace

InquiryRunner::InquiryRunner(QWidget* window) : QObject(window), window_(window) {
    overlay_ = new QFrame(window);
    overlay_->setObjectName(QStringLiteral("RunOverlay"));
    overlay_->setFrameShape(QFrame::StyledPanel);
    overlay_->setAutoFillBackground(true);
    overlay_->setStyleSheet(QStringLiteral("#RunOverlay { background: #fffbe6; border: 1px solid #a08000; }"));
    auto* layout = new QHBoxLayout(overlay_);
    layout->setContentsMargins(12, 8, 12, 8);
    label_ = new QLabel(overlay_);
    label_->setObjectName(QStringLiteral("RunLabel"));
    cancelButton_ = new QPushButton(QStringLiteral("取消"), overlay_);
    cancelButton_->setObjectName(QStringLiteral("CancelButton"));
    cancelButton_->setCursor(Qt::ArrowCursor);
    layout->addWidget(label_, 1);
    layout->addWidget(cancelButton_);
    overlay_->hide();
    connect(cancelButton_, &QPushButton::clicked, this, &InquiryRunner::cancel);
    ticker_ = new QTimer(this);
    // Limits are checked ten times a second, so the overlay and the end of the grace period can
    // come about 100 ms late.
    ticker_->setInterval(100);
    connect(ticker_, &QTimer::timeout, this, &InquiryRunner::tick);
}

InquiryRunner::~InquiryRunner() = default;

int InquiryRunner::workersStillRunning() { return workersRunning.load(); }

bool InquiryRunner::endWorkersForExit(const unsigned closeMs, const unsigned waitMs) {
    if (workersRunning.load() == 0) return true;
    db::closeEveryConnection(closeMs);
    // Starts only after the connections are closed, so closeMs 2000 and waitMs 3000 can add up to
    // about five seconds.
    const QDeadlineTimer deadline(waitMs);
    while (workersRunning.load() > 0 && !deadline.hasExpired()) QThread::msleep(10);
    return workersRunning.load() == 0;
}

void InquiryRunner::run(const QString& what, const std::shared_ptr<db::Session>& session, int timeoutSeconds,
                        std::function<void()> work) {
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    QEventLoop loop;
    job->loop = &loop;
    running_ = true;
    what_ = what;
    timeoutSeconds_ = timeoutSeconds;
    session_ = session;
    cancelled_ = Why::None;
    lastCancelledByUser_ = false;
    bool gaveUp = false;
    // Refers to locals of run(), so it is cleared below before run() returns.
    giveUp_ = [&] {
        gaveUp = true;
        loop.quit();
    };
    sinceStart_.start();
    // Counted before the thread exists, so endWorkersForExit cannot see zero while a worker is
    // about to start.
    ++workersRunning;
    std::thread([job]() mutable {
        try {
            job->work();
        } catch (...) {
            // An exception leaving a thread's function would end the process; it is kept for run()
            // to rethrow.
            job->error = std::current_exception();
        }
        job->work = nullptr;  // what it holds goes with this thread, whoever waits
        {
            std::lock_guard lock(job->mutex);
            job->done = true;
            // The loop lives on the stack of run(), and the lock ensures it is still there when
            // not null. The quit is queued because a direct one before loop.exec() would be lost
            // when the work ends very quickly.
            if (job->loop) QMetaObject::invokeMethod(job->loop, &QEventLoop::quit, Qt::QueuedConnection);
        }
        // The Job is let go before the count drops, so a count of zero means the workers hold none
        // of it any more.
        job.reset();
        --workersRunning;
    }).detach();

    qApp->installEventFilter(this);
    ticker_->start();
    loop.exec();
    ticker_->stop();
    qApp->removeEventFilter(this);
    bool done;
    {
        std::lock_guard lock(job->mutex);
        // From here a late worker finds null and leaves the loop alone, which is about to be
        // destroyed.
        job->loop = nullptr;
        done = job->done;
    }
    overlay_->hide();
    if (QGuiApplication::overrideCursor()) QGuiApplication::changeOverrideCursor(Qt::WaitCursor);
    running_ = false;
    giveUp_ = nullptr;
    session_.reset();
    const Why why = cancelled_;
    lastCancelledByUser_ = why == Why::User;

    // A wait that was given up counts as such even if the worker finished at that moment. The loop
    // can also end without the worker, as when the application quits.
    if (!done || gaveUp) {
        session->abandon();
        leftBehind_ = true;
        const QString server = session->serverName();
        throw db::ConnectionAbandoned(why == Why::Timeout ? settings::timeLimitText(server, timeoutSeconds, kLimitSetting,
                                                                                    settings::AfterTimeLimit::ConnectionGivenUp)
                                                          : settings::abandonedText(server));
    }
    // Only a timeout replaces the worker's error; after a user's cancel it is rethrown as it is.
    // Work that finished without an error returns normally, even if a cancel was asked for.
    if (job->error) {
        if (why == Why::Timeout)
            throw db::NoAnswer(settings::timeLimitText(session->serverName(), timeoutSeconds, kLimitSetting));
        std::rethrow_exception(job->error);
    }
}

void InquiryRunner::cancel() {
    // The first cancel counts; repeated ones neither restart the grace period nor ask the server
    // again.
    if (!running_ || cancelled_ != Why::None) return;
    cancelled_ = Why::User;
    sinceCancel_.start();
    showOverlay();
    // The cancel itself may wait on a silent server: a thread of its own,
    // left behind if it never returns.
    std::thread([session = session_] { session->cancel(); }).detach();
}

void InquiryRunner::tick() {
    if (!running_) return;
    if (cancelled_ == Why::None && timeoutSeconds_ > 0 && session_->secondsWithoutAnswer() >= timeoutSeconds_) {
        cancel();
        // Set after the call, because cancel() does nothing unless the reason is still None, and
        // sets it to User.
        cancelled_ = Why::Timeout;
    }
    // Applies to both kinds of cancel: one asked at 10 s is given up at the first tick from 14 s
    // on.
    if (cancelled_ != Why::None && sinceCancel_.elapsed() >= kCancelGraceMs) {
        if (giveUp_) giveUp_();
        return;
    }
    if (sinceStart_.elapsed() >= kOverlayAfterMs) showOverlay();
}

void InquiryRunner::showOverlay() {
    const qint64 seconds = sinceStart_.elapsed() / 1000;
    QString text = what_ + QStringLiteral(" … %1 秒").arg(seconds);
    if (cancelled_ == Why::User) text += QStringLiteral("（取消中）");
    if (cancelled_ == Why::Timeout) text += QStringLiteral("（超過時間上限，停止中）");
    label_->setText(text);
    cancelButton_->setEnabled(cancelled_ == Why::None);
    if (!overlay_->isVisible()) {
        // The busy cursor says "wait, but you may still cancel" now.
        if (QGuiApplication::overrideCursor()) QGuiApplication::changeOverrideCursor(Qt::BusyCursor);
        overlay_->show();
    }
    overlay_->adjustSize();
    // At least 320 wide and centred: in a window 1000 wide, a 320 wide overlay starts at x = 340.
    const QSize size(std::max(overlay_->sizeHint().width(), 320), overlay_->sizeHint().height());
    overlay_->setGeometry(QRect(QPoint((window_->width() - size.width()) / 2, (window_->height() - size.height()) / 2),
                                size));
    overlay_->raise();
}

bool InquiryRunner::eventFilter(QObject* watched, QEvent* event) {
    if (!running_) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // The filter sees the whole application's events. isAncestorOf holds only within one window,
    // so other windows keep their input.
    if (!widget || (widget != window_ && !window_->isAncestorOf(widget))) return false;
    if (event->type() == QEvent::Close && widget == window_) {
        cancel();  // the window goes once the run is over
        event->ignore();
        return true;
    }
    if (!isInput(event->type())) return false;
    // Tested before the exemption of the cancel button, so Esc also works while that button has
    // the focus.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        cancel();
        return true;
    }
    if (widget == cancelButton_) return false;
    return true;  // one run at a time
}

}  // namespace ui
