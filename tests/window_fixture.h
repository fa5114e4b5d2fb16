#pragma once
// The real window on a fixture database, with a settings folder of its own,
// a fixed today and the error box replaced by a recorder.
#include "catalogue_fixture.h"
#include "ui/form_orlimar.h"

#include <QDate>
#include <QStringList>

#include <memory>

struct RecordedError {
    QString title;
    QString message;
};

// In server mode the window reaches its database through the process's
// private server (see DatabaseFixture).
class WindowFixture : public DatabaseFixture {
public:
    std::vector<RecordedError> errors;

    // The window with its start-up done, the product's name looked up.
    ui::FormOrlimar& open(const QStringList& arguments = {});
    // The window as start-up leaves it before it shows: showing it runs the name look-up.
    ui::FormOrlimar& openBeforeShowing(const QStringList& arguments = {});
    // Opens the window and types the key into the product box, running nothing.
    ui::FormOrlimar& openWithKey(const QString& key = QStringLiteral("A0001"));
    ui::FormOrlimar& window() { return *window_; }
    // From now on the window and the fixture's own statements reach the
    // database through this server; extra keys join the connection entry
    // ("QueryTimeout=2\n").
    void reachThrough(testsupport::PrivateServer& server, const QString& extraConnectionKeys = {});
    void close() { window_.reset(); }

private:
    std::unique_ptr<ui::FormOrlimar> window_;
};

// A window on an empty ERP database, for tests of the layout alone.
std::unique_ptr<ui::FormOrlimar> makeTestWindow();

namespace grids {
class DataGrid;
}
// The grid's column shown under `title` (UTF-8); a test failure and -1 when none is.
int columnTitled(const grids::DataGrid& grid, const char* title);
