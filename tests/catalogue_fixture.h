#pragma once
// A fixture database with a settings folder of its own, and the catalogue of
// inquiries run on it as the report runs it: no window. Inquiry behaviour is
// tested here; the window's tests test the window.
//
// With ORLIMAR_TEST_SERVER=1 in the environment the database is reached
// through a private Firebird server (one per test process) instead of the
// embedded engine, and so are the fixture's own statements.
#include "inquiries/catalogue.h"
#include "support/fixture_database.h"
#include "support/private_server.h"
#include "support/settings_folder.h"

#include "db/session.h"

#include <QDate>

#include <memory>
#include <optional>

// Replaces the till-line table by a view that takes minutes to read: any
// ledger of the database then runs until it is cancelled.
void makeTillLinesSlow(testsupport::FixtureDatabase& db);

// The cells of one column of what the catalogue shows, by its title.
QStringList column(const db::TextTable& shown, const char* title);

class DatabaseFixture {
public:
    // With the ERP schema, Cost_Tax "0" and no Halvern.ini.
    DatabaseFixture();
    // The server of this process in server mode, else nullptr.
    static testsupport::PrivateServer* server();
    testsupport::FixtureDatabase database;
    testsupport::SettingsFolder settings;
    QDate today{2008, 3, 31};
};

class CatalogueFixture : public DatabaseFixture {
public:
    // What the inquiry shows, under the flags of the settings folder as they
    // are now; throws what the run throws.
    std::vector<db::TextTable> run(const QString& inquiry, const QString& key = QStringLiteral("A0001"),
                                   const inquiries::Options& options = {});
    // The first (or only) table of a run.
    db::TextTable table(const QString& inquiry, const QString& key = QStringLiteral("A0001"),
                        const inquiries::Options& options = {});
    // The message of a run that fails; nullopt when it ran.
    std::optional<QString> failure(const QString& inquiry, const QString& key = QStringLiteral("A0001"),
                                   const inquiries::Options& options = {});
    // Runs into a table of the caller's, as the window keeps one across runs.
    void runInto(const QString& inquiry, db::ClientTable& table, const QString& key = QStringLiteral("A0001"));
    // One connection for the fixture's life, opened on first use.
    db::Session& session();

private:
    inquiries::Request request(const QString& key, const inquiries::Options& options);
    std::unique_ptr<db::Session> session_;
};
