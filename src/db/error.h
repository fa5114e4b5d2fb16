#pragma once
// Errors of the data layer. Every failure travels as one of these up to the
// handler's edge, where the window shows its message in the error box.
#include <QString>
#include <stdexcept>

namespace db {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The database refused something: the text is the server's own message.
class DatabaseError : public Error {
public:
    using Error::Error;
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
