#include "db/termination_signals.h"

#include <ibase.h>

#include <signal.h>

#include <initializer_list>

namespace db {
namespace {

// Async-signal-safe: the default action comes back and the signal is sent
// again. When the library's handler chain calls this one the signal is
// blocked; it is delivered, and ends the process, as that handler returns.
extern "C" void endBySignal(int number) {
    ::signal(number, SIG_DFL);
    ::raise(number);
}

// The library asks before it shuts its connections down on a signal; a
// non-zero answer refuses.
int refuseShutdownOnSignal(const int reason, const int, void*) { return reason == fb_shutrsn_signal ? 1 : 0; }

}  // namespace

void endOnTerminationSignals() {
    for (const int number : {SIGINT, SIGTERM}) {
        struct sigaction current {};
        ::sigaction(number, nullptr, &current);
        if (current.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = endBySignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(number, &action, nullptr);
    }
    fb_shutdown_callback(nullptr, refuseShutdownOnSignal, fb_shut_confirmation, nullptr);
}

}  // namespace db
