/*
 * Recognises an engine message about a refused folder by its English wording, both the failed
 * system call and the denied permission, and puts Chinese advice ahead of it.
 */
#include "settings/engine_folder_advice.h"

#include <QStringList>

namespace settings {

QString withEngineFolderAdvice(const QString& message) {
    if (!message.contains(QLatin1String("operating system directive")) ||
        !(message.contains(QLatin1String("Permission denied")) || message.contains(QLatin1String("Operation not permitted"))))
        return message;
    // The engine names the folder on the last line of its message.
    QString folder;
    for (const QString& line : message.split(QLatin1Char('\n'))) {
        // One leading dash is dropped, so "-/tmp/firebird" counts as a path. The last such line
        // wins; with none, the advice names no folder.
        const QString part = line.trimmed().remove(0, line.trimmed().startsWith(QLatin1Char('-')) ? 1 : 0);
        if (part.startsWith(QLatin1Char('/'))) folder = part;
    }
    const QString advice = QStringLiteral(
        "此使用者無法使用資料庫引擎的資料夾%1。請以此使用者身分開啟本程式，不要設定 FIREBIRD 或 FIREBIRD_LOCK，"
        "讓程式在使用者自己的資料夾中建立引擎的資料夾；若本程式說它自己的資料夾無法使用，請 IT 刪除或改正該資料夾。"
        "多位使用者要同時查詢同一個資料庫，請改經由 Firebird 伺服器連線。");
    return advice.arg(folder.isEmpty() ? QString() : QStringLiteral(" ") + folder + QStringLiteral(" ")) +
           QLatin1Char('\n') + message;
}

}  // namespace settings
