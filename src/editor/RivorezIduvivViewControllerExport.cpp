// Save As, handing the working image to other applications, and backing up and restoring the
// presets.
#include "editor/ApplySession.h"
#include "editor/RivorezIduvivViewController.h"
#include "editor/tools/LookTool.h"

#include "controls/Localized.h"
#include "editor/HandOverFiles.h"
#include "editor/ReplaceQuestion.h"
#include "editor/SaveFormatChoice.h"
#include "editor/browser/SelectPostProcessViewController.h"
#include "engine/CustomPresetsManager.h"
#include "engine/PostProcess.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Workspace.h"
#include "platform/foundation/MainQueue.h"
#include "platform/imageio/TypeIdentifiers.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

namespace {

constexpr const char* kPhotoshopIdentifier = "com.adobe.Photoshop";
constexpr const char* kPhotoshopElementsIdentifier = "com.adobe.PhotoshopElements";
constexpr const char* kLightroomIdentifiers[] = {"com.adobe.Lightroom5", "com.adobe.Lightroom4",
                                                 "com.adobe.Lightroom3"};
// The professional edition first.
constexpr const char* kBrellinIdentifiers[] = {"com.quillot.BrellinPro", "com.quillot.Brellin"};
constexpr const char* kVarnocIdentifiers[] = {"com.quillot.VarnocPro", "com.quillot.Varnoc"};
constexpr const char* kBrellinStorePage = "https://quillot.example/brellin";
constexpr const char* kVarnocStorePage = "https://quillot.example/varnoc";
constexpr const char* kIPhotoIdentifier = "com.apple.iPhoto";
constexpr const char* kApertureIdentifier = "com.apple.Aperture";

// The list is walked in order and the first identifier the workspace reports as installed is
// returned, so an earlier entry wins. With both editions installed, the first-listed one is
// returned. An empty string means none is installed: `openExportedIn` then does nothing, and the
// title overloads open the store page instead.
template <size_t N> std::string firstInstalled(const char* const (&identifiers)[N]) {
    for (const char* identifier : identifiers)
        if (appkit::Workspace::isApplicationInstalled(identifier)) return identifier;
    return {};
}

} // namespace

// This tells whether a tool change still waits to be rendered before the image may be written. In
// the parameters tool that is a selected preset or a selected effect that is not a frame. In the
// adjust tool it is any selected effect, in the painter always, and in every other tool never.
bool RivorezIduvivViewController::needApplyCurrentPostProcessOrPreset() const {
    switch (tool()) {
    case kParameters:
        return selectedPreset() || (selectedPostProcess() && !selectedPostProcess()->isFrame());
    case kAdjust:
        return selectedPostProcess() != nullptr;
    case kPainter:
        return true;
    default:
        return false;
    }
}

void RivorezIduvivViewController::saveImage() {
    if (!_document->image()) return;
    // When a pending look must be applied first, the session calls `saveImage` again afterwards,
    // so this call ends here.
    if (applyPendingLookThen([this] { saveImage(); })) return;
    // A document with no known type starts the dialog on JPEG.
    const std::string imageType =
        _document->imageUTType().empty() ? std::string("public.jpeg") : _document->imageUTType();
    // Hooks may replace both the list of offered types and the type the dialog starts on. The
    // start-type hook gets the document's own type even when that is empty, not the JPEG fallback.
    auto formats = std::make_shared<const SaveFormatChoice>(
        _hooks.savePanelOptions.types ? _hooks.savePanelOptions.types()
                                      : imageio::destinationTypeIdentifiers(),
        _hooks.savePanelOptions.startType ? _hooks.savePanelOptions.startType(_document->imageUTType())
                                          : imageType);
    // Nothing the desktop's dialog cannot show: the options are asked after it.
    auto* panel = new QFileDialog(window(), localized("Save"));
    panel->setObjectName("savePanel");
    // The dialog is deleted when it closes. `open()` returns at once and is window-modal, so all
    // the saving work happens in the `fileSelected` slot.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setNameFilters(formats->nameFilters());
    panel->selectNameFilter(formats->nameFilterForType(formats->startType()));
    const QFileInfo current(QString::fromStdString(_file.path()));
    // Only an absolute document path chooses the starting folder. A relative or empty one leaves
    // the dialog's own folder.
    if (current.isAbsolute()) panel->setDirectory(current.absolutePath());
    panel->selectFile(formats->proposedName(
        current.completeBaseName().isEmpty() ? "Untitled" : current.completeBaseName()));
    QObject::connect(panel, &QFileDialog::fileSelected, this, [this, panel, formats](const QString& file) {
        // The target may differ from the chosen file, for example when the name was completed for
        // the selected format. `typed` is true only when the path is unchanged, and only then is
        // the replace question skipped.
        const SaveFormatChoice::Target target =
            formats->targetFor(file.toStdString(), panel->selectedNameFilter());
        // The panel asked about the typed name only: a completed one is asked here, once the
        // panel has closed, as the options and the write wait with the window.
        const bool typed = target.path == file.toStdString();
        // The zero-delay timer lets the dialog finish closing first. The `QPointer` guard makes a
        // controller destroyed while the replace question is open write nothing.
        QTimer::singleShot(0, this, [this, typed, target] {
            auto options = [guard = QPointer<QObject>(this), this, target] {
                if (guard) askSaveOptionsAndWrite(target.path, target.type);
            };
            if (typed)
                options();
            else
                ReplaceQuestion::askBeforeWriting(window(), target.path, options);
        });
    });
    panel->open();
}

