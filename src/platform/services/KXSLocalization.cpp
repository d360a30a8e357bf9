/*
 * Looks up the English text for a string identifier. A table built once maps each identifier to
 * its sentence, and any key missing from it comes back as it was, so English keys serve as their
 * own text. The comment argument is ignored.
 */
#include "platform/services/KXSLocalization.h"

#include <string_view>
#include <unordered_map>

namespace services {

namespace {

// Only identifiers need an entry: English keys already are their text.
const std::unordered_map<std::string_view, std::string_view>& englishTable() {
    // A function-local static is built on the first call only, and C++ makes that first
    // initialization run once even when threads call at the same time. Keys and values are views
    // of string literals, which live for the whole program, so no view is left pointing at freed
    // text.
    static const std::unordered_map<std::string_view, std::string_view> table = {
        {"kStringAddPresetDialogTitle", "Save the applied effects as a preset"},
        {"kStringAlertTextCantAddPreset", "Apply at least one effect before saving a preset."},
        {"kStringBackupPresetsFailedAlertText", "The presets cannot be backed up."},
        {"kStringBackupPresetsFailedAlertAdditionalText",
         "The backup file cannot be written there. Choose another folder or name."},
        {"kStringCantOpenImageAlertText", "The image cannot be opened."},
        {"kStringCantOpenImageAlertInfo", "The file is damaged or is not an image this program can read."},
        {"kStringInfoLabelHaveNotFavorites", "No favourite effects yet"},
        {"kStringInfoLabelHaveNotFrames", "No favourite frames yet"},
        {"kStringNoFilterSelected", "Select an effect or a preset first."},
        {"kStringNoIntersectionAlertText", "The image cannot be cropped."},
        {"kCropBigSizeInfoString",
         "The cropped image may hold at most 16 megapixels. Make the crop area smaller and try again."},
        {"kStringPresetWithNameExistsAlertText", "A preset with this name already exists."},
        {"kStringPresetWithNoNameAlertText", "Enter a name for the preset."},
        // "%@": the file's name, then its folder's, both in quotes.
        {"kStringReplaceFileAlertText", "%@ already exists. Do you want to replace it?"},
        {"kStringReplaceFileAlertAdditionalText",
         "A file with the same name already exists in %@. Replacing it will overwrite its contents."},
        {"kStringReplacingPresetsAlertText", "Replace your presets?"},
        {"kStringReplacingPresetsAlertAdditionalText",
         "The imported presets replace all your current presets."},
        {"kStringRestorePresetsFailedAlertText", "The presets cannot be restored."},
        {"kStringRestorePresetsFailedAlertAdditionalText",
         "The file is damaged or is not a presets backup. Your presets are unchanged."},
        {"kStringRevertToOriginalMessageAlertText", "Revert to the original image?"},
        {"kStringRevertToOriginalAdditionalAlertText", "All applied effects will be lost."},
        {"kStringSaveDialogText", "Do you want to save the changes to this image?"},
        {"kStringSaveDialogAdditionalText", "Your changes will be lost if you don't save them."},
        {"kStringSupportLink", "https://opalene.example/support"},
        // "%@": the size limit in megapixels. One line: the wait dialog's spinner sits right under it.
        {"kStringWaitingResizeAutomaticallyImage", "Reducing the image to %@ megapixels…"},
    };
    // Callers get a reference to the one table and never a copy of it.
    return table;
}

} // namespace

// The second parameter is never read. The same key always gives the same text, whatever comment
// comes with it.
std::string KXSLocalization::localizedStringForKey(const std::string& key, const std::string& /*comment*/) {
    const auto& table = englishTable();
    // The std::string key turns into a std::string_view to match the map's key type, so the lookup
    // copies no text.
    auto it = table.find(key);
    // A hit copies the view into a new string. For example, "kStringSaveDialogText" gives "Do you
    // want to save the changes to this image?", while a key such as "Cancel" that is not in the
    // table comes back unchanged.
    return it == table.end() ? key : std::string(it->second);
}

} // namespace services
