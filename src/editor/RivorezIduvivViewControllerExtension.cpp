// What the editor does differently inside the photo library's editing extension.
#include "editor/RivorezIduvivViewController.h"

#include "controls/KXButton.h"
#include "editor/browser/SelectPostProcessViewController.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/services/ExtensionBuild.h"

namespace {
constexpr const char* kCountOfSavingsKey = "PictavoCountOfSavingsIntegerValue";
constexpr const char* kNeverShowReviewKey = "PictavoNeverShowReviewAppBoolValue";
} // namespace

// Only a file actually written counts: a save that wrote nothing is no reason to ask for a review.
void RivorezIduvivViewController::countSaveInExtension() {
    if (!services::ExtensionBuild::isOn()) return;
    auto& defaults = foundation::UserDefaults::standardUserDefaults();
    if (defaults.boolForKey(kNeverShowReviewKey)) return;
    defaults.setInteger(defaults.integerForKey(kCountOfSavingsKey) + 1, kCountOfSavingsKey);
    defaults.synchronize();
}

void RivorezIduvivViewController::collapseStripInApplication() {
    if (services::ExtensionBuild::isOn()) return;
    _selectPostProcessViewController->hidePostProcessesButton()->hide();
    _selectPostProcessViewController->hidePostProcessesButtonClick();
}

// A strip shown again by a tool switch leaves the button unpushed: it is pushed then, not clicked,
// so that the strip does not collapse under a photo just opened.
void RivorezIduvivViewController::revealCollapsedStrip() {
    KXButton* button = _selectPostProcessViewController->hidePostProcessesButton();
    if (button->state() != 0) return;
    button->show();
    if (_selectPostProcessViewController->bottomContentViewHidden())
        _selectPostProcessViewController->hidePostProcessesButtonClick();
    else
        button->setState(1);
}
