/*
 * Reads the strip-autohide choice from the user defaults and, before an apply's render, presses
 * the hide-previews button and collapses the strip when the choice is on.
 */
#include "editor/browser/StripAutohide.h"

#include "controls/KXButton.h"
#include "editor/browser/SelectPostProcessViewController.h"
#include "platform/foundation/UserDefaults.h"

bool StripAutohide::isOn() {
    return foundation::UserDefaults::standardUserDefaults().boolForKey(kKey);
}

double StripAutohide::prepareApply(SelectPostProcessViewController& browser, bool& stripHiddenForApply) {
    browser.hidePostProcessesButton()->setState(1);
    if (isOn()) {
        browser.hidePostProcessesButtonClick();
        stripHiddenForApply = true;
    }
    // A flag already set by an earlier apply still gets the delay, even with the choice now off.
    return stripHiddenForApply ? kRenderDelay : 0;
}
