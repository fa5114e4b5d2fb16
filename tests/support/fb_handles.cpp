/*
 * Opens and creates Firebird databases for the tests and runs single statements in them.
 * Connection and transaction options are collected in parameter blocks by a Builder, whose bytes
 * are then passed to the provider or the attachment. Each function has its own Status, whose
 * wrapper turns a failed call into an FbException; nothing here catches it. What is opened goes
 * back to the caller as an owning handle, which ends it on destruction.
 */
#include "support/fb_handles.h"

#include <QFile>

namespace testsupport::fb {

using namespace Firebird;

IMaster* master() { return fb_get_master_interface(); }

// The buffer's size limits the message; a longer one is cut off.
std::string messageOf(const FbException& e) {
    char buffer[2048];
    master()->getUtilInterface()->formatStatus(buffer, sizeof buffer, e.getStatus());
    return buffer;
}

namespace {

// Owns one parameter block. Not copyable, since two copies would dispose of the same block. It
// must outlive the call that is given its buffer, as the bytes belong to it.
class Builder {
public:
    Builder(Status& status, unsigned kind)
        : p_(master()->getUtilInterface()->getXpbBuilder(status.get(), kind, nullptr, 0)) {}
    ~Builder() { p_->dispose(); }
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;
    IXpbBuilder* operator->() const { return p_; }
    IXpbBuilder* get() const { return p_; }

private:
    IXpbBuilder* p_;
};

void insertCommon(Status& status, Builder& dpb, const ConnectParams& params) {
    dpb->insertString(status.get(), isc_dpb_user_name, params.user.toUtf8().constData());
    // Left out altogether when unset, which is not the same as sending an empty password.
    if (params.password) dpb->insertString(status.get(), isc_dpb_password, params.password->toUtf8().constData());
    // Texts travel as the stored bytes: Big5 in, Big5 out.
    dpb->insertString(status.get(), isc_dpb_lc_ctype, "NONE");
    dpb->insertInt(status.get(), isc_dpb_sql_dialect, int(params.dialect));
}

}  // namespace

Attachment attach(const ConnectParams& params) {
    Status status;
    Builder dpb(status, IXpbBuilder::DPB);
    insertCommon(status, dpb, params);
    // Needed only for the call itself: the provider reference is released on return, while the
    // attachment lives on.
    Released<IProvider> provider(master()->getDispatcher());
    const QByteArray name = QFile::encodeName(params.database);
    return Attachment(provider->attachDatabase(status.get(), name.constData(), dpb->getBufferLength(status.get()),
                                               dpb->getBuffer(status.get())));
}

Attachment createDatabase(const QString& path, const DatabaseShape& shape) {
    Status status;
    Builder dpb(status, IXpbBuilder::DPB);
    ConnectParams params{path};
    params.dialect = shape.dialect;  // the dialect of the attachment that creates it is the database's
    insertCommon(status, dpb, params);
    dpb->insertInt(status.get(), isc_dpb_page_size, 8192);
    dpb->insertString(status.get(), isc_dpb_set_db_charset, shape.characterSet);
    // A test database need not survive a power cut; without a sync per commit
    // a fixture is built several times faster.
    dpb->insertInt(status.get(), isc_dpb_force_write, 0);
    Released<IProvider> provider(master()->getDispatcher());
    const QByteArray name = QFile::encodeName(path);
    return Attachment(provider->createDatabase(status.get(), name.constData(), dpb->getBufferLength(status.get()),
                                               dpb->getBuffer(status.get())));
}

Transaction startWriteTransaction(Attachment& attachment) {
    Status status;
    Builder tpb(status, IXpbBuilder::TPB);
    tpb->insertTag(status.get(), isc_tpb_write);
    // Snapshot isolation: the transaction sees the data as committed when it started.
    tpb->insertTag(status.get(), isc_tpb_concurrency);
    // A conflict should fail the test at once rather than hang it.
    tpb->insertTag(status.get(), isc_tpb_nowait);
    return Transaction(
        attachment->startTransaction(status.get(), tpb->getBufferLength(status.get()), tpb->getBuffer(status.get())));
}

void executeCommitted(Attachment& attachment, const QByteArray& sql, unsigned dialect) {
    Status status;
    Transaction transaction = startWriteTransaction(attachment);
    // The length is passed, so the text need not end in a null byte. The null pointers stand for
    // no parameters and no result, so this is not for queries that return rows.
    attachment->execute(status.get(), transaction.get(), unsigned(sql.size()), sql.constData(), dialect, nullptr, nullptr,
                        nullptr, nullptr);
    // Commits. If the statement throws before this, the handle's destructor rolls back instead.
    transaction.finish();
}

}  // namespace testsupport::fb
