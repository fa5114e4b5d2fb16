#include "server/inquiry_pool.h"

#include "db/connection_settings.h"
#include "db/error.h"
#include "settings/error_text.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace server {

using Clock = std::chrono::steady_clock;

class InquiryPool::Job {
public:
    Job(Run r, Done d) : run(std::move(r)), done(std::move(d)), queuedAt(Clock::now()) {}
    Run run;
    Done done;
    Clock::time_point queuedAt;
    bool cancelled = false;  // under State::mutex
    // Called once: by the session's thread, or by the watcher for a session it gave up.
    void end(RunEnd e) {
        if (!ended.exchange(true)) done(std::move(e));
    }

private:
    std::atomic<bool> ended = false;
};

namespace {

struct Worker {
    std::shared_ptr<db::Session> session;
    std::shared_ptr<InquiryPool::Job> current;  // under State::mutex, as is all below
    bool retired = false;
    bool cancelledForSilence = false;
    Clock::time_point cancelledAt{};
    quint64 epoch = 0;
    Clock::time_point lastRun{};
    std::thread thread;
};

// A connection idle this long is tried before a run: the server may have
// been restarted meanwhile, and the run should meet the new one, not the
// old connection's end.
constexpr auto kTryIdleConnection = std::chrono::seconds(5);
// Where IT raises the time limit: server.ini's overrides connections.ini's.
const QString kLimitSetting = QStringLiteral("server.ini 的 QueryTimeout");

// Asks the server to stop the session's statement. A silent server may keep
// the call waiting: it runs on a thread of its own, left behind if so.
void cancelOnDatabase(const std::shared_ptr<db::Session>& session) {
    std::thread([session] { session->cancel(); }).detach();
}

}  // namespace

struct InquiryPool::State {
    State(QString file, Limits l) : connectionsFile(std::move(file)), limits(l) {}
    const QString connectionsFile;
    const Limits limits;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable watchWake;
    bool stopping = false;
    std::deque<std::shared_ptr<Job>> waiting;
    std::vector<std::shared_ptr<Worker>> workers;  // not given up
    int givenUp = 0;
    // Raised when a run found its connection lost or the server out of
    // reach: the other sessions' connections are likely dead too and are
    // opened afresh before their next run.
    quint64 lostEpoch = 0;

    static void startWorker(const std::shared_ptr<State>& self);  // with mutex held
    static void work(std::shared_ptr<State> self, std::shared_ptr<Worker> worker);
    static void watch(std::shared_ptr<State> self);
};

void InquiryPool::State::startWorker(const std::shared_ptr<State>& self) {
    auto worker = std::make_shared<Worker>();
    worker->session = std::make_shared<db::Session>(self->connectionsFile);
    worker->epoch = self->lostEpoch;
    self->workers.push_back(worker);
    worker->thread = std::thread(&State::work, self, worker);
}

void InquiryPool::State::work(std::shared_ptr<State> self, std::shared_ptr<Worker> worker) {
    State& s = *self;
    db::Session& session = *worker->session;
    for (;;) {
        std::shared_ptr<Job> job;
        bool stale = false;
        {
            std::unique_lock lock(s.mutex);
            s.wake.wait(lock, [&] { return s.stopping || worker->retired || !s.waiting.empty(); });
            if (s.stopping || worker->retired) return;
            job = std::move(s.waiting.front());
            s.waiting.pop_front();
            worker->current = job;
            worker->cancelledForSilence = false;
            stale = worker->epoch != s.lostEpoch;
            worker->epoch = s.lostEpoch;
        }
        if (stale) session.disconnect();
        RunEnd end;
        session.beginRun();
        if (session.isConnected() && Clock::now() - worker->lastRun > kTryIdleConnection) session.ping();
        try {
            job->run(session);
        } catch (const db::DatabaseError& e) {
            end = {RunEnd::Kind::Failed, std::current_exception()};
            if (e.status().connectionGone()) {
                std::lock_guard lock(s.mutex);
                worker->epoch = ++s.lostEpoch;
            }
        } catch (...) {
            end = {RunEnd::Kind::Failed, std::current_exception()};
        }
        session.endRun();
        worker->lastRun = Clock::now();
        bool retired = false;
        {
            std::lock_guard lock(s.mutex);
            worker->current.reset();
            // The pool is closing: nobody is left to tell.
            if (s.stopping) return;
            retired = worker->retired;
            if (job->cancelled) end = {RunEnd::Kind::Cancelled, nullptr};
            else if (worker->cancelledForSilence && end.kind == RunEnd::Kind::Failed) {
                const int seconds = s.limits.queryTimeoutSeconds;
                end.error = std::make_exception_ptr(
                    db::NoAnswer(settings::timeLimitText(session.serverName(), seconds, kLimitSetting)));
            }
        }
        job->end(std::move(end));  // a given-up session's job was ended by the watcher already
        if (retired) return;
    }
}

