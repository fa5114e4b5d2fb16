#include "settings/error_text.h"

#include "settings/engine_folder_advice.h"

#include <QFileInfo>

namespace settings {

QString errorBoxText(const QString& given) {
    const QString message = withEngineFolderAdvice(given);
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
    return message;
}

QString applicationTitle(const QString& executablePath) {
    const QString file = QFileInfo(executablePath).fileName();
    const QString name = file.left(file.indexOf(QLatin1Char('.')) < 0 ? file.size() : file.indexOf(QLatin1Char('.')));
    return name.isEmpty() ? name : name.left(1) + name.mid(1).toLower();
}

}  // namespace settings
