/*
 * Reads the "k_Preview_Quality" user default, first storing "High" when it is absent, and sets the
 * effects' preview quality to 0, 1 or 2 to match; answers whether the level changed.
 */
#include "engine/PostProcessesManagerDelegate.h"

#include "engine/PostProcess.h"
#include "platform/foundation/UserDefaults.h"

#include <optional>
#include <string>

bool validatePreviewQualityParametr() {
    foundation::UserDefaults& defaults = foundation::UserDefaults::standardUserDefaults();
    std::optional<std::string> quality = defaults.stringForKey("k_Preview_Quality");
    if (!defaults.objectForKey("k_Preview_Quality")) {
        defaults.setObject("High", "k_Preview_Quality");
        quality = "High";
    }
    const int32_t before = PostProcess::previewQuality();
    int32_t after = before;
    // Any other text, or a stored value that is not a string, keeps the current level and answers
    // false.
    if (quality == "Low")
        after = 0;
    else if (quality == "Normal")
        after = 1;
    else if (quality == "High")
        after = 2;
    PostProcess::setPreviewQuality(after);
    return after != before;
}
