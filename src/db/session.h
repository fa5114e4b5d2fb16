#pragma once
// The one connection to the ERP database. It opens on first use from the
// connection definitions file and stays open; a connection found lost is
// dropped, and the next use opens a new one.
#include <QString>

#include <memory>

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

    // Connects when needed. A statement is prepared once per connection and
    // SQL text and reused; one whose cursor is still open gets a twin.
    std::shared_ptr<PreparedStatement> prepare(const QString& sql);
    Firebird::ITransaction* transaction();
    // Whether the database declares its texts in BIG_5 (connects when needed).
    bool textsDeclaredInBig5();
    Firebird::IAttachment* attachment();
    // Which connection a handle belongs to: handles of an earlier one are dead.
    quint64 generation() const { return generation_; }

    // Turns a Firebird failure into a DatabaseError with the server's message;
    // a lost connection is dropped on the way.
    [[noreturn]] void raise(const Firebird::FbException& e);

private:
    void connect();

    struct Impl;
    QString connectionsFile_;
    std::unique_ptr<Impl> d_;
    quint64 generation_ = 0;
};

}  // namespace db
