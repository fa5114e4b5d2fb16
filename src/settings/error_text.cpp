#include "settings/error_text.h"

#include "db/connection_settings.h"
#include "db/database_file.h"

#include <QFileInfo>

#include <cerrno>

namespace settings {

namespace {

// Firebird's status codes (iberror.h) of the failures a shop meets.
constexpr long kBadDbFormat = 335544323L;     // isc_bad_db_format
constexpr long kIoError = 335544344L;         // isc_io_error (with errno)
constexpr long kNoPriv = 335544352L;          // isc_no_priv
constexpr long kWrongOds = 335544379L;        // isc_wrong_ods
constexpr long kConnectReject = 335544421L;   // isc_connect_reject
constexpr long kLogin = 335544472L;           // isc_login
constexpr long kNetLookup = 335544704L;       // isc_net_lookup_err
constexpr long kNetworkError = 335544721L;    // isc_network_error
constexpr long kNetConnect = 335544722L;      // isc_net_connect_err
constexpr long kSysRequest = 335544373L;      // isc_sys_request (with errno)
constexpr long kCancelled = 335544794L;       // isc_cancelled
constexpr long kLockDirAccess = 335544992L;   // isc_lock_dir_access
constexpr long kLoginError = 335545106L;      // isc_login_error

QString connectionSentence(const db::EngineStatus& s) {
    if (s.has(kNetLookup)) return QStringLiteral("找不到資料庫伺服器：主機名稱不明，請檢查 connections.ini 的伺服器名稱。");
    switch (s.systemError) {
    case ECONNREFUSED: return QStringLiteral("資料庫伺服器拒絕連線：伺服器沒有啟動，或連接埠不對。");
    case ETIMEDOUT: return QStringLiteral("資料庫伺服器沒有回應，請確認伺服器與網路後再試。");
    case EHOSTUNREACH:
    case ENETUNREACH: return QStringLiteral("連不到資料庫伺服器，請檢查網路（VPN）是否連上。");
    default: break;
    }
    if (s.has(kConnectReject)) return QStringLiteral("資料庫伺服器沒有回應，請確認伺服器與網路後再試。");
    if (s.has(kNetConnect)) return QStringLiteral("連不到資料庫伺服器：伺服器沒有啟動、連接埠不對，或網路不通。");
    return QStringLiteral("連不到資料庫伺服器，請檢查網路與伺服器。");
}

QString olderOrNewerStructure(const db::EngineStatus& s) {
    // "found major.minor, support major.minor"
    const bool newer = s.numbers.size() >= 4 && s.numbers[0] > s.numbers[2];
    if (newer) return QStringLiteral("資料庫檔案是較新版資料庫引擎的格式，這台電腦的引擎打不開。");
    return QStringLiteral("資料庫檔案是舊版資料庫引擎的格式：請用新版資料庫引擎的 gbak 還原這個資料庫的備份檔。");
}

// The engine cannot use one of its folders: typically the shared lock folder
// /tmp/firebird, which the engine keeps for the firebird group alone. The
// engine's text after it names the folder.
QString engineFolderAdvice() {
    return QStringLiteral(
        "此使用者無法使用資料庫引擎的資料夾。請以此使用者身分開啟本程式，不要設定 FIREBIRD 或 FIREBIRD_LOCK，"
        "讓程式在使用者自己的資料夾中建立引擎的資料夾；若本程式說它自己的資料夾無法使用，請 IT 刪除或改正該資料夾。"
        "多位使用者要同時查詢同一個資料庫，請改經由 Firebird 伺服器連線。");
}

QString databaseFileSentence(db::DatabaseFileError::Kind kind) {
    using Kind = db::DatabaseFileError::Kind;
    switch (kind) {
    case Kind::Folder: return QStringLiteral("connections.ini 的 Database 指的是一個資料夾，不是資料庫檔案：請寫上資料庫檔案的完整路徑。");
    case Kind::NotRegular:
        return QStringLiteral("connections.ini 的 Database 指的不是一般檔案（而是管線或裝置），不是資料庫：請檢查 Database 路徑。");
    case Kind::TooShort: return QStringLiteral("這個檔案不是資料庫，請檢查 connections.ini 的 Database 路徑。");
    case Kind::PathTooLong: return QStringLiteral("connections.ini 的 Database 路徑太長，系統無法開啟：請檢查 Database 路徑。");
    }
    return QString();
}

}  // namespace

QString errorBoxText(const QString& message) {
    // A sentence that ends in Chinese punctuation (。） has its stop already.
    if (!message.isEmpty() && message.back().unicode() >= 0x3000 && message.back().isPunct()) return message;
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
    return message;
}

QString clerkSentence(const db::Error& error) {
    if (const auto* file = dynamic_cast<const db::DatabaseFileError*>(&error)) return databaseFileSentence(file->kind());
    if (dynamic_cast<const db::ConnectionsFileUnreadable*>(&error))
        return QStringLiteral("此使用者不能讀取 connections.ini：請 IT 把它交給使用本程式的群組"
                              "（chown root:群組 connections.ini；chmod 640 connections.ini，並把此使用者加入該群組）。");
    if (dynamic_cast<const db::ConnectionsFileMissing*>(&error))
        return QStringLiteral("找不到連線設定檔 connections.ini：請 IT 在設定資料夾中建立它，寫上資料庫的位置與使用者。");
    if (dynamic_cast<const db::ConnectionLost*>(&error))
        return QStringLiteral("與資料庫伺服器的連線中斷了：請確認伺服器與網路後再查詢一次。");
    const auto* database = dynamic_cast<const db::DatabaseError*>(&error);
    if (!database) return QString();
    const db::EngineStatus& s = database->status();
    if (s.has(kCancelled)) return QStringLiteral("查詢已取消。");
    if (s.has(kLogin) || s.has(kLoginError)) return QStringLiteral("使用者名稱或密碼不對，請檢查 connections.ini。");
    // The embedded engine opens its file for writing even to read: a file
    // this user may only read is refused, as the connection opens, with the
    // code of a missing privilege (a table's comes later, from a statement).
    if (s.has(kNoPriv) && s.connecting)
        return QStringLiteral("資料庫引擎需要寫入資料庫檔案與它所在的資料夾，但此使用者只能讀取：請 IT 讓此使用者可以寫入"
                              "（或把服務的 ReadWritePaths 設為該資料夾），或把資料庫放在 Firebird 伺服器上、經由伺服器連線。");
    if (s.has(kNoPriv)) return QStringLiteral("這個使用者沒有讀取這個資料表的權限，請洽系統管理員。");
    if (s.has(kBadDbFormat)) return QStringLiteral("這個檔案不是資料庫，請檢查 connections.ini 的 Database 路徑。");
    if (s.has(kWrongOds)) return olderOrNewerStructure(s);
    const bool denied = s.systemError == EACCES || s.systemError == EPERM;
    if (s.has(kLockDirAccess) || (s.has(kSysRequest) && denied)) return engineFolderAdvice();
    if (s.has(kIoError) && denied) return QStringLiteral("沒有權限開啟資料庫檔案，請洽系統管理員。");
    if (s.has(kIoError) && (s.systemError == ENOENT || s.systemError == ENOTDIR))
        return QStringLiteral("找不到資料庫檔案，請檢查 connections.ini 的 Database 路徑。");
    if (s.has(kNetworkError) || s.has(kNetLookup) || s.has(kConnectReject)) return connectionSentence(s);
    return QString();
}

QString errorBoxText(const std::exception& error) {
    const auto* dbError = dynamic_cast<const db::Error*>(&error);
    if (!dbError) return errorBoxText(QString::fromLocal8Bit(error.what()));
    const QString sentence = clerkSentence(*dbError);
    const QString engine = errorBoxText(dbError->message());
    return sentence.isEmpty() ? engine : sentence + QLatin1Char('\n') + engine;
}

QString timeLimitText(const QString& server, int seconds, const QString& limitSetting, AfterTimeLimit after) {
    // The limit counts seconds without an answer: a server busy with a long
    // query is silent as well as one that is down, so neither is blamed.
    const QString who = server.isEmpty() ? QStringLiteral("資料庫") : QStringLiteral("資料庫伺服器 ") + server;
    QString text = QStringLiteral("這次查詢超過 %1 秒的時間上限，%2還沒有傳回結果，查詢已停止。")
                       .arg(seconds)
                       .arg(server.isEmpty() ? who : who + QLatin1Char(' '));
    if (after == AfterTimeLimit::ConnectionGivenUp)
        text += QStringLiteral("伺服器也沒有回應停止的要求，這條連線已放棄，下次查詢會重新連線。");
    if (after == AfterTimeLimit::RestNotRun) text += QStringLiteral("其餘的查詢不再執行。");
    return text + QStringLiteral("%1可能正忙，請稍後再查一次；若常常如此，請 IT 調大 %2。")
                      .arg(server.isEmpty() ? QStringLiteral("資料庫") : QStringLiteral("伺服器"), limitSetting);
}

QString abandonedText(const QString& server) {
    const QString who = server.isEmpty() ? QStringLiteral("資料庫") : QStringLiteral("資料庫伺服器 ") + server;
    return QStringLiteral("%1 沒有回應取消：已放棄這條連線，下次查詢會重新連線").arg(who);
}

QString applicationTitle(const QString& executablePath) {
    const QString file = QFileInfo(executablePath).fileName();
    const QString name = file.left(file.indexOf(QLatin1Char('.')) < 0 ? file.size() : file.indexOf(QLatin1Char('.')));
    return name.isEmpty() ? name : name.left(1) + name.mid(1).toLower();
}

}  // namespace settings
