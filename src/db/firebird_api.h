#pragma once
// Small RAII helpers over Firebird's OO API, private to the data layer.
#include <firebird/Interface.h>

#include "db/error.h"

#include <QString>

namespace db::fb {

Firebird::IMaster* master();
Firebird::IUtil* util();

// The message of a failed call, as the server worded it.
QString messageOf(const Firebird::IStatus* status);
// True when the status says the connection is gone (network error, shutdown).
bool isConnectionLost(const EngineStatus& status);
// The codes, errno and numbers of a failed call's status vector.
EngineStatus engineStatusOf(const Firebird::IStatus* status);

// A status wrapper that throws on error, owning its status object.
class ThrowStatus {
public:
    ThrowStatus() : status_(master()->getStatus()), wrapper_(status_) {}
    ~ThrowStatus() { status_->dispose(); }
    ThrowStatus(const ThrowStatus&) = delete;
    ThrowStatus& operator=(const ThrowStatus&) = delete;
    Firebird::ThrowStatusWrapper* operator&() { return &wrapper_; }

private:
    Firebird::IStatus* status_;
    Firebird::ThrowStatusWrapper wrapper_;
};

// Owns one reference of an interface; release() (or dispose()) on the way out.
template <class T>
class Ref {
public:
    Ref() = default;
    explicit Ref(T* p) : p_(p) {}
    ~Ref() { reset(); }
    Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) { reset(); p_ = o.p_; o.p_ = nullptr; }
        return *this;
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Hands the pointer over without releasing (a call that released it on success).
    T* take() { T* p = p_; p_ = nullptr; return p; }
    void reset() {
        if (p_) {
            if constexpr (requires { p_->release(); }) p_->release();
            else p_->dispose();  // builders are disposed, not reference counted
        }
        p_ = nullptr;
    }

private:
    T* p_ = nullptr;
};

}  // namespace db::fb
