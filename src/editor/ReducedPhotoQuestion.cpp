/*
 * Builds and shows the question asked before a quick save writes over a photo that was reduced on
 * opening. The texts are looked up by their English sentence, with %1 and %2 filled in afterwards;
 * the file name is shown in curly quotes and both sizes as width × height. answerFor maps the
 * alert's return code to an Answer, and ask shows the alert as a sheet and passes the mapped
 * answer on.
 */
#include "editor/ReducedPhotoQuestion.h"

#include "platform/services/KXSLocalization.h"

#include <QFileInfo>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace {

QString localizedText(const char* key) {
    return QString::fromStdString(services::KXSLocalization::localizedStringForKey(key, ""));
}

QString pixelSize(QSize size) {
    // For example, a width of 4000 and a height of 3000 give "4000 × 3000".
    return QString::number(size.width()) + QString(" \u00D7 ") + QString::number(size.height());
}

} // namespace

appkit::Alert ReducedPhotoQuestion::alert(const std::string& path, QSize original, QSize edited) {
    // Only the file name is shown, never its folder, wrapped in curly quotes.
    const QString name = QChar(0x201C) + QFileInfo(QString::fromStdString(path)).fileName() + QChar(0x201D);
    const QString message =
        localizedText("%1 was reduced for editing. Replace the original with the smaller picture?").arg(name);
    const QString informative =
        localizedText(
            "The original is %1 pixels; the edited picture is %2. Replacing it loses the original's "
            "full size for good. Save As… keeps the original and saves the edit as a new file.")
            .arg(pixelSize(original), pixelSize(edited));
    // The buttons in order are default (Save As), alternate (Replace) and other (Cancel), which
    // answerFor relies on.
    return appkit::Alert::alertWithMessageText(message.toStdString(), localizedText("Save As…").toStdString(),
                                               localizedText("Replace").toStdString(),
                                               localizedText("Cancel").toStdString(),
                                               informative.toStdString());
}

ReducedPhotoQuestion::Answer ReducedPhotoQuestion::answerFor(int returnCode) {
    switch (returnCode) {
    case appkit::Alert::DefaultReturn:
        return Answer::SaveAs;
    case appkit::Alert::AlternateReturn:
        return Answer::Replace;
    // Any other code, the third button's included, counts as Cancel.
    default:
        return Answer::Cancel;
    }
}

void ReducedPhotoQuestion::ask(QWidget* window, const std::string& path, QSize original, QSize edited,
                               std::function<void(Answer)> answered) {
    alert(path, original, edited)
        .beginSheetModalForWindow(
            window, [guard = QPointer<QWidget>(window), answered = std::move(answered)](int code) {
                // If the window was destroyed before the alert ended, or no callback was given,
                // nothing runs.
                if (guard && answered) answered(answerFor(code));
            });
}
