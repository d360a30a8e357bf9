/*
 * Runs the camera import window: a table of cameras fed by a DeviceBrowser, a table of the
 * selected camera's media files, and Import and Close buttons. window() builds the window on first
 * use, and the event filter starts browsing when it shows and stops it when it hides. Device
 * callbacks add and remove cameras and files. Import or a double-click downloads the selected
 * files and counts the answers in _import. Failures are then reported, and the first saved file is
 * handed to the delegate before the window closes.
 */
#include "app/KXCameraBrowserWindowController.h"

#include "app/CamerasTableModel.h"
#include "app/MediaFilesTableModel.h"
#include "controls/Localized.h"
#include "platform/camera/CameraFile.h"

#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

namespace {

// Side of a thumbnail in pixels. Row heights and the thumbnail column are sized from it with a
// little padding.
constexpr int kThumbnailSide = 64;

} // namespace

KXCameraBrowserWindowController::KXCameraBrowserWindowController(camera::DeviceBrowser::Detector detector)
    : _detector(std::move(detector)) {
    _camerasController = new CamerasTableModel(this);
    _mediaFilesController = new MediaFilesTableModel(this);
}

// Delegates are cleared before the browser stops and the window goes, so no device calls back into
// a controller that is being destroyed.
KXCameraBrowserWindowController::~KXCameraBrowserWindowController() {
    if (_deviceBrowser) {
        _deviceBrowser->setDelegate(nullptr);
        _deviceBrowser->stop();
    }
    for (const auto& camera : _camerasController->cameras())
        camera->setDelegate(nullptr);
    // The filter is removed first so that deleting the window sends no events back into
    // eventFilter.
    if (_window) _window->removeEventFilter(this);
    delete _window;
}

// Built on first use: loadWindow, then windowDidLoad, whose connections need the views and
// selection models that loadWindow makes.
QDialog* KXCameraBrowserWindowController::window() {
    if (!_window) {
        loadWindow();
        windowDidLoad();
    }
    return _window;
}

void KXCameraBrowserWindowController::loadWindow() {
    _window = new QDialog;
    _window->setWindowTitle(localized("Import from Camera"));
    _window->resize(760, 460);
    _window->installEventFilter(this);

    _camerasTableView = new QTableView(_window);
    _camerasTableView->setModel(_camerasController);
    _camerasTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    _camerasTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    _camerasTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _camerasTableView->verticalHeader()->hide();
    _camerasTableView->horizontalHeader()->setStretchLastSection(true);
    _camerasTableView->setFixedWidth(200);

    _cameraContentTableView = new QTableView(_window);
    _cameraContentTableView->setModel(_mediaFilesController);
    _cameraContentTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    _cameraContentTableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    _cameraContentTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _cameraContentTableView->setIconSize(QSize(kThumbnailSide, kThumbnailSide));
    _cameraContentTableView->verticalHeader()->hide();
    _cameraContentTableView->verticalHeader()->setDefaultSectionSize(kThumbnailSide + 6);
    _cameraContentTableView->horizontalHeader()->setStretchLastSection(true);
    _cameraContentTableView->setColumnWidth(MediaFilesTableModel::kThumbnailColumn, kThumbnailSide + 16);
    _cameraContentTableView->setColumnWidth(MediaFilesTableModel::kDateColumn, 150);
    _cameraContentTableView->setColumnWidth(MediaFilesTableModel::kMakeColumn, 130);

    _importButton = new QPushButton(localized("Import"), _window);
    _importButton->setDefault(true);
    _closeButton = new QPushButton(localized("Close"), _window);
    _closeButton->setAutoDefault(false);
    // The label sits in the cameras table's viewport, over the empty table; camerasDidChange shows
    // or hides it.
    _noCameraLabel = new QLabel(localized("No camera connected"), _camerasTableView->viewport());
    _noCameraLabel->setAlignment(Qt::AlignCenter);
    _noCameraLabel->setWordWrap(true);
    auto* empty = new QVBoxLayout(_camerasTableView->viewport());
    empty->addWidget(_noCameraLabel);

    auto* tables = new QHBoxLayout;
    tables->addWidget(_camerasTableView);
    tables->addWidget(_cameraContentTableView, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(_closeButton);
    buttons->addWidget(_importButton);
    auto* layout = new QVBoxLayout(_window);
    layout->addLayout(tables, 1);
    layout->addLayout(buttons);
}

void KXCameraBrowserWindowController::windowDidLoad() {
    // Starts from an empty camera list, which also empties the files table and shows the no-camera
    // label.
    setCameras({});
    connect(_cameraContentTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectedObjectsDidChange(); });
    connect(_camerasTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectedCameraDidChange(); });
    connect(_camerasTableView, &QTableView::clicked, this, [this] { openCamera(); });
    connect(_camerasTableView, &QTableView::activated, this, [this] { openCamera(); });
    connect(_importButton, &QPushButton::clicked, this, [this] { importButtonClick(); });
    connect(_closeButton, &QPushButton::clicked, _window, &QDialog::close);
    _deviceBrowser = std::make_unique<camera::DeviceBrowser>(_detector);
    _deviceBrowser->setDelegate(this);
    _deviceBrowser->setBrowsedDeviceTypeMask(kBrowsedDeviceTypeMask);
    // Browsing starts when the window shows and stops when it hides (eventFilter).
    if (_window->isVisible()) _deviceBrowser->start();
    connect(_cameraContentTableView, &QTableView::doubleClicked, this,
            [this] { cameraContentTableViewDoubleClick(_cameraContentTableView); });
    // Import starts disabled because nothing is selected yet.
    selectedObjectsDidChange();
}

