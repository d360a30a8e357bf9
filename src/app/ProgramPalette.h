#pragma once
// One look for every window of the program: Qt's Fusion style in the colours of the editor's skins
// (dark panels, light text, the kit's accent for selections) and the skins' typeface, so menus, dialogs and
// the secondary windows read as parts of the editor rather than of another program.
#include <QPalette>

class QApplication;

namespace ProgramPalette {

// The typeface the skinned controls name; the desktop resolves it to one installed face.
inline constexpr const char* kTypeface = "Helvetica";

QPalette palette();
// Sets the style, the palette and the typeface for the whole application.
void apply(QApplication& application);

} // namespace ProgramPalette
