// Every test runs with an application object, offscreen.
#include "db/embedded_engine.h"
#include "ui/inquiry_runner.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>

#include <unistd.h>

int main(int argc, char** argv) {
    db::shareEmbeddedDatabases();  // as the programs under test do
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    // A run a test gave up may still work in its thread, with what the
    // process's static objects hold: its connection is closed, and it must
    // end before they go.
    if (!ui::InquiryRunner::endWorkersForExit(5000, 10000)) {
        std::fflush(nullptr);
        ::_exit(failed);
    }
    return failed;
}
