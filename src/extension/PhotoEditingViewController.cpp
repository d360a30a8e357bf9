/*
 * Runs the host-driven edit cycle. Start stores the input under a lock and defers opening to the
 * main queue. There the photo's extension is checked against the supported list, and a fresh
 * MyDocument's editor is embedded in the container view. Finish applies the editor's open tool on
 * the main thread, checks that the editor still holds the handed-in file, and encodes a JPEG on a
 * detached thread before calling the completion on the main queue. Finishing and cancelling both
 * end in clearContent, which sets the shared terminate flag and schedules closePhotoEditing after
 * kCloseDelay; a new start clears the flag and cancels that call.
 */
#include "extension/PhotoEditingViewController.h"

#include "app/MyDocument.h"
#include "editor/FilterToolbarViewController.h"
#include "editor/RivorezIduvivViewController.h"
#include "engine/PostProcessesManager.h"
#include "engine/PostProcessesManagerDelegate.h"
#include "extension/ExtensionInfo.h"
#include "extension/KXExtensionContainerView.h"
#include "imageview/KXImageView.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/DeferredCall.h"
#include "platform/foundation/AsciiCase.h"
#include "platform/foundation/MainQueue.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/services/KXSLocalization.h"
#include "platform/services/KXStatistics.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <iostream>
#include <semaphore>
#include <thread>

namespace {

// The name under which clearContent registers its delayed close. viewDidLoad, start and
// clearContent cancel by this name, so a later edit or a repeated end drops an earlier pending
// close.
constexpr const char* kCloseSelector = "closePhotoEditing:";
// Seconds between the end of an edit and closePhotoEditing running; a start inside that window
// cancels it.
constexpr double kCloseDelay = 3.0;
// The record's data: the same constant on every edit, never read back.
constexpr const char* kAdjustmentDataText = "VQExtentionAdjustData";

// Shared by every controller in the process. clearContent sets it; viewDidLoad, start and
// closePhotoEditing clear it; closePhotoEditing only ends the process while it is set.
std::atomic<bool> gNeedTerminateProcess{false};
// The document of the latest edit, whose editor the container view hands keys to.
std::shared_ptr<MyDocument> gMainDocument;

} // namespace

// The default terminate exits the process with the given status; PhotosHostWindow replaces it with
// its own routing.
PhotoEditingViewController::PhotoEditingViewController(QWidget* parent)
    : QWidget(parent), terminate([](int status) { std::exit(status); }) {
    setObjectName("PhotoEditingViewController");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _containerView = new KXExtensionContainerView(this);
    layout->addWidget(_containerView);
    // Called from the constructor, so each new controller begins with the terminate flag clear and
    // no pending close.
    viewDidLoad();
}

PhotoEditingViewController::~PhotoEditingViewController() {
    // The pending close is dropped first so the delayed call cannot reach this controller after it
    // is destroyed.
    appkit::DeferredCall::cancelPreviousPerformRequests(this);
    // The content view goes back to the editor's window before the members are destroyed. The
    // global document is reset only when it is this controller's, so another controller's editor
    // stays reachable.
    returnContentToEditor();
    if (gMainDocument == _document) gMainDocument.reset();
}

void PhotoEditingViewController::viewDidLoad() {
    appkit::DeferredCall::cancelPreviousPerformRequests(this, kCloseSelector);
    gNeedTerminateProcess = false;
    services::KXStatistics::start();
}

bool PhotoEditingViewController::canHandleAdjustmentData(const photos::AdjustmentData& data) {
    (void)data;
    // With false here the host window never copies stored adjustment data into the input, so every
    // edit starts from the original photo.
    return false;
}

std::shared_ptr<const photos::ContentEditingInput> PhotoEditingViewController::input() const {
    // The pointer is copied under _inputLock, so a caller keeps the input alive even if start
    // replaces it meanwhile.
    std::lock_guard<std::mutex> lock(_inputLock);
    return _input;
}

RivorezIduvivViewController* PhotoEditingViewController::mainWindowController() {
    // Goes through the latest registered document, not this controller's own editor pointer, and
    // gives null when none is registered.
    return gMainDocument ? gMainDocument->rivorezIduvivViewController() : nullptr;
}

bool PhotoEditingViewController::needTerminateProcess() {
    return gNeedTerminateProcess;
}

std::string PhotoEditingViewController::unsupportedMessage(const std::string& extension) {
    // For example "xyz" gives "Oops, the file .xyz can't be opened"; the extension arrives without
    // its dot, as QFileInfo::suffix returns it.
    return "Oops, the file ." + extension + " can't be opened";
}

