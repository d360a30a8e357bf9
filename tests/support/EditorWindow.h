#pragma once
// The real editor window, shown offscreen with its own settings folders, for tests that drive it
// as a user would. Header only; compiled into the suites that include it.
#include "controls/ImageAdditional.h"
#include "editor/RivorezIduvivViewController.h"
#include "platform/appkit/MainQueuePump.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UndoManager.h"
#include "platform/quartz/Clock.h"
#include "support/EventLoop.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryDirectory.h"
#include "support/UiApplication.h"
#include "support/VirtualClock.h"

#include <QImage>
#include <QMainWindow>
#include <chrono>
#include <filesystem>

// A small photo with a different colour in every pixel, so that any look changes it visibly.
inline graphics::ImagePtr gradientPhoto(int width = 96, int height = 64) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(40 + x, 90 + y, 160));
    return ImageAdditional::fromQImage(image);
}

// Ends the main loop's pass, which closes the undo manager's group.
inline void endPass() {
    foundation::RunLoop::runOnce();
}

// Runs the loop until the editor's opens of files and reads of pasted pictures have come to their
// end (the picture shown, or the file refused), since it reads them off the main thread.
inline bool waitForOpen(RivorezIduvivViewController& editor) {
    return runEventLoopUntil([&] { return editor.photoOpener().isIdle() && editor.pasteOpener().isIdle(); },
                             30);
}

// The main queue's delayed tasks measured on the layer kit's clock: the real clock, or a test's
// VirtualClock made before the window, which then holds them until the test advances it.
inline appkit::MainQueuePump::Clock::time_point layerClockTime() {
    using namespace std::chrono;
    return steady_clock::time_point(
        duration_cast<steady_clock::duration>(duration<double>(quartz::Clock::now())));
}

struct EditorWindow {
    QApplication& app = uiApplication();
    TemporaryDirectory dir;
    ScopedEnvironment environment;
    appkit::MainQueuePump mainQueue{&layerClockTime};
    foundation::UndoManager undo;
    std::unique_ptr<RivorezIduvivViewController> owned;
    RivorezIduvivViewController& editor;

    // An empty size keeps the frame the editor chose for itself.
    explicit EditorWindow(QSize size = QSize(1200, 800))
        : owned([this] {
              for (const char* folder : {"config", "data", "tmp"})
                  std::filesystem::create_directories(dir.path() / folder);
              environment.set("OPALENE_CONFIG_DIR", dir.file("config"));
              environment.set("OPALENE_DATA_DIR", dir.file("data"));
              environment.set("TMPDIR", dir.file("tmp"));
              return std::make_unique<RivorezIduvivViewController>(&undo);
          }()),
          editor(*owned) {
        editor.hooks().terminate = [](int) {};
        if (!size.isEmpty()) editor.window()->resize(size);
        editor.window()->show();
    }
    // Moves the virtual clock on and runs every main-queue task that became due, in due order.
    void advance(VirtualClock& clock, double seconds) {
        clock.advance(seconds);
        bool reached = false; // due now, so it runs after everything due before
        foundation::MainQueue::after(0, [&reached] { reached = true; });
        runEventLoopUntil([&] { return reached; }, 5);
    }
    void openPhoto(graphics::ImagePtr photo = gradientPhoto()) {
        editor.openNewImage(std::move(photo), "Photo");
        endPass();
    }
};
