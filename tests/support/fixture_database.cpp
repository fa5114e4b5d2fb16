/*
 * Makes a Firebird database file in a temporary folder for each fixture and runs SQL on it. The
 * kind fixes the dialect and default character set at creation, and its dialect goes with each
 * later connection and statement. A fixture with the ERP schema copies a template built when its
 * kind is first asked for, while one without it creates an empty file. Statements run through the
 * embedded engine until connectThrough() stores a url, and from then on the same calls attach to
 * that server.
 */
#include "support/fixture_database.h"

#include "db/big5.h"
#include "support/fb_handles.h"
#include "support/sql_script.h"

#include <QFile>

#include <map>
#include <memory>
#include <stdexcept>

namespace testsupport {
namespace {

fb::DatabaseShape shapeOf(DatabaseKind kind) {
    switch (kind) {
    case DatabaseKind::Dialect3: return {3, "NONE"};
    case DatabaseKind::Dialect1: return {1, "NONE"};
    case DatabaseKind::Big5Declared: return {3, "BIG_5"};
    }
    // Reached only by a value outside the enum: a new kind needs a case of its own above.
    return {};
}

fb::ConnectParams connectParams(const QString& path, DatabaseKind kind, const QString& url, const QString& password) {
    fb::ConnectParams params{path};
    // With a url the path is not used at all, so the url must name the database file itself.
    if (!url.isEmpty()) params = {url, QStringLiteral("SYSDBA"), password};
    // Set last, because the assignment above replaces the whole struct, dialect included.
    params.dialect = shapeOf(kind).dialect;
    return params;
}

void runScript(const QString& path, DatabaseKind kind, const QString& url, const QString& password,
               const QString& script) {
    const QStringList statements = splitSqlScript(script);
    const fb::ConnectParams params = connectParams(path, kind, url, password);
    fb::Attachment attachment = fb::translated([&] { return fb::attach(params); });
    for (const QString& statement : statements) {
        try {
            fb::executeCommitted(attachment, db::toBig5(statement), params.dialect);
        } catch (const Firebird::FbException& e) {
            // The server's message alone does not tell which of a script's many statements failed,
            // so the text goes with it.
            throw std::runtime_error(fb::messageOf(e) + "\nin statement:\n" + statement.toStdString());
        }
    }
    fb::translated([&] { attachment.finish(); });
}

QString erpSchema() {
    QFile schema(FixtureDatabase::erpSchemaPath());
    if (!schema.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + FixtureDatabase::erpSchemaPath().toStdString() + ": " +
                                 schema.errorString().toStdString());
    return QString::fromUtf8(schema.readAll());
}

// Making the ERP schema costs some 40 DDL statements; each kind's schema is
// made once per test process and every fixture gets a copy of the file.
class SchemaTemplates {
public:
    QString pathFor(DatabaseKind kind) {
        auto it = paths_.find(kind);
        if (it != paths_.end()) return it->second;
        const QString path = dir_.file(QStringLiteral("erp-%1.fdb").arg(int(kind)));
        fb::translated([&] { fb::createDatabase(path, shapeOf(kind)).finish(); });
        // The empty url sends the script through the embedded engine, whatever server a fixture
        // may use later.
        runScript(path, kind, {}, {}, erpSchema());
        // Entered only once the script has run to its end, so a throw above leaves no half-made
        // template to copy from.
        return paths_.emplace(kind, path).first->second;
    }

private:
    TempDir dir_;
    std::map<DatabaseKind, QString> paths_;
};

SchemaTemplates& schemaTemplates() {
    static SchemaTemplates templates;
    return templates;
}

}  // namespace

DatabaseKind databaseKindOfThisRun() {
    const QByteArray kind = qgetenv("ORLIMAR_TEST_DATABASE");
    if (kind == "dialect1") return DatabaseKind::Dialect1;
    if (kind == "big5-declared") return DatabaseKind::Big5Declared;
    // Unset and empty both mean Dialect3; a misspelt kind throws instead of quietly testing the
    // default one.
    if (!kind.isEmpty() && kind != "dialect3")
        throw std::runtime_error("ORLIMAR_TEST_DATABASE must be dialect3, dialect1 or big5-declared, not " +
                                 kind.toStdString());
    return DatabaseKind::Dialect3;
}

FixtureDatabase::FixtureDatabase(bool withErpSchema) : FixtureDatabase(databaseKindOfThisRun(), withErpSchema) {}

// path_ is built from dir_, so dir_ must stay declared before it in the class.
FixtureDatabase::FixtureDatabase(DatabaseKind kind, bool withErpSchema)
    : path_(dir_.file(QStringLiteral("erp.fdb"))), kind_(kind) {
    if (!withErpSchema) {
        fb::translated([&] { fb::createDatabase(path_, shapeOf(kind)).finish(); });
        return;
    }
    const QString from = schemaTemplates().pathFor(kind);
    // The template is complete on disk here, since runScript() detached from it before pathFor()
    // returned.
    if (!QFile::copy(from, path_)) throw std::runtime_error("cannot copy " + from.toStdString() + " to " + path_.toStdString());
}

FixtureDatabase::~FixtureDatabase() = default;

QString FixtureDatabase::path() const { return path_; }

QString FixtureDatabase::erpSchemaPath() { return QStringLiteral(ORLIMAR_SOURCE_DIR "/demo/schema.sql"); }

// Connects to nothing yet: a wrong url or password shows at the next statement.
void FixtureDatabase::connectThrough(const QString& url, const QString& password) {
    url_ = url;
    password_ = password;
}

void FixtureDatabase::exec(const QString& sql) { execBytes(db::toBig5(sql)); }

void FixtureDatabase::execBytes(const QByteArray& sql) {
    fb::translated([&] {
        const fb::ConnectParams params = connectParams(path_, kind_, url_, password_);
        fb::Attachment attachment = fb::attach(params);
        fb::executeCommitted(attachment, sql, params.dialect);
        attachment.finish();
    });
}

void FixtureDatabase::execScript(const QString& script) { runScript(path_, kind_, url_, password_, script); }

}  // namespace testsupport
