// The real window, started as a clerk's program starts, that says what it
// shows: for tests that run the window as another user in a child process.
// Usage: window_probe SETTINGS_DIR PRODUCT [--hold] [--grab FILE.png]
// Prints the engine's folders, the cost-control flag, the summary tab's state,
// the strip, the name box and every error box; --hold keeps the connection
// open until standard input closes.
#include "db/embedded_engine.h"
#include "db/termination_signals.h"
#include "ui/form_orlimar.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTabWidget>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv) {
    const db::EngineFolders engine = db::shareEmbeddedDatabases();
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() < 3) return 2;
    QTextStream out(stdout);
    auto say = [&out](const QString& key, const QString& value) {
        out << key << ": " << value << '\n';
        out.flush();
    };
    say(QStringLiteral("FIREBIRD"), qEnvironmentVariable("FIREBIRD"));
    say(QStringLiteral("FIREBIRD_LOCK"), qEnvironmentVariable("FIREBIRD_LOCK"));
    ui::FormOrlimar window({args[1], QStringLiteral("Orlimar"), {args[2]}, {}, [&say](const QString&, const QString& message) {
                                say(QStringLiteral("error"), QString(message).replace(QLatin1Char('\n'), QLatin1Char(' ')));
                            },
                            QStringList{engine.notice}});
    window.resize(900, 600);
    window.show();
    window.lookUpStartProduct();  // what the shown window runs first
    say(QStringLiteral("cost"), QString::number(window.flags().costControl));
    say(QStringLiteral("summary"), window.TabSheet5->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"));
    say(QStringLiteral("strip"), window.StatusLabel->text());
    say(QStringLiteral("name"), window.Edit2->text());
    const qsizetype grab = args.indexOf(QStringLiteral("--grab"));
    if (grab > 0 && grab + 1 < args.size()) window.grab().save(args[grab + 1]);
    if (args.contains(QStringLiteral("--hold"))) {
        say(QStringLiteral("holding"), QStringLiteral("yes"));
        while (std::getchar() != EOF) {
        }
    }
    return 0;
}
