#pragma once
// Errors of the data layer. Every failure travels as one of these up to the
// handler's edge, where the window shows its message in the error box.
#include <QString>
#include <stdexcept>
#include <vector>

namespace db {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// What the engine's status vector says beside its text: its error codes in
// order (isc_* gds codes), the first operating-system error (errno) and its
// number arguments (e.g. the on-disk structure found and supported). The
// clerk's words are chosen from these, never from the English.
struct EngineStatus {
    std::vector<long> codes;
    int systemError = 0;
    std::vector<long> numbers;
    bool connecting = false;  // raised while the connection opened, not by a statement
    bool has(long code) const {
        for (long c : codes)
            if (c == code) return true;
        return false;
    }
    // The connection broke or the server could not be reached: the network
    // or the server went away.
    bool connectionGone() const;
};

// The database refused something: the text is the server's own message.
class DatabaseError : public Error {
public:
    explicit DatabaseError(const QString& message, EngineStatus status = {})
        : Error(message), status_(std::move(status)) {}
    const EngineStatus& status() const { return status_; }

private:
    EngineStatus status_;
};

// The connection broke during a run (server stopped, killed, network gone).
// Nothing more of that run reaches the database: a fallback that catches
// DatabaseError meets this again at its first statement, with the same text.
class ConnectionLost : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// The server did not answer a cancel in time: the connection was given up
// (never used again). The text is the program's own, in the clerk's words.
class ConnectionAbandoned : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// A run had no answer for the time limit and was cancelled; the text is the
// program's own, naming the server and the seconds.
class NoAnswer : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// A value could not be converted (a null read as a number, text that is no number).
class ConversionError : public Error {
public:
    using Error::Error;
};

// A client table was used in a way it cannot serve (unknown field, not open, ...).
class TableError : public Error {
public:
    using Error::Error;
};

// A file (settings, data packet) could not be read or understood.
class FileError : public Error {
public:
    using Error::Error;
};

}  // namespace db
