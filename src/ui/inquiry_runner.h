#pragma once
// Runs the statements of one run on a thread of their own while the window
// keeps painting and handling its events. After half a second an overlay
// says what runs, with the seconds counting and 取消 (Esc too); meanwhile
// input to the window waits, so that no second run starts. A cancel asks the
// server to cancel; a server that does not answer that within a few seconds
// is given up: its connection is never used again.
#include "db/error.h"
#include "db/session.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class QWidget;

namespace ui {

// A run the user cancelled: said quietly in the strip, never in the error box.
// The text is the program's own ("已取消：查詢 存量明細"); a cancel the server
// did not answer says that its connection was given up too.
class RunCancelled : public db::DatabaseError {
public:
    using db::DatabaseError::DatabaseError;
};

class InquiryRunner : public QObject {
    Q_OBJECT
public:
    explicit InquiryRunner(QWidget* window);
    ~InquiryRunner() override;

    bool busy() const { return running_; }
    // Whether the user asked to cancel the last run (取消 or Esc), however it ended.
    bool lastRunCancelledByUser() const { return lastCancelledByUser_; }
    // Whether a run was ever left to a thread that still waits for a server.
    bool leftRunsBehind() const { return leftBehind_; }
    // Worker threads of all runners not ended yet: a given-up run's thread
    // must end before the process takes down what it uses on the way out.
    static int workersStillRunning();
    // For the way out of a process whose runs may still wait in their
    // threads: closes every connection (those calls return at once with an
    // error; at most closeMs), so that no other process on the same
    // embedded file is left waiting on the engine's shared tables, then
    // waits at most waitMs for the threads. True when none is left; false
    // when one still works and the process must end without taking down the
    // static objects it uses (_exit).
    static bool endWorkersForExit(unsigned closeMs, unsigned waitMs);
    // Runs work on a worker thread and handles the window's events until it
    // ends; rethrows what the work threw. timeoutSeconds without an answer
    // from the server cancels the run as 取消 does (0: no limit) and it then
    // fails with db::NoAnswer. A cancel not answered in time: the session is
    // abandoned, the work left to its thread, and this throws
    // db::ConnectionAbandoned. The work must touch no widget.
    void run(const QString& what, const std::shared_ptr<db::Session>& session, int timeoutSeconds,
             std::function<void()> work);
    // 取消 and Esc.
    void cancel();

    QFrame* overlay() const { return overlay_; }
    QPushButton* cancelButton() const { return cancelButton_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Why { None, User, Timeout };
    void tick();
    void showOverlay();

    QWidget* window_;
    QFrame* overlay_;
    QLabel* label_;
    QPushButton* cancelButton_;
    QTimer* ticker_;
    bool running_ = false;
    bool leftBehind_ = false;
    bool lastCancelledByUser_ = false;
    QString what_;
    int timeoutSeconds_ = 0;
    std::shared_ptr<db::Session> session_;
    Why cancelled_ = Why::None;
    QElapsedTimer sinceStart_;
    QElapsedTimer sinceCancel_;
    std::function<void()> giveUp_;  // ends the wait of the current run
};

}  // namespace ui