void RivorezIduvivViewController::askSaveOptionsAndWrite(const std::string& path, const std::string& type) {
    // The write is guarded as well, because an options hook may call it after the controller is
    // gone.
    auto write = [guard = QPointer<QObject>(this), this, path,
                  type](const foundation::Dictionary& properties) {
        if (guard) saveImageAtPath(path, type, properties, false);
    };
    // With a hook, the options are asked asynchronously and the write runs with the properties
    // chosen there. Without one, the image is written at once with the document's own properties.
    if (_hooks.savePanelOptions.ask)
        _hooks.savePanelOptions.ask(contentView(), _document->imageProperties(), type, path, write);
    else
        write(_document->imageProperties());
}

// This maps a menu title to its export action. An unknown title gives a null function, which
// `preExportToApplicationWithName` treats as nothing to do.
std::function<void()> RivorezIduvivViewController::exportActionForName(const std::string& name) {
    if (name == "Adobe Photoshop") return [this] { exportToPhotoshop(); };
    if (name == "Adobe Photoshop Elements") return [this] { exportToPhotoshopElements(); };
    if (name == "Adobe Lightroom") return [this] { exportToLightroom(); };
    if (name == "Brellin") return [this] { exportToBrellin(); };
    if (name == "Varnoc") return [this] { exportToVarnoc(); };
    if (name == "Dockline") return [this] { exportToDockline(); };
    return nullptr;
}

void RivorezIduvivViewController::preExportToApplicationWithName(const std::string& name) {
    // The export file is cleared first, so an unknown title or a missing image leaves no path from
    // an earlier hand-over.
    _sharing.handOverFiles().setExportFile({});
    std::function<void()> action = exportActionForName(name);
    if (!action || !_document->image()) return;
    // An unmodified TIFF document is handed over as the file itself, with no copy. A modified
    // TIFF, or any JPEG, is first written as a TIFF copy, and the action runs only after that
    // save.
    if (!needSaveDocument() && _document->imageUTType() == "public.tiff") {
        _sharing.handOverFiles().setExportFile(_file.path());
        action();
        return;
    }
    _save.continueAfterSaving(std::move(action));
    saveExportedImage();
}

const std::string& RivorezIduvivViewController::exportPath() {
    return _sharing.handOverFiles().exportFile(_file.path());
}

// A pending change is rendered first, and then this method runs again. If the TIFF write fails,
// the queued action is dropped, so the application is never opened on a missing file.
void RivorezIduvivViewController::saveExportedImage() {
    if (needApplyCurrentPostProcessOrPreset()) {
        applySession().generateThen([this] { saveExportedImage(); });
        return;
    }
    // The export waited on this copy only: a later save of the photo must not start it.
    if (saveImageAtPath(exportPath(), "public.tiff", _document->imageProperties(), true))
        _sharing.handOverFiles().note(exportPath());
    else
        _save.dropContinuation();
}

