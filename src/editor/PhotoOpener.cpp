#include "editor/PhotoOpener.h"

#include "platform/foundation/HandOver.h"

#include <QMetaObject>
#include <QPointer>
#include <algorithm>

PhotoOpener::~PhotoOpener() {
    cancel();
    // Joined here, while this object is whole: a worker may still be posting to it.
    _workers.clear();
}

void PhotoOpener::open(const std::string& path) {
    cancel();
    const uint64_t serial = ++_lastSerial;
    _current = serial;
    const double maxPixels = _maxPixels;
    // Each step's news is posted to this object, so it runs on the main thread and is dropped
    // with the object; the serial tells a dropped open's news from the current one's.
    auto work = [this, serial, path, maxPixels] {
        ImageOpening::OpenedPhoto photo = ImageOpening::readPhotoForEditing(path, maxPixels, [&] {
            auto news = [this, serial] {
                if (serial == _current && aboveCap) aboveCap();
            };
            QMetaObject::invokeMethod(this, foundation::HandOver(std::move(news)), Qt::QueuedConnection);
        });
        auto result = std::make_shared<ImageOpening::OpenedPhoto>(std::move(photo));
        auto news = [this, serial, path, result] {
            finished(serial);
            deliver(serial, path, std::move(*result));
        };
        QMetaObject::invokeMethod(this, foundation::HandOver(std::move(news)), Qt::QueuedConnection);
    };
    _workers.push_back({serial, std::make_unique<foundation::Thread>(std::move(work))});
}

void PhotoOpener::cancel() {
    if (_current == 0) return;
    for (Worker& worker : _workers)
        if (worker.serial == _current) worker.thread->cancel();
    _current = 0;
}

void PhotoOpener::finished(uint64_t serial) {
    // Its function has posted its last news, so the join is immediate.
    std::erase_if(_workers, [serial](const Worker& worker) { return worker.serial == serial; });
}

void PhotoOpener::deliver(uint64_t serial, const std::string& path, ImageOpening::OpenedPhoto photo) {
    if (serial != _current) return;
    _current = 0;
    if (opened) opened(path, std::move(photo));
}
