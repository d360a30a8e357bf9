#pragma once
// The text the program shows for a localization key, to compare with what a test sees. Header only.
#include "platform/services/KXSLocalization.h"

#include <string>

inline std::string localizedText(const char* key) {
    return services::KXSLocalization::localizedStringForKey(key, "");
}