void RivorezIduvivViewController::showExportAlert(const std::string& message,
                                                  const std::string& informative) {
    // The alert has one OK button and its result is ignored.
    appkit::Alert::alertWithMessageText(message, localizedString("OK"), "", "", informative)
        .beginSheetModalForWindow(window(), [](int) {});
}

// A hand-over that did not start is said, not passed over in silence.
void RivorezIduvivViewController::openExportedIn(const std::string& identifier, const char* title) {
    // An empty identifier means no listed application was found, and the method returns without an
    // alert.
    if (identifier.empty()) return;
    // The localized title replaces the `%@` placeholder in the localized message.
    if (!appkit::Workspace::openFile(exportPath(), identifier))
        showExportAlert(QString::fromStdString(localizedString("The photo cannot be opened in %@."))
                            .replace("%@", QString::fromStdString(localizedString(title)))
                            .toStdString(),
                        "");
}

void RivorezIduvivViewController::exportToPhotoshop() {
    openExportedIn(kPhotoshopIdentifier, "Adobe Photoshop");
}

void RivorezIduvivViewController::exportToPhotoshopElements() {
    openExportedIn(kPhotoshopElementsIdentifier, "Adobe Photoshop Elements");
}

void RivorezIduvivViewController::exportToLightroom() {
    openExportedIn(availableLightroomIdentifier(), "Adobe Lightroom");
}

void RivorezIduvivViewController::exportToBrellin() {
    openExportedIn(availableBrellinIdentifier(), "Brellin");
}

void RivorezIduvivViewController::exportToVarnoc() {
    openExportedIn(availableVarnocIdentifier(), "Varnoc");
}

void RivorezIduvivViewController::exportToDockline() {
    std::function<void(const std::string&)> block = _sharing.takeDocklinePrepareBlock();
    // The block is called with the export path only when one is set; otherwise this export does
    // nothing.
    if (block) block(exportPath());
}

std::string RivorezIduvivViewController::availableBrellinIdentifier() {
    return firstInstalled(kBrellinIdentifiers);
}
std::string RivorezIduvivViewController::availableVarnocIdentifier() {
    return firstInstalled(kVarnocIdentifiers);
}
std::string RivorezIduvivViewController::availableLightroomIdentifier() {
    return firstInstalled(kLightroomIdentifiers);
}

void RivorezIduvivViewController::exportToPhotoshopItemClick(const std::string& title) {
    preExportToApplicationWithName(title);
}
void RivorezIduvivViewController::exportToPhotoshopElementsItemClick(const std::string& title) {
    preExportToApplicationWithName(title);
}
void RivorezIduvivViewController::exportToLightroomItemClick(const std::string& title) {
    preExportToApplicationWithName(title);
}

void RivorezIduvivViewController::exportToBrellin(const std::string& title) {
    // When no edition in the list is installed, the store page opens instead of an export.
    if (availableBrellinIdentifier().empty())
        appkit::Workspace::openURL(kBrellinStorePage);
    else
        preExportToApplicationWithName(title);
}

void RivorezIduvivViewController::exportToVarnoc(const std::string& title) {
    if (availableVarnocIdentifier().empty())
        appkit::Workspace::openURL(kVarnocStorePage);
    else
        preExportToApplicationWithName(title);
}

void RivorezIduvivViewController::exportToIPhotoItemClick() {
    // A pending change is rendered first and this method runs again. Without the hook nothing
    // happens. An alert shows only when the hook fails and has filled in an error.
    if (needApplyCurrentPostProcessOrPreset()) {
        applySession().generateThen([this] { exportToIPhotoItemClick(); });
        return;
    }
    std::string error;
    if (_hooks.photoLibraryExport &&
        !_hooks.photoLibraryExport(kIPhotoIdentifier, _document->image(), _document->imageProperties(),
                                   &error) &&
        !error.empty())
        showExportAlert(error, "");
}

