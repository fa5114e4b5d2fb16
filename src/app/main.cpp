// The window: started with the product key as its first argument.
#include "app/error_text.h"
#include "app/settings.h"
#include "db/connection_settings.h"
#include "db/embedded_engine.h"
#include "db/termination_signals.h"
#include "ui/form_orlimar.h"

#include <QApplication>
#include <QDir>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv) {
    db::shareEmbeddedDatabases();
    db::endOnTerminationSignals();
    QApplication application(argc, argv);
    const QString settingsDir = app::executableDir();

    const QString warning = db::looseConnectionsFileWarning(QDir(settingsDir).filePath(app::kConnectionsFile));
    if (!warning.isEmpty()) std::fprintf(stderr, "%s\n", warning.toLocal8Bit().constData());

    QStringList arguments = application.arguments();
    arguments.removeFirst();
    ui::FormOrlimar window({settingsDir, app::applicationTitle(QString::fromLocal8Bit(argv[0])), arguments,
                            app::systemClock(), {}});
    // Centred on the desktop when shown.
    if (const QScreen* screen = window.screen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    window.show();
    return application.exec();
}
