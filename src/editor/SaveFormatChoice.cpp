/*
 * Builds the save panel's name filters from the offered types and turns the panel's answer, a
 * typed path and a chosen filter, into the path and type a save writes. The constructor fills
 * _types and _filters in step, so one index joins a type to its filter, and both lookups rely on
 * that. targetFor maps the filter back to a type, falling back to the start type, and
 * targetForType then decides whether the typed extension stands or the chosen type's extension is
 * added.
 */
#include "editor/SaveFormatChoice.h"

#include "platform/imageio/TypeIdentifiers.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// The writable type an extension names, else empty.
std::string writableTypeOf(const QString& suffix) {
    // No suffix means no type, so a bare name always gets the chosen type's extension.
    if (suffix.isEmpty()) return {};
    const std::string type = imageio::typeForExtension(suffix.toLower().toStdString());
    const auto& writable = imageio::destinationTypeIdentifiers();
    // A suffix whose type is known but not in the writable list also yields empty, so such a name
    // gets the chosen extension added rather than keeping its own.
    return std::find(writable.begin(), writable.end(), type) != writable.end() ? type : std::string();
}

QString firstExtension(const std::string& type) {
    const std::vector<std::string> extensions = imageio::extensionsForType(type);
    // Only the first listed extension is ever added; a type with none gives an empty string, which
    // callers take as "leave the name as typed".
    return extensions.empty() ? QString() : QString::fromStdString(extensions.front());
}

} // namespace

SaveFormatChoice::SaveFormatChoice(const std::vector<std::string>& offered, std::string startType)
    : _startType(std::move(startType)) {
    for (const std::string& type : offered) {
        const std::vector<std::string> extensions = imageio::extensionsForType(type);
        // Skipped before anything is pushed, so _types and _filters stay the same length with
        // matching indexes.
        if (extensions.empty()) continue;
        QStringList patterns;
        for (const std::string& extension : extensions)
            patterns << "*." + QString::fromStdString(extension);
        _types.push_back(type);
        _filters << QString::fromStdString(imageio::displayName(type)) + " (" + patterns.join(' ') + ")";
    }
}

QString SaveFormatChoice::nameFilterForType(const std::string& type) const {
    const auto it = std::find(_types.begin(), _types.end(), type);
    // The filter sits at the same index as its type in _types.
    return it == _types.end() ? QString() : _filters[int(it - _types.begin())];
}

std::string SaveFormatChoice::typeForNameFilter(const QString& filter) const {
    const int index = int(_filters.indexOf(filter));
    // Any string not among the filters, the empty one included, maps to the start type.
    return index < 0 ? _startType : _types[size_t(index)];
}

QString SaveFormatChoice::proposedName(const QString& baseName) const {
    const QString extension = firstExtension(_startType);
    return extension.isEmpty() ? baseName : baseName + "." + extension;
}

SaveFormatChoice::Target SaveFormatChoice::targetFor(const std::string& typedPath,
                                                     const QString& chosenFilter) const {
    return targetForType(typedPath, typeForNameFilter(chosenFilter));
}

SaveFormatChoice::Target SaveFormatChoice::targetForType(const std::string& typedPath,
                                                         const std::string& chosenType) {
    const QString suffix = QFileInfo(QString::fromStdString(typedPath)).suffix();
    const std::string typed = writableTypeOf(suffix);
    // The typed path is returned unchanged, and its own format is the one written.
    if (!typed.empty()) return {typedPath, typed};
    const QString extension = firstExtension(chosenType);
    // With no extension to add, the path stays as typed and the chosen type is still written.
    if (extension.isEmpty()) return {typedPath, chosenType};
    // "name." ends in the dot the extension needs.
    const bool dotted = !typedPath.empty() && typedPath.back() == '.';
    // If the chosen type's first extension is "png", "photo" becomes "photo.png" and "photo."
    // becomes "photo.png" too, with no doubled dot.
    return {typedPath + (dotted ? "" : ".") + extension.toStdString(), chosenType};
}
