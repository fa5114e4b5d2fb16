/*
 * Answers the web client's requests. handle() serves the pages and the certificate to anyone, lets
 * sign-in and sign-out through as POSTs, and asks caller() for a signed-in account before the
 * other services. Anything that needs the database goes through onPool(), which pairs a run on a
 * session's thread with an answer made after it; runAsked() builds on it for inquiries and
 * exports. The two halves share their results through shared pointers, because the request is gone
 * by the time they run. Bad input is thrown as BadRequest, and failure() turns a failed run's
 * exception into a status and a text fit for the account's role.
 */
#include "server/inquiry_server.h"

#include "server/export_answer.h"
#include "server/export_gate.h"
#include "server/inquiry_answer.h"
#include "server/json_text.h"
#include "server/request_target.h"
#include "server/secrets.h"
#include "server/shop_ca_page.h"
#include "server/shop_certificate.h"

#include "db/big5.h"
#include "db/connection_settings.h"
#include "inquiries/key_resolution.h"
#include "inquiries/product.h"
#include "inquiries/product_search.h"
#include "inquiries/store_sales.h"
#include "inquiries/yearly.h"
#include "settings/error_text.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <limits>

namespace server {

namespace {

const std::string kCookie = "orlimar_session";
// The product list behind "找商品" is read again after this long.
constexpr auto kProductListAge = std::chrono::seconds(60);
// Counts sign-ins accepted but not yet begun; the ones being checked are no longer in it.
constexpr int kMostSignInsWaiting = 32;
// runAsked refuses an option outside this list, or one given twice, so a new inquiry option must
// be added here as well as read in optionsOf.
const QStringList kInquiryOptions = {"product", "warehouse", "all", "year", "month"};

// A failure the client caused: answered 400 with the text.
class BadRequest : public std::runtime_error {
public:
    // The text is kept as a QString beside what(), because the answer is built from text().
    explicit BadRequest(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// Returns the value of the first cookie with that name, or an empty string when there is none. For
// the header "a=1; b=2" and the name "b", the second pair is cut out as " b=2", loses its leading
// blank and gives "2".
std::string cookieValue(const std::string& header, const std::string& name) {
    size_t at = 0;
    while (at < header.size()) {
        // The last pair has no semicolon, so find gives npos; the minimum turns that into the
        // header's end, and the step past it ends the loop.
        const size_t end = std::min(header.find(';', at), header.size());
        std::string pair = header.substr(at, end - at);
        const size_t first = pair.find_first_not_of(' ');
        pair = first == std::string::npos ? std::string() : pair.substr(first);
        // The equals sign is part of the comparison, so a cookie whose name merely begins with the
        // wanted one is not taken for it.
        if (pair.rfind(name + "=", 0) == 0) return pair.substr(name.size() + 1);
        at = end + 1;
    }
    return {};
}

// HttpOnly keeps the token from page scripts, Secure keeps it to HTTPS, and SameSite=Strict keeps
// it off requests coming from other sites. Without a Max-Age the browser holds it for its own
// session; Max-Age=0 makes it drop the cookie at once. Name and path must stay the same in both
// cases, or the expiring cookie would not replace the live one.
std::string sessionCookie(const std::string& token, bool expire) {
    return kCookie + "=" + token + "; Path=/; HttpOnly; Secure; SameSite=Strict" + (expire ? "; Max-Age=0" : "");
}

// The origin of a cross-site form or script differs from the host it posts to.
bool sameOrigin(const HttpRequest& r) {
    if (r.origin.empty()) return true;
    const size_t scheme = r.origin.find("://");
    return scheme != std::string::npos && r.origin.substr(scheme + 3) == r.host;
}

// Returns an empty text when the key is fine. The test relies on toBig5 leaving the byte FF where
// a character has no Big5 form. optionsOf uses it for the warehouse too, but only as a yes or no,
// since the text here speaks of a product.
QString keyProblem(const QString& key) {
    if (db::toBig5(key).contains('\xFF')) return QStringLiteral("商品編號含有 Big5 沒有的字：") + key;
    return {};
}

// Throws BadRequest at the first option that does not hold, before anything is queued for a
// session. A missing year becomes the current one by the server's clock; a missing month or
// warehouse stays unset, which is not the same as an empty one.
inquiries::Options optionsOf(const RequestTarget& t) {
    inquiries::Options o;
    o.year = t.value(QStringLiteral("year")).value_or(QString::number(QDate::currentDate().year()));
    static const QRegularExpression year(QStringLiteral("^[0-9]{4}$"));
    if (!year.match(o.year).hasMatch()) throw BadRequest(QStringLiteral("年份須是四位數字：") + o.year);
    o.month = t.value(QStringLiteral("month"));
    if (o.month)
        if (const std::optional<QString> problem = inquiries::typedMonthProblem(*o.month)) throw BadRequest(*problem);
    o.warehouse = t.value(QStringLiteral("warehouse"));
    if (o.warehouse && !keyProblem(*o.warehouse).isEmpty())
        throw BadRequest(QStringLiteral("倉庫編號含有 Big5 沒有的字：") + *o.warehouse);
    const QString all = t.value(QStringLiteral("all")).value_or(QString());
    // The empty text stands for a missing option and means no. The comparison is exact, so "TRUE"
    // is refused.
    if (!QStringList{"", "0", "1", "false", "true"}.contains(all))
        throw BadRequest(QStringLiteral("all 只能是 0 或 1：") + all);
    o.all = all == QLatin1String("1") || all == QLatin1String("true");
    return o;
}

QString productOf(const RequestTarget& t) {
    const std::optional<QString> key = t.value(QStringLiteral("product"));
    if (!key) throw BadRequest(QStringLiteral("沒有指定商品 (product)"));
    if (const QString problem = keyProblem(*key); !problem.isEmpty()) throw BadRequest(problem);
    return *key;
}

// extra is raw JSON set just before the closing brace, so it must be empty or begin with a comma,
// as ,"total":12 does. The text ends with a line end, which a caller that nests the table has to
// take off.
std::string jsonTable(const db::TextTable& t, const std::string& extra) {
    std::string out = "{\"titles\":[";
    for (int i = 0; i < t.titles.size(); ++i) out += (i ? "," : "") + jsonString(t.titles[i]);
    out += "],\"rows\":[";
    for (size_t r = 0; r < t.rows.size(); ++r) {
        out += r ? ",[" : "[";
        for (int c = 0; c < t.rows[r].size(); ++c) out += (c ? "," : "") + jsonString(t.rows[r][c]);
        out += ']';
    }
    return out + "]" + extra + "}\n";
}

// The products a key names, as 找商品 lists them: the page offers them to choose from.
db::TextTable choicesTable(const inquiries::KeyResolution& r) {
    // jsonTable pairs cells with titles by position alone, so the order of these four must follow
    // productListTitles().
    db::TextTable t;
    t.titles = inquiries::productListTitles();
    for (const inquiries::KeyProduct& p : r.products) t.rows.push_back({p.id, p.name, p.barcode, p.price});
    return t;
}

// A failed run in the clerk's words, with the status that says whose fault it
// was. A clerk reads no host, path or engine text (the log and a manager's
// answer keep them): the sentence that says what to do, or that IT has the
// details.
HttpResponse failure(const std::exception_ptr& error, bool forClerk, const InquiryServer::Say& say) {
    const QString askIt = QStringLiteral("資料庫發生錯誤，請洽系統管理員（詳情在伺服器的記錄中）。");
    try {
        // Rethrowing lets the handlers sort the error by type. The first that fits wins, so the
        // narrow types stand before the wide ones: BadRequest is itself a std::exception and would
        // end as a 500 below the last handler. The pointer must not be null, which holds because
        // onPool calls this only for a Failed end.
        std::rethrow_exception(error);
    } catch (const BadRequest& e) {
        return errorResponse(400, e.text());
    } catch (const inquiries::CostWithheld& e) {
        return errorResponse(403, e.message());
    } catch (const inquiries::ProductNotFound& e) {
        return errorResponse(404, e.message());
    } catch (const inquiries::SeveralProducts& e) {
        std::string choices = jsonTable(choicesTable(e.resolution()), "");
        choices.pop_back();  // its line end
        return jsonResponse(300, "{\"error\":" + jsonString(e.message()) + ",\"choices\":" + choices + "}\n");
    } catch (const db::NoAnswer& e) {
        // A manager's answer carries the full text itself; for a clerk the text goes to the log,
        // and the answer holds a plain sentence.
        if (!forClerk) return errorResponse(504, settings::errorBoxText(e));
        say("database: " + settings::errorBoxText(e).toStdString());
        return errorResponse(504, QStringLiteral("資料庫沒有回應：查詢停止，請稍後再試。"));
    } catch (const db::ConnectionAbandoned& e) {
        if (!forClerk) return errorResponse(504, settings::errorBoxText(e));
        say("database: " + settings::errorBoxText(e).toStdString());
        return errorResponse(504, QStringLiteral("資料庫沒有回應：下次查詢會重新連線。"));
    } catch (const db::Error& e) {
        if (!forClerk) return errorResponse(502, settings::errorBoxText(e));
        say("database: " + settings::errorBoxText(e).toStdString());
        // An empty sentence means there is none for this error, and the clerk is then sent to the
        // administrator.
        const QString sentence = settings::clerkSentence(e);
        return errorResponse(502, sentence.isEmpty() ? askIt : sentence);
    } catch (const std::exception& e) {
        // An error of no known kind is spelled out in the log alone; even a manager gets only the
        // general text.
        say(std::string("internal error: ") + e.what());
        return errorResponse(500, QStringLiteral("伺服器內部錯誤"));
    }
}

// Why the page must sign in again, for the sign-in form to say.
HttpResponse signInFirst(SessionEnd why) {
    // The text is for the person and the reason for the page's code. The reason is put in without
    // escaping, so the names sessionEndName gives must need none in JSON.
    QString text;
    switch (why) {
    case SessionEnd::None: text = QStringLiteral("請先登入"); break;
    case SessionEnd::Expired: text = QStringLiteral("閒置太久，已逾時登出，請重新登入"); break;
    case SessionEnd::SignedOut: text = QStringLiteral("已登出，請重新登入"); break;
    case SessionEnd::Replaced: text = QStringLiteral("這個瀏覽器已用其他帳號登入，請重新登入"); break;
    case SessionEnd::AccountChanged: text = QStringLiteral("帳號的密碼或角色已變更，請重新登入"); break;
    case SessionEnd::Unknown: text = QStringLiteral("伺服器重新啟動，請重新登入"); break;
    }
    return jsonResponse(401, "{\"error\":" + jsonString(text) + ",\"reason\":\"" + sessionEndName(why) + "\"}\n");
}

// The sessions folder is placed beside the accounts file: "conf/accounts" gives "conf", and a bare
// file name gives ".".
std::string stateFolderOf(const QString& path) {
    const QString folder = QFileInfo(path).path();
    return folder.toStdString();
}

HttpResponse unexpectedOption(const RequestTarget::Unexpected& odd) {
    return errorResponse(400, odd.repeated ? QStringLiteral("選項重複：") + odd.name : QStringLiteral("不明的選項：") + odd.name);
}

HttpResponse busy() {
    HttpResponse r = errorResponse(503, QStringLiteral("伺服器忙碌中，請稍後再試"));
    r.headers.emplace_back("Retry-After", "5");
    return r;
}

}  // namespace

// Everything after the first line reads setup_ or say_, and members are initialised in the order
// the class declares them, so those two must stay declared ahead of the rest. A queryTimeout of 0
// or more is used as it is, 0 meaning no limit; a negative one means the time limit is read from
// the connections file.
InquiryServer::InquiryServer(Setup setup, Say say)
    : setup_(std::move(setup)), say_(std::move(say)),
      accounts_(AccountFile(setup_.settings.accounts.toStdString()), say_),
      sessions_(setup_.settings.sessionIdle, stateFolderOf(setup_.settings.accounts) + "/sessions", say_),
      throttle_(setup_.throttle),
      files_(setup_.settings.web, setup_.chartRoot, setup_.settings.decoder),
      exports_({setup_.settings.maxExports, 4 * setup_.settings.maxExports, setup_.settings.poolWait}),
      pool_(QDir(setup_.settingsDir).filePath(settings::kConnectionsFile),
            {setup_.settings.poolSize, setup_.settings.poolWait,
             setup_.settings.queryTimeout >= 0
                 ? setup_.settings.queryTimeout
                 : db::ConnectionSettings::queryTimeoutOf(QDir(setup_.settingsDir).filePath(settings::kConnectionsFile))}) {
    // Password checks get two threads of their own, so a burst of sign-ins takes neither the
    // thread that called handle() nor a database session.
    signInWork_.setMaxThreadCount(2);
    exportWork_.setMaxThreadCount(setup_.settings.maxExports);
}

// Tasks in both thread pools use this object's members, so they must have ended before the members
// are destroyed.
InquiryServer::~InquiryServer() {
    signInWork_.waitForDone();
    exportWork_.waitForDone();
}

std::optional<InquiryServer::Caller> InquiryServer::caller(const HttpRequest& request, SessionEnd& why) {
    const std::string token = cookieValue(request.cookie, kCookie);
    const SignedInSessions::Found found = sessions_.find(token);
    // Set whether or not a holder was found; handle() reads it only when no caller comes back.
    why = found.why;
    if (!found.holder) return std::nullopt;
    // The account as the accounts have it now: removed, or given another
    // password or role since the sign-in, its sessions are out.
    const std::optional<Account> account = accounts_.find(found.holder->account);
    // The session carries the generation its account had at sign-in. When the account's present
    // one differs, the session is ended here and why is overwritten, because the session lookup
    // itself knew nothing of the change.
    if (!account || accountGeneration(*account) != found.holder->generation) {
        sessions_.end(token, SessionEnd::AccountChanged);
        why = SessionEnd::AccountChanged;
        return std::nullopt;
    }
    return Caller{account->name, account->role};
}

// Any value but 0 means costs are held back. The sign-in answer, me() and runAsked all ask here,
// so what the page is told and what a run does cannot drift apart.
int InquiryServer::costControlOf(const Caller& caller) const {
    // A clerk never sees cost; a manager as the settings say.
    return caller.role == Role::Clerk ? 1 : setup_.flags.costControl;
}

// Each branch either sends the one answer or hands the responder to the method that will. The
// order is the rule: the target and Host are checked for every request, pages need no session,
// POSTs must pass the origin check, and everything below caller() runs for a signed-in account. A
// new service belongs below that call unless it must work before sign-in.
void InquiryServer::handle(HttpRequest request, std::shared_ptr<Responder> responder) {
    const std::optional<RequestTarget> target = parseTarget(request.target);
    if (!target) return responder->send(errorResponse(400, QStringLiteral("網址無法解讀")));
    if (!validHostHeader(request.host)) return responder->send(errorResponse(400, QStringLiteral("Host 標頭無效")));
    const QString& path = target->path;
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";

    if (!path.startsWith(QLatin1String("/api/"))) {
        if (!get && request.method != "HEAD") return responder->send(errorResponse(405, QStringLiteral("不接受這種要求")));
        // How a device comes to trust the server: before any sign-in.
        HttpResponse r = path == QLatin1String("/ca") || path == QLatin1String("/ca/")
                             ? shopCaPage(request.host, shopCaCertificate(setup_.settings))
                         : path == QLatin1String("/ca/orlimar-shop-ca.crt")
                             ? shopCaDownload(shopCaCertificate(setup_.settings))
                             : files_.answer(path, request.ifNoneMatch);
        // The answer is made as for a GET and emptied afterwards, so that both methods give the
        // same status and headers.
        if (request.method == "HEAD") r.body.clear();
        return responder->send(std::move(r));
    }
    if (post) {
        if (!sameOrigin(request)) return responder->send(errorResponse(403, QStringLiteral("不接受其他網站送來的要求")));
        if (path == QLatin1String("/api/signin")) return signIn(request, responder);
        if (path == QLatin1String("/api/signout")) return signOut(request, responder);
        return responder->send(errorResponse(404, QStringLiteral("沒有這項服務")));
    }
    // POSTs have all been answered above, so this refuses the other methods, HEAD among them, and
    // a GET on the two paths that take only POST.
    if (!get || path == QLatin1String("/api/signin") || path == QLatin1String("/api/signout")) {
        HttpResponse r = errorResponse(405, QStringLiteral("不接受這種要求"));
        if (path == QLatin1String("/api/signin") || path == QLatin1String("/api/signout")) r.headers.emplace_back("Allow", "POST");
        return responder->send(std::move(r));
    }

    SessionEnd why = SessionEnd::None;
    const std::optional<Caller> who = caller(request, why);
    if (!who) return responder->send(signInFirst(why));
    // Noted before the service is chosen, so that a request which fails later still has its
    // account in the log. The -1 stands until a row count is known.
    responder->note({who->account, {}, {}, -1});
    // Catches what runAsked throws while it reads the options on this thread. A BadRequest thrown
    // inside a run comes back through the pool and ends in failure() instead.
    try {
        static const QString inquiryPrefix = QStringLiteral("/api/inquiry/");
        static const QString exportPrefix = QStringLiteral("/api/export/");
        if (path == QLatin1String("/api/me")) return me(*who, responder);
        if (path == QLatin1String("/api/status")) return status(*who, responder);
        if (path == QLatin1String("/api/find")) return find(*who, *target, responder);
        if (path == QLatin1String("/api/warehouses")) return warehouses(*who, responder);
        if (path.startsWith(inquiryPrefix)) return inquiry(*who, path.mid(inquiryPrefix.size()), *target, responder);
        if (path == QLatin1String("/api/card")) return inquiry(*who, QStringLiteral("card"), *target, responder);
        if (path.startsWith(exportPrefix)) return exportFile(*who, path.mid(exportPrefix.size()), *target, responder);
        responder->send(errorResponse(404, QStringLiteral("沒有這項服務")));
    } catch (const BadRequest& e) {
        responder->send(errorResponse(400, e.text()));
    }
}

void InquiryServer::signIn(const HttpRequest& request, const std::shared_ptr<Responder>& responder) {
    // An HTML form cannot send this content type, so a plain form on another site cannot sign a
    // browser in. Only the beginning is compared, which lets "application/json; charset=utf-8"
    // through.
    if (request.contentType.rfind("application/json", 0) != 0)
        return responder->send(errorResponse(415, QStringLiteral("請以 JSON 送出帳號與密碼")));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(request.body), &parseError);
    const QJsonObject o = doc.object();
    if (parseError.error != QJsonParseError::NoError || !o.value(QLatin1String("name")).isString() ||
        !o.value(QLatin1String("password")).isString())
        return responder->send(errorResponse(400, QStringLiteral("請輸入帳號與密碼")));
    // Name, password, address and cookie are copied out because the check runs later on another
    // thread, when the request may be gone.
    const std::string name = o.value(QLatin1String("name")).toString().toStdString();
    const std::string password = o.value(QLatin1String("password")).toString().toStdString();
    const std::string address = request.remoteAddress;
    const std::string held = cookieValue(request.cookie, kCookie);
    // The name is logged only once it is known to be an account's: a password
    // typed into the name box never reaches the log.
    responder->note({"?", {}, {}, -1});

