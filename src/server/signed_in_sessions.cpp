#include "server/signed_in_sessions.h"

#include "server/private_file.h"
#include "server/secrets.h"

#include <sstream>

namespace server {

namespace {
// Sessions an account may hold at once (a PC, a phone, a few browsers); a
// further sign-in ends the one idle longest, so signing in again and again
// cannot fill memory.
constexpr size_t kMostPerAccount = 20;
// Ended sessions remembered to say why they ended, at most this many, this long.
constexpr size_t kMostEnded = 10000;
constexpr auto kEndedKept = std::chrono::hours(24);
// A request only moves the time of the last one: written now and then, not each time.
constexpr auto kSaveEvery = std::chrono::seconds(30);
constexpr size_t kLargestStateFile = 16 << 20;
const char* const kSessionsHeading = "# orlimar-server sessions: token digest, account, generation, last request (s). Keep mode 0600.\n";

long long secondsOf(SignedInSessions::Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}
}  // namespace

const char* sessionEndName(SessionEnd why) {
    switch (why) {
    case SessionEnd::None: return "none";
    case SessionEnd::Expired: return "expired";
    case SessionEnd::SignedOut: return "signedOut";
    case SessionEnd::Replaced: return "replaced";
    case SessionEnd::AccountChanged: return "accountChanged";
    case SessionEnd::Unknown: return "restarted";
    }
    return "none";
}

SignedInSessions::SignedInSessions(std::chrono::milliseconds idleLimit, std::string stateFile, Say say)
    : idleLimit_(idleLimit), stateFile_(std::move(stateFile)), say_(std::move(say)) {
    std::lock_guard lock(mutex_);
    load();
}

SignedInSessions::~SignedInSessions() {
    std::lock_guard lock(mutex_);
    if (dirty_) save(Clock::now());
}

std::string SignedInSessions::open(const Holder& holder) {
    const std::string token = newToken();
    std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    dropExpired(now);
    size_t held = 0;
    auto idlest = byDigest_.end();
    for (auto it = byDigest_.begin(); it != byDigest_.end(); ++it) {
        if (it->second.holder.account != holder.account) continue;
        ++held;
        if (idlest == byDigest_.end() || it->second.lastSeen < idlest->second.lastSeen) idlest = it;
    }
    if (held >= kMostPerAccount) {
        remember(idlest->first, SessionEnd::Replaced, now);
        byDigest_.erase(idlest);
    }
    byDigest_[tokenDigest(token)] = {holder, now};
    save(now);
    return token;
}

SignedInSessions::Found SignedInSessions::find(const std::string& token) {
    if (token.empty()) return {std::nullopt, SessionEnd::None};
    const std::string digest = tokenDigest(token);
    std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    dropExpired(now);
    const auto it = byDigest_.find(digest);
    if (it == byDigest_.end()) {
        const auto ended = ended_.find(digest);
        return {std::nullopt, ended == ended_.end() ? SessionEnd::Unknown : ended->second.why};
    }
    if (now - it->second.lastSeen > idleLimit_) {
        byDigest_.erase(it);
        remember(digest, SessionEnd::Expired, now);
        save(now);
        return {std::nullopt, SessionEnd::Expired};
    }
    it->second.lastSeen = now;
    dirty_ = true;
    if (now - saved_ > kSaveEvery) save(now);
    return {it->second.holder, SessionEnd::None};
}

void SignedInSessions::end(const std::string& token, SessionEnd why) {
    if (token.empty()) return;
    const std::string digest = tokenDigest(token);
    std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    // Only a session that was one is remembered: a sign-out with any cookie
    // at all must not crowd the real reasons out.
    if (byDigest_.erase(digest) == 0) return;
    remember(digest, why, now);
    save(now);
}

size_t SignedInSessions::size() {
    std::lock_guard lock(mutex_);
    return byDigest_.size();
}

// Idle sessions go now and then, so that a server up for months keeps only live ones.
void SignedInSessions::dropExpired(Clock::time_point now) {
    if (now < nextSweep_) return;
    nextSweep_ = now + std::chrono::minutes(1);
    bool dropped = false;
    for (auto it = byDigest_.begin(); it != byDigest_.end();) {
        if (now - it->second.lastSeen > idleLimit_) {
            remember(it->first, SessionEnd::Expired, now);
            it = byDigest_.erase(it);
            dropped = true;
        } else {
            ++it;
        }
    }
    for (auto it = ended_.begin(); it != ended_.end();)
        it = now - it->second.when > kEndedKept ? ended_.erase(it) : std::next(it);
    if (dropped) save(now);
}

void SignedInSessions::remember(const std::string& digest, SessionEnd why, Clock::time_point now) {
    if (ended_.size() >= kMostEnded) ended_.clear();  // a flood of sign-ins: the reasons are a courtesy
    ended_[digest] = {why, now};
}

void SignedInSessions::load() {
    if (stateFile_.empty()) return;
    std::optional<std::string> text;
    try {
        text = readPrivateFile(stateFile_, kLargestStateFile);
    } catch (const std::exception& e) {
        if (say_) say_(std::string("sessions of before the start not used: ") + e.what());
        return;
    }
    if (!text) return;
    const Clock::time_point now = Clock::now();
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string digest, seen;
        Entry e;
        if (!std::getline(fields, digest, '\t') || !std::getline(fields, e.holder.account, '\t') ||
            !std::getline(fields, e.holder.generation, '\t') || !std::getline(fields, seen))
            continue;
        try {
            e.lastSeen = Clock::time_point(std::chrono::seconds(std::stoll(seen)));
        } catch (const std::exception&) {
            continue;
        }
        if (now - e.lastSeen > idleLimit_) remember(digest, SessionEnd::Expired, now);
        else byDigest_[digest] = std::move(e);
    }
    saved_ = now;
}

void SignedInSessions::save(Clock::time_point now) {
    saved_ = now;
    dirty_ = false;
    if (stateFile_.empty()) return;
    std::string text = kSessionsHeading;
    for (const auto& [digest, e] : byDigest_)
        text += digest + '\t' + e.holder.account + '\t' + e.holder.generation + '\t' +
                std::to_string(secondsOf(e.lastSeen)) + '\n';
    try {
        writePrivateFile(stateFile_, text);
        saveFailed_ = false;
    } catch (const std::exception& e) {
        // Said once per run of failures: the sessions still hold until a restart.
        if (!saveFailed_ && say_) say_(std::string("sessions cannot be kept for a restart: ") + e.what());
        saveFailed_ = true;
    }
}

}  // namespace server
