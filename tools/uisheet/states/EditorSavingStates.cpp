// Saving as the user meets it: the question before writing over a photo reduced on opening, the
// wait while a photo is written, and the alert of a failed save.
#include "EditorHost.h"
#include "UiSheetRegistry.h"
#include "controls/ViewAlpha.h"
#include "editor/ReducedPhotoQuestion.h"
#include "editor/WaitDialog.h"
#include "platform/appkit/Alert.h"

#include <QMessageBox>

OPALENE_UISHEET_STATE("editor_reduced_photo_question", [](const QImage&) {
    return std::unique_ptr<QWidget>(
        ReducedPhotoQuestion::alert("/home/user/Pictures/IMG_0001.jpg", QSize(6000, 4000), QSize(4897, 3265))
            .makeMessageBox(nullptr));
});

// The wait as a long write shows it, over the editor with its photo: shown once the window has its
// size, as the content view has when a save starts.
OPALENE_UISHEET_STATE(
    "editor_save_wait", [](const QImage& photo) { return std::unique_ptr<QWidget>(editorHost(photo)); },
    [](QWidget& widget) {
        auto* wait =
            new WaitDialog(WaitDialog::saving("/home/user/Pictures/IMG_2041 holiday evening.heic"), &widget);
        wait->showInView(editorOf(widget).contentView());
        ViewAlpha::setAlpha(wait->view(), 1.0); // already faded in
    });

OPALENE_UISHEET_STATE("editor_save_failed", [](const QImage&) {
    const std::string text = RivorezIduvivViewController::saveFailureText(
        "/home/user/Pictures/IMG_2041 holiday evening.heic", "public.heic", "No space left on device");
    return std::unique_ptr<QWidget>(
        appkit::Alert::alertWithMessageText(text, "OK", "", "", "").makeMessageBox(nullptr));
});
