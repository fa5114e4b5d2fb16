#include "support/fixture_database.h"

#include "db/big5.h"
#include "support/fb_handles.h"
#include "support/sql_script.h"

#include <QFile>

#include <stdexcept>

namespace testsupport {
namespace {

fb::ConnectParams connectParams(const QString& path, const QString& url, const QString& password) {
    if (url.isEmpty()) return {path};
    return {url, QStringLiteral("SYSDBA"), password};
}

}  // namespace

FixtureDatabase::FixtureDatabase(bool withErpSchema) : path_(dir_.file(QStringLiteral("erp.fdb"))) {
    fb::translated([&] { fb::createDatabase(path_).finish(); });
    if (!withErpSchema) return;
    QFile schema(erpSchemaPath());
    if (!schema.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + erpSchemaPath().toStdString() + ": " +
                                 schema.errorString().toStdString());
    execScript(QString::fromUtf8(schema.readAll()));
}

FixtureDatabase::~FixtureDatabase() = default;

QString FixtureDatabase::path() const { return path_; }

QString FixtureDatabase::erpSchemaPath() { return QStringLiteral(ORLIMAR_SOURCE_DIR "/demo/schema.sql"); }

void FixtureDatabase::connectThrough(const QString& url, const QString& password) {
    url_ = url;
    password_ = password;
}

void FixtureDatabase::exec(const QString& sql) { execBytes(db::toBig5(sql)); }

void FixtureDatabase::execBytes(const QByteArray& sql) {
    fb::translated([&] {
        fb::Attachment attachment = fb::attach(connectParams(path_, url_, password_));
        fb::executeCommitted(attachment, sql);
        attachment.finish();
    });
}

void FixtureDatabase::execScript(const QString& script) {
    const QStringList statements = splitSqlScript(script);
    fb::Attachment attachment = fb::translated([&] { return fb::attach(connectParams(path_, url_, password_)); });
    for (const QString& statement : statements) {
        try {
            fb::executeCommitted(attachment, db::toBig5(statement));
        } catch (const Firebird::FbException& e) {
            throw std::runtime_error(fb::messageOf(e) + "\nin statement:\n" + statement.toStdString());
        }
    }
    fb::translated([&] { attachment.finish(); });
}

}  // namespace testsupport
