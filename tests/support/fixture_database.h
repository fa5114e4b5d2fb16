#pragma once
// A fresh database file opened by the embedded engine, for one test.
//
// No attachment stays open between calls: a private server (or the code under
// test) may open the same file while the fixture is idle, and the embedded
// engine and a server must never hold one file at the same time.
#include "support/temp_dir.h"

#include <QByteArray>
#include <QString>

namespace testsupport {

// The kinds of database shops run, all with the same tables.
enum class DatabaseKind {
    Dialect3,      // dialect 3, texts in character set NONE: what this project makes
    Dialect1,      // SET SQL DIALECT 1 (InterBase 5/6): DATE is a timestamp, NUMERIC(15,2) a double
    Big5Declared,  // DEFAULT CHARACTER SET BIG_5: CHAR(n) arrives as 2n bytes on a NONE connection
};

// The kind this test process makes by default: ORLIMAR_TEST_DATABASE=dialect1
// or big5-declared in the environment, else Dialect3.
DatabaseKind databaseKindOfThisRun();

class FixtureDatabase {
public:
    // With the ERP schema of demo/schema.sql, or empty for a test that brings
    // its own DDL; of the kind of this run.
    explicit FixtureDatabase(bool withErpSchema = true);
    FixtureDatabase(DatabaseKind kind, bool withErpSchema);
    ~FixtureDatabase();  // the file goes with its folder
    FixtureDatabase(const FixtureDatabase&) = delete;
    FixtureDatabase& operator=(const FixtureDatabase&) = delete;

    QString path() const;  // the .fdb file
    DatabaseKind kind() const { return kind_; }

    // One statement written as UTF-8 text and sent as Big5 bytes, committed at
    // once, in the database's dialect. Throws std::runtime_error with the
    // server's message.
    void exec(const QString& sql);
    // Statements separated by ";" (isql style, see splitSqlScript), each
    // committed at once, over one attachment.
    void execScript(const QString& script);
    // A statement sent exactly as given, e.g. to plant bytes that are not Big5.
    void execBytes(const QByteArray& sql);

    // From now on the fixture's own statements go to the file through a
    // server (url as the program would name it, SYSDBA with this password):
    // while the server holds the file an embedded attach is refused.
    void connectThrough(const QString& url, const QString& password);

    // demo/schema.sql of the source tree.
    static QString erpSchemaPath();

private:
    TempDir dir_;
    QString path_;
    DatabaseKind kind_;
    QString url_;  // empty: the embedded engine opens path_
    QString password_;
};

}  // namespace testsupport
