// opalene-photos-host <photo> <output-folder> [adjustment-data]: plays the photo library's part
// for the editing extension. The edited photo is written as "<name>.jpg" in the output folder with
// its adjustment data beside it ("<name>.adjustment.json"); when either name is taken, as
// "<name> (2)" and so on, said on standard output. Nothing is ever written over: an output that
// would land on the photo itself is refused. Exit status: 0 saved, 1 the photo's type was refused,
// 2 bad arguments (the output landing on the photo among them), 3 cancelled, 4 the edit could not
// be saved.
#include "engine/PostProcessesManager.h"
#include "extension/PhotosHostWindow.h"
#include "platform/appkit/MainQueuePump.h"
#include "platform/foundation/UsableProcessors.h"
#include "platform/imageio/HelperProgram.h"
#include "platform/imageio/LibraryThreads.h"
#include "platform/services/ExtensionBuild.h"
#include "platform/services/KXServiceUtils.h"

#include <QApplication>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThreadPool>
#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
    services::ExtensionBuild::setOn(true);
    QApplication app(argc, argv);
    // Qt sizes its pool by the machine; a confined process gets fewer processors than that.
    QThreadPool::globalInstance()->setMaxThreadCount(int(foundation::usableProcessorCount()));
    imageio::limitLibraryThreads();
    QApplication::setApplicationName("Opalene Photos Host");
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3 || arguments.size() > 4) {
        std::cerr << "usage: opalene-photos-host <photo> <output-folder> [adjustment-data]\n";
        return PhotosHostWindow::kBadArguments;
    }
    const QFileInfo photo(arguments.at(1)), folder(arguments.at(2));
    if (!photo.isFile() || !photo.isReadable()) {
        std::cerr << "opalene-photos-host: cannot read the photo " << arguments.at(1).toStdString() << "\n";
        return PhotosHostWindow::kBadArguments;
    }
    if (!folder.isDir()) {
        std::cerr << "opalene-photos-host: the output folder " << arguments.at(2).toStdString()
                  << " does not exist\n";
        return PhotosHostWindow::kBadArguments;
    }
    // The edited photo never replaces the photo itself.
    photos::ContentEditingInput input;
    input.fullSizeImageURL = photo.absoluteFilePath().toStdString();
    input.outputDirectory = folder.absoluteFilePath().toStdString();
    const std::string output = photos::ContentEditingOutput::preferredRenderedContentURL(input);
    std::error_code ec;
    if (std::filesystem::equivalent(input.fullSizeImageURL, output, ec)) {
        std::cerr << "opalene-photos-host: the edited photo would replace the photo itself (" << output
                  << "); choose another output folder\n";
        return PhotosHostWindow::kBadArguments;
    }
    // The photo is decoded in the image helper's process.
    if (!imageio::useFoundHelperProgram())
        std::cerr << "opalene-photos-host: " << imageio::kHelperProgramName
                  << " is not installed; the photo is read in this process\n";
    appkit::MainQueuePump mainQueue;
    services::KXServiceUtils::setBackingScaleFactor(app.devicePixelRatio());
    // A look's first preview finds its bundle pictures decoded once a photo is open. Turned off
    // (its thread joined) before main returns: the caches it fills end with the program's statics.
    PostProcessesManager::sharedPostProcessesManager().setLoadsAhead(true);
    const auto stopLoadingAhead =
        qScopeGuard([] { PostProcessesManager::sharedPostProcessesManager().setLoadsAhead(false); });

    std::optional<std::string> adjustmentData;
    if (arguments.size() == 4) adjustmentData = arguments.at(3).toStdString();
    PhotosHostWindow window(photo.absoluteFilePath().toStdString(), folder.absoluteFilePath().toStdString(),
                            adjustmentData);
    window.show();
    window.start();
    return app.exec();
}
