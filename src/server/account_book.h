#pragma once
// The server's view of the accounts file: read again whenever the file
// changed, so that an account added, removed or given another role counts
// from the next request on, without a restart. A file that cannot be used
// (another owner, others may read it, a broken line) holds no account: the
// server fails closed and says why once per change.
#include "server/accounts.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace server {

class AccountBook {
public:
    using Say = std::function<void(const std::string&)>;
    AccountBook(AccountFile file, Say say);

    std::optional<Account> find(const std::string& name);

private:
    void refresh();  // with mutex_ held

    AccountFile file_;
    Say say_;
    std::mutex mutex_;
    std::optional<AccountFile::Stamp> stamp_;
    bool loaded_ = false;
    std::vector<Account> accounts_;
};

}  // namespace server
