#pragma once
// Failed sign-ins slow down whoever guesses: each account and each address
// may fail a few times in a window, then must wait, twice as long after each
// further failure, up to a bound. Every attempt counts before its password is
// checked, so that a burst of parallel guesses tests no more than the limit;
// a success clears the account's count and the address's.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class SignInThrottle {
public:
    using Clock = std::chrono::steady_clock;
    struct Limits {
        int perAccount = 5;
        int perAddress = 20;
        std::chrono::seconds window = std::chrono::minutes(15);
        std::chrono::seconds firstWait = std::chrono::seconds(30);
        std::chrono::seconds longestWait = std::chrono::minutes(15);
    };
    SignInThrottle() = default;
    explicit SignInThrottle(Limits limits) : limits_(limits) {}

    // Counts an attempt of this account from this address and returns zero,
    // or returns how long it must wait before it may try again (not counted).
    std::chrono::seconds attempt(const std::string& account, const std::string& address);
    void succeeded(const std::string& account, const std::string& address);

private:
    struct Record {
        int failures = 0;
        Clock::time_point windowStart{};
        Clock::time_point lockedUntil{};
    };
    using Records = std::unordered_map<std::string, Record>;
    void count(Records& records, const std::string& key, int limit, Clock::time_point now);
    std::chrono::seconds remaining(Records& records, const std::string& key, Clock::time_point now);
    void bound(Records& records, Clock::time_point now);

    Limits limits_;
    std::mutex mutex_;
    Records accounts_;
    Records addresses_;
};

}  // namespace server
