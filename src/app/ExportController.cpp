/*
 * Writes the held image as a JPEG under a free name in the export folder, then asks the workspace
 * to open that file with a given application. preparedImagePathToExport makes the folder, picks
 * the name with uniqueExportedImagePath and runs the write. The write goes through BackgroundSave
 * on the GUI thread of a widget program and runs inline anywhere else. Both export methods go
 * through exportToApplication, which turns a preparation failure into a description string.
 */
#include "app/ExportController.h"

#include "editor/BackgroundSave.h"
#include "platform/appkit/Workspace.h"
#include "platform/imageio/ImageDestination.h"

#include <QApplication>
#include <QThread>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

ExportController::ExportController(graphics::ImagePtr image, foundation::Dictionary properties,
                                   std::string exportFolder)
    : _exportImage(std::move(image)), _imageProperties(std::move(properties)),
      _exportDefaultPath(std::move(exportFolder)) {}

std::string ExportController::defaultExportFolder() {
    std::error_code ec;
    const fs::path temporary = fs::temp_directory_path(ec);
    // Falls back to "/tmp" when the system reports no temporary folder.
    return ec ? std::string("/tmp") : temporary.string();
}

std::string ExportController::uniqueExportedImagePath() const {
    const fs::path folder(_exportDefaultPath);
    fs::path path = folder / (std::string(kExportedImageName) + ".jpg");
    std::error_code ec;
    // A dangling symlink also counts as taken. If the plain name and the " 2" name both exist, the
    // loop returns the " 3" name.
    for (long n = 2; fs::exists(path, ec) || fs::is_symlink(path, ec); ++n)
        path = folder / (std::string(kExportedImageName) + " " + std::to_string(n) + ".jpg");
    return path.string();
}

std::optional<std::string> ExportController::preparedImagePathToExport(ExportError* error) {
    std::error_code ec;
    // The folder is checked before the image, so a missing image leaves error untouched while a
    // folder failure always sets it.
    if (!fs::is_directory(_exportDefaultPath, ec)) {
        fs::create_directories(_exportDefaultPath, ec);
        if (ec || !fs::is_directory(_exportDefaultPath)) {
            if (error) {
                // When creation reported no error but the path is still not a folder,
                // not_a_directory is reported as the cause.
                const std::error_code cause = ec ? ec : std::make_error_code(std::errc::not_a_directory);
                *error = {"NSPOSIXErrorDomain", cause.value(), cause.message()};
            }
            return std::nullopt;
        }
    }
    if (!_exportImage) return std::nullopt;

    const std::string path = uniqueExportedImagePath();
    bool written = false;
    // written becomes true only when finalize succeeds; a destination that cannot be created
    // leaves it false.
    auto write = [&] {
        auto destination = imageio::ImageDestination::createWithPath(path, "public.jpeg");
        if (!destination) return;
        destination->setEncodesApart(true);
        destination->addImage(_exportImage, _imageProperties);
        written = destination->finalize();
    };
    // BackgroundSave needs widgets and the GUI thread. Tests and worker threads write inline and
    // block until the write is done.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) &&
        QThread::currentThread() == QCoreApplication::instance()->thread()) {
        BackgroundSave wait(_waitingView);
        wait.run(path, write);
    } else {
        write();
    }
    if (!written) {
        if (error)
            *error = {"NSOSStatusErrorDomain", kIOError, "The image could not be written to " + path + "."};
        return std::nullopt;
    }
    return path;
}

bool ExportController::exportToApplication(const std::string& applicationId, std::string* errorDescription) {
    ExportError error;
    const std::optional<std::string> path = preparedImagePathToExport(&error);
    if (!path) {
        if (errorDescription) *errorDescription = error.localizedDescription;
        return false;
    }
    return exportFile(*path, applicationId);
}

bool ExportController::exportToIPhoto(std::string* errorDescription) {
    return exportToApplication("com.apple.iPhoto", errorDescription);
}

// Answers the opening's result: a failed hand-over is not reported as done.
bool ExportController::exportToAperture(std::string* errorDescription) {
    return exportToApplication("com.apple.Aperture", errorDescription);
}

bool ExportController::exportFile(const std::string& path, const std::string& applicationId) {
    return appkit::Workspace::openFile(path, applicationId);
}
