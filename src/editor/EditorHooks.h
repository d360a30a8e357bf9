#pragma once
// What the program around the editor supplies: the application (its menus and its document) and
// the extension set these after making the editor, and tests replace them to watch the editor's
// requests. The editor only calls them; each unset hook means the default written beside it.
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"

#include <QCoreApplication>
#include <functional>
#include <string>
#include <vector>

class QWidget;

struct EditorHooks {
    // Told whenever the editor's file properties change: a file opened for editing, or read back
    // after a save wrote the file named.
    std::function<void()> fileDidOpen;
    // How the program ends; the extension clears it (it ends itself), tests replace it.
    std::function<void(int status)> terminate = [](int status) { QCoreApplication::exit(status); };
    // Whether the splash screen is up; the editor answers it itself until replaced, unset means never.
    std::function<bool()> splashViewIsShown;
    // How addresses are opened; unset, the desktop's browser opens them.
    std::function<bool(const std::string& url)> openURL;
    // The photo-library export of the application layer (it sits above the editor): hands the
    // image and its properties to the application of that identifier; false with the error text.
    // Unset, the photo-library export commands do nothing.
    std::function<bool(const std::string& applicationId, const graphics::ImagePtr& image,
                       const foundation::Dictionary& properties, std::string* errorText)>
        photoLibraryExport;

    // Set by the application layer (the options view sits above the editor). Unset, the save
    // panel offers every writable type, starts on the image's own (else JPEG) and writes the
    // image's properties without asking.
    struct SavePanelOptions {
        // The types the panel offers, in order.
        std::function<std::vector<std::string>()> types;
        // The type the panel starts on for an image of `imageType` (empty: none).
        std::function<std::string(const std::string& imageType)> startType;
        // Asks for the options of `type` for the file `path` over `host`, then calls `save` with
        // the properties for the writer; never calls it when the user cancels. A type without
        // options saves at once.
        std::function<void(QWidget* host, const foundation::Dictionary& metadata, const std::string& type,
                           const std::string& path,
                           std::function<void(const foundation::Dictionary& properties)> save)>
            ask;
    };
    SavePanelOptions savePanelOptions;

    // The camera import the program offers on the splash screen; unset hides its button.
    std::function<void()> importFromCamera;
};
