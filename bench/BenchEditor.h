#pragma once
// The editor window of the benchmarks that drive it: 1600 x 1000 on screen, with the bench photo
// open in R,G,B,X bytes, the layout a photo file opens in and the image view shows as is, settled
// for half a second. Header only.
#include "BenchApplication.h"
#include "BenchPhoto.h"
#include "editor/RivorezIduvivViewController.h"
#include "engine/PostProcessesManager.h"
#include "platform/appkit/MainQueuePump.h"
#include "platform/foundation/UndoManager.h"
#include "platform/graphics/PixelConversion.h"

#include <QMainWindow>

#include <cstdint>
#include <vector>

namespace bench {

// The 4608 x 3456 bench photo in R,G,B,X bytes; null when it could not be made.
inline graphics::ImagePtr openedPhoto() {
    const graphics::ImagePtr xrgb = photoImage(4608, 3456, 4);
    const graphics::PixelFormat rgbx{
        8, {graphics::Channel::R, graphics::Channel::G, graphics::Channel::B, graphics::Channel::X}, false};
    std::vector<uint8_t> pixels(size_t(xrgb->width()) * size_t(xrgb->height()) * 4);
    if (!graphics::convertPixels(xrgb->data(), xrgb->rowBytes(), xrgb->format(), pixels.data(),
                                 size_t(xrgb->width()) * 4, rgbx, xrgb->width(), xrgb->height()))
        return nullptr;
    return graphics::Image::copy(pixels.data(), xrgb->width(), xrgb->height(), size_t(xrgb->width()) * 4,
                                 rgbx);
}

// Loading ahead on while it lives, as the program sets it up: the catalogue's bundle pictures are
// then kept decoded across cleans of the working image, and no thumbnail run decodes them.
struct LoadsAhead {
    LoadsAhead() { PostProcessesManager::sharedPostProcessesManager().setLoadsAhead(true); }
    ~LoadsAhead() { PostProcessesManager::sharedPostProcessesManager().setLoadsAhead(false); }
    LoadsAhead(const LoadsAhead&) = delete;
    LoadsAhead& operator=(const LoadsAhead&) = delete;
};

struct EditorWithPhoto {
    QApplication& app = application();
    appkit::MainQueuePump mainQueue;
    LoadsAhead loadsAhead;
    foundation::UndoManager undo;
    RivorezIduvivViewController editor{&undo};
    bool hasPhoto = false; // false: the photo could not be made, and the editor has none

    EditorWithPhoto() {
        editor.hooks().terminate = [](int) {};
        editor.window()->resize(1600, 1000);
        editor.window()->show();
        graphics::ImagePtr photo = openedPhoto();
        if (!photo) return;
        editor.openNewImage(std::move(photo), "Photo");
        hasPhoto = true;
        pumpUntil([] { return false; }, 0.5);
    }
};

} // namespace bench
