#pragma once
// Who is signed in: a random token per sign-in, kept only as its digest,
// ending after a time without requests or at sign-out. The role is not kept
// here: each request reads it from the accounts, so a changed role or a
// removed account counts at once.
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace server {

class SignedInSessions {
public:
    using Clock = std::chrono::steady_clock;
    explicit SignedInSessions(std::chrono::milliseconds idleLimit) : idleLimit_(idleLimit) {}

    // A new session of the account; returns its token (for the cookie alone).
    std::string open(const std::string& account);
    // The account of a live session, which counts as a request on it; nullopt
    // for an unknown, closed or idle-expired token.
    std::optional<std::string> accountOf(const std::string& token);
    void close(const std::string& token);
    // Sessions now open (tests, the log).
    size_t size();

private:
    void dropExpired(Clock::time_point now);  // with mutex_ held

    struct Entry {
        std::string account;
        Clock::time_point lastSeen;
    };
    const std::chrono::milliseconds idleLimit_;
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> byDigest_;
    Clock::time_point nextSweep_{};
};

}  // namespace server
