// The window: started with the product key as its first argument.
#include "settings/error_text.h"
#include "settings/settings.h"
#include "db/connection_settings.h"
#include "ui/form_orlimar.h"

#include <QApplication>
#include <QDir>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QString settingsDir = settings::executableDir();

    const QString warning = db::looseConnectionsFileWarning(QDir(settingsDir).filePath(settings::kConnectionsFile));
    if (!warning.isEmpty()) std::fprintf(stderr, "%s\n", warning.toLocal8Bit().constData());

    QStringList arguments = application.arguments();
    arguments.removeFirst();
    ui::FormOrlimar window({settingsDir, settings::applicationTitle(QString::fromLocal8Bit(argv[0])), arguments,
                            settings::systemClock(), {}});
    // Centred on the desktop when shown.
    if (const QScreen* screen = window.screen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    window.show();
    return application.exec();
}
