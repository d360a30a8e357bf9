/*
 * Decides whether to show the rate prompt from two stored defaults: a save counter and a never-ask
 * flag. Rating sets the flag for good. Declining resets the counter, so the prompt waits another
 * kSavesBeforeAsking saves.
 */
#include "controls/KXSRateWindow.h"

#include "platform/foundation/UserDefaults.h"

namespace {
constexpr const char* kCountOfSavingsKey = "PictavoCountOfSavingsIntegerValue";
constexpr const char* kNeverShowReviewKey = "PictavoNeverShowReviewAppBoolValue";
} // namespace

bool KXSRateWindow::runWindowIfNeeded(const std::function<bool()>& runWindow) {
    auto& defaults = foundation::UserDefaults::standardUserDefaults();
    if (!runWindow || defaults.boolForKey(kNeverShowReviewKey) ||
        defaults.integerForKey(kCountOfSavingsKey) < kSavesBeforeAsking)
        return false;
    const bool rated = runWindow();
    if (rated)
        defaults.setBool(true, kNeverShowReviewKey);
    else
        defaults.setInteger(0, kCountOfSavingsKey);
    defaults.synchronize();
    return rated;
}