void RivorezIduvivViewController::exportToApertureItemClick() {
    // This follows the same order as the other library export: render any pending change,
    // re-enter, then call the hook with the second identifier.
    if (needApplyCurrentPostProcessOrPreset()) {
        applySession().generateThen([this] { exportToApertureItemClick(); });
        return;
    }
    std::string error;
    if (_hooks.photoLibraryExport &&
        !_hooks.photoLibraryExport(kApertureIdentifier, _document->image(), _document->imageProperties(),
                                   &error) &&
        !error.empty())
        showExportAlert(error, "");
}

// ---- Preset backup

void RivorezIduvivViewController::backupPresetsClick() {
    auto* panel = new QFileDialog(window(), QString::fromStdString(localizedString("Backup Presets")));
    panel->setObjectName("backupPanel");
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->selectFile("presets.backup");
    QObject::connect(panel, &QFileDialog::fileSelected, this,
                     [this](const QString& file) { saveBackupPanelDidEnd(1, file.toStdString()); });
    panel->open();
}

void RivorezIduvivViewController::saveBackupPanelDidEnd(int returnCode, const std::string& path) {
    // An empty path is ignored as well, so the manager is never asked to write nowhere.
    if (returnCode != 1 || path.empty()) return;
    if (!CustomPresetsManager::sharedCustomPresetsManager().savePresetsAtPaht(path))
        showExportAlert(localizedString("kStringBackupPresetsFailedAlertText"),
                        localizedString("kStringBackupPresetsFailedAlertAdditionalText"));
}

void RivorezIduvivViewController::restorePresetsClick() {
    auto* panel = new QFileDialog(window(), QString::fromStdString(localizedString("Restore Presets")));
    panel->setObjectName("restorePanel");
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::ExistingFile);
    // The filter matches the extension that the backup dialog proposes.
    panel->setNameFilter(QString::fromStdString(localizedString("Presets backup")) + " (*.backup)");
    QObject::connect(panel, &QFileDialog::fileSelected, this,
                     [this](const QString& file) { openBackupPanelDidEnd(1, file.toStdString()); });
    panel->open();
}

void RivorezIduvivViewController::openBackupPanelDidEnd(int returnCode, const std::string& path) {
    if (returnCode != 1 || path.empty()) return;
    // With no presets there is nothing to lose, so the file is restored without asking.
    if (CustomPresetsManager::sharedCustomPresetsManager().presetsCount() == 0) {
        restorePresetsWithURL(path);
        return;
    }
    // The question is deferred to the main queue so that the open dialog finishes closing before
    // the sheet appears. The guard skips it if the controller is gone by then.
    foundation::MainQueue::after(0, [guard = QPointer<QObject>(this), this, path] {
        if (guard) showReplacingPresetsAlert(path);
    });
}

void RivorezIduvivViewController::showReplacingPresetsAlert(const std::string& path) {
    appkit::Alert::alertWithMessageText(localizedString("kStringReplacingPresetsAlertText"),
                                        localizedString("Replace..."), localizedString("Cancel"), "",
                                        localizedString("kStringReplacingPresetsAlertAdditionalText"))
        .beginSheetModalForWindow(window(), [guard = QPointer<QObject>(this), this, path](int code) {
            if (guard) alertSavePresetsDidEnd(code, path);
        });
}

void RivorezIduvivViewController::alertSavePresetsDidEnd(int returnCode, const std::string& path) {
    // Only the default button restores; Cancel leaves the current presets as they are.
    if (returnCode == appkit::Alert::DefaultReturn) restorePresetsWithURL(path);
}

void RivorezIduvivViewController::restorePresetsWithURL(const std::string& path) {
    // The manager takes the whole file or nothing: a damaged or foreign one leaves the presets.
    if (!CustomPresetsManager::sharedCustomPresetsManager().restorePresetsFromPath(path)) {
        showExportAlert(localizedString("kStringRestorePresetsFailedAlertText"),
                        localizedString("kStringRestorePresetsFailedAlertAdditionalText"));
        return;
    }
    // The chosen preset belonged to the replaced list: leave its parameters.
    if (selectedPreset()) {
        // The parameters tool was showing the replaced preset, so the editor returns to the
        // browser before the selection is cleared.
        if (tool() == kParameters) setTool(kBrowser);
        lookTool().choice().setPreset(nullptr);
    }
    // The effects list is reloaded so that it shows the restored presets.
    _selectPostProcessViewController->reloadEffectsTableView();
}
