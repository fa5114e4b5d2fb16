#pragma once
// The report never waits forever: a thread of its own watches the session,
// and when a run has had no answer from the server for the limit, asks the
// server to cancel; a server that does not answer that either within a few
// seconds is given up with the message and exit code 1 (nothing else could
// take the report's thread back from the network call it waits in).
#include "db/session.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace report {

class AnswerWatchdog {
public:
    // seconds <= 0: no limit, no thread.
    AnswerWatchdog(db::Session& session, int seconds);
    ~AnswerWatchdog();
    AnswerWatchdog(const AnswerWatchdog&) = delete;
    AnswerWatchdog& operator=(const AnswerWatchdog&) = delete;

    // Whether it cancelled a run for silence (the run then fails with the
    // engine's "operation was cancelled").
    bool fired() const { return fired_; }
    QString message() const { return message_; }

private:
    void watch();

    db::Session& session_;
    const int seconds_;
    const QString message_;
    std::atomic<bool> fired_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace report
