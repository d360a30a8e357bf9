/*
 * Builds the name filters for the panels that open a photo from the image layer's readable types:
 * one entry for every readable extension, one per source type that has extensions, then a
 * catch-all. Each entry is a localized or display name followed by its patterns in parentheses.
 */
#include "editor/OpenPanelFilters.h"

#include "platform/imageio/TypeIdentifiers.h"
#include "platform/services/KXSLocalization.h"

namespace {

QString localized(const char* key) {
    return QString::fromStdString(services::KXSLocalization::localizedStringForKey(key, ""));
}

// Each extension is lowercased first, then given in both cases, so "JPG" or "jpg" both yield
// "*.jpg *.JPG", and the whole list becomes "(*.jpg *.JPG ...)".
QString patterns(const std::vector<std::string>& extensions) {
    QStringList list;
    for (const std::string& extension : extensions) {
        const QString lower = QString::fromStdString(extension).toLower();
        list << "*." + lower << "*." + lower.toUpper();
    }
    return "(" + list.join(' ') + ")";
}

} // namespace

QStringList OpenPanelFilters::nameFilters() {
    QStringList filters{localized("All images") + " " + patterns(imageio::readableExtensions())};
    for (const std::string& type : imageio::sourceTypeIdentifiers()) {
        const std::vector<std::string> extensions = imageio::extensionsForType(type);
        // Types without extensions are skipped, so no entry shows only "()".
        if (!extensions.empty())
            filters << QString::fromStdString(imageio::displayName(type)) + " " + patterns(extensions);
    }
    filters << localized("All files") + " (*)";
    return filters;
}
