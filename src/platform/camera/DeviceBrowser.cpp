/*
 * Polls a device detector on a worker thread and hands each successful scan to the main thread,
 * where update() compares it with the devices already known and tells the delegate about removals
 * first, then additions. The worker sleeps on a condition variable between scans, so stop() can
 * wake and join it at once rather than waiting out the interval. start() and stop() each return
 * early when the worker is already running or already gone, and the destructor calls stop(). Scans
 * queued for the main thread but not yet delivered are discarded on stop.
 */
#include "platform/camera/DeviceBrowser.h"

#include "platform/camera/CameraLibrary.h"
#include "platform/foundation/HandOver.h"
#include "platform/foundation/Thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <chrono>

namespace camera {

DeviceBrowser::DeviceBrowser(Detector detector) : _detector(std::move(detector)) {
    // With no detector supplied, the shared camera library's detection is used.
    if (!_detector) _detector = [] { return CameraLibrary::shared().detectDevices(); };
}

DeviceBrowser::~DeviceBrowser() {
    stop();
}

void DeviceBrowser::start() {
    if (_thread) return;
    {
        std::lock_guard lock(_mutex);
        _stopping = false;
    }
    // The interval is copied when the worker starts, so a later change to _pollInterval takes
    // effect only after stop() and start().
    const double interval = _pollInterval;
    _thread = std::make_unique<foundation::Thread>([this, interval] {
        std::unique_lock lock(_mutex);
        while (!_stopping) {
            // The detector runs without the mutex held, so stop() can set _stopping while a slow
            // scan is under way; the flag is checked again once the scan ends.
            lock.unlock();
            // An empty optional means the scan failed: nothing is posted, and the known devices
            // stay as they are until a later scan succeeds.
            if (std::optional<std::vector<DeviceDescription>> found = _detector()) {
                QMetaObject::invokeMethod(&_mainThreadContext,
                                          foundation::HandOver([this, found = *found] { update(found); }),
                                          Qt::QueuedConnection);
            }
            lock.lock();
            // The predicate makes a stop() that arrives during the wait end it at once, and it
            // also covers spurious wakeups.
            _wake.wait_for(lock, std::chrono::duration<double>(interval), [this] { return _stopping; });
        }
    });
}

void DeviceBrowser::stop() {
    if (!_thread) return;
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    _thread->join();
    _thread.reset();
    // Scans still queued for the main thread would report devices after the stop.
    QCoreApplication::removePostedEvents(&_mainThreadContext);
}

bool DeviceBrowser::isBrowsed(const DeviceDescription& description) const {
    // A device must share at least one bit with _mask inside the device-type bits and at least one
    // inside the location bits; matching only one group is not enough.
    return (description.type & _mask & kDeviceTypeMask) &&
           (description.type & _mask & kDeviceLocationTypeMask);
}

void DeviceBrowser::update(const std::vector<DeviceDescription>& found) {
    std::vector<DeviceDescription> browsed;
    for (const auto& description : found) {
        if (isBrowsed(description)) browsed.push_back(description);
    }
    std::vector<std::shared_ptr<CameraDevice>> gone;
    for (const auto& device : _devices) {
        bool present = false;
        for (const auto& description : browsed)
            present = present || description.sameDevice(device->description());
        if (!present) gone.push_back(device);
    }
    std::vector<std::shared_ptr<CameraDevice>> added;
    for (const auto& description : browsed) {
        bool known = false;
        for (const auto& device : _devices)
            known = known || description.sameDevice(device->description());
        for (const auto& device : added)
            known = known || description.sameDevice(device->description());
        // Checking against `added` as well keeps two descriptions of the same device in one scan
        // from producing two devices.
        if (!known) added.push_back(std::make_shared<CameraDevice>(description));
    }
    for (size_t i = 0; i < gone.size(); ++i) {
        std::erase(_devices, gone[i]);
        gone[i]->deviceWasRemoved();
        // The last argument is true for every notification but the last of its batch, e.g. for
        // three removed devices it is true, true, false.
        if (_delegate) _delegate->didRemoveDevice(this, gone[i], i + 1 < gone.size());
    }
    for (size_t i = 0; i < added.size(); ++i) {
        _devices.push_back(added[i]);
        if (_delegate) _delegate->didAddDevice(this, added[i], i + 1 < added.size());
    }
}

} // namespace camera
