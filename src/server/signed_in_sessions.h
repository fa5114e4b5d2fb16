#pragma once
// Who is signed in: a random token per sign-in, kept only as its digest with
// the account and the account's generation (see accountGeneration), ending
// after a time without requests or at sign-out. The role is not kept here:
// each request reads the account as the accounts file has it now, and a
// session of an account changed since its sign-in ends.
//
// With a state file the sessions outlive a restart: digests, accounts,
// generations and the time of their last request (never a token) are written
// there, mode 0600, a new file renamed over the old one.
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace server {

// Why a request carries no live session; the sign-in form says it.
enum class SessionEnd {
    None,            // no session cookie at all
    Expired,         // idle longer than the limit
    SignedOut,       // signed out
    Replaced,        // the browser signed in again (perhaps as another account)
    AccountChanged,  // password, role or the account itself changed or removed
    Unknown,         // a token the server does not know: most likely a restart that lost it
};
const char* sessionEndName(SessionEnd why);  // "expired", "signedOut", …, as the 401 answer says it

class SignedInSessions {
public:
    using Clock = std::chrono::system_clock;  // kept across restarts
    using Say = std::function<void(const std::string&)>;
    // stateFile empty: sessions live in memory alone.
    SignedInSessions(std::chrono::milliseconds idleLimit, std::string stateFile = {}, Say say = {});
    ~SignedInSessions();

    struct Holder {
        std::string account;
        std::string generation;
    };
    // A new session of the account; returns its token (for the cookie alone).
    std::string open(const Holder& holder);
    // The holder of a live session, which counts as a request on it; else why there is none.
    struct Found {
        std::optional<Holder> holder;
        SessionEnd why = SessionEnd::None;
    };
    Found find(const std::string& token);
    void end(const std::string& token, SessionEnd why);
    // Sessions now open (tests, the log).
    size_t size();

private:
    struct Entry {
        Holder holder;
        Clock::time_point lastSeen;
    };
    struct Ended {
        SessionEnd why;
        Clock::time_point when;
    };
    void dropExpired(Clock::time_point now);  // these, and the others below, with mutex_ held
    void remember(const std::string& digest, SessionEnd why, Clock::time_point now);
    void load();
    void save(Clock::time_point now);

    const std::chrono::milliseconds idleLimit_;
    const std::string stateFile_;
    const Say say_;
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> byDigest_;
    std::unordered_map<std::string, Ended> ended_;
    Clock::time_point nextSweep_{};
    Clock::time_point saved_{};
    bool dirty_ = false;
    bool saveFailed_ = false;
};

}  // namespace server
