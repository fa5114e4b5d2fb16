#include "db/session.h"

#include "db/big5.h"
#include "db/connection_settings.h"
#include "db/database_file.h"
#include "db/embedded_engine.h"
#include "db/embedded_file_guard.h"
#include "db/error.h"
#include "db/firebird_api.h"
#include "db/prepared_statement.h"

#include <ibase.h>

#include <QElapsedTimer>
#include <QHash>

#include <exception>
#include <list>
#include <vector>

namespace db {

using namespace Firebird;

namespace {
// A handful of statements is all the window ever runs again and again.
constexpr int kStatementCacheSize = 64;
// Nobody waits for an address where nothing answers.
constexpr int kConnectTimeoutSeconds = 10;

// The SQL dialect of the database: 1 for one made by InterBase 5 and earlier
// tools (DATE is a timestamp, NUMERIC(15,2) a double), 3 otherwise.
unsigned databaseDialect(IAttachment* attachment) {
    fb::ThrowStatus st;
    const unsigned char items[] = {isc_info_db_sql_dialect, isc_info_end};
    unsigned char answer[32] = {};
    attachment->getInfo(&st, sizeof items, items, sizeof answer, answer);
    if (answer[0] != isc_info_db_sql_dialect) return 3;
    const int length = answer[1] | (answer[2] << 8);
    if (length < 1 || length > 4) return 3;
    unsigned dialect = 0;
    for (int i = length - 1; i >= 0; --i) dialect = (dialect << 8) | answer[3 + i];
    return dialect == 1 ? 1u : 3u;
}

// Milliseconds on a clock that only goes forward, shared by every thread.
qint64 monotonicMs() {
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// Whether a text column that names no character set is BIG_5.
bool declaresTextsInBig5(IAttachment* attachment, ITransaction* transaction, unsigned dialect) {
    fb::ThrowStatus st;
    const char sql[] = "SELECT 1 FROM RDB$DATABASE WHERE RDB$CHARACTER_SET_NAME = 'BIG_5'";
    fb::Ref<IResultSet> rows(
        attachment->openCursor(&st, transaction, 0, sql, dialect, nullptr, nullptr, nullptr, nullptr, 0));
    fb::Ref<IMessageMetadata> metadata(rows->getMetadata(&st));
    std::vector<unsigned char> buffer(metadata->getMessageLength(&st));
    const bool found = rows->fetchNext(&st, buffer.data()) == IStatus::RESULT_OK;
    rows->close(&st);
    rows.take();
    return found;
}
}  // namespace

struct Session::Impl {
    fb::Ref<IAttachment> attachment;
    fb::Ref<ITransaction> transaction;
    // Statements are prepared in the database's own dialect, so that they
    // mean what they mean to the database's own tools (DATE, division,
    // double quotes); the program's SQL runs alike in both.
    unsigned dialect = 3;
    bool big5Declared = false;
    EmbeddedFileGuard sharing;  // an embedded file: no other lock folder's process on it
    // Most recently used first.
    std::list<std::pair<QString, std::shared_ptr<PreparedStatement>>> statements;
    // What ended this run (the connection lost, the statement cancelled),
    // thrown again at whatever asks for the connection in the same run.
    std::exception_ptr stopped;
    bool abandoned = false;
};

Session::Session(QString connectionsFile) : connectionsFile_(std::move(connectionsFile)), d_(new Impl) {}

Session::~Session() { disconnect(); }

bool Session::isConnected() const { return bool(d_->attachment); }

void Session::disconnect() {
    d_->statements.clear();
    ++generation_;
    // A read-only transaction has nothing to keep; a dead connection refuses both calls.
    if (d_->transaction) {
        try {
            fb::ThrowStatus st;
            d_->transaction->rollback(&st);
            d_->transaction.take();
        } catch (const FbException&) {
        }
        d_->transaction.reset();
    }
    if (d_->attachment) {
        fb::Ref<IAttachment> attachment;
        {
            std::lock_guard lock(attachmentMutex_);
            attachment = std::move(d_->attachment);
        }
        try {
            fb::ThrowStatus st;
            attachment->detach(&st);
            attachment.take();
        } catch (const FbException&) {
        }
        attachment.reset();
    }
    d_->sharing = EmbeddedFileGuard();
}

void Session::beginRun() {
    if (!d_->abandoned) d_->stopped = nullptr;
    lastAnswerMs_ = monotonicMs();
    running_ = true;
}

void Session::endRun() { running_ = false; }

void Session::noteAnswer() { lastAnswerMs_ = monotonicMs(); }

double Session::secondsWithoutAnswer() const {
    if (!running_) return 0;
    return double(monotonicMs() - lastAnswerMs_) / 1000.0;
}

bool Session::ping() {
    if (!d_->attachment || d_->abandoned) return false;
    try {
        fb::ThrowStatus st;
        d_->attachment->ping(&st);
        noteAnswer();
        return true;
    } catch (const FbException&) {
        disconnect();
        return false;
    }
}

void Session::cancel() {
    std::lock_guard lock(attachmentMutex_);
    if (!d_->attachment) return;
    try {
        fb::ThrowStatus st;
        d_->attachment->cancelOperation(&st, fb_cancel_raise);
    } catch (const FbException&) {
        // Nothing running, or the connection is gone: the run ends by itself.
    }
}

QString Session::serverName() const {
    try {
        return ConnectionSettings::load(connectionsFile_).server();
    } catch (const Error&) {
        return QString();
    }
}

void Session::abandon() {
    d_->abandoned = true;
}

void Session::throwIfStopped() const {
    if (d_->stopped) std::rethrow_exception(d_->stopped);
    if (d_->abandoned) throw ConnectionLost(QStringLiteral("connection abandoned"));
}

void Session::connect() {
    const ConnectionSettings s = ConnectionSettings::load(connectionsFile_);
    if (s.embedded()) {
        if (const QString refused = embeddedEngineRefusal(); !refused.isEmpty()) throw Error(refused);
        checkDatabaseFile(s.database);
        d_->sharing = EmbeddedFileGuard::acquire(s.database, EmbeddedFileGuard::engineLockFolder());
    }
    try {
        fb::ThrowStatus st;
        fb::Ref<IXpbBuilder> dpb(fb::util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0));
        dpb->insertString(&st, isc_dpb_user_name, s.user.toUtf8().constData());
        if (!s.password.isEmpty()) dpb->insertString(&st, isc_dpb_password, s.password.toUtf8().constData());
        if (!s.role.isEmpty()) dpb->insertString(&st, isc_dpb_sql_role_name, s.role.toUtf8().constData());
        dpb->insertString(&st, isc_dpb_lc_ctype, "NONE");  // texts travel as the stored Big5 bytes
        dpb->insertInt(&st, isc_dpb_sql_dialect, s.dialect);
        dpb->insertInt(&st, isc_dpb_connect_timeout, kConnectTimeoutSeconds);
        fb::Ref<IProvider> provider(fb::master()->getDispatcher());
        const QByteArray path = toBig5(s.database);
        fb::Ref<IAttachment> attachment(provider->attachDatabase(
            &st, path.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st)));
        {
            std::lock_guard lock(attachmentMutex_);
            d_->attachment = std::move(attachment);
        }
        noteAnswer();
        d_->dialect = databaseDialect(d_->attachment.get());

