#include "report/answer_watchdog.h"

#include "report/run_printer.h"
#include "settings/error_text.h"

#include <chrono>
#include <cstdio>

#include <unistd.h>

namespace report {

namespace {
// How long the server may take to answer a cancel before the report ends.
constexpr auto kCancelGrace = std::chrono::seconds(3);
constexpr auto kLook = std::chrono::milliseconds(200);
}  // namespace

AnswerWatchdog::AnswerWatchdog(db::Session& session, int seconds)
    : session_(session), seconds_(seconds),
      message_(settings::timeLimitText(session.serverName(), seconds,
                                       QStringLiteral("connections.ini 的 QueryTimeout（或用 --timeout 給更多秒數）"),
                                       settings::AfterTimeLimit::RestNotRun)) {
    if (seconds_ > 0) thread_ = std::thread([this] { watch(); });
}

AnswerWatchdog::~AnswerWatchdog() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void AnswerWatchdog::watch() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        wake_.wait_for(lock, kLook);
        if (stopping_ || session_.secondsWithoutAnswer() < seconds_) continue;
        fired_ = true;
        // The cancel itself may wait on a silent server: it gets a thread of
        // its own, left behind if it never returns.
        std::thread([&session = session_] { session.cancel(); }).detach();
        if (wake_.wait_for(lock, kCancelGrace, [this] { return stopping_ || session_.secondsWithoutAnswer() == 0; }))
            continue;
        std::fflush(stdout);
        printUtf8(stderr, message_ + QLatin1Char('\n'));
        std::fflush(stderr);
        ::_exit(1);
    }
}

}  // namespace report