const std::vector<std::shared_ptr<camera::CameraDevice>>& KXCameraBrowserWindowController::cameras() const {
    return _camerasController->cameras();
}

void KXCameraBrowserWindowController::setCameras(std::vector<std::shared_ptr<camera::CameraDevice>> cameras) {
    _camerasController->setCameras(std::move(cameras));
    selectedCameraDidChange();
    camerasDidChange();
}

void KXCameraBrowserWindowController::camerasDidChange() {
    if (_noCameraLabel) _noCameraLabel->setVisible(cameras().empty());
}

// An explicitly set directory wins. Otherwise the system temporary folder is used, or "/tmp" when
// that cannot be found.
std::string KXCameraBrowserWindowController::downloadsDirectory() const {
    if (!_downloadsDirectory.empty()) return _downloadsDirectory;
    std::error_code error;
    std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    return error ? std::string("/tmp") : temporary.string();
}

std::shared_ptr<camera::CameraDevice> KXCameraBrowserWindowController::selectedCamera() const {
    if (!_camerasTableView) return nullptr;
    const QModelIndexList rows = _camerasTableView->selectionModel()->selectedRows();
    if (rows.isEmpty()) return nullptr;
    const int row = rows.first().row();
    // The selection may name a row the camera list no longer has; such a row gives no camera.
    return row < static_cast<int>(cameras().size()) ? cameras()[row] : nullptr;
}

std::vector<std::shared_ptr<camera::CameraFile>> KXCameraBrowserWindowController::selectedFiles() const {
    std::vector<std::shared_ptr<camera::CameraFile>> files;
    if (!_cameraContentTableView) return files;
    QModelIndexList rows = _cameraContentTableView->selectionModel()->selectedRows();
    // Rows are sorted so files come back in table order, not in the order they were selected.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : rows) {
        if (auto file = _mediaFilesController->fileAtRow(index.row())) files.push_back(file);
    }
    return files;
}

bool KXCameraBrowserWindowController::canDownload() const {
    return !selectedFiles().empty();
}

// True when at least one selected file is not locked.
bool KXCameraBrowserWindowController::canDelete() const {
    for (const auto& file : selectedFiles()) {
        if (!file->isLocked()) return true;
    }
    return false;
}

void KXCameraBrowserWindowController::selectedObjectsDidChange() {
    if (_importButton) _importButton->setEnabled(canDownload());
}

