#pragma once
// The real window on a fixture database, with a settings folder of its own,
// a fixed today and the error box replaced by a recorder.
#include "support/fixture_database.h"
#include "support/private_server.h"
#include "support/settings_folder.h"
#include "ui/form_orlimar.h"

#include <QDate>
#include <QStringList>

#include <memory>

struct RecordedError {
    QString title;
    QString message;
};

// With ORLIMAR_TEST_SERVER=1 in the environment the window reaches the
// fixture database through a private Firebird server (one per test process)
// instead of the embedded engine, and so do the fixture's own statements.
class WindowFixture {
public:
    // With the ERP schema, Cost_Tax "0" and no Halvern.ini.
    WindowFixture();
    // The server of this process in server mode, else nullptr.
    static testsupport::PrivateServer* server();
    testsupport::FixtureDatabase database;
    testsupport::SettingsFolder settings;
    QDate today{2008, 3, 31};
    std::vector<RecordedError> errors;

    ui::FormOrlimar& open(const QStringList& arguments = {});
    // Opens the window and types the key into the product box, running nothing.
    ui::FormOrlimar& openWithKey(const QString& key = QStringLiteral("A0001"));
    ui::FormOrlimar& window() { return *window_; }
    void close() { window_.reset(); }

private:
    std::unique_ptr<ui::FormOrlimar> window_;
};

// A window on an empty ERP database, for tests of the layout alone.
std::unique_ptr<ui::FormOrlimar> makeTestWindow();