    // fetch_add gives the count before this one: with 31 waiting the sign-in is let in, with 32 it
    // is refused and takes its own count back. Each way out before the work starts must do the
    // same, or the places would run out for good.
    if (signInsWaiting_.fetch_add(1) >= kMostSignInsWaiting) {
        --signInsWaiting_;
        return responder->send(busy());
    }
    // Counted before the check: parallel guesses test no more than the limits allow.
    // Names no account may have share one count: a flood of made-up names holds little.
    const std::chrono::seconds wait = throttle_.attempt(validAccountName(name) ? name : "?", address);
    // Zero means the attempt may go on. Otherwise the same number of seconds goes into the text
    // and into Retry-After.
    if (wait.count() > 0) {
        --signInsWaiting_;
        HttpResponse r = errorResponse(429, QStringLiteral("登入失敗太多次，請 %1 秒後再試").arg(wait.count()));
        r.headers.emplace_back("Retry-After", std::to_string(wait.count()));
        return responder->send(std::move(r));
    }
    signInWork_.start([this, name, password, address, held, responder] {
        --signInsWaiting_;
        const std::optional<Account> account = validAccountName(name) ? accounts_.find(name) : std::nullopt;
        if (account) responder->note({account->name, {}, {}, -1});
        bool matches = false;
        if (account) matches = passwordMatches(account->hash, password);
        else spendPasswordCheck(password);
        // An unknown name and a wrong password meet here and get the same text and the same
        // one-second delay, so the answer does not tell whether the account exists.
        if (!matches) {
            HttpResponse r = errorResponse(401, QStringLiteral("帳號或密碼不對"));
            r.delay = std::chrono::seconds(1);
            return responder->send(std::move(r));
        }
        throttle_.succeeded(account->name, address);
        // The session this browser held ends: one browser, one account.
        sessions_.end(held, SessionEnd::Replaced);
        // The generation comes from the very copy of the account the password was checked against.
        // If the account changes in the meantime, caller() finds the difference at the next
        // request and ends this session.
        const std::string token = sessions_.open({account->name, accountGeneration(*account)});
        const bool cost = costControlOf({account->name, account->role}) != 0;
        HttpResponse r = jsonResponse(200, "{\"name\":" + jsonString(account->name) + ",\"role\":\"" +
                                               roleName(account->role) + "\",\"costControl\":" +
                                               (cost ? "true" : "false") + "}\n");
        r.headers.emplace_back("Set-Cookie", sessionCookie(token, false));
        responder->send(std::move(r));
    });
}

// Needs no live session: with a stale cookie or none the answer is still 200 and the browser is
// told to drop the cookie.
void InquiryServer::signOut(const HttpRequest& request, const std::shared_ptr<Responder>& responder) {
    sessions_.end(cookieValue(request.cookie, kCookie), SessionEnd::SignedOut);
    HttpResponse r = jsonResponse(200, "{}\n");
    r.headers.emplace_back("Set-Cookie", sessionCookie("", true));
    responder->send(std::move(r));
}

void InquiryServer::me(const Caller& caller, const std::shared_ptr<Responder>& responder) {
    const bool cost = costControlOf(caller) != 0;
    std::string out = "{\"name\":" + jsonString(caller.account) + ",\"role\":\"" + roleName(caller.role) +
                      "\",\"costControl\":" + (cost ? "true" : "false") +
                      ",\"year\":" + jsonString(QString::number(QDate::currentDate().year())) + ",\"inquiries\":[";
    bool first = true;
    for (const inquiries::Inquiry& in : inquiries::catalogue()) {
        // A withheld inquiry stays in the list and is only marked. With the Withheld rule a clerk
        // gets true, and a manager gets true only when the settings' cost flag is not 0.
        const bool withheld = in.costRule == inquiries::CostRule::Withheld && cost;
        out += std::string(first ? "" : ",") + "{\"name\":" + jsonString(in.name) + ",\"tab\":" +
               std::to_string(in.tab) + ",\"caption\":" + jsonString(inquiries::tabCaption(in.tab)) +
               ",\"withheld\":" + (withheld ? "true" : "false") + "}";
        first = false;
    }
    responder->send(jsonResponse(200, out + "]}\n"));
}

void InquiryServer::status(const Caller& caller, const std::shared_ptr<Responder>& responder) {
    if (caller.role != Role::Manager) return responder->send(errorResponse(403, QStringLiteral("只有主管帳號可以看")));
    // The pool's figures are taken together under its lock; the number signed in is read
    // separately and may be a moment newer.
    const InquiryPool::Figures f = pool_.figures();
    responder->send(jsonResponse(
        200, "{\"pool\":{\"size\":" + std::to_string(setup_.settings.poolSize) + ",\"sessions\":" +
                 std::to_string(f.sessions) + ",\"busy\":" + std::to_string(f.busy) + ",\"waiting\":" +
                 std::to_string(f.waiting) + ",\"connected\":" + std::to_string(f.connected) +
                 ",\"givenUp\":" + std::to_string(f.givenUp) + "},\"signedIn\":" + std::to_string(sessions_.size()) +
                 "}\n"));
}

// run works on the session's thread and may throw; answer is called only when it returned
// normally, so it can rely on everything run stored. A run refused, failed or cancelled never
// reaches answer.
void InquiryServer::onPool(const Caller& caller, const std::shared_ptr<Responder>& responder,
                           std::function<void(db::Session&)> run, std::function<void()> answer) {
    const bool clerk = caller.role == Role::Clerk;
    auto job = pool_.submit(std::move(run), [this, responder, clerk, answer = std::move(answer)](RunEnd end) {
        switch (end.kind) {
        // The pool calls this on the session's own thread, which takes no other run until answer
        // returns. Long work must be handed on, as exportFile does.
        case RunEnd::Kind::Done: return answer();
        case RunEnd::Kind::Busy: return responder->send(busy());
        // The asker has gone, so nobody is left to answer.
        case RunEnd::Kind::Cancelled: return;
        case RunEnd::Kind::Failed: return responder->send(failure(end.error, clerk, say_));
        }
    });
    // Can only be set once the job exists, by which time the run may already have ended. The pool
    // then finds the job neither waiting nor running, and the cancel stops nothing.
    responder->onGone([this, job] { pool_.cancel(job); });
}

// The key is checked against the widest key column before it reaches a
// statement: one that long can match nothing.
void checkKeyWidth(db::Session& session, std::atomic<int>& width, const QString& key) {
    // Negative means not read yet; the first run asks the database and later ones reuse the value.
    // Two sessions may both ask at the start, which costs one more query and no more.
    if (width < 0) width = inquiries::productKeyWidth(session);
    QString trimmed = key;
    while (trimmed.endsWith(QLatin1Char(' '))) trimmed.chop(1);
    // Compared in Big5 size, where a Chinese character takes two bytes: with a width of 10, five
    // of them fit and six do not. Trailing blanks are not counted, and a width of 0 turns the
    // check off.
    if (width > 0 && db::big5Size(trimmed) > width)
        throw BadRequest(QStringLiteral("商品編號超過 %1 個字元：%2").arg(int(width)).arg(key));
}

// Checks the request, queues the run and calls two functions in turn: afterRun on the session's
// thread while the rows are there, then answer with their count. A bad product or option is thrown
// as BadRequest to the caller before anything is queued, so the caller must catch it.
void InquiryServer::runAsked(const Caller& caller, const inquiries::Inquiry& inquiry, const RequestTarget& target,
                             const std::shared_ptr<Responder>& responder,
                             std::function<void(const std::shared_ptr<InquiryRun>&)> afterRun,
                             std::function<void(long long rows)> answer) {
    if (const auto odd = target.unexpected(kInquiryOptions)) return responder->send(unexpectedOption(*odd));
    auto run = std::make_shared<InquiryRun>();
    run->inquiry = &inquiry;
    run->label.key = productOf(target);
    run->label.options = optionsOf(target);
    LogNote note{caller.account, inquiry.name.toStdString(), run->label.key.toStdString(), -1};
    responder->note(note);
    // A copy for this request: setup_.flags serves all accounts and must not take on one caller's
    // cost rule.
    settings::Flags flags = setup_.flags;
    flags.costControl = costControlOf(caller);
    // ClerkCost=none: a clerk's run also leaves out what a cost can be worked out from.
    flags.costStrict = caller.role == Role::Clerk && setup_.settings.clerkCost == ClerkCost::None;
    // The count has a place of its own because the run, and its rows with it, may be gone when
    // answer is called.
    auto rows = std::make_shared<long long>(0);
    onPool(
        caller, responder,
        [this, run, flags, rows, afterRun = std::move(afterRun)](db::Session& session) mutable {
            checkKeyWidth(session, keyWidth_, run->label.key);
            runInquiry(session, flags, QDate::currentDate(), *run);
            *rows = run->rows();
            afterRun(run);
            run.reset();  // what afterRun did not keep goes now
        },
        [responder, note, rows, answer = std::move(answer)]() mutable {
            // The first note, with -1, serves a run that fails or is refused; this one replaces it
            // with the true number of rows.
            note.rows = *rows;
            responder->note(note);
            answer(*rows);
        });
}

void InquiryServer::inquiry(const Caller& caller, const QString& name, const RequestTarget& target,
                            const std::shared_ptr<Responder>& responder) {
    const inquiries::Inquiry* found = inquiries::findInquiry(name);
    if (!found) return responder->send(errorResponse(404, QStringLiteral("沒有這項查詢：") + name));
    // The answer is made as the run ends, on the session's thread, and the
    // run's rows let go: a waiting client holds its answer alone.
    auto answer = std::make_shared<std::string>();
    runAsked(
        caller, *found, target, responder, [answer](const std::shared_ptr<InquiryRun>& run) { *answer = jsonAnswer(*run); },
        [responder, answer](long long) {
            // Reached only after a run that ended well, so the status can be fixed at 200.
            // no-store keeps the figures out of browser and proxy caches.
            responder->stream(200, {{"Content-Type", "application/json; charset=utf-8"}, {"Cache-Control", "no-store"}},
                              textBody(std::move(*answer)));
        });
}

void InquiryServer::exportFile(const Caller& caller, const QString& file, const RequestTarget& target,
                               const std::shared_ptr<Responder>& responder) {
    // The last dot parts the inquiry's name from the kind: "ledger.abc" gives "ledger" and "abc".
    // Without a dot, left(-1) gives the whole text as the name and the kind is looked up from an
    // empty one.
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    const std::optional<ExportKind> kind = exportKindOf(dot < 0 ? QString() : file.mid(dot + 1));
    const inquiries::Inquiry* found = inquiries::findInquiry(file.left(dot));
    if (!found || !kind) return responder->send(errorResponse(404, QStringLiteral("沒有這項匯出：") + file));
    // The page's filter and sort: the file holds the rows its grid shows.
    RequestTarget asked = target;
    // Works on a copy, and it is the copy that goes on to runAsked, which refuses every option
    // that is not an inquiry's own.
    TakenView taken = takeExportView(asked);
    if (!taken.error.isEmpty()) return responder->send(errorResponse(400, taken.error));
    // A turn among the exports made at once first: the run's rows and the
    // file's making are what take memory.
    exports_.enter(responder, [this, caller, found, asked, kind = *kind, view = std::move(taken.view)](std::shared_ptr<Responder> turn) {
        // One slot shared by the steps below: afterRun puts the run in, and the export thread
        // reads it and empties it. From here on answers go through turn, the responder the gate
        // handed over, not the one that came in.
        auto kept = std::make_shared<std::shared_ptr<const InquiryRun>>();
        try {
            runAsked(
                caller, *found, asked, turn,
                // The file is made from the run itself: it keeps its rows until sent.
                [kept](const std::shared_ptr<InquiryRun>& run) { *kept = run; },
                [this, caller, turn, kept, kind, view](long long) {
                    // The session is free for the next run while the file is made.
                    exportWork_.start([this, turn, kept, kind, view, clerk = caller.role == Role::Clerk] {
                        // onPool has already finished with this run, so nothing further out would
                        // answer for an exception on the export thread.
                        try {
                            sendExport(*turn, *kept, kind, view);
                        } catch (...) {
                            turn->send(failure(std::current_exception(), clerk, say_));
                        }
                        // Lets the rows go after success and failure alike; functions that still
                        // hold the slot then hold only an empty pointer.
                        kept->reset();
                    });
                });
        } catch (const BadRequest& e) {
            // Answered here because the gate decides when this function is called, and handle()
            // with its own catch may have returned by then.
            turn->send(errorResponse(400, e.text()));
        }
    });
}

std::shared_ptr<const inquiries::ProductList> InquiryServer::products(db::Session& session) {
    {
        std::lock_guard lock(productsMutex_);
        // Handing out a shared pointer lets a find go on reading its list after a newer one has
        // replaced it here.
        if (products_ && std::chrono::steady_clock::now() - productsRead_ < kProductListAge) return products_;
    }
    // Loaded without the lock, so a slow read does not hold up the others at the mutex. Two
    // sessions may load at once, and the later one's list stays. If the load throws, the list and
    // its time remain as they were.
    auto fresh = std::make_shared<const inquiries::ProductList>(inquiries::ProductList::load(session));
    std::lock_guard lock(productsMutex_);
    products_ = fresh;
    productsRead_ = std::chrono::steady_clock::now();
    return fresh;
}

void InquiryServer::find(const Caller& caller, const RequestTarget& target, const std::shared_ptr<Responder>& responder) {
    if (const auto odd = target.unexpected({"text", "limit"})) return responder->send(unexpectedOption(*odd));
    const std::optional<QString> text = target.value(QStringLiteral("text"));
    if (!text) return responder->send(errorResponse(400, QStringLiteral("沒有指定要找的字 (text)")));
    // No limit: every match. A limit is a positive whole number; one past the
    // matches there can be counts as all of them.
    const std::optional<QString> limitText = target.value(QStringLiteral("limit"));
    static const QRegularExpression positive(QStringLiteral("^0*[1-9][0-9]*$"));
    if (limitText && !positive.match(*limitText).hasMatch())
        return responder->send(errorResponse(400, QStringLiteral("limit 須是正整數：") + *limitText));
    // Counts the digits from the first that is not 0, which the pattern above guarantees: "0050"
    // has two and becomes 50. Up to nine digits fit an int, the largest being 999999999; a longer
    // number becomes the largest int, and no limit is carried as -1.
    const qsizetype digits = limitText ? limitText->size() - limitText->indexOf(QRegularExpression(QStringLiteral("[1-9]"))) : 0;
    const int limit = !limitText ? -1 : digits > 9 ? std::numeric_limits<int>::max() : limitText->toInt();
    auto list = std::make_shared<std::shared_ptr<const inquiries::ProductList>>();
    onPool(
        caller, responder, [this, list](db::Session& session) { *list = products(session); },
        [responder, list, text = *text, limit, account = caller.account] {
            const inquiries::ProductList& products = **list;
            const inquiries::ProductMatches m = products.find(text, limit < 0 ? products.size() : limit);
            // The log gets the number of rows sent, while the answer's total counts all matches,
            // so the page can tell that a limit cut the list.
            responder->note({account, "find", text.toStdString(), (long long)m.shown.size()});
            responder->send(jsonResponse(200, jsonTable(inquiries::matchesTable(m), ",\"total\":" + std::to_string(m.total))));
        });
}

void InquiryServer::warehouses(const Caller& caller, const std::shared_ptr<Responder>& responder) {
    // Filled on the session's thread and read only after the run has ended, so the two never touch
    // it at once.
    auto table = std::make_shared<db::ClientTable>(QStringLiteral("CDS_Stock"));
    onPool(
        caller, responder, [table](db::Session& session) { inquiries::openWarehouseList(*table, session); },
        [responder, table] {
            db::TextTable t;
            t.titles = {QStringLiteral("倉庫"), QStringLiteral("名稱")};
            const int id = table->fieldIndex(QStringLiteral("STOCK_ID"));
            const int name = table->fieldIndex(QStringLiteral("STOCK_NAME"));
            // If either column is missing, its negative index stops the loop at once and the
            // answer has titles but no rows.
            for (int r = 0; r < table->rowCount() && id >= 0 && name >= 0; ++r)
                t.rows.push_back({table->valueAt(r, id).text().trimmed(), table->valueAt(r, name).text().trimmed()});
            responder->send(jsonResponse(200, jsonTable(t, "")));
        });
}

}  // namespace server
