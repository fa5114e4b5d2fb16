#pragma once
// Small RAII layer over the Firebird OO API for the test fixtures: every handle
// is finished (detached, committed, closed) or released when it goes out of
// scope, and failures surface as std::runtime_error with the server's text.
#include <firebird/Interface.h>

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace testsupport::fb {

Firebird::IMaster* master();

// The server's message for a failed call, as IUtil::formatStatus words it.
std::string messageOf(const Firebird::FbException& e);

// Runs f; a Firebird failure inside becomes std::runtime_error(messageOf(e)).
template <class F>
decltype(auto) translated(F&& f) {
    try {
        return std::forward<F>(f)();
    } catch (const Firebird::FbException& e) {
        throw std::runtime_error(messageOf(e));
    }
}

// An IStatus of our own with the throwing wrapper around it.
class Status {
public:
    Status() : raw_(master()->getStatus()), wrapper_(raw_) {}
    ~Status() { raw_->dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    Firebird::ThrowStatusWrapper* get() { return &wrapper_; }

private:
    Firebird::IStatus* raw_;
    Firebird::ThrowStatusWrapper wrapper_;
};

struct Detach {
    template <class S> void operator()(Firebird::IAttachment* p, S* s) const { p->detach(s); }
};
struct Commit {
    template <class S> void operator()(Firebird::ITransaction* p, S* s) const { p->commit(s); }
};
struct Rollback {
    template <class S> void operator()(Firebird::ITransaction* p, S* s) const { p->rollback(s); }
};
struct FreeStatement {
    template <class S> void operator()(Firebird::IStatement* p, S* s) const { p->free(s); }
};
struct CloseCursor {
    template <class S> void operator()(Firebird::IResultSet* p, S* s) const { p->close(s); }
};

// Owns a handle whose orderly end (Finish) releases it on success. The
// destructor ends it with Abandon and, if even that fails, releases it.
template <class I, class Finish, class Abandon = Finish>
class Handle {
public:
    explicit Handle(I* p = nullptr) : p_(p) {}
    ~Handle() { reset(); }
    Handle(Handle&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset();
            p_ = std::exchange(other.p_, nullptr);
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    I* get() const { return p_; }
    I* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

    // Detach / commit / close / free, throwing on failure (the handle is then
    // still owned and the destructor cleans it up).
    void finish() {
        Status status;
        Finish{}(p_, status.get());
        p_ = nullptr;
    }

    void reset() noexcept {
        if (!p_) return;
        Firebird::IStatus* raw = master()->getStatus();
        Firebird::CheckStatusWrapper status(raw);
        Abandon{}(p_, &status);
        if (status.getState() & Firebird::IStatus::STATE_ERRORS) p_->release();
        raw->dispose();
        p_ = nullptr;
    }

private:
    I* p_;
};

using Attachment = Handle<Firebird::IAttachment, Detach>;
using Transaction = Handle<Firebird::ITransaction, Commit, Rollback>;
using Statement = Handle<Firebird::IStatement, FreeStatement>;
using Cursor = Handle<Firebird::IResultSet, CloseCursor>;

// Interfaces that end with release() (metadata, providers).
template <class I>
class Released {
public:
    explicit Released(I* p = nullptr) : p_(p) {}
    ~Released() { if (p_) p_->release(); }
    Released(const Released&) = delete;
    Released& operator=(const Released&) = delete;
    I* get() const { return p_; }
    I* operator->() const { return p_; }

private:
    I* p_;
};

// Where and as whom to connect. A database without a host is opened by the
// embedded engine, which checks no password.
struct ConnectParams {
    QString database;
    QString user = QStringLiteral("SYSDBA");
    std::optional<QString> password = std::nullopt;
    unsigned dialect = 3;  // the database's: statements are sent in it
};

// How a new database is made: its SQL dialect and the character set its
// texts are declared in when the DDL names none.
struct DatabaseShape {
    unsigned dialect = 3;
    const char* characterSet = "NONE";
};

// All of these throw Firebird::FbException; wrap callers in translated().
Attachment attach(const ConnectParams& params);
// A new database of that shape, page size 8192.
Attachment createDatabase(const QString& path, const DatabaseShape& shape = {});
Transaction startWriteTransaction(Attachment& attachment);
// One statement in its own transaction, committed at once.
void executeCommitted(Attachment& attachment, const QByteArray& sql, unsigned dialect = 3);

}  // namespace testsupport::fb
