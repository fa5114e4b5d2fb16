/*
 * Keeps a failure record per account and per address and turns its count into a waiting time.
 * attempt() looks at both records and, if neither is locked, counts the attempt in both under one
 * hold of the mutex; succeeded() erases them again, so the caller has to report a sign-in that
 * worked. The private helpers take no lock themselves and rely on their caller holding mutex_.
 */
#include "server/signin_throttle.h"

#include <algorithm>

namespace server {

namespace {
// Records kept at most per kind: a flood of made-up names cannot fill memory.
constexpr size_t kMostRecords = 10000;
}  // namespace

std::chrono::seconds SignInThrottle::remaining(Records& records, const std::string& key, Clock::time_point now) {
    const auto it = records.find(key);
    if (it == records.end() || it->second.lockedUntil <= now) return std::chrono::seconds(0);
    // Rounded up because zero means "go ahead": with 0.2 s left the answer is 1 s, not 0.
    return std::chrono::ceil<std::chrono::seconds>(it->second.lockedUntil - now);
}

std::chrono::seconds SignInThrottle::attempt(const std::string& account, const std::string& address) {
    std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    const std::chrono::seconds wait = std::max(remaining(accounts_, account, now), remaining(addresses_, address, now));
    if (wait.count() > 0) return wait;
    count(accounts_, account, limits_.perAccount, now);
    count(addresses_, address, limits_.perAddress, now);
    return std::chrono::seconds(0);
}

void SignInThrottle::count(Records& records, const std::string& key, int limit, Clock::time_point now) {
    bound(records, now);
    Record& r = records[key];
    if (now - r.windowStart > limits_.window && r.lockedUntil <= now) {
        r.failures = 0;
        r.windowStart = now;
    }
    ++r.failures;
    if (r.failures < limit) return;
    // With the default account limit of 5, the 5th attempt locks for 30 s, the 6th for 60 s, the
    // 9th for 480 s, and the 10th would be 960 s but is cut to 900 s. The cap of 10 keeps the
    // shift from overflowing however long the count grows.
    const int doublings = std::min(r.failures - limit, 10);
    const auto wait = std::min(limits_.firstWait * (1 << doublings), limits_.longestWait);
    r.lockedUntil = now + wait;
}

void SignInThrottle::succeeded(const std::string& account, const std::string& address) {
    std::lock_guard lock(mutex_);
    accounts_.erase(account);
    addresses_.erase(address);
}

void SignInThrottle::bound(Records& records, Clock::time_point now) {
    if (records.size() < kMostRecords) return;
    for (auto it = records.begin(); it != records.end();)
        it = (now - it->second.windowStart > limits_.window && it->second.lockedUntil <= now) ? records.erase(it)
                                                                                            : std::next(it);
    // Still full: the oldest windows go first.
    while (records.size() >= kMostRecords) {
        auto oldest = std::min_element(records.begin(), records.end(), [](const auto& a, const auto& b) {
            return a.second.windowStart < b.second.windowStart;
        });
        records.erase(oldest);
    }
}

}  // namespace server