void InquiryPool::State::watch(std::shared_ptr<State> self) {
    State& s = *self;
    const int limit = s.limits.queryTimeoutSeconds;
    std::unique_lock lock(s.mutex);
    while (!s.stopping) {
        s.watchWake.wait_for(lock, std::chrono::milliseconds(100));
        if (s.stopping) break;
        const Clock::time_point now = Clock::now();
        std::vector<std::pair<std::shared_ptr<Job>, RunEnd>> ended;

        // Runs that waited too long for a session are refused as busy.
        while (!s.waiting.empty() && now - s.waiting.front()->queuedAt >= s.limits.wait) {
            ended.push_back({std::move(s.waiting.front()), {RunEnd::Kind::Busy, nullptr}});
            s.waiting.pop_front();
        }

        // Runs without an answer for the time limit are cancelled; a session
        // whose server does not answer the cancel either is given up.
        for (size_t i = 0; i < s.workers.size() && limit > 0;) {
            Worker& w = *s.workers[i];
            const double silent = w.current ? w.session->secondsWithoutAnswer() : 0;
            if (w.current && !w.cancelledForSilence && silent >= limit) {
                w.cancelledForSilence = true;
                w.cancelledAt = now;
                cancelOnDatabase(w.session);
            } else if (w.current && w.cancelledForSilence && now - w.cancelledAt >= s.limits.cancelGrace && silent > 0) {
                w.retired = true;
                w.session->abandon();
                const QString text = settings::timeLimitText(w.session->serverName(), limit, kLimitSetting,
                                                             settings::AfterTimeLimit::ConnectionGivenUp);
                ended.push_back({w.current, {RunEnd::Kind::Failed, std::make_exception_ptr(db::ConnectionAbandoned(text))}});
                // Its thread stays in the network call; a new session takes its place.
                w.thread.detach();
                ++s.givenUp;
                s.workers.erase(s.workers.begin() + std::ptrdiff_t(i));
                startWorker(self);
                continue;
            }
            ++i;
        }
        if (!ended.empty()) {
            lock.unlock();
            for (auto& [job, end] : ended) job->end(std::move(end));
            lock.lock();
        }
    }
}

InquiryPool::InquiryPool(QString connectionsFile, Limits limits)
    : state_(std::make_shared<State>(std::move(connectionsFile), limits)) {
    std::lock_guard lock(state_->mutex);
    for (int i = 0; i < limits.size; ++i) State::startWorker(state_);
    watcher_ = std::thread(&State::watch, state_);
}

InquiryPool::~InquiryPool() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    state_->watchWake.notify_all();
    watcher_.join();
    // Idle sessions end at once; one still in a run is asked to stop it, and
    // its thread, which may sit in a network call that never returns, is
    // left behind holding what it uses.
    std::vector<std::shared_ptr<Worker>> workers;
    {
        std::lock_guard lock(state_->mutex);
        workers = state_->workers;
    }
    for (const auto& w : workers) {
        bool running = false;
        {
            std::lock_guard lock(state_->mutex);
            running = bool(w->current);
        }
        if (running) {
            cancelOnDatabase(w->session);
            w->thread.detach();
        } else {
            w->thread.join();
        }
    }
}

std::shared_ptr<InquiryPool::Job> InquiryPool::submit(Run run, Done done) {
    auto job = std::make_shared<Job>(std::move(run), std::move(done));
    {
        std::lock_guard lock(state_->mutex);
        if (state_->waiting.size() < state_->limits.mostWaiting) {
            state_->waiting.push_back(job);
            state_->wake.notify_one();
            return job;
        }
    }
    job->end({RunEnd::Kind::Busy, nullptr});
    return job;
}

void InquiryPool::cancel(const std::shared_ptr<Job>& job) {
    std::shared_ptr<db::Session> running;
    {
        std::lock_guard lock(state_->mutex);
        job->cancelled = true;
        auto& q = state_->waiting;
        for (auto it = q.begin(); it != q.end(); ++it)
            if (*it == job) {
                q.erase(it);
                return;
            }
        for (const auto& w : state_->workers)
            if (w->current == job) running = w->session;
    }
    if (running) cancelOnDatabase(running);
}

InquiryPool::Figures InquiryPool::figures() {
    std::lock_guard lock(state_->mutex);
    Figures f;
    f.sessions = int(state_->workers.size());
    f.waiting = int(state_->waiting.size());
    f.givenUp = state_->givenUp;
    for (const auto& w : state_->workers) {
        if (w->current) ++f.busy;
        if (w->session->isConnected()) ++f.connected;
    }
    return f;
}

}  // namespace server
