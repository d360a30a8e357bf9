#pragma once
// What `opalene --check-installation <photo>` reports: whether the running program finds its
// bundle (skins, the effects' artwork and the shared textures) and the programs it starts (the
// image helper, the batch worker) from wherever it was started, and opens the photo. For checking
// an installed copy; the answer is one line and an exit status.
#include <QString>
#include <QStringList>

#include <string>

class VQDocumentController;

namespace InstallationCheck {

// 0 when everything was found and the photo is open in the editor, else 1; `report` says what
// was found or what is missing.
int run(VQDocumentController& controller, QString* report);

// The programs that the program at programPath starts and does not find where it looks for them
// (foundation/CompanionProgram.h), each as "<what> (<program's name>)"; empty when all are there.
QStringList missingPrograms(const std::string& programPath);

} // namespace InstallationCheck
