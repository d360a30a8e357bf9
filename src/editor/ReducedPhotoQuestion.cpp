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
    return QString::number(size.width()) + QString(" \u00D7 ") + QString::number(size.height());
}

} // namespace

appkit::Alert ReducedPhotoQuestion::alert(const std::string& path, QSize original, QSize edited) {
    const QString name = QChar(0x201C) + QFileInfo(QString::fromStdString(path)).fileName() + QChar(0x201D);
    const QString message = localizedText("Replace the %1 original %2 with the %3 edited picture?")
                                .arg(pixelSize(original), name, pixelSize(edited));
    const QString informative =
        localizedText("The photo was reduced to %1 for editing. Replacing its file loses the %2 original "
                      "for good; Save As… keeps it and saves the edit as a new file.")
            .arg(pixelSize(edited), pixelSize(original));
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
    default:
        return Answer::Cancel;
    }
}

void ReducedPhotoQuestion::ask(QWidget* window, const std::string& path, QSize original, QSize edited,
                               std::function<void(Answer)> answered) {
    alert(path, original, edited)
        .beginSheetModalForWindow(
            window, [guard = QPointer<QWidget>(window), answered = std::move(answered)](int code) {
                if (guard && answered) answered(answerFor(code));
            });
}
