// Alerts as the editor asks its questions: one button, two, and three with informative text.
#include "UiSheetRegistry.h"
#include "platform/appkit/Alert.h"

#include <QMessageBox>

namespace {

std::unique_ptr<QWidget> alertBox(const appkit::Alert& alert) {
    return std::unique_ptr<QWidget>(alert.makeMessageBox(nullptr));
}

} // namespace

OPALENE_UISHEET_STATE("alert_one_button", [](const QImage&) {
    return alertBox(appkit::Alert::alertWithMessageText("Image cannot be saved", "OK", "", "", ""));
});

// A file that failed: the name in quotes over the reason, as the editor gives them.
OPALENE_UISHEET_STATE("alert_file_and_reason", [](const QImage&) {
    return alertBox(appkit::Alert::alertWithMessageText("Image cannot be saved", "OK", "", "",
                                                        "\u201C"
                                                        "IMG_2041 holiday evening.png"
                                                        "\u201D\nNo space left on device"));
});

OPALENE_UISHEET_STATE("alert_yes_no", [](const QImage&) {
    return alertBox(appkit::Alert::alertWithMessageText("Apply Transform Changes?", "Yes", "No", "", ""));
});

OPALENE_UISHEET_STATE("alert_three_buttons", [](const QImage&) {
    return alertBox(appkit::Alert::alertWithMessageText("Do you want to save the changes made to the photo?",
                                                        "Save", "Cancel", "Don't Save",
                                                        "Your changes will be lost if you don't save them."));
});
