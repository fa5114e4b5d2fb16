#pragma once
// The server's database sessions: a bounded pool, each session on a thread of
// its own that takes the next waiting run. A run waits a bounded time for a
// session and is then refused as busy; a run that has had no answer from the
// database for the time limit is cancelled, and when the server does not even
// answer the cancel the session is given up (its thread is left to its network
// call) and a new one takes its place. A run whose asker went away is
// cancelled on the database, so a session is never held for nobody.
#include "db/session.h"

#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

namespace server {

struct RunEnd {
    enum class Kind {
        Done,       // the run returned
        Failed,     // it threw: error holds what
        Busy,       // no session came free in time; nothing ran
        Cancelled,  // its asker went away
    };
    Kind kind = Kind::Done;
    std::exception_ptr error;
};

class InquiryPool {
public:
    struct Limits {
        int size = 4;
        std::chrono::milliseconds wait{10000};  // for a free session
        int queryTimeoutSeconds = 120;          // without an answer; 0: no limit
        std::chrono::milliseconds cancelGrace{4000};
        size_t mostWaiting = 1000;
    };
    using Run = std::function<void(db::Session&)>;
    using Done = std::function<void(RunEnd)>;
    class Job;

    InquiryPool(QString connectionsFile, Limits limits);
    ~InquiryPool();
    InquiryPool(const InquiryPool&) = delete;
    InquiryPool& operator=(const InquiryPool&) = delete;

    // Queues a run. `done` is called once, on a pool thread, when it ended;
    // never for a job cancelled before it started.
    std::shared_ptr<Job> submit(Run run, Done done);
    // The asker went away: a waiting job leaves the queue, a running one's
    // statement is cancelled on the database.
    void cancel(const std::shared_ptr<Job>& job);

    struct Figures {
        int sessions = 0;   // sessions of the pool (never more than its size)
        int busy = 0;       // running a job
        int waiting = 0;    // jobs waiting for a session
        int connected = 0;  // sessions holding a database connection
        int givenUp = 0;    // sessions given up since start (a silent server)
    };
    Figures figures();

private:
    // Shared with the pool's threads: one given up may return from its
    // network call after the pool is gone.
    struct State;
    std::shared_ptr<State> state_;
    std::thread watcher_;
};

}  // namespace server
