#pragma once
// An open file descriptor that closes itself, and the system's words for an
// errno, for the code that opens files and folders without following what
// another user may have put in their place.
#include <QString>

#include <cstring>
#include <utility>

#include <unistd.h>

namespace db {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }

private:
    int fd_;
};

inline QString systemWords(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace db