void PhotoEditingViewController::startContentEditingWithInput(
    std::shared_ptr<const photos::ContentEditingInput> input, graphics::ImagePtr placeholderImage) {
    (void)placeholderImage;
    // Nothing here sets this back to false. It is what shouldShowCancelConfirmation reports and
    // what makes writeOutput encode at all.
    _shouldProcces = true;
    {
        std::lock_guard<std::mutex> lock(_inputLock);
        _input = std::move(input);
    }
    // A start during the close delay revives the process: clearing the flag makes a stale close
    // return early, and cancelling removes the pending call.
    gNeedTerminateProcess = false;
    appkit::DeferredCall::cancelPreviousPerformRequests(this, kCloseSelector);
    // Opening waits for a main-queue turn, so start returns to the host before the editor loads
    // the photo; the guard skips it if the controller was destroyed meanwhile.
    foundation::MainQueue::async([guard = QPointer<QObject>(this), this] {
        if (guard) openInput();
    });
}

void PhotoEditingViewController::openInput() {
    std::shared_ptr<const photos::ContentEditingInput> in = input();
    if (!in) return;
    const QString path = QString::fromStdString(in->fullSizeImageURL);
    const std::string extension = QFileInfo(path).suffix().toStdString();
    const auto& supported = ExtensionInfo::supportedTypeExtensions();
    // The suffix is lowered before the lookup, so "JPG" and "jpg" match the same entry.
    if (std::find(supported.begin(), supported.end(), foundation::lowered(extension)) == supported.end()) {
        // A refused type shows the modal alert and then calls terminate(1), which the host window
        // turns into exit status 1.
        showUnsupportedRawAlertWithPathExtention(extension);
        return;
    }
    // The previous editor's content view returns to its window before _document is reassigned,
    // which releases the old document.
    returnContentToEditor();
    _document = std::make_shared<MyDocument>();
    RivorezIduvivViewController* editor = _document->rivorezIduvivViewController();
    editor->hooks().terminate = nullptr; // the extension ends itself, never the editor's window
    _mainWindowController = editor;
    // Published globally so mainWindowController() and the container view reach this editor.
    gMainDocument = _document;
    editor->openWithSavingCurrentImageURL(in->fullSizeImageURL);

    QWidget* content = editor->contentView();
    _containerView->layout()->addWidget(content);
    content->show();
    // Zooming waits a main-queue turn, after the content view has been added and shown. The check
    // on _mainWindowController skips it if a later open replaced the editor meanwhile.
    foundation::MainQueue::async([guard = QPointer<QObject>(this), this, editor] {
        if (guard && _mainWindowController == editor) editor->imageView()->zoomToFitAnimated(true);
    });
}

// The editor's views are destroyed with its window, which outlives neither the document nor its
// undo manager: the content view goes back there before the editor is replaced or released.
void PhotoEditingViewController::returnContentToEditor() {
    if (_mainWindowController && _mainWindowController->contentView() && _mainWindowController->window())
        _mainWindowController->window()->setCentralWidget(_mainWindowController->contentView());
}

void PhotoEditingViewController::showUnsupportedRawAlertWithPathExtention(const std::string& extension) {
    const std::string ok = services::KXSLocalization::localizedStringForKey("OK", "");
    appkit::Alert::alertWithMessageText(unsupportedMessage(extension), ok, "", "", "").runModal();
    if (terminate) terminate(1);
}

void PhotoEditingViewController::finishContentEditingWithCompletionHandler(
    CompletionHandler completionHandler) {
    if (foundation::MainQueue::isMainThread()) {
        // The main thread cannot wait for itself: the apply runs first and the writing follows it.
        applyCurrentToolThen(
            [guard = QPointer<QObject>(this), this, completionHandler](graphics::ImagePtr image) {
                if (guard) writeOutput(std::move(image), completionHandler);
            });
        return;
    }
    // Off the main thread the caller blocks on this semaphore until the main thread has handed the
    // image to writeOutput or completed with null. writeOutput returns once its thread starts, so
    // the wait covers the apply, not the encoding.
    std::binary_semaphore applied(0);
    foundation::MainQueue::async([guard = QPointer<QObject>(this), this, completionHandler, &applied] {
        if (!guard) {
            // Gone before its turn: nothing was edited.
            foundation::MainQueue::async([completionHandler] { completionHandler(nullptr); });
            // Each path releases exactly once; applied lives on the caller's stack, which stays
            // alive only until acquire returns.
            applied.release();
            return;
        }
        applyCurrentToolThen([guard, this, completionHandler, &applied](graphics::ImagePtr image) {
            if (guard)
                writeOutput(std::move(image), completionHandler);
            else
                completionHandler(nullptr);
            applied.release();
        });
    });
    applied.acquire();
}

