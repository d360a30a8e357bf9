#pragma once
// Opens a photo file for the editor without holding up the window: the header, the decode and,
// above the pixel cap, the reduction under it run on a worker thread of their own, and what they
// give comes back on the main thread through the callbacks.
//
// Only the latest open counts: a new open or cancel() drops the one under way, whose callbacks
// are then never called. The destructor cancels and waits for every worker still running, so no
// worker outlives the opener and no result arrives after it.
#include "editor/ImageOpening.h"
#include "platform/foundation/Thread.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class PhotoOpener : public QObject {
  public:
    explicit PhotoOpener(QObject* parent = nullptr) : QObject(parent) {}
    ~PhotoOpener() override;

    // Main thread, before the decode: the file holds a picture above the cap, so its reduction
    // will follow.
    std::function<void()> aboveCap;
    // Main thread: the outcome of the open of `path` (its image null when it failed).
    std::function<void(const std::string& path, ImageOpening::OpenedPhoto photo)> opened;

    void open(const std::string& path);
    void cancel();
    // An open whose outcome is still to come.
    bool isOpening() const { return _current != 0; }
    // No worker is running, the dropped ones included.
    bool isIdle() const { return _workers.empty(); }

    double maxPixels() const { return _maxPixels; }
    void setMaxPixels(double pixels) { _maxPixels = pixels; }

  private:
    struct Worker {
        uint64_t serial;
        std::unique_ptr<foundation::Thread> thread;
    };
    void deliver(uint64_t serial, const std::string& path, ImageOpening::OpenedPhoto photo);
    void finished(uint64_t serial);

    std::vector<Worker> _workers;
    uint64_t _current = 0; // serial of the open that counts; 0 when none
    uint64_t _lastSerial = 0;
    double _maxPixels = ImageOpening::RivorezIduvivViewControllerMaxPixels;
};
