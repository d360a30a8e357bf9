#pragma once
// Export Preset: the desktop's save panel for one custom preset, offered under the preset's name
// with the ".backup" extension, and the write of that one preset in the form Restore Presets
// reads. A write that fails says which file and why.
#include <QString>
#include <memory>
#include <string>

class CustomPreset;
class QWidget;

class PresetExportPanel {
  public:
    static constexpr const char* kObjectName = "exportPresetPanel";

    // The panel opens over `window` and writes once a file is chosen. Null opens nothing.
    static void open(QWidget* window, std::shared_ptr<CustomPreset> preset);
    // Answers whether the file was written; on failure an alert over `window` names it.
    static bool write(QWidget* window, const std::shared_ptr<CustomPreset>& preset, const std::string& path);
    // The preset's name as a file name: no folder separators, never empty.
    static QString fileNameFor(const CustomPreset& preset);
};
