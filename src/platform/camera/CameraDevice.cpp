/*
 * Runs a camera's session off the main thread. Requests change state on the main thread and hand
 * library work to _worker. Results return through queued calls on _mainThreadContext, where the
 * delegate is told. Opening a session lists every folder breadth-first, adds files folder by
 * folder and then reports the device ready. _stopping is shared with the session as its cancel
 * flag.
 */
#include "platform/camera/CameraDevice.h"

#include "platform/camera/CameraSession.h"
#include "platform/camera/CameraWorker.h"
#include "platform/foundation/HandOver.h"

#include <QMetaObject>
#include <deque>
#include <filesystem>

namespace camera {

CameraDevice::CameraDevice(DeviceDescription description)
    : _description(std::move(description)), _worker(std::make_unique<CameraWorker>()) {}

CameraDevice::~CameraDevice() {
    // The flag is raised before the worker is reset, so the session's cancel check can see it.
    _stopping = true;
    _worker.reset();
    _session.reset();
    // Files that outlive the device lose their pointer back to it.
    for (auto& file : _mediaFiles)
        file->_device = nullptr;
}

void CameraDevice::post(std::function<void()> task) {
    QMetaObject::invokeMethod(&_mainThreadContext, foundation::HandOver(std::move(task)),
                              Qt::QueuedConnection);
}

void CameraDevice::requestOpenSession() {
    // Only a closed device that has not been removed opens; a request made while opening is
    // ignored.
    if (_sessionState != SessionState::kClosed || _removed) return;
    _sessionState = SessionState::kOpening;
    _worker->async([this] {
        CameraError error;
        _session = CameraSession::open(_description, &_stopping, &error);
        bool opened = _session != nullptr;
        // The state changes on the main thread. On failure the delegate gets both the open
        // callback carrying the error and didEncounterError.
        post([this, opened, error] {
            _sessionState = opened ? SessionState::kOpen : SessionState::kClosed;
            std::optional<CameraError> failure;
            if (!opened) failure = error;
            if (_delegate) _delegate->didOpenSessionWithError(this, failure);
            if (!opened && _delegate) _delegate->didEncounterError(this, error);
        });
        // The open result is posted before any listing results, so the delegate hears of the open
        // before any items arrive.
        if (opened) listOnWorker();
    });
}

void CameraDevice::listOnWorker() {
    std::deque<std::string> folders{"/"};
    // The listing is breadth-first from the root and is checked for _stopping between folders.
    while (!folders.empty() && !_stopping) {
        std::string folder = folders.front();
        folders.pop_front();
        std::vector<CameraFileEntry> files;
        std::vector<std::string> subfolders;
        CameraError error;
        // The first folder that fails ends the listing, and readiness is then never reported.
        if (!_session->listFolder(folder, &files, &subfolders, &error)) {
            post([this, error] {
                if (_delegate) _delegate->didEncounterError(this, error);
            });
            return;
        }
        folders.insert(folders.end(), subfolders.begin(), subfolders.end());
        // Each folder with files is added as one batch on the main thread.
        if (!files.empty()) post([this, files = std::move(files)]() mutable { addItems(std::move(files)); });
    }
    post([this] {
        if (_delegate) _delegate->deviceDidBecomeReady(this);
    });
}

void CameraDevice::addItems(std::vector<CameraFileEntry> entries) {
    std::vector<std::shared_ptr<CameraFile>> added;
    for (auto& entry : entries)
        added.push_back(std::make_shared<CameraFile>(this, std::move(entry)));
    _mediaFiles.insert(_mediaFiles.end(), added.begin(), added.end());
    if (_delegate) _delegate->didAddItems(this, added);
}

void CameraDevice::requestCloseSession() {
    if (_sessionState == SessionState::kClosed) return;
    _sessionState = SessionState::kClosed;
    _worker->async([this] {
        _session.reset();
        post([this] {
            // The file list is emptied on the main thread, after the session is gone.
            _mediaFiles.clear();
            if (_delegate) _delegate->didCloseSessionWithError(this, std::nullopt);
        });
    });
}

void CameraDevice::requestDetails(const std::shared_ptr<CameraFile>& file) {
    // The worker holds only a weak pointer, so a file released in the meantime gets no callbacks.
    std::weak_ptr<CameraFile> weakFile = file;
    CameraFileEntry entry = file->entry();
    _worker->asyncInBackground([this, weakFile, entry] {
        std::optional<CameraFileDetails> details;
        // Without a session the details stay empty, yet the file is still marked done and the
        // delegate is still told.
        if (_session) details = _session->fileDetails(entry, kThumbnailSize, nullptr);
        post([this, weakFile, details = std::move(details)] {
            auto file = weakFile.lock();
            if (!file) return;
            file->_detailsState = CameraFile::DetailsState::kDone;
            if (details) {
                file->_metadata = details->metadata;
                file->_thumbnail = details->thumbnail;
            }
            if (_delegate) {
                _delegate->didReceiveMetadataForItem(this, file);
                _delegate->didReceiveThumbnailForItem(this, file);
            }
        });
    });
}

void CameraDevice::requestDownloadFile(const std::shared_ptr<CameraFile>& file, DownloadOptions options,
                                       DownloadCompletion completion) {
    CameraFileEntry entry = file->entry();
    // The file is held strongly until its completion has run.
    _worker->async(
        [this, file, entry, options = std::move(options), completion = std::move(completion)]() mutable {
            std::optional<CameraError> failure;
            if (_session) {
                CameraError error;
                if (auto saved = _session->downloadFile(entry, options.downloadsDirectory, &error)) {
                    // Only the file name of the saved path goes back, in options.savedFilename.
                    options.savedFilename = std::filesystem::path(*saved).filename().string();
                } else {
                    failure = error;
                }
            } else {
                failure = CameraError::withDescription("Could not download \"" + entry.name +
                                                       "\": the camera is not open.");
            }
            post([file, failure, options, completion] {
                if (completion) completion(file, failure, options);
            });
        });
}

void CameraDevice::deviceWasRemoved() {
    // Removal happens once. It stops work in progress through _stopping but does not close the
    // session.
    if (_removed) return;
    _removed = true;
    _stopping = true;
    if (_delegate) _delegate->didRemoveDevice(this);
}

} // namespace camera
