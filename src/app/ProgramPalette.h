#pragma once
// One look for every window of the program: Qt's Fusion style in the colours of the editor's skins
// (dark panels, light text, the skins' blue for selections), so menus, dialogs and the secondary
// windows read as parts of the editor rather than of another program.
#include <QPalette>

class QApplication;

namespace ProgramPalette {

QPalette palette();
// Sets the style and the palette for the whole application.
void apply(QApplication& application);

} // namespace ProgramPalette
