#include "db/termination_signals.h"

#include <ibase.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <initializer_list>
#include <thread>

namespace db {
namespace {

// How long the connections may take to close before the process ends anyway.
constexpr unsigned kCloseMs = 5000;

// What a signal handler may touch: a lock-free atomic and a pipe. They are
// set once, by endOnTerminationSignals(), and live as long as the process.
std::atomic<int> signalled{0};
int wakeUp[2] = {-1, -1};

// Async-signal-safe. The first signal wakes the thread that closes the
// connections; a second ends the process at once.
extern "C" void noteSignal(int number) {
    int none = 0;
    if (!signalled.compare_exchange_strong(none, number) || wakeUp[1] < 0) {
        ::signal(number, SIG_DFL);
        ::raise(number);
        return;
    }
    const char byte = 1;
    const int saved = errno;
    [[maybe_unused]] const ssize_t written = ::write(wakeUp[1], &byte, 1);
    errno = saved;
}

void closeConnectionsThenEnd() {
    char byte = 0;
    while (::read(wakeUp[0], &byte, 1) < 0 && errno == EINTR) {}
    const int number = signalled.load();
    // The engine releases what it shares with other processes.
    closeEveryConnection(kCloseMs);
    ::signal(number, SIG_DFL);
    ::raise(number);
}

// The library asks before it shuts its connections down on a signal; a
// non-zero answer refuses. Our own shutdown above is let through.
int refuseShutdownOnSignal(const int reason, const int, void*) { return reason == fb_shutrsn_signal ? 1 : 0; }

}  // namespace

void endOnTerminationSignals() {
    if (wakeUp[0] < 0 && ::pipe2(wakeUp, O_CLOEXEC) == 0) std::thread(closeConnectionsThenEnd).detach();
    for (const int number : {SIGINT, SIGTERM}) {
        struct sigaction current {};
        ::sigaction(number, nullptr, &current);
        if (current.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = noteSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(number, &action, nullptr);
    }
    fb_shutdown_callback(nullptr, refuseShutdownOnSignal, fb_shut_confirmation, nullptr);
}

bool endingBySignal() { return signalled.load() != 0; }

void closeEveryConnection(const unsigned milliseconds) { fb_shutdown(milliseconds, fb_shutrsn_app_stopped); }

void awaitEndBySignal() {
    for (;;) ::pause();
}

}  // namespace db
