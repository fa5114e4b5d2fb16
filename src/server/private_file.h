#pragma once
// A file of the server's (mode 0600 unless said), replaced whole: a new file
// beside it, flushed to disk, then renamed over the old one, so that a crash
// leaves either the old content or the new, never half of it.
#include <optional>
#include <stdexcept>
#include <string>

#include <sys/types.h>

namespace server {

// Throws std::runtime_error with the system's reason. Run as root with
// `ownerOf` given, the file goes to the owner of that path (root keeps the
// service user's files: the service must still read them).
void writePrivateFile(const std::string& path, const std::string& text, mode_t mode = 0600,
                      const std::string& ownerOf = {});
// The content; nullopt when the file is absent. Throws std::runtime_error when
// it is not a regular file of this user's that only this user may read, or
// larger than `largest`.
std::optional<std::string> readPrivateFile(const std::string& path, size_t largest);

}  // namespace server
