#pragma once
// The people who may sign in to the inquiry server: a name, a role and an
// Argon2id hash of the password, one account a line in a file that belongs
// to the service's user alone (mode 0600). A file anyone else may read or
// write is refused: whoever can write it can make themselves a manager, and
// whoever can read it can try the hashes offline.
#include <sys/types.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace server {

enum class Role { Manager, Clerk };

std::optional<Role> roleNamed(const std::string& name);  // "manager", "clerk"
const char* roleName(Role role);

struct Account {
    std::string name;
    Role role = Role::Clerk;
    std::string hash;
};

class AccountsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a session signed in with, of its account: a digest of the name, role
// and password hash. A new password (a new salt even for the same one), a new
// role, or a removal and a re-add give another one, and so end the sessions
// signed in before.
std::string accountGeneration(const Account& account);

// Whether a name may be an account's: 1 to 32 letters (any script), digits
// or . _ - @.
bool validAccountName(const std::string& name);

class AccountFile {
public:
    explicit AccountFile(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }

    // Every account; none when the file is absent. Throws AccountsError when
    // the file is not a regular file of this user's, others may read or write
    // it or its folder, or a line cannot be read.
    std::vector<Account> read() const;
    // Replaces the file whole (a new file renamed over the old one), mode
    // 0600, owned by whoever owns the folder when this runs as root, so that
    // root may keep the service user's accounts.
    void write(const std::vector<Account>& accounts) const;

    // What identifies the file's present content: a changed file is read again.
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        long long changedNs = 0;  // also a new mode or owner
        bool operator==(const Stamp&) const = default;
    };
    std::optional<Stamp> stamp() const;

private:
    std::string path_;
};

}  // namespace server
