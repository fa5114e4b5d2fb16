#pragma once
// The one connection to the ERP database. It opens on first use from the
// connection definitions file and stays open. A connection found lost is
// dropped, and the session refuses to open another until the next run
// begins: no statement of a run is retried on a new connection.
//
// One thread uses a session at a time; cancel() and secondsWithoutAnswer()
// may be called from any other.
#include <QString>

#include <any>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Firebird {
class IAttachment;
class ITransaction;
class IStatement;
class FbException;
}  // namespace Firebird

namespace db {

// A prepared statement of the current connection, shared by the queries that use it.
class PreparedStatement;

class Session {
public:
    explicit Session(QString connectionsFile);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const QString& connectionsFile() const { return connectionsFile_; }
    bool isConnected() const;
    void disconnect();

    // A run (one inquiry of the window or the report) begins: a connection
    // lost in an earlier run may be opened again. endRun() when it is over.
    void beginRun();
    void endRun();
    // Asks the server to cancel what runs on the connection now (the
    // statement then fails with "operation was cancelled"). Never waits for
    // the server's answer beyond sending it; nothing when not connected.
    void cancel();
    // Seconds since the server last answered during the current run; 0
    // outside a run.
    double secondsWithoutAnswer() const;
    // The server did not answer a cancel: the connection is never used
    // again, by any run (the caller makes a new session).
    void abandon();
    // Whether an open connection still reaches the server (one round trip);
    // a dead one is dropped, so that the next statement opens a new one.
    // False also when there is no connection. Call it inside a run, before
    // its first statement, so that a silent server meets the run's time limit.
    bool ping();
    // Called by queries each time the server answers.
    void noteAnswer();
    // The server the connection goes to ("127.0.0.1/3050", "db.shop"), or
    // empty for the embedded engine; read from the definitions file.
    QString serverName() const;

    // Connects when needed. A statement is prepared once per connection and
    // SQL text and reused; one whose cursor is still open gets a twin.
    std::shared_ptr<PreparedStatement> prepare(const QString& sql);
    Firebird::ITransaction* transaction();
    // Whether the database declares its texts in BIG_5 (connects when needed).
    bool textsDeclaredInBig5();
    // The database's SQL dialect, 1 or 3 (connects when needed): the one its
    // statements are prepared in.
    unsigned dialect();
    Firebird::IAttachment* attachment();
    // Which connection a handle belongs to: handles of an earlier one are dead.
    quint64 generation() const { return generation_; }

    // A fact of the connected database read once per connection, such as a
    // column's type (a reading program does not watch the schema change, as
    // with its prepared statements): `make` reads it on first use, again on
    // the next connection.
    template <class T>
    T perConnection(const char* name, const std::function<T(Session&)>& make) {
        const auto found = facts_.find(name);
        if (found != facts_.end() && found->second.generation == generation_) return std::any_cast<T>(found->second.value);
        T value = make(*this);
        facts_[name] = Fact{generation_, value};
        return value;
    }

    // Turns a Firebird failure into a DatabaseError with the server's message;
    // a lost connection is dropped on the way.
    [[noreturn]] void raise(const Firebird::FbException& e);

private:
    void connect();
    // What stopped the run (lost, cancelled, abandoned), thrown again.
    void throwIfStopped() const;

    struct Impl;
    struct Fact {
        quint64 generation;
        std::any value;
    };
    QString connectionsFile_;
    std::unique_ptr<Impl> d_;
    quint64 generation_ = 0;
    std::map<std::string, Fact> facts_;  // by name, see perConnection
    // Guards the attachment handle against cancel() from another thread.
    mutable std::mutex attachmentMutex_;
    std::atomic<bool> running_ = false;
    std::atomic<qint64> lastAnswerMs_ = 0;
};

}  // namespace db