void KXCameraBrowserWindowController::selectedCameraDidChange() {
    auto camera = selectedCamera();
    // Refills the files table from the camera's known media files; items found later arrive
    // through didAddItems.
    _mediaFilesController->setFiles(camera ? camera->mediaFiles()
                                           : std::vector<std::shared_ptr<camera::CameraFile>>{});
    selectedObjectsDidChange();
}

void KXCameraBrowserWindowController::importButtonClick() {
    if (canDownload()) downloadFiles(selectedFiles());
}

void KXCameraBrowserWindowController::cameraContentTableViewDoubleClick(QObject* sender) {
    if (sender == _cameraContentTableView && canDownload()) downloadFiles(selectedFiles());
}

void KXCameraBrowserWindowController::openCamera() {
    if (auto camera = selectedCamera()) camera->requestOpenSession();
}

void KXCameraBrowserWindowController::downloadFiles(
    const std::vector<std::shared_ptr<camera::CameraFile>>& files) {
    // The count is reset and set before any request is sent, so an answer that comes back before
    // the last request is made still sees the full count. Files without a device are neither
    // counted nor requested. If none has a device, no answer comes and importDidEnd is never
    // called.
    _import = {};
    for (const auto& file : files)
        if (file->device()) ++_import.pending;
    // Callbacks hold a guarded pointer, so an answer that arrives after the controller is gone is
    // dropped.
    QPointer<KXCameraBrowserWindowController> self(this);
    for (const auto& file : files) {
        camera::CameraDevice* device = file->device();
        if (!device) continue;
        device->requestDownloadFile(file, {downloadsDirectory(), {}},
                                    [self](const auto& downloaded, const auto& error, const auto& options) {
                                        if (self) self->didDownloadFile(downloaded, error, options);
                                    });
    }
}

void KXCameraBrowserWindowController::didDownloadFile(const std::shared_ptr<camera::CameraFile>& file,
                                                      const std::optional<camera::CameraError>& error,
                                                      const camera::CameraDevice::DownloadOptions& options) {
    // An answer counts as arrived only when it has both a directory and a saved file name; any
    // other answer is listed as not saved.
    if (error)
        _import.failures.push_back(error->localizedDescription);
    else if (!options.downloadsDirectory.empty() && !options.savedFilename.empty())
        _import.arrived.push_back(
            (std::filesystem::path(options.downloadsDirectory) / options.savedFilename).string());
    else
        _import.failures.push_back("\"" + (file ? file->name() : std::string()) + "\" was not saved.");
    // Every answer but the last lowers the count. With 3 files pending, the first two answers
    // leave 2 and then 1, and the third ends the import.
    if (_import.pending > 1) {
        --_import.pending;
        return;
    }
    _import.pending = 0;
    importDidEnd();
}

// With no failures the first arrived file opens at once. With failures the alert lists both
// groups, and the first arrived file opens once the alert is dismissed.
void KXCameraBrowserWindowController::importDidEnd() {
    if (_import.failures.empty()) {
        openFirstArrived();
        return;
    }
    // Cut short: the user hears what arrived and what did not, then gets the first that arrived.
    QStringList lines;
    if (!_import.arrived.empty()) {
        lines << localized("Downloaded to %@:")
                     .replace("%@",
                              QString::fromStdString(
                                  std::filesystem::path(_import.arrived.front()).parent_path().string()));
        for (const std::string& path : _import.arrived)
            lines << "    " + QString::fromStdString(std::filesystem::path(path).filename().string());
        lines << "";
    }
    lines << localized("Not downloaded:");
    for (const std::string& failure : _import.failures)
        lines << "    " + QString::fromStdString(failure);
    showError(lines.join('\n').toStdString());
    // showError makes no alert without a window, and in that case the arrived file is not opened.
    if (_errorAlert && !_import.arrived.empty())
        connect(_errorAlert, &QMessageBox::finished, this, [this] { openFirstArrived(); });
}

