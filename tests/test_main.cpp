// Every test runs with an application object, offscreen.
#include "db/embedded_engine.h"
#include "db/termination_signals.h"
#include "ui/inquiry_runner.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>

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
    if (ui::InquiryRunner::workersStillRunning() > 0) {
        db::closeEveryConnection(5000);
        const QDeadlineTimer deadline(10000);
        while (ui::InquiryRunner::workersStillRunning() > 0 && !deadline.hasExpired()) QThread::msleep(10);
        if (ui::InquiryRunner::workersStillRunning() > 0) {
            std::fflush(nullptr);
            ::_exit(failed);
        }
    }
    return failed;
}
