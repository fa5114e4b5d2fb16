#pragma once
// The real window on a fixture database, with a settings folder of its own,
// a fixed today and the error box replaced by a recorder.
#include "support/fixture_database.h"
#include "support/settings_folder.h"
#include "ui/form_orlimar.h"

#include <QDate>
#include <QStringList>

#include <memory>

struct RecordedError {
    QString title;
    QString message;
};

class WindowFixture {
public:
    // With the ERP schema, Cost_Tax "0" and no Halvern.ini.
    WindowFixture();
    testsupport::FixtureDatabase database;
    testsupport::SettingsFolder settings;
    QDate today{2008, 3, 31};
    std::vector<RecordedError> errors;

    ui::FormOrlimar& open(const QStringList& arguments = {});
    ui::FormOrlimar& window() { return *window_; }
    void close() { window_.reset(); }

private:
    std::unique_ptr<ui::FormOrlimar> window_;
};

// A window on an empty ERP database, for tests of the layout alone.
std::unique_ptr<ui::FormOrlimar> makeTestWindow();