void KXCameraBrowserWindowController::openFirstArrived() {
    // Of several files imported together only the first one saved is opened; the rest stay on disk.
    if (_import.arrived.empty() || !_delegate || !_delegate->respondsToOpenImageWithUrl()) return;
    const std::string path = _import.arrived.front();
    // _import is cleared before the delegate is called, so a second call finds nothing to open.
    _import = {};
    _delegate->openImageWithUrl(path, this);
    if (_window) _window->close();
}

void KXCameraBrowserWindowController::windowWillClose() {
    // Closes with Rejected, so a pending exec() or open() on the dialog returns as cancelled.
    if (_window) _window->done(QDialog::Rejected);
}

bool KXCameraBrowserWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _window && _deviceBrowser) {
        if (event->type() == QEvent::Show) _deviceBrowser->start();
        if (event->type() == QEvent::Hide) _deviceBrowser->stop();
    }
    if (watched == _window && event->type() == QEvent::Close) {
        // When windowShouldClose answers false, the close event is ignored and consumed. Otherwise
        // windowWillClose runs before the default handling.
        if (!windowShouldClose()) {
            event->ignore();
            return true;
        }
        windowWillClose();
    }
    return QObject::eventFilter(watched, event);
}

void KXCameraBrowserWindowController::didAddDevice(camera::DeviceBrowser*,
                                                   const std::shared_ptr<camera::CameraDevice>& device,
                                                   bool) {
    // Only devices that carry the camera type bit are listed and given this controller as their
    // delegate.
    if (!(device->type() & camera::kDeviceTypeCamera)) return;
    _camerasController->addCamera(device);
    device->setDelegate(this);
    camerasDidChange();
}

void KXCameraBrowserWindowController::didRemoveDevice(camera::DeviceBrowser*,
                                                      const std::shared_ptr<camera::CameraDevice>& device,
                                                      bool) {
    didRemoveDevice(device.get());
}

void KXCameraBrowserWindowController::didRemoveDevice(camera::CameraDevice* device) {
    // Devices that are not in the table, such as non-cameras skipped when added, are ignored.
    if (_camerasController->rowOf(device) < 0) return;
    device->setDelegate(nullptr);
    _camerasController->removeCamera(device);
    // The selection may have pointed at the removed camera, so the files table is refilled from
    // the current selection.
    selectedCameraDidChange();
    camerasDidChange();
}

void KXCameraBrowserWindowController::didEncounterError(camera::CameraDevice*,
                                                        const camera::CameraError& error) {
    showError(error.localizedDescription);
}

void KXCameraBrowserWindowController::didAddItems(
    camera::CameraDevice* camera, const std::vector<std::shared_ptr<camera::CameraFile>>& items) {
    // Items from cameras other than the selected one are not appended here. They come from
    // mediaFiles when that camera is selected.
    if (camera == selectedCamera().get()) _mediaFilesController->appendFiles(items);
}

void KXCameraBrowserWindowController::didReceiveThumbnailForItem(
    camera::CameraDevice*, const std::shared_ptr<camera::CameraFile>& item) {
    // Only that file's row is refreshed, so its new thumbnail shows.
    _mediaFilesController->fileDidChange(item.get());
}

QMessageBox* KXCameraBrowserWindowController::errorAlert() const {
    return _errorAlert;
}

void KXCameraBrowserWindowController::showError(const std::string& description) {
    if (!_window) return;
    // Only one alert at a time: an earlier one is scheduled for deletion before the new one takes
    // its place.
    if (_errorAlert) _errorAlert->deleteLater();
    _errorAlert = new QMessageBox(QMessageBox::Warning, _window->windowTitle(),
                                  QString::fromStdString(description), QMessageBox::NoButton, _window);
    _errorAlert->addButton(localized("OK"), QMessageBox::AcceptRole);
    // Modal to the import window only, opened without blocking, and deleted once it is closed.
    _errorAlert->setWindowModality(Qt::WindowModal);
    _errorAlert->setAttribute(Qt::WA_DeleteOnClose);
    _errorAlert->open();
}
