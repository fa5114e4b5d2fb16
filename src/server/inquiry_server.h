#pragma once
// The inquiry server's routes: sign-in and sign-out, who is signed in, the
// catalogue's inquiries with the report's options, finding a product, the
// store list, the exports and the page's files. Whatever decides what a person
// may see (the account's role) becomes the cost-control flag of their run; the
// catalogue's cost rule does the rest.
#include "server/account_book.h"
#include "server/export_gate.h"
#include "server/http_types.h"
#include "server/inquiry_answer.h"
#include "server/inquiry_pool.h"
#include "server/server_settings.h"
#include "server/signed_in_sessions.h"
#include "server/signin_throttle.h"
#include "server/static_files.h"

#include "inquiries/product_search.h"
#include "settings/settings.h"

#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace server {

struct HttpRequest;
struct RequestTarget;

class InquiryServer {
public:
    using Say = std::function<void(const std::string&)>;
    struct Setup {
        QString settingsDir;
        ServerSettings settings;
        settings::Flags flags;  // of the settings folder, read once at start
        QString chartRoot = QStringLiteral("/usr/share/javascript/chart.js");
        SignInThrottle::Limits throttle;
    };
    InquiryServer(Setup setup, Say say);
    ~InquiryServer();

    void handle(HttpRequest request, std::shared_ptr<Responder> responder);

private:
    struct Caller {
        std::string account;
        Role role;
    };
    // The caller of a live session, else why there is none (a session of an
    // account changed since its sign-in ends here).
    std::optional<Caller> caller(const HttpRequest& request, SessionEnd& why);
    int costControlOf(const Caller& caller) const;

    void signIn(const HttpRequest& request, const std::shared_ptr<Responder>& responder);
    void signOut(const HttpRequest& request, const std::shared_ptr<Responder>& responder);
    void me(const Caller& caller, const std::shared_ptr<Responder>& responder);
    void status(const Caller& caller, const std::shared_ptr<Responder>& responder);
    // The inquiry the target asks for, run for the caller on a pooled session
    // (the key checked, the caller's cost flag); afterRun on the session's
    // thread as the run ends, then answer with its rows.
    void runAsked(const Caller& caller, const inquiries::Inquiry& inquiry, const RequestTarget& target,
                  const std::shared_ptr<Responder>& responder,
                  std::function<void(const std::shared_ptr<InquiryRun>&)> afterRun,
                  std::function<void(long long rows)> answer);
    void inquiry(const Caller& caller, const QString& name, const RequestTarget& target,
                 const std::shared_ptr<Responder>& responder);
    void exportFile(const Caller& caller, const QString& file, const RequestTarget& target,
                    const std::shared_ptr<Responder>& responder);
    void find(const Caller& caller, const RequestTarget& target, const std::shared_ptr<Responder>& responder);
    void warehouses(const Caller& caller, const std::shared_ptr<Responder>& responder);

    // Runs on a pooled session; the answer comes from `answer`, errors are
    // answered in the caller's words (a clerk's name no host or path); a
    // client gone cancels the run.
    void onPool(const Caller& caller, const std::shared_ptr<Responder>& responder,
                std::function<void(db::Session&)> run, std::function<void()> answer);
    std::shared_ptr<const inquiries::ProductList> products(db::Session& session);

    Setup setup_;
    Say say_;
    AccountBook accounts_;
    SignedInSessions sessions_;
    SignInThrottle throttle_;
    StaticFiles files_;
    ExportGate exports_;
    InquiryPool pool_;
    QThreadPool signInWork_;  // Argon2id checks, a few at a time
    QThreadPool exportWork_;  // workbooks and pages, made off the database sessions
    std::atomic<int> signInsWaiting_ = 0;
    std::atomic<int> keyWidth_ = -1;  // the widest product key column, read once
    std::mutex productsMutex_;
    std::shared_ptr<const inquiries::ProductList> products_;
    std::chrono::steady_clock::time_point productsRead_{};
};

}  // namespace server