// Only the photo handed in may go back as its edit: any other picture in the editor hands back
// nothing, and the host reports the edit as not saved.
bool PhotoEditingViewController::editsTheInput() const {
    RivorezIduvivViewController* editor = _mainWindowController;
    std::shared_ptr<const photos::ContentEditingInput> in = input();
    // No editor, no image or no input means there is nothing to hand back.
    if (!editor || !editor->image() || !in) return false;
    const QFileInfo edited(QString::fromStdString(editor->representedFilename()));
    const QFileInfo handed(QString::fromStdString(in->fullSizeImageURL));
    // canonicalFilePath resolves links and relative parts, so the same file opened under another
    // path still matches. It is empty for a missing file, which is why the edited side's existence
    // is checked first.
    return edited.exists() && edited.canonicalFilePath() == handed.canonicalFilePath();
}

void PhotoEditingViewController::applyCurrentToolThen(std::function<void(graphics::ImagePtr)> done) {
    RivorezIduvivViewController* editor = _mainWindowController;
    if (!editsTheInput()) {
        // The editor does not hold the input: done gets null at once and the container stays
        // enabled.
        done(nullptr);
        return;
    }
    // Nothing the user does may cancel the apply while the host waits for it.
    _containerView->setEnabled(false);
    editor->applyCurrentToolThen([guard = QPointer<QObject>(this), this, done](ApplyWait::Result) {
        if (guard) _containerView->setEnabled(true);
        // editsTheInput is checked again after the apply. The image goes on only if the controller
        // still exists and the editor still holds the input.
        done(guard && editsTheInput() ? _mainWindowController->image() : nullptr);
    });
}

// Runs on the main thread; the encoding and the write run on a thread of their own, and the
// completion comes back to the main thread.
// The photo keeps its camera metadata as the editor's own save keeps it (orientation upright, this
// program as the software); the library keeps no copy of it beside the edit.
void PhotoEditingViewController::writeOutput(graphics::ImagePtr image, CompletionHandler completionHandler) {
    auto output = std::make_shared<photos::ContentEditingOutput>(input());
    // Read once here, so the writing thread uses the value it had when finish ran.
    const bool shouldProcces = _shouldProcces;
    foundation::Dictionary properties =
        _mainWindowController ? _mainWindowController->imageProperties() : foundation::Dictionary{};
    // Quality 1.0 is written over the editor's own properties, so the JPEG is always encoded at
    // full quality.
    properties[imageio::kLossyCompressionQuality] = foundation::Value(1.0);
    // The thread captures this but uses no member; only the main-queue continuation touches the
    // controller, behind the guard.
    std::thread([guard = QPointer<QObject>(this), this, image = std::move(image), output, shouldProcces,
                 properties = std::move(properties), completionHandler = std::move(completionHandler)] {
        bool written = true;
        // With shouldProcces false nothing is encoded and written stays true, so the output goes
        // back with neither a file nor adjustment data.
        if (shouldProcces) {
            written = false;
            if (!image) {
                std::cerr << "opalene extension: no edited image to hand back\n";
            } else if (auto destination = imageio::ImageDestination::createWithPath(
                           output->renderedContentURL(), "public.jpeg")) {
                destination->setReplacesExistingFile(false);
                destination->setEncodesApart(true);
                destination->addImage(image, properties);
                written = destination->finalize();
            }
            // Adjustment data is set only after finalize succeeded, so an output carries it only
            // beside a written file.
            if (written)
                output->setAdjustmentData(photos::AdjustmentData(ExtensionInfo::bundleIdentifier(),
                                                                 ExtensionInfo::shortVersionString(),
                                                                 kAdjustmentDataText));
            else if (image)
                std::cerr << "opalene extension: cannot write the edited photo to "
                          << output->renderedContentURL() << "\n";
        }
        // A failed write hands null to the completion rather than a half-filled output.
        // clearContent runs after the completion, so the close is scheduled whether or not the
        // write succeeded.
        foundation::MainQueue::async([guard, this, completionHandler, output = written ? output : nullptr] {
            completionHandler(output);
            if (guard) clearContent();
        });
    }).detach();
}

void PhotoEditingViewController::cancelContentEditing() {
    // Cancelling writes nothing; it only schedules the close, from the main queue.
    foundation::MainQueue::async([guard = QPointer<QObject>(this), this] {
        if (guard) clearContent();
    });
}

void PhotoEditingViewController::clearContent() {
    // The flag is set before scheduling. Cancelling any earlier request by the same name means
    // repeated ends leave one close, due kCloseDelay after the latest.
    gNeedTerminateProcess = true;
    appkit::DeferredCall::cancelPreviousPerformRequests(this, kCloseSelector);
    appkit::DeferredCall::perform(static_cast<const QObject*>(this), kCloseSelector, kCloseDelay,
                                  [this] { closePhotoEditing(); });
}

void PhotoEditingViewController::closePhotoEditing() {
    // A close whose edit was superseded finds the flag cleared and does nothing. Clearing it
    // before terminate keeps a second call from ending again.
    if (!gNeedTerminateProcess) return;
    gNeedTerminateProcess = false;
    if (terminate) terminate(0);
}
