#pragma once
// The remark of a ledger line of classes 1 to 4: the supplier or customer of
// its document, "ID-NAME", "-" when the document has no master row.
#include "db/query.h"
#include "db/session.h"

#include <QHash>

namespace inquiries::ledger {

// One look-up per document and run: a document's lines all name the same
// supplier or customer, and the statement is prepared once.
class RemarkLookup {
public:
    explicit RemarkLookup(db::Session& session) : query_(session) {}
    QString remark(int movementClass, const QString& bill);

private:
    db::Query query_;
    QHash<QString, QString> cache_;
};

// The remarks of every class read in one statement, on the first line of
// classes 1 to 4 (one round trip to a far server). A number that does not
// bind as stored, or that the statement did not bring, is looked up on its own.
class RemarksByClass {
public:
    RemarksByClass(db::Session& session, const QString& key) : session_(session), key_(key), oneByOne_(session) {}
    QString remark(int movementClass, const QString& bill);

private:
    void read();
    db::Session& session_;
    QString key_;
    RemarkLookup oneByOne_;
    bool read_ = false;
    QHash<QString, QString> classes_[4];
};

// "=" ignores trailing blanks: texts that differ only there are one key.
QString withoutTrailingBlanks(QString text);

}  // namespace inquiries::ledger