        // Read only, read committed: every statement sees what is committed now.
        fb::Ref<IXpbBuilder> tpb(fb::util()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0));
        tpb->insertTag(&st, isc_tpb_read);
        tpb->insertTag(&st, isc_tpb_read_committed);
        tpb->insertTag(&st, isc_tpb_rec_version);
        tpb->insertTag(&st, isc_tpb_wait);
        d_->transaction = fb::Ref<ITransaction>(
            d_->attachment->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st)));
        d_->big5Declared = declaresTextsInBig5(d_->attachment.get(), d_->transaction.get(), d_->dialect);
        ++generation_;
    } catch (const FbException& e) {
        const QString message = fb::messageOf(e.getStatus());
        EngineStatus status = fb::engineStatusOf(e.getStatus());
        status.connecting = true;
        disconnect();
        throw DatabaseError(message, std::move(status));
    }
    noteAnswer();
}

IAttachment* Session::attachment() {
    throwIfStopped();
    if (!d_->attachment) connect();
    return d_->attachment.get();
}

bool Session::textsDeclaredInBig5() {
    throwIfStopped();
    if (!d_->attachment) connect();
    return d_->big5Declared;
}

unsigned Session::dialect() {
    throwIfStopped();
    if (!d_->attachment) connect();
    return d_->dialect;
}

ITransaction* Session::transaction() {
    throwIfStopped();
    if (!d_->attachment) connect();
    return d_->transaction.get();
}

std::shared_ptr<PreparedStatement> Session::prepare(const QString& sql) {
    throwIfStopped();
    for (auto it = d_->statements.begin(); it != d_->statements.end(); ++it) {
        if (it->first == sql && !it->second->busy()) {
            d_->statements.splice(d_->statements.begin(), d_->statements, it);
            return it->second;
        }
    }
    IAttachment* att = attachment();
    try {
        fb::ThrowStatus st;
        const QByteArray text = toBig5(sql);
        fb::Ref<IStatement> statement(att->prepare(&st, transaction(), unsigned(text.size()), text.constData(), d_->dialect,
                                                   IStatement::PREPARE_PREFETCH_METADATA));
        fb::Ref<IMessageMetadata> input(statement->getInputMetadata(&st));
        fb::Ref<IMessageMetadata> output(statement->getOutputMetadata(&st));
        auto prepared = std::make_shared<PreparedStatement>(std::move(statement), std::move(input),
                                                            std::move(output), generation_);
        noteAnswer();
        d_->statements.emplace_front(sql, prepared);
        if (int(d_->statements.size()) > kStatementCacheSize) d_->statements.pop_back();
        return prepared;
    } catch (const FbException& e) {
        raise(e);
    }
}

void Session::raise(const FbException& e) {
    const QString message = fb::messageOf(e.getStatus());
    EngineStatus status = fb::engineStatusOf(e.getStatus());
    if (fb::isConnectionLost(status)) {
        disconnect();
        d_->stopped = std::make_exception_ptr(ConnectionLost(message, status));
        throw ConnectionLost(message, std::move(status));
    }
    // A cancelled run ends there: no fallback runs its statements again.
    if (status.has(isc_cancelled)) d_->stopped = std::make_exception_ptr(DatabaseError(message, status));
    throw DatabaseError(message, std::move(status));
}

}  // namespace db
