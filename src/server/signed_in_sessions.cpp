#include "server/signed_in_sessions.h"

#include "server/secrets.h"

namespace server {

namespace {
// Sessions an account may hold at once (a PC, a phone, a few browsers); a
// further sign-in ends the one idle longest, so signing in again and again
// cannot fill memory.
constexpr size_t kMostPerAccount = 20;
}  // namespace

std::string SignedInSessions::open(const std::string& account) {
    const std::string token = newToken();
    std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    dropExpired(now);
    size_t held = 0;
    auto idlest = byDigest_.end();
    for (auto it = byDigest_.begin(); it != byDigest_.end(); ++it) {
        if (it->second.account != account) continue;
        ++held;
        if (idlest == byDigest_.end() || it->second.lastSeen < idlest->second.lastSeen) idlest = it;
    }
    if (held >= kMostPerAccount) byDigest_.erase(idlest);
    byDigest_[tokenDigest(token)] = {account, now};
    return token;
}

std::optional<std::string> SignedInSessions::accountOf(const std::string& token) {
    if (token.empty()) return std::nullopt;
    const std::string digest = tokenDigest(token);
    std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    dropExpired(now);
    const auto it = byDigest_.find(digest);
    if (it == byDigest_.end()) return std::nullopt;
    if (now - it->second.lastSeen > idleLimit_) {
        byDigest_.erase(it);
        return std::nullopt;
    }
    it->second.lastSeen = now;
    return it->second.account;
}

void SignedInSessions::close(const std::string& token) {
    const std::string digest = tokenDigest(token);
    std::lock_guard lock(mutex_);
    byDigest_.erase(digest);
}

size_t SignedInSessions::size() {
    std::lock_guard lock(mutex_);
    return byDigest_.size();
}

// Idle sessions go now and then, so that a server up for months keeps only live ones.
void SignedInSessions::dropExpired(Clock::time_point now) {
    if (now < nextSweep_) return;
    nextSweep_ = now + std::chrono::minutes(1);
    for (auto it = byDigest_.begin(); it != byDigest_.end();)
        it = now - it->second.lastSeen > idleLimit_ ? byDigest_.erase(it) : std::next(it);
}

}  // namespace server
