#pragma once
// The user's text for a key: the text of a known key, the key itself otherwise. One helper for
// widgets (QString) and for plain strings (alerts, menus built from std::string).
#include "platform/services/KXSLocalization.h"

#include <QString>
#include <string>

inline std::string localizedString(const std::string& key) {
    return services::KXSLocalization::localizedStringForKey(key, "");
}

inline QString localized(const QString& key) {
    if (key.isEmpty()) return key;
    return QString::fromStdString(localizedString(key.toStdString()));
}

inline QString localized(const char* key) {
    return QString::fromStdString(localizedString(key));
}
