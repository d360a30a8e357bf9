#pragma once
// What the desktop the program runs on offers, as the interface asks it.
#include "platform/services/KXServiceUtils.h"

namespace services {

// Windows have a full screen of their own and scrollers are drawn over the content: the top bar
// offers full screen instead of quick compare, the painter's scrollers overlap its canvas, and the
// splash screen's recent file opens without the save question (nothing is open to save).
inline bool desktopHasFullScreenAndOverlayScrollers() {
    return KXServiceUtils::currentVersionCompare("10.7.0") == 1;
}

} // namespace services
