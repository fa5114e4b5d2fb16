// The window: started with the product key as its first argument.
#include "settings/error_text.h"
#include "settings/settings.h"
#include "db/embedded_engine.h"
#include "db/termination_signals.h"
#include "ui/form_orlimar.h"
#include "ui/inquiry_runner.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QScreen>

#include <cstdio>

#include <unistd.h>

int main(int argc, char** argv) {
    const db::EngineFolders engine = db::shareEmbeddedDatabases();
    db::endOnTerminationSignals();
    QApplication application(argc, argv);
    // Qt's own words (file dialogs, the edit boxes' menus, message box
    // buttons) in Traditional Chinese like the rest of the window.
    QTranslator qtWords;
    if (qtWords.load(QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan), QStringLiteral("qtbase"),
                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        application.installTranslator(&qtWords);
    const QString settingsDir = settings::settingsDir();

    QStringList arguments = application.arguments();
    arguments.removeFirst();
    ui::FormOrlimar window({settingsDir, settings::applicationTitle(QString::fromLocal8Bit(argv[0])), arguments,
                            settings::systemClock(), {}, QStringList{engine.notice}});
    // Centred on the desktop when shown.
    if (const QScreen* screen = window.screen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    window.show();
    const int code = application.exec();
    // A run given up on a silent server may still wait in its thread: the
    // window is gone, its connection is closed first (other windows on the
    // same embedded file share the engine's tables with it), and a thread
    // that still will not end is not waited for on the way out.
    if (window.runner().leftRunsBehind()) {
        window.hide();
        if (!ui::InquiryRunner::endWorkersForExit(3000, 2000)) {
            std::fflush(nullptr);
            ::_exit(code);
        }
    }
    return code;
}
