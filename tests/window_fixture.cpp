/*
 * Builds the real window for a test from options that point it at the fixture's own settings
 * folder. The clock and error box given to it call back into the fixture, so a changed date or
 * cleared error list reaches a window already open.
 */
#include "window_fixture.h"

#include "grids/data_grid.h"

#include <gtest/gtest.h>

#include <QLineEdit>

ui::FormOrlimar& WindowFixture::open(const QStringList& arguments) {
    ui::FormOrlimar& w = openBeforeShowing(arguments);
    w.lookUpStartProduct();  // what the window runs first once shown
    return w;
}

ui::FormOrlimar& WindowFixture::openBeforeShowing(const QStringList& arguments) {
    // The old window goes before the next is built, so references from an earlier open dangle from
    // here on.
    window_.reset();
    ui::FormOrlimar::Options options;
    options.settingsDir = settings.path();
    options.applicationTitle = QStringLiteral("Orlimar");
    options.arguments = arguments;
    options.clock = [this] { return today; };
    options.errorBox = [this](const QString& title, const QString& message) { errors.push_back({title, message}); };
    window_ = std::make_unique<ui::FormOrlimar>(options);
    return *window_;
}

ui::FormOrlimar& WindowFixture::openWithKey(const QString& key) {
    ui::FormOrlimar& w = open();
    w.Edit1->setText(key);
    return w;
}

void WindowFixture::reachThrough(testsupport::PrivateServer& server, const QString& extraConnectionKeys) {
    database.connectThrough(server.databaseUrl(database.path()), server.password());
    // Extra keys follow the password in the same section, so each needs its own line end.
    settings.writeFile(QStringLiteral("connections.ini"),
                       QStringLiteral("[Quenlo]\nDatabase=%1\nUser_Name=SYSDBA\nPassword=%2\n%3")
                           .arg(server.databaseUrl(database.path()), server.password(), extraConnectionKeys)
                           .toUtf8());
}

std::unique_ptr<ui::FormOrlimar> makeTestWindow() {
    // One database for every layout test of the run.
    static WindowFixture fixture;
    ui::FormOrlimar::Options options;
    options.settingsDir = fixture.settings.path();
    options.applicationTitle = QStringLiteral("Orlimar");
    options.clock = [] { return QDate(2008, 3, 31); };
    // Errors are dropped here, so a layout test cannot notice one.
    options.errorBox = [](const QString&, const QString&) {};
    return std::make_unique<ui::FormOrlimar>(options);
}

int columnTitled(const grids::DataGrid& grid, const char* title) {
    for (int c = 0; c < grid.columnCount(); ++c)
        if (grid.columnTitle(c) == QString::fromUtf8(title)) return c;
    // This failure does not stop the test; the caller carries on with -1.
    ADD_FAILURE() << "no column " << title;
    return -1;
}
