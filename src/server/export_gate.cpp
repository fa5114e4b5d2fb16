#include "server/export_gate.h"

#include "server/json_text.h"

#include <QString>

#include <malloc.h>

namespace server {

namespace {

HttpResponse exportsBusy() {
    HttpResponse r = errorResponse(503, QStringLiteral("同時匯出的檔案太多，請稍後再試"));
    r.headers.emplace_back("Retry-After", "10");
    return r;
}

// The turn ends when the export's answer is sent: a whole one at once, a
// streamed one when its last piece is out (or the client gone).
class HeldBody : public BodySource {
public:
    HeldBody(std::unique_ptr<BodySource> body, std::shared_ptr<void> turn)
        : body_(std::move(body)), turn_(std::move(turn)) {}
    bool next(std::string& piece) override { return body_->next(piece); }

private:
    std::unique_ptr<BodySource> body_;
    std::shared_ptr<void> turn_;
};

}  // namespace

// A responder that holds a running slot until its answer is out.
class ExportGate::Turn : public Responder {
public:
    Turn(ExportGate& gate, std::shared_ptr<Responder> inner)
        : inner_(std::move(inner)), slot_(static_cast<void*>(&gate), [](void* g) { static_cast<ExportGate*>(g)->leave(); }) {}
    void send(HttpResponse response) override {
        inner_->send(std::move(response));
        release();
    }
    void stream(int status, Headers headers, std::unique_ptr<BodySource> body) override {
        std::shared_ptr<void> slot = take();
        inner_->stream(status, std::move(headers), std::make_unique<HeldBody>(std::move(body), std::move(slot)));
    }
    void onGone(std::function<void()> gone) override { inner_->onGone(std::move(gone)); }
    void note(LogNote note) override { inner_->note(std::move(note)); }

private:
    std::shared_ptr<void> take() {
        std::lock_guard lock(mutex_);
        return std::move(slot_);
    }
    void release() { take().reset(); }

    std::shared_ptr<Responder> inner_;
    std::mutex mutex_;
    std::shared_ptr<void> slot_;  // its deleter frees the running slot
};

ExportGate::ExportGate(Limits limits) : limits_(limits), sweeper_([this] { answerLate(); }) {}

ExportGate::~ExportGate() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    sweeper_.join();
}

void ExportGate::answerLate() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (waiting_.empty()) {
            changed_.wait(lock);
            continue;
        }
        // The queue is in the order of arrival, so of deadlines too.
        if (Clock::now() < waiting_.front().until) {
            changed_.wait_until(lock, waiting_.front().until);
            continue;
        }
        const std::shared_ptr<Responder> late = std::move(waiting_.front().responder);
        waiting_.pop_front();
        lock.unlock();
        late->send(exportsBusy());
        lock.lock();
    }
}

std::shared_ptr<Responder> ExportGate::turnFor(const std::shared_ptr<Responder>& responder) {
    return std::make_shared<Turn>(*this, responder);
}

void ExportGate::enter(const std::shared_ptr<Responder>& responder,
                       std::function<void(std::shared_ptr<Responder>)> start) {
    {
        std::lock_guard lock(mutex_);
        if (running_ >= limits_.running) {
            if (int(waiting_.size()) >= limits_.waiting) {
                responder->send(exportsBusy());
                return;
            }
            waiting_.push_back({responder, std::move(start), Clock::now() + limits_.wait});
            changed_.notify_all();
            return;
        }
        ++running_;
    }
    start(turnFor(responder));
}

void ExportGate::leave() {
    // The memory a large export freed goes back to the system, not kept for the next.
    ::malloc_trim(0);
    std::vector<std::shared_ptr<Responder>> late;
    Waiting next;
    bool found = false;
    {
        std::lock_guard lock(mutex_);
        while (!waiting_.empty() && !found) {
            Waiting w = std::move(waiting_.front());
            waiting_.pop_front();
            if (Clock::now() > w.until) late.push_back(std::move(w.responder));
            else {
                next = std::move(w);
                found = true;
            }
        }
        if (!found) --running_;
    }
    for (const auto& r : late) r->send(exportsBusy());
    if (found) next.start(turnFor(next.responder));
}

}  // namespace server
