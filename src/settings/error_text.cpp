#include "settings/error_text.h"

#include <QFileInfo>

namespace settings {

QString errorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
    return message;
}

QString applicationTitle(const QString& executablePath) {
    const QString file = QFileInfo(executablePath).fileName();
    const QString name = file.left(file.indexOf(QLatin1Char('.')) < 0 ? file.size() : file.indexOf(QLatin1Char('.')));
    return name.isEmpty() ? name : name.left(1) + name.mid(1).toLower();
}

}  // namespace settings
