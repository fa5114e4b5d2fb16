/*
 * Answers account lookups from a cached list, checking the file's stamp at each one under the
 * mutex.
 */
#include "server/account_book.h"

namespace server {

AccountBook::AccountBook(AccountFile file, Say say) : file_(std::move(file)), say_(std::move(say)) {
    std::lock_guard lock(mutex_);
    refresh();
}

void AccountBook::refresh() {
    const std::optional<AccountFile::Stamp> now = file_.stamp();
    // An absent file has an empty stamp too, so loaded_ is what lets the first call through.
    if (loaded_ && now == stamp_) return;
    // Stamped before the read: a change made during it shows as a new stamp next time.
    stamp_ = now;
    loaded_ = true;
    try {
        accounts_ = file_.read();
        if (accounts_.empty()) say_("no accounts in " + file_.path() + ": add one with orlimar-server --add-user");
    } catch (const AccountsError& e) {
        accounts_.clear();
        say_(std::string("accounts refused, nobody can sign in: ") + e.what());
    }
}

std::optional<Account> AccountBook::find(const std::string& name) {
    std::lock_guard lock(mutex_);
    refresh();
    for (const Account& a : accounts_)
        if (a.name == name) return a;
    return std::nullopt;
}

}  // namespace server
