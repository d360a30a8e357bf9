/*
 * Asks before a save writes over a file that is already there, and runs `replace` at once when
 * nothing is at the path. The message and informative texts are localized templates whose "%@" is
 * replaced with the quoted file name and with the name of the folder that holds it. The sheet's
 * default button is Cancel and its alternate is Replace; `replace` runs only for Replace, and only
 * while the window still exists.
 */
#include "editor/ReplaceQuestion.h"

#include "platform/appkit/Alert.h"
#include "platform/services/KXSLocalization.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace {

std::string localized(const char* key) {
    return services::KXSLocalization::localizedStringForKey(key, "");
}

QString quoted(const QString& name) {
    return QChar(0x201C) + name + QChar(0x201D);
}

} // namespace

void ReplaceQuestion::askBeforeWriting(QWidget* window, const std::string& path,
                                       std::function<void()> replace) {
    const QFileInfo file(QString::fromStdString(path));
    // QFileInfo::exists follows links, so a link whose target is missing reports false; isSymLink
    // still counts such a link as something in the way.
    if (!file.exists() && !file.isSymLink()) {
        replace();
        return;
    }
    const std::string message = QString::fromStdString(localized("kStringReplaceFileAlertText"))
                                    .replace("%@", quoted(file.fileName()))
                                    .toStdString();
    const std::string informative = QString::fromStdString(localized("kStringReplaceFileAlertAdditionalText"))
                                        .replace("%@", quoted(file.absoluteDir().dirName()))
                                        .toStdString();
    // An empty third title gives the alert no third button.
    appkit::Alert::alertWithMessageText(message, localized("Cancel"), localized("Replace"), "", informative)
        .beginSheetModalForWindow(
            window, [guard = QPointer<QWidget>(window), replace = std::move(replace)](int code) {
                // Cancel, or a window that has gone away, leaves the file alone and runs nothing.
                if (guard && code == appkit::Alert::AlternateReturn) replace();
            });
}
