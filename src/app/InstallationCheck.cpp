/*
 * Runs the installed program's self-check. It looks for the companion programs from the running
 * executable's path and probes one skin, one artwork image and one shared texture. It then waits
 * for the editor's photo to finish opening. Each missing part is collected by name into one report
 * line, and the exit status says whether anything was missing.
 */
#include "app/InstallationCheck.h"

#include "app/VQDocumentController.h"
#include "batch/BatchWorker.h"
#include "controls/SharedBundle.h"
#include "editor/PhotoOpener.h"
#include "editor/RivorezIduvivViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/CompanionProgram.h"
#include "platform/imageio/HelperProgram.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

namespace InstallationCheck {

QStringList missingPrograms(const std::string& programPath) {
    QStringList missing;
    // Each companion is looked up from programPath; a missing one is named like "the batch worker
    // (<name>)".
    for (auto [what, name] : {std::pair{"the image helper", imageio::kHelperProgramName},
                              std::pair{"the batch worker", BatchWorker::kProgramName}})
        if (foundation::findCompanionProgram(programPath, name).empty())
            missing << QStringLiteral("%1 (%2)").arg(what, name);
    return missing;
}

int run(VQDocumentController& controller, QString* report) {
    QStringList missing = missingPrograms(foundation::runningProgramPath());
    // A skin, a look's artwork from the main bundle and a texture from the shared one.
    if (imageNamedAdditional("browser_tab_off").isNull()) missing << "skins";
    if (foundation::Bundle::pathForImageResource("Crosspro-3").empty()) missing << "artwork";
    if (foundation::Bundle::sharedBundle().pathForResourceOfType("pf_old_paper", "jpg").empty())
        missing << "textures";
    RivorezIduvivViewController* editor = controller.currentDocumentController();
    // The photo is read on a worker: its open ends in the event loop, as at a user's launch.
    QElapsedTimer waited;
    waited.start();
    // Pumps events in slices of at most 20 ms until the opener is idle, giving up after 60000 ms.
    // With no editor it does not wait at all.
    while (editor && !editor->photoOpener().isIdle() && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    // A photo that failed to open, or did not open within the wait, is reported as missing.
    if (!editor || !editor->image()) missing << "the photo";

    const QString bundle = QString::fromStdString(foundation::Bundle::mainBundle().bundlePath());
    // The report is optional; the returned status alone tells whether anything is missing.
    if (report) {
        *report =
            missing.isEmpty()
                ? QStringLiteral("resources in %1: skins, artwork and textures found; image helper and batch "
                                 "worker found; photo opened (%2 x %3)")
                      .arg(bundle)
                      .arg(editor->image()->width())
                      .arg(editor->image()->height())
                : QStringLiteral("resources in %1: missing %2").arg(bundle, missing.join(", "));
    }
    return missing.isEmpty() ? 0 : 1;
}

} // namespace InstallationCheck
