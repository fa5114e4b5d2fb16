#pragma once
// Exports at most a few at once: a workbook or pages of a large ledger hold
// the run's rows (and the file's making) for seconds, so eight at once would
// take the server's memory. The rest wait their turn in a short queue, and a
// request that waited too long, or finds the queue full, is answered 503 with
// Retry-After. A turn lasts until its answer is sent (or given up); after a
// turn the freed memory goes back to the system.
#include "server/http_types.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace server {

class ExportGate {
public:
    using Clock = std::chrono::steady_clock;
    struct Limits {
        int running = 2;   // exports made at once
        int waiting = 16;  // waiting for a turn at most
        std::chrono::milliseconds wait{10000};
    };
    explicit ExportGate(Limits limits);
    ~ExportGate();

    // Calls start with a responder that holds the turn (now, or when one is
    // free), or answers 503 on the responder given.
    void enter(const std::shared_ptr<Responder>& responder,
               std::function<void(std::shared_ptr<Responder>)> start);

private:
    class Turn;
    void leave();
    void answerLate();  // the sweeper's loop: a wait past its limit is answered 503 then
    struct Waiting {
        std::shared_ptr<Responder> responder;
        std::function<void(std::shared_ptr<Responder>)> start;
        Clock::time_point until;
    };
    std::shared_ptr<Responder> turnFor(const std::shared_ptr<Responder>& responder);  // with a running slot taken

    const Limits limits_;
    std::mutex mutex_;
    int running_ = 0;
    std::deque<Waiting> waiting_;
    std::condition_variable changed_;
    bool stopping_ = false;
    std::thread sweeper_;
};

}  // namespace server
