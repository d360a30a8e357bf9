#pragma once
// What `opalene --check-installation <photo>` reports: whether the running program finds its
// bundle (skins, the effects' artwork and the shared textures) from wherever it was started, and
// opens the photo. For checking an installed copy; the answer is one line and an exit status.
#include <QString>

class VQDocumentController;

namespace InstallationCheck {

// 0 when everything was found and the photo is open in the editor, else 1; `report` says what
// was found or what is missing.
int run(VQDocumentController& controller, QString* report);

} // namespace InstallationCheck
