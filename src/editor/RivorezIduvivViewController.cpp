/*
 * Runs the editor window: it builds the window in code, connects the top bar's buttons, and owns
 * the EditorDocument (the picture, its frame state and undo) along with the splash screen, the
 * geometry panel, the photo opener and the paste reader. An open goes from openImageURL through
 * the photo opener's `opened` callback to continueOpenImageURL, then to imageFromURL and
 * continueOpenImage, which resets the tool, the frame, the effects' parameters and the undo
 * history. Saves go through writeOnWorker, one at a time. The save question holds files handed
 * over meanwhile in `_waiting`, and the quick save asks first about photos reduced on opening. The
 * shared PostProcessesManager takes this object as delegate and its undo manager in awakeFromNib,
 * and the destructor takes them back. Most sheet callbacks and deferred main-queue calls carry a
 * QPointer guard and do nothing once this object is gone.
 */
#include "editor/RivorezIduvivViewController.h"
#include "editor/tools/AdjustTool.h"
#include "editor/tools/EditorTool.h"
#include "editor/tools/LookTool.h"

#include "controls/KXButton.h"
#include "controls/KXShareViewController.h"
#include "controls/Localized.h"
#include "editor/ApplySession.h"
#include "editor/BackgroundSave.h"
#include "editor/BusyIndicator.h"
#include "editor/DesktopRecentFiles.h"
#include "editor/FilterToolbarViewController.h"
#include "editor/GeometryPanel.h"
#include "editor/ImageOpening.h"
#include "editor/OpenPanelFilters.h"
#include "editor/PainterSession.h"
#include "editor/PasteReader.h"
#include "editor/ProgressViewController.h"
#include "editor/ReadingOrder.h"
#include "editor/RecentDocuments.h"
#include "editor/ReducedPhotoQuestion.h"
#include "editor/ReplaceQuestion.h"
#include "editor/SplashScreen.h"
#include "editor/SuperFilterToolbarViewController.h"
#include "editor/TopBar.h"
#include "editor/WaitDialog.h"
#include "editor/browser/SelectPostProcessViewController.h"
#include "editor/browser/StripAutohide.h"
#include "engine/CustomPresetsManager.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessParameter.h"
#include "engine/PostProcessesManager.h"
#include "engine/effects/adjustments/PP_SuperFilter.h"
#include "imageview/DrawingToolbarController.h"
#include "imageview/KXImageView.h"
#include "platform/appkit/Alert.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/TypeIdentifiers.h"
#include "platform/services/DesktopFeatures.h"
#include "platform/services/ExtensionBuild.h"
#include "platform/services/KXServiceUtils.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QScopeGuard>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <iostream>
#include <limits>

#ifndef OPALENE_VERSION
// An empty version string turns the version check in awakeFromNib off; only the label still shows
// the word.
#define OPALENE_VERSION ""
#endif

namespace {

constexpr const char* kDoubleClickActionKey = "k_Double_Click_Action";
constexpr const char* kLastVersionKey = "PictavoLastVersionAppFloatValue";
constexpr const char* kLastVersionStringKey = "PictavoLastVersionAppString";
constexpr const char* kNeverShowReviewKey = "PictavoNeverShowReviewAppBoolValue";
// This key is removed at every start (awakeFromNib), so the crop proportions chosen in one run are
// not kept for the next.
constexpr const char* kCropProportionsKey = "k_Crop_Proportions_Popover_Selected_Cell_Key";

std::string lowered(std::string text) {
    // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Hands each Tab and Shift+Tab key press, whichever control receives it, to `pressed`.
class TabWatcher : public QObject {
  public:
    // Parented to `owner`, so the watcher is deleted together with it.
    TabWatcher(QObject* owner, std::function<void(QWidget*)> pressed)
        : QObject(owner), _pressed(std::move(pressed)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Every path returns false: the key press still reaches its control, and the watcher only
        // looks at it on the way.
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab) return false;
        if (auto* target = qobject_cast<QWidget*>(watched)) _pressed(target);
        return false;
    }

  private:
    std::function<void(QWidget*)> _pressed;
};

} // namespace

bool RivorezIduvivViewController::isValidTool(int32_t tool) {
    return ToolHost::isValid(tool);
}

RivorezIduvivViewController::RivorezIduvivViewController(foundation::UndoManager* undoManager) {
    // The document and this controller share `_undoPictures`; reducedCopyPrepared adds to it.
    _document = std::make_unique<EditorDocument>(undoManager, _undoPictures);
    // The document calls this during undo and redo to show a picture again, together with any
    // reduced copy kept for it.
    _document->restoreImage = [this](graphics::ImagePtr image, const QImage& reduced, bool animated) {
        setImageShown(image, animated, reduced);
    };
    _document->reducedCopyOf = [this](const graphics::ImagePtr& image) {
        // Only the picture currently in the image view has a reduced copy to give; any other
        // picture gets an empty QImage.
        return _imageView && image == _imageView->image() ? _imageView->reducedCopy() : QImage();
    };
    _document->frameDidChange = [this] {
        // Keeps the browser's frame button in step with whether a frame is shown and whether a
        // hidden one is saved.
        if (_selectPostProcessViewController)
            _selectPostProcessViewController->validateFrameButton(_document->currentFrameEffect() != nullptr,
                                                                  _document->savedFrameEffect() != nullptr);
    };
    // A replayed unframed picture becomes the effects' source again, with their previews cleared.
    _document->unframedImageReplayed = [this] { resetManagerSource(); };
    _document->editedDidChange = [this](bool edited) {
        // Shows or clears the window's modified marker as the edited state changes.
        if (window()) window()->setWindowModified(edited);
    };
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.addObserver(this, effectsSidebarStateWasChanged, nullptr,
                       [this](const foundation::Notification& n) { effectsSidebarStateDidChange(n); });
    // Both helpers talk back to this object through their owner interfaces.
    _splash = std::make_unique<SplashScreen>(static_cast<SplashScreenOwner&>(*this));
    _geometry = std::make_unique<GeometryPanel>(static_cast<GeometryPanelOwner&>(*this), undoManager);
    setUpTools();
    // A photo above the cap shows the wait dialog while it is decoded and reduced.
    _photoOpener->aboveCap = [this] { showResizeWaitDialog(); };
    _photoOpener->opened = [this](const std::string& path, ImageOpening::OpenedPhoto opened) {
        continueOpenImageURL(path, std::move(opened));
        // Re-evaluated after the picture is handled, since the opener may no longer be reading.
        holdThumbnailsWhileReading();
    };
    _paste = std::make_unique<PasteReader>();
    _paste->opener().opened = [this](const std::string& path, ImageOpening::OpenedPhoto opened) {
        continuePaste(path, std::move(opened));
        // The same re-evaluation for the paste reader, which may have just finished too.
        holdThumbnailsWhileReading();
    };
    // buildWindow must come first: awakeFromNib and the share button's connection both use the top
    // bar and the window it creates.
    buildWindow();
    awakeFromNib();
    connect(topBar().shareButton(), &QAbstractButton::clicked, this, [this] { buttonShareClick(); });
}

RivorezIduvivViewController::~RivorezIduvivViewController() {
    // An apply still waiting ends as cancelled before anything it depends on is torn down.
    applySession().endApplyWait(ApplyWait::Result::Cancelled);
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    tearDownGeometry();
    auto& manager = PostProcessesManager::sharedPostProcessesManager();
    // No render may outlive the window that asked for it.
    manager.cleanGeneratedEffectsPresets();
    manager.setGeneratingOn(false);
    manager.cancelGeneratingPreview();
    manager.waitForCancelledRuns();
    manager.setThumbnailsHeld(false);
    // Only settings that still point at this window are cleared; anything set by others is left in
    // place.
    if (manager.delegate() == this) manager.setDelegate(nullptr);
    if (manager.undoManager() == _document->undoManager()) manager.setUndoManager(nullptr);
    if (manager.superFilter() == adjustTool().effect()) manager.setSuperFilter(nullptr);
    // Removes undo actions that target this object, which could not run once it is gone.
    if (_document->undoManager()) _document->undoManager()->removeAllActionsWithTarget(this);
}

// The window in code: the top bar with the tool buttons over the content area, where the image
// view lies on the dark background.
void RivorezIduvivViewController::buildWindow() {
    // EditorLayout calls this with its content widget, and the image view and the effect browser
    // are created as its children.
    _layout = std::make_unique<EditorLayout>([this](QWidget& content) {
        _imageView = new KXImageView(&content);
        _imageView->setObjectName("imageView");
        _imageView->setDelegate(this);
        _selectPostProcessViewController = new SelectPostProcessViewController(&content);
        _selectPostProcessViewController->setObjectName("effectBrowser");
        _selectPostProcessViewController->setOwner(this);
        _selectPostProcessViewController->setUndoManager(_document->undoManager());
    });
    _windowState = std::make_unique<WindowState>(*window(), static_cast<WindowStateDelegate&>(*this));
    // Both filters end up in eventFilter: the content view for resizes, the window for its events
    // and keys.
    contentView()->installEventFilter(this);
    window()->installEventFilter(this);
    // Sees each Tab before the focused control moves the focus (orderFocusChain).
    qApp->installEventFilter(new TabWatcher(this, [this](QWidget* target) {
        if (target->window() == window()) orderFocusChain();
    }));

    QObject::connect(topBar().undoButton(), &QAbstractButton::clicked, this, [this] { buttonUndoClick(); });
    QObject::connect(topBar().redoButton(), &QAbstractButton::clicked, this, [this] { buttonRedoClick(); });
    QObject::connect(topBar().fxToolButton(), &QAbstractButton::clicked, this,
                     [this] { fxToolButtonClick(); });
    QObject::connect(topBar().cropToolButton(), &QAbstractButton::clicked, this,
                     [this] { buttonCropClick(); });
    QObject::connect(topBar().rotateToolButton(), &QAbstractButton::clicked, this,
                     [this] { enterRotationMode(); });
    QObject::connect(topBar().adjustButton(), &QAbstractButton::clicked, this,
                     [this] { buttonAdjustClick(); });
    QObject::connect(topBar().openImageButton(), &QAbstractButton::clicked, this, [this] { openImage(); });
    QObject::connect(topBar().saveButton(), &QAbstractButton::clicked, this, [this] { saveImage(); });
    QObject::connect(topBar().fullScreenButton(), &QAbstractButton::clicked, this,
                     [this] { enterFullScreenMode(); });

    buildGeometryControls();
    trackBackingScaleFactor();
    layoutContent();
}

void RivorezIduvivViewController::layoutContent() {
    // The layout places the image view and the browser first; the tool panels, the geometry
    // controls and the splash screen are then placed around them.
    _layout->layout(*_imageView, *_selectPostProcessViewController);
    layoutToolPanels();
    layoutGeometryControls();
    _splash->layout();
}

// Tab follows the window as it reads: the top bar, the browser, then the open tool's panel. Panels
// come and go and the strip adds its cells as they scroll into view, so the chain is laid again
// before each Tab reaches the control that moves the focus.
void RivorezIduvivViewController::orderFocusChain() {
    // Rotate's and crop's panels; the others are in the list by name.
    QWidget* panels = tool() == kRotate || tool() == kCrop ? currentTool()->panel() : nullptr;
    ReadingOrder::apply(
        ReadingOrder::of(window(), {topBarView(), _selectPostProcessViewController, lookTool().toolbar(),
                                    adjustTool().toolbar(), drawingToolbar(), panels}));
}

bool RivorezIduvivViewController::eventFilter(QObject* watched, QEvent* event) {
    // Every resize of the content view lays everything out again.
    if (watched == contentView() && event->type() == QEvent::Resize) layoutContent();
    if (watched == window()) handleWindowEvent(event);
    // A key event that handleKeyEvent deals with is consumed and goes no further.
    if (watched == window() && handleKeyEvent(event)) return true;
    return QObject::eventFilter(watched, event);
}

void RivorezIduvivViewController::awakeFromNib() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    auto& defaults = foundation::UserDefaults::standardUserDefaults();
    auto& manager = PostProcessesManager::sharedPostProcessesManager();

    // Each window starts with the look tool's collapsed tabs forgotten.
    lookTool().forgetCollapsedTabs();
    _hideShowFrameButtonClicked = false;
    center.addObserver(this, UndoManagerStackChanged, nullptr,
                       [this](const foundation::Notification&) { validateUndoRedoButtonsState(); });
    // The undo manager's own changes refresh the buttons too: Qt has no responder chain to do it.
    for (const char* name : {foundation::kUndoManagerDidCloseUndoGroupNotification,
                             foundation::kUndoManagerDidUndoChangeNotification,
                             foundation::kUndoManagerDidRedoChangeNotification})
        center.addObserver(this, name, nullptr,
                           [this](const foundation::Notification&) { validateUndoRedoButtonsState(); });
    center.addObserver(this, PostProcessesManagerHideMaskDidChange, nullptr,
                       [this](const foundation::Notification& n) { hideMaskButtonStateWasChanged(n); });
    // The mask starts out shown.
    painterSession().setShowingMask(true);

    // Exactly one of the two buttons is shown: Quick Compare where the desktop has no full screen
    // and overlay scrollers, the full-screen button where it has them.
    if (services::desktopHasFullScreenAndOverlayScrollers())
        topBar().quickCompareButton()->hide();
    else
        topBar().fullScreenButton()->hide();

    // Versions compare number by number: "1.10" is newer than "1.9". The float key is still
    // written for settings files of earlier runs.
    const std::string version = OPALENE_VERSION;
    // When no string was stored yet, the float key written by earlier runs is turned into text and
    // compared instead.
    const std::string last = defaults.stringForKey(kLastVersionStringKey)
                                 .value_or(std::to_string(defaults.floatForKey(kLastVersionKey)));
    // A newer version is recorded under both keys, resets the never-show-review flag so it may be
    // asked again, and is written at once.
    if (!version.empty() && services::KXServiceUtils::compareVersions(version, last) > 0) {
        defaults.setObject(foundation::Value(version), kLastVersionStringKey);
        // strtof reads only the leading number: "2.3.1" is stored as 2.3.
        defaults.setFloat(std::strtof(version.c_str(), nullptr), kLastVersionKey);
        defaults.setBool(false, kNeverShowReviewKey);
        defaults.synchronize();
    }
    versionLabel()->setText(QString("version ") + QString::fromStdString(version));

    validatePreviewQualityParametr();

    // These are taken back in the destructor, which checks that they still point here.
    manager.setUndoManager(_document->undoManager());
    manager.setDelegate(this);

    enterFirstTool();
    validateUndoRedoButtonsState();
    // Removed so the crop popover starts from its default proportions in each run.
    defaults.removeObjectForKey(kCropProportionsKey);
    installWindowEvents();
    // Lets the program ask whether the splash screen is up.
    _hooks.splashViewIsShown = [this] { return isSplashViewShown(); };
    scheduleSplashView();
    configureTopBar();
    collapseStripInApplication();
}

void RivorezIduvivViewController::configureTopBar() {
    topBar().quickCompareButton()->setTitle(localized("Quick Compare"));
    topBar().compareButton()->setTitle(localized("Compare"));
    topBar().quickCompareButton()->setEnabled(false);
    topBar().compareButton()->setEnabled(false);
    topBar().fakeCompareButton()->hide();
    validateToolButtons();
    if (services::ExtensionBuild::isOn()) {
        topBar().openImageButton()->hide();
        topBar().shareButton()->hide();
    }
}

// The effects render from the unframed picture; every preset and effect preview is cleared so the
// thumbnails are drawn again from the new source.
void RivorezIduvivViewController::resetManagerSource() {
    auto& manager = PostProcessesManager::sharedPostProcessesManager();
    manager.setOriginalImage(savedImageWithoutFrame());
    CustomPresetsManager::sharedCustomPresetsManager().resetAllPreviewImages();
    for (const auto& effect : manager.postProcesses())
        effect->setPreviewImage(nullptr);
    manager.cleanGeneratedEffectsPresets();
}

// Setting the same picture again does nothing. Otherwise the browser tool is opened, the picture
// stored, a notification posted (only for a non-null picture) and the effects re-sourced. The mask
// is cleared unless a frame toggle or an undo or redo caused the change, and the effects' work
// from the old picture is cancelled and reset.
void RivorezIduvivViewController::setImage(graphics::ImagePtr image) {
    if (image == _document->image()) return;
    fxToolButtonClick();
    _document->setImage(std::move(image));
    validateToolButtons();
    auto& center = foundation::NotificationCenter::defaultCenter();
    if (_document->image())
        center.postNotificationName(
            RivorezIduvivOriginalImageDidChange, {},
            foundation::Dictionary{{"image", foundation::Value::object(savedImageWithoutFrame(), "Image")}});

    auto& manager = PostProcessesManager::sharedPostProcessesManager();
    if (manager.originalImage() != savedImageWithoutFrame()) resetManagerSource();

    // During undo or redo, tool changes and the browser's reload are delayed below.
    const bool replaying = _document->undoManager() &&
                           (_document->undoManager()->isUndoing() || _document->undoManager()->isRedoing());
    if (!_document->currentFrameEffect() && !replaying) {
        // The flag set by frameButtonClick protects the mask from this one change only, and is
        // cleared so the next change clears the mask again.
        if (_hideShowFrameButtonClicked)
            _hideShowFrameButtonClicked = false;
        else
            manager.setMask(nullptr);
    }
    manager.cancelGeneratingImage();
    // While a frame is being tuned its parameters are kept; otherwise every non-frame effect goes
    // back to its defaults.
    if (!(selectedPostProcess() && selectedPostProcess()->isFrame()))
        for (PostProcess* effect : manager.nonFrameProcesses())
            effect->resetParametrs();
    manager.cleanWorkingImage();

    if (auto* adjust = dynamic_cast<PP_SuperFilter*>(adjustTool().effect())) adjust->clearCashes();
    restoreSuperFilterDefaults();

    if (replaying) {
        // When a frame is shown on the frames tab, validateTools runs on a later turn of the main
        // queue, after the undo or redo in progress has returned.
        if (_document->currentFrameEffect() && lookTool().browserTab() == 1)
            foundation::MainQueue::after(0, [guard = QPointer<QObject>(this), this] {
                if (guard) validateTools();
            });
        else
            validateTools();
    }
    validateUndoRedoButtonsState();
    // The browser's table is also reloaded on a later turn during a replay, and at once otherwise.
    if (replaying)
        foundation::MainQueue::after(0, [guard = QPointer<QObject>(this), this] {
            if (guard) _selectPostProcessViewController->reloadEffectsTableView();
        });
    else
        _selectPostProcessViewController->reloadEffectsTableView();
}

void RivorezIduvivViewController::_setImage(graphics::ImagePtr image, bool animated) {
    setImageShown(std::move(image), animated, QImage());
}

void RivorezIduvivViewController::setImageShown(graphics::ImagePtr image, bool animated,
                                                const QImage& reduced) {
    // registerImageChange may refuse the animation; the picture then appears without one.
    if (image == _document->image()) return;
    if (!_document->registerImageChange(animated)) animated = false;
    setImage(std::move(image));
    // The crop tool works on the picture without its frame, so that is what it shows.
    if (tool() == kCrop)
        _imageView->setImage(savedImageWithoutFrame(), animated);
    else
        _imageView->setImage(_document->image(), animated, reduced);
    // The histogram follows every picture shown.
    updateHistogram();
}

// Toggles the frame as one undo step. With a frame shown, it shows the picture without it and
// keeps the frame and its width as saved; with a frame saved, it draws that frame onto the
// unframed picture again and makes it current.
void RivorezIduvivViewController::frameButtonClick() {
    _hideShowFrameButtonClicked = true;
    foundation::UndoManager* undo = _document->undoManager();
    if (_document->currentFrameEffect()) {
        // The browser's Frames category forgets its selection.
        _selectPostProcessViewController->selectedItemsNames().erase("Frames");
        if (undo) undo->beginUndoGrouping();
        _setImage(savedImageWithoutFrame(), true);
        setSavedImageWithoutFrame(nullptr);
        setSavedFrameEffect(_document->currentFrameEffect());
        setSavedFrameParametr(_document->frameParametr());
        setCurrentFrameEffect(nullptr);
        setFrameParametr(0);
        if (undo) {
            undo->setActionName(localized("Hide frame").toStdString());
            undo->endUndoGrouping();
        }
        // If the frame was being tuned, its effect is freed and the browser tool comes back;
        // otherwise the preview is rendered again.
        if (selectedPostProcess() && selectedPostProcess()->isFrame()) {
            selectedPostProcess()->freeMemory();
            lookTool().choice().setEffect(nullptr);
            setTool(kBrowser);
        } else {
            reloadPreview(); // the preview still wears the frame
        }
    } else if (_document->savedFrameEffect()) {
        if (undo) undo->beginUndoGrouping();
        graphics::ImagePtr unframed = savedImageWithoutFrame();
        // The framed picture is drawn from the saved frame and width before those are cleared just
        // below.
        graphics::ImagePtr framed =
            PostProcessesManager::sharedPostProcessesManager().getFramedImageForPPFrame(
                _document->savedFrameEffect(), _document->savedFrameParametr(), unframed);
        PostProcess* frame = _document->savedFrameEffect();
        const double width = _document->savedFrameParametr();
        setCurrentFrameEffect(frame);
        setFrameParametr(width);
        setSavedFrameEffect(nullptr);
        setSavedFrameParametr(0);
        setSavedImageWithoutFrame(unframed);
        // A frame that could not be drawn leaves the picture as it is rather than showing nothing.
        _setImage(framed ? framed : unframed, true);
        if (undo) {
            undo->setActionName(localized("Show frame").toStdString());
            undo->endUndoGrouping();
        }
        // On the frames tab in the browser or parameters tool, the shown frame opens in the
        // parameters tool; elsewhere only the preview is rendered again.
        if ((tool() == kBrowser || tool() == kParameters) && lookTool().browserTab() == 1)
            selectShownFrameInParametersTool();
        else
            reloadPreview();
        SelectPostProcessViewController* browser = _selectPostProcessViewController;
        // The browser selects the frame again under Frames and refreshes the category that is
        // open.
        browser->selectedItemsNames()["Frames"] = frame->get_name();
        browser->didSelectCellAtIndex(nullptr, int(browser->selectedCategoryIndex()));
    }
}

// Going through the browser first makes the parameters tool open over the frame that was just
// chosen, with its first parameter set to the shown frame's width.
void RivorezIduvivViewController::selectShownFrameInParametersTool() {
    setTool(kBrowser);
    lookTool().choice().setEffect(_document->currentFrameEffect());
    if (auto* first = _document->currentFrameEffect()->param_1()) first->setValue(_document->frameParametr());
    setTool(kParameters);
}

void RivorezIduvivViewController::validateTools() {
    // Leaves the parameters tool when no frame is shown or the frames tab is not open. When a
    // frame is shown on the frames tab, it opens that frame's parameters with undo registration
    // off, so the tool change is not itself an undo step.
    if (tool() == kParameters && (!_document->currentFrameEffect() || lookTool().browserTab() != 1)) {
        setTool(kBrowser);
    } else if ((tool() == kBrowser || tool() == kParameters) && _document->currentFrameEffect() &&
               lookTool().browserTab() == 1) {
        if (_document->undoManager()) _document->undoManager()->disableUndoRegistration();
        selectShownFrameInParametersTool();
        if (_document->undoManager()) _document->undoManager()->enableUndoRegistration();
    }
}

void RivorezIduvivViewController::fxToolButtonClick() {
    // In the parameters tool the button does nothing: only other tools go back to the browser.
    if (tool() != kParameters) setTool(kBrowser);
}

void RivorezIduvivViewController::validateUndoRedoButtonsState() {
    if (!_document->undoManager()) {
        topBar().undoButton()->setEnabled(false);
        topBar().redoButton()->setEnabled(false);
        return;
    }
    // While an undo or redo is running, canUndo and canRedo are not settled yet. The check is
    // retried on a later turn, and `_validateButtonsPending` keeps repeated calls from queueing
    // more than one retry.
    if (_document->undoManager()->isUndoing() || _document->undoManager()->isRedoing()) {
        if (_validateButtonsPending) return;
        _validateButtonsPending = true;
        foundation::MainQueue::after(0, [guard = QPointer<QObject>(this), this] {
            if (!guard) return;
            _validateButtonsPending = false;
            validateUndoRedoButtonsState();
        });
        return;
    }
    topBar().undoButton()->setEnabled(_document->undoManager()->canUndo());
    topBar().redoButton()->setEnabled(_document->undoManager()->canRedo());
}

void RivorezIduvivViewController::buttonUndoClick() {
    // Ignored while interaction is disabled or when there is no undo manager.
    if (_isDisabledInteraction || !_document->undoManager()) return;
    _document->undoManager()->undo();
}

void RivorezIduvivViewController::buttonRedoClick() {
    if (_isDisabledInteraction || !_document->undoManager()) return;
    _document->undoManager()->redo();
}

graphics::ImagePtr RivorezIduvivViewController::imageForHistogram() const {
    // The histogram uses the preview when there is one, otherwise the picture itself.
    return _imageView->previewImage() ? _imageView->previewImage() : _imageView->image();
}

void RivorezIduvivViewController::restoreSuperFilterDefaults() {
    adjustTool().restoreDefaults();
}

void RivorezIduvivViewController::validatePreviewQualityParametr() {
    ::validatePreviewQualityParametr();
    _validateDoubleClickActionParameter();
}

void RivorezIduvivViewController::_validateDoubleClickActionParameter() {
    auto& defaults = foundation::UserDefaults::standardUserDefaults();
    const std::optional<std::string> stored = defaults.stringForKey(kDoubleClickActionKey);
    const std::string value = lowered(stored.value_or(""));
    // Either accepted value passes whatever its case ("IMAGE FIT TO SCREEN" is kept); a missing
    // value or any other one ("zoom") becomes "Hide Bottom Menu".
    if (!stored || (value != "hide bottom menu" && value != "image fit to screen"))
        defaults.setObject(foundation::Value("Hide Bottom Menu"), kDoubleClickActionKey);
    defaults.synchronize();
}

void RivorezIduvivViewController::newTabSelected(int32_t tab) {
    lookTool().tabSelected(tab);
}

void RivorezIduvivViewController::effectsSidebarStateDidChange(const foundation::Notification& notification) {
    // A notification object that is not a bool is ignored.
    if (std::optional<bool> small = notification.object.getBool()) lookTool().sidebarCollapsed(*small);
}

// ---- Opening

void RivorezIduvivViewController::openWithSavingCurrentImageURL(const std::string& path) {
    // A pending splash screen is cancelled even when the path turns out to be empty.
    _splash->cancelScheduled();
    if (path.empty()) return;
    if (_waiting.questionUp()) {
        // Files handed over while the question about an open is up wait for its answer, which
        // decides for them too; the newest is the one opened. One question, never a stack of them.
        _waiting.handOverWhileAsking(path);
        return;
    }
    // With unsaved work, the file waits while the save question is up. The continuation takes
    // whatever file is waiting then, which may be a newer one handed over meanwhile, and opens it
    // if there is one.
    if (needSaveDocument()) {
        _waiting.waitWithFile(path);
        saveDocumentIfUserNeededWithContinueSelector([this] {
            const std::string waiting = _waiting.takeFile();
            if (!waiting.empty()) openImageURL(waiting);
        });
    } else {
        openImageURL(path);
    }
}

// The same for a picture given directly, which opens as "Untitled".
void RivorezIduvivViewController::openWithSavingCurrentImageNewImage(graphics::ImagePtr image) {
    if (needSaveDocument()) {
        _waiting.waitWithPicture(std::move(image));
        saveDocumentIfUserNeededWithContinueSelector([this] {
            graphics::ImagePtr waiting = _waiting.takePicture();
            openNewImage(waiting, "Untitled");
        });
    } else {
        openNewImage(std::move(image), "Untitled");
    }
}

namespace {

// Why an open gave no picture, for the user. Without a source the file itself is the problem
// (missing, a folder, unreadable); with one, its contents are, unless its reader was stopped (a
// crash, the memory or time limit).
std::string openFailure(const ImageOpening::OpenedPhoto& opened) {
    // For example, a missing file (no source) with a stored failure shows that failure localized;
    // a file that was read but was not an image, with its reader not stopped, shows the generic
    // text.
    return (!opened.hasSource || opened.readerStopped) && !opened.failure.empty()
               ? localized(opened.failure.c_str()).toStdString()
               : localized("The file is not an image, or it is damaged.").toStdString();
}

} // namespace

graphics::ImagePtr RivorezIduvivViewController::imageFromURL(ImageOpening::OpenedPhoto opened,
                                                             bool shouldBeOpened, std::string* failure) {
    // No source or no picture: the reason goes to `failure` if asked for, and nothing opens.
    if (!opened.hasSource || !opened.image) {
        if (failure) *failure = openFailure(opened);
        return nullptr;
    }
    // Properties and type are taken over from the opened photo whether or not it is opened as the
    // file.
    _document->setImageProperties(std::move(opened.keptProperties));
    _document->setImageUTType(std::move(opened.utType));
    _hideSplashView();
    // The metadata panel is the program's, rebuilt by it from these.
    if (shouldBeOpened) {
        _document->setFileProperties(std::move(opened.properties));
        if (_hooks.fileDidOpen) _hooks.fileDidOpen();
    }
    return opened.image;
}

void RivorezIduvivViewController::openImageURL(const std::string& given) {
    // A name relative to the folder the program started in names the same file from anywhere later
    // (the title's folder, the quick save, the recent files).
    const std::string path =
        given.empty()
            ? given
            : QDir::cleanPath(QFileInfo(QString::fromStdString(given)).absoluteFilePath()).toStdString();
    revealCollapsedStrip();
    _hideSplashView();
    // An apply in progress and a paste still being read are cancelled, so the new read is the only
    // one that delivers.
    applySession().cancel();
    _paste->opener().cancel();
    _photoOpener->open(path);
    holdThumbnailsWhileReading();
}

void RivorezIduvivViewController::holdThumbnailsWhileReading() {
    // Thumbnails are held while the opener, the paste reader or the image view's preparation is
    // busy; this is called at each point where one of them starts or stops.
    PostProcessesManager::sharedPostProcessesManager().setThumbnailsHeld(
        _photoOpener->isOpening() || _paste->opener().isOpening() ||
        (_imageView && _imageView->isPreparingImage()));
}

void RivorezIduvivViewController::imagePreparationDidChange(KXImageView*) {
    holdThumbnailsWhileReading();
}

void RivorezIduvivViewController::reducedCopyPrepared(KXImageView*, const graphics::ImagePtr& image,
                                                      const QImage& reduced) {
    // An undo came before the picture it leaves was ready for the screen: its redo shows this.
    undoPictures().addReducedCopy(image, reduced);
}

void RivorezIduvivViewController::continuePaste(const std::string& path, ImageOpening::OpenedPhoto opened) {
    // The paste reader is told its read ended before either outcome is handled.
    _paste->readEnded();
    if (!opened.image) {
        showErrorOpeningFile(path, openFailure(opened));
        return;
    }
    // A pasted picture goes through the same save question as any new picture.
    openWithSavingCurrentImageNewImage(std::move(opened.image));
}

void RivorezIduvivViewController::continueOpenImageURL(const std::string& path,
                                                       ImageOpening::OpenedPhoto opened) {
    // The wait dialog goes first, whether or not the open succeeded.
    hideResizeWaitDialog();
    // The stored size is read before `opened` is moved into imageFromURL.
    const QSize stored(opened.storedWidth, opened.storedHeight);
    std::string failure;
    graphics::ImagePtr image = imageFromURL(std::move(opened), true, &failure);
    if (!image) {
        // A recent file that does not open is not read again for the splash screen's thumbnail.
        RecentDocuments::noteFailedOpen(path);
        showErrorOpeningFile(path, failure);
        return;
    }
    RecentDocuments::noteOpened(path);
    // The saved size is what saveMenuItemClick later compares against, to ask before writing over
    // a larger original.
    _file.setReducedFrom(stored);
    PostProcessesManager::sharedPostProcessesManager().setRecentMask(nullptr);
    // continueOpenImage clears the edited state and the undo history; the file's state is set
    // after it.
    continueOpenImage(image);
    _file.setHoldsSavedEdits(false);
    setTitleForPath(path);
    addRecentWithURL(path);
}

void RivorezIduvivViewController::showResizeWaitDialog() {
    // A dialog still up from an earlier open is replaced rather than stacked.
    if (_resizeWaitDialog) {
        _resizeWaitDialog->hideDialogWithoutAnimation();
        _resizeWaitDialog->deleteLater();
    }
    _resizeWaitDialog = new WaitDialog(WaitDialog::reducing(_photoOpener->maxPixels()), this);
    _resizeWaitDialog->showInView(contentView());
}

void RivorezIduvivViewController::hideResizeWaitDialog() {
    if (!_resizeWaitDialog) return;
    _resizeWaitDialog->hideDialogWithoutAnimation();
    _resizeWaitDialog->deleteLater();
    _resizeWaitDialog = nullptr;
}

void RivorezIduvivViewController::continueOpenImage(graphics::ImagePtr image) {
    // Whatever picture comes now replaces the ones still being read.
    _photoOpener->cancel();
    _paste->opener().cancel();
    holdThumbnailsWhileReading();
    hideResizeWaitDialog();
    if (!image) return;
    // A picture already open is dropped first: the browser tool, no picture, not edited.
    if (_document->image()) {
        setTool(kBrowser);
        setImage(nullptr);
        setDocumentEdited(false);
    }
    // The new picture starts with no frame, shown or hidden, and no chosen presets.
    setSavedImageWithoutFrame(nullptr);
    setCurrentFrameEffect(nullptr);
    _document->forgetHiddenFrame();
    CustomPresetsManager::sharedCustomPresetsManager().setCurrentPostProcessesAndPresetsArray(nullptr);
    _setImage(image, false);
    for (const auto& effect : PostProcessesManager::sharedPostProcessesManager().postProcesses())
        effect->resetParametrs();
    // Kept as the original that revertImageToOriginal goes back to.
    setOriginalImage(image);
    // The undo history starts empty with the new picture.
    if (_document->undoManager()) _document->undoManager()->removeAllActions();
    validateUndoRedoButtonsState();
}

void RivorezIduvivViewController::openNewImage(graphics::ImagePtr image, const std::string& title) {
    // A null picture is ignored.
    if (!image) return;
    // An empty type sends the next quick save to saveImage, since there is no format to write
    // over.
    _document->setImageProperties({});
    _document->setImageUTType({});
    revealCollapsedStrip();
    _hideSplashView();
    continueOpenImage(std::move(image));
    _file.setHoldsSavedEdits(false);
    // An empty size means the quick save never asks about a reduced photo.
    _file.setReducedFrom(QSize());
    // The title is stored as the path; since no such file exists, needSaveDocument still asks
    // before the picture is replaced.
    _file.setPath(title);
    showTitleForPath("", QString::fromStdString(title));
}

void RivorezIduvivViewController::openImage() {
    // The extension edits the photo it was handed and opens no other.
    if (services::ExtensionBuild::isOn()) return; // the extension edits the photo it was handed
    auto* panel = new QFileDialog(window(), localized("Open"));
    panel->setObjectName("openPanel");
    // The panel deletes itself when it closes.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setNameFilters(OpenPanelFilters::nameFilters());
    // The panel starts in the open file's folder when there is one.
    if (!_file.path().empty())
        panel->setDirectory(QFileInfo(QString::fromStdString(_file.path())).absolutePath());
    QObject::connect(panel, &QFileDialog::fileSelected, this,
                     [this](const QString& file) { openWithSavingCurrentImageURL(file.toStdString()); });
    // Cancelling with no picture open brings the splash screen back.
    QObject::connect(panel, &QDialog::rejected, this, [this] {
        if (!_document->image()) scheduleSplashView();
    });
    panel->open();
}

// Revert is the default button. The original is opened again; if the file already holds saved
// edits, the reverted picture differs from it and is marked edited.
void RivorezIduvivViewController::revertImageToOriginal() {
    appkit::Alert alert = appkit::Alert::alertWithMessageText(
        localized("kStringRevertToOriginalMessageAlertText").toStdString(), localized("Revert").toStdString(),
        localized("Cancel").toStdString(), "",
        localized("kStringRevertToOriginalAdditionalAlertText").toStdString());
    alert.beginSheetModalForWindow(window(), [guard = QPointer<QObject>(this), this](int code) {
        if (!guard || code != appkit::Alert::DefaultReturn) return;
        continueOpenImage(_document->originalImage());
        if (_file.holdsSavedEdits()) setDocumentEdited(true);
    });
}

void RivorezIduvivViewController::addRecentWithURL(const std::string& path) {
    // The extension edits the one photo it was handed: it neither lists nor offers others.
    if (services::ExtensionBuild::isOn()) return;
    RecentDocuments::noteNewRecentDocumentURL(path);
    // The desktop's list gets the absolute path.
    DesktopRecentFiles::add(QFileInfo(QString::fromStdString(path)).absoluteFilePath());
}

void RivorezIduvivViewController::setTitleForPath(const std::string& path) {
    _file.setPath(path);
    showTitleForPath(path, QString());
}

namespace {

// The informative text of a file's alert: its name, then why.
std::string fileAndReason(const std::string& path, const std::string& reason) {
    const QString name = QFileInfo(QString::fromStdString(path)).fileName();
    return (QString(QChar(0x201C)) + name + QChar(0x201D) + "\n" + QString::fromStdString(reason))
        .toStdString();
}

} // namespace

void RivorezIduvivViewController::showErrorOpeningFile(const std::string& path, const std::string& reason) {
    appkit::Alert::alertWithMessageText(localized("kStringCantOpenImageAlertText").toStdString(),
                                        localized("Ok").toStdString(), "", "", fileAndReason(path, reason))
        .beginSheetModalForWindow(window(), [guard = QPointer<QObject>(this), this](int) {
            // After the error, the splash screen comes back if no picture is open.
            if (guard && !_document->image()) scheduleSplashView();
        });
}

// ---- Saving and closing

bool RivorezIduvivViewController::isCurrentSaveDestinationExist() const {
    // True only for an existing regular file: a folder, or a title such as "Untitled", does not
    // count.
    return !_file.path().empty() && QFileInfo(QString::fromStdString(_file.path())).isFile();
}

bool RivorezIduvivViewController::needSaveDocument() const {
    // A picture that has never been saved asks even when unedited: a pasted, untouched "Untitled"
    // picture needs a save, an unedited opened file does not.
    return _document->image() && (isDocumentEdited() || !isCurrentSaveDestinationExist());
}

bool RivorezIduvivViewController::isDocumentEdited() const {
    return _document->isEdited();
}

void RivorezIduvivViewController::setDocumentEdited(bool edited) {
    _document->setEdited(edited);
}

// The question asked before the work is replaced or closed: Save is the default, Don't Save the
// alternate, Cancel the third button.
void RivorezIduvivViewController::saveDocumentIfUserNeededWithContinueSelector(
    std::function<void()> continuation, bool continuationCloses) {
    appkit::Alert alert = appkit::Alert::alertWithMessageText(
        localized("kStringSaveDialogText").toStdString(), localized("Save").toStdString(),
        localized("Don't Save").toStdString(), localized("Cancel").toStdString(),
        localized("kStringSaveDialogAdditionalText").toStdString());
    // Marked before the sheet opens, so files handed over from now on wait for its answer.
    _waiting.questionAsked();
    alert.beginSheetModalForWindow(window(),
                                   [guard = QPointer<QObject>(this), this,
                                    continuation = std::move(continuation), continuationCloses](int code) {
                                       if (!guard) return;
                                       // Files that waited for a Cancel are not opened either.
                                       _waiting.questionAnswered(code == appkit::Alert::DefaultReturn ||
                                                                 code == appkit::Alert::AlternateReturn);
                                       alertDidEnd(code, continuation, continuationCloses);
                                   });
}

void RivorezIduvivViewController::alertDidEnd(int returnCode, std::function<void()> continuation,
                                              bool continuationCloses) {
    if (returnCode == appkit::Alert::DefaultReturn) {
        // The continuation is kept by `_save` and taken by saveImageAtPath after a save that
        // returns true. saveImage itself runs on a later turn of the main queue, after this
        // sheet's callback has returned.
        _save.continueAfterSaving(std::move(continuation));
        foundation::MainQueue::after(0, [guard = QPointer<QObject>(this), this] {
            if (guard) saveImage();
        });
    } else if (returnCode == appkit::Alert::AlternateReturn) {
        // Don't Save while closing ends the program at once; the continuation is not run.
        if (continuationCloses) {
            if (_hooks.terminate) _hooks.terminate(0);
            return;
        }
        // The work stays edited until something replaces it: an open that fails keeps it.
        foundation::MainQueue::after(
            0, [guard = QPointer<QObject>(this), continuation = std::move(continuation)] {
                if (guard && continuation) continuation();
            });
    }
}

BackgroundSave::Outcome
RivorezIduvivViewController::writeOnWorker(graphics::ImagePtr image, const std::string& path,
                                           const std::string& type, const foundation::Dictionary& properties,
                                           bool readBack, std::function<void()> afterWrite) {
    // `_save` reports a write in progress until it returns, which is how saveImageAtPath and the
    // quick save refuse a second one.
    _save.setSaving(true);
    QPointer<QObject> guard(this);
    BackgroundSave save(contentView());
    BackgroundSave::Outcome outcome =
        save.write(std::move(image), path, type, properties, readBack, std::move(afterWrite));
    // The guard covers this object being destroyed before the write returns; its member is not
    // touched then.
    if (guard) _save.setSaving(false);
    return outcome;
}

bool RivorezIduvivViewController::saveImageAtPath(const std::string& path, const std::string& type,
                                                  const foundation::Dictionary& properties, bool silent) {
    // One write at a time: the window takes no input meanwhile, so only a program step asks twice.
    if (_save.isSaving()) return false;
    // A temporary copy for another program does not change what the quick save writes.
    if (!silent) _document->setImageUTType(type);
    const graphics::ImagePtr image = _document->image();
    if (image) {
        QPointer<QObject> guard(this);
        // The desktop's list is a file of its own, read and written whole: on the worker too.
        std::function<void()> noteOnDesktop;
        if (!silent && !services::ExtensionBuild::isOn())
            noteOnDesktop = [file = QFileInfo(QString::fromStdString(path)).absoluteFilePath()] {
                DesktopRecentFiles::add(file);
            };
        const BackgroundSave::Outcome outcome =
            writeOnWorker(image, path, type, properties, !silent, std::move(noteOnDesktop));
        // If this object was destroyed during the write, nothing more is done.
        if (!guard) return false;
        if (!outcome.written) {
            // The writer's own reason is shown when it gives one; otherwise a reason is worked out
            // from the path.
            showErrorSavingFile(path, type,
                                outcome.failure.empty() ? unwritablePathReason(path) : outcome.failure);
            return false;
        }
        if (!silent) {
            if (!services::ExtensionBuild::isOn()) RecentDocuments::noteNewRecentDocumentURL(path);
            fileWasWritten(image, outcome.writtenProperties);
        }
        // Counted whenever a picture was written, silent saves included.
        countSaveInExtension();
    } else if (services::ExtensionBuild::isOn()) {
        std::cerr << "*** saveImageToPath - no image\n";
    }
    // A visible save updates the title, and clears the edited state only when the picture is still
    // the one that was written.
    if (!silent) {
        setTitleForPath(path);
        // A picture that arrived during the write is not what the file holds.
        if (_document->image() == image) setDocumentEdited(false);
        _file.setHoldsSavedEdits(true);
    }
    // A continuation left by the save question runs only after a save that gets here, on a later
    // turn; a failed save returns earlier and keeps it.
    if (std::function<void()> next = _save.takeContinuation()) {
        foundation::MainQueue::after(0, [guard = QPointer<QObject>(this), next = std::move(next)] {
            if (guard) next();
        });
    }
    return true;
}

// The file now holds what the editor wrote: no longer a larger original, and the metadata panel
// shows what was written, its size first.
void RivorezIduvivViewController::fileWasWritten(const graphics::ImagePtr& image,
                                                 const foundation::Dictionary& writtenProperties) {
    // Afterwards the file no longer holds a larger original.
    _file.written();
    if (!writtenProperties.empty()) {
        _document->setFileProperties(writtenProperties);
    } else {
        foundation::Dictionary sized = _document->fileProperties();
        sized["PixelWidth"] = foundation::Value(int64_t(image->width()));
        sized["PixelHeight"] = foundation::Value(int64_t(image->height()));
        _document->setFileProperties(std::move(sized));
    }
    if (_hooks.fileDidOpen) _hooks.fileDidOpen();
}

std::string RivorezIduvivViewController::saveFailureText(const std::string& path, const std::string& type,
                                                         const std::string& reason) {
    // "JPEG image" becomes "JPEG"; a reason such as "Disk full.." loses its trailing dots, so the
    // sentence ends with one.
    QString format = QString::fromStdString(imageio::displayName(type));
    if (format.endsWith(" image")) format.chop(6);
    QString why = QString::fromStdString(reason).trimmed();
    while (why.endsWith('.'))
        why.chop(1);
    return localized("%1 could not be saved as %2: %3. Your edit is still open.")
        .arg(QFileInfo(QString::fromStdString(path)).fileName(), format, why)
        .toStdString();
}

void RivorezIduvivViewController::showErrorSavingFile(const std::string& path, const std::string& type,
                                                      const std::string& reason) {
    // An alert with only OK; its answer needs nothing.
    appkit::Alert::alertWithMessageText(saveFailureText(path, type, reason), localized("OK").toStdString(),
                                        "", "", "")
        .beginSheetModalForWindow(window(), [](int) {});
}

// Checked in order: a folder at the path, then a missing folder, then no write permission;
// anything else is put down to the format. Saving /x/y.png with no /x gives "The folder does not
// exist."
std::string RivorezIduvivViewController::unwritablePathReason(const std::string& path) {
    const QFileInfo file(QString::fromStdString(path));
    const QFileInfo folder(file.absolutePath());
    if (file.isDir()) return localized("A folder of that name is in the way.").toStdString();
    if (!folder.isDir()) return localized("The folder does not exist.").toStdString();
    if (!folder.isWritable())
        return localized("You do not have permission to save in this folder.").toStdString();
    return localized("This format cannot be written.").toStdString();
}

// The quick save. It does nothing during a write, and falls back to saveImage when there is no
// type or path, or when no destination can be created for that type.
void RivorezIduvivViewController::saveMenuItemClick() {
    if (_save.isSaving()) return;
    if (_document->imageUTType().empty() || _file.path().empty()) {
        saveImage();
        return;
    }
    // A pending look is applied first, and the quick save then runs again from the start.
    if (applyPendingLookThen([this] { saveMenuItemClick(); })) return;
    if (!imageio::ImageDestination::createWithPath(_file.path(), _document->imageUTType())) {
        saveImage();
        return;
    }
    // The file holds more pixels than the editor has: writing over it loses them for good.
    if (!_file.reducedFrom().isEmpty() && _document->image()) {
        ReducedPhotoQuestion::ask(
            window(), _file.path(), _file.reducedFrom(),
            QSize(_document->image()->width(), _document->image()->height()),
            [guard = QPointer<QObject>(this), this](ReducedPhotoQuestion::Answer answer) {
                if (!guard) return;
                if (answer == ReducedPhotoQuestion::Answer::SaveAs)
                    saveImage();
                else if (answer == ReducedPhotoQuestion::Answer::Replace)
                    writeOverRepresentedFile();
            });
        return;
    }
    writeOverRepresentedFile();
}

// Writes the picture over its own file with the stored type and properties, reading the result
// back.
void RivorezIduvivViewController::writeOverRepresentedFile() {
    graphics::ImagePtr image = _document->image();
    if (!image || _save.isSaving()) return;
    const std::string path = _file.path();
    QPointer<QObject> guard(this);
    const BackgroundSave::Outcome outcome =
        writeOnWorker(image, path, _document->imageUTType(), _document->imageProperties(), true);
    if (!guard) return;
    // A failed write keeps the old file and the unsaved state, and says so.
    if (!outcome.written) {
        showErrorSavingFile(path, _document->imageUTType(),
                            outcome.failure.empty() ? unwritablePathReason(path) : outcome.failure);
        return;
    }
    fileWasWritten(image, outcome.writtenProperties);
    // Clears the edited state only if no other picture came while writing.
    if (_document->image() == image) setDocumentEdited(false);
    _file.setHoldsSavedEdits(true);
}

bool RivorezIduvivViewController::shouldCloseDocument() {
    // Unedited work closes at once; otherwise the save question is asked, false is returned, and
    // close runs later if the answer allows it.
    if (!isDocumentEdited()) return true;
    saveDocumentIfUserNeededWithContinueSelector([this] { close(); }, true);
    return false;
}

void RivorezIduvivViewController::closeDocumentWithSaving() {
    // Unlike shouldCloseDocument, this also asks for an unedited picture that has no file yet.
    if (!needSaveDocument())
        close();
    else
        saveDocumentIfUserNeededWithContinueSelector([this] { close(); }, true);
}

void RivorezIduvivViewController::close() {
    // The window is hidden before the program is asked to end.
    window()->hide();
    if (_hooks.terminate) _hooks.terminate(0);
}

// ---- Selection, preview and apply

void RivorezIduvivViewController::selectPostProcess(PostProcess* effect) {
    // Nothing is selected without a picture or an effect.
    if (!effect || !_document->image()) return;
    // The look already being tuned: its preview is on screen, a new render would only flicker.
    if (effect == selectedPostProcess() && tool() == kParameters && isEffectsSidebarShowed()) return;
    // The choice is made, its parameters tool is shown, and a preview is rendered.
    lookTool().choice().choose(effect);
    showChoiceInParametersTool();
    reloadPreview();
}

void RivorezIduvivViewController::selectPreset(std::shared_ptr<CustomPreset> preset) {
    if (!preset || !_document->image()) return;
    lookTool().choice().choose(std::move(preset));
    showChoiceInParametersTool();
    reloadPreview();
}

// The parameter tool over the new choice. Already in that tool, its panel may have gone (the
// tool came back by undo with nothing chosen, or a full-screen switch found nothing to show): a
// choice always gets one.
void RivorezIduvivViewController::showChoiceInParametersTool() {
    // setTool opens the parameters tool's own panel, so nothing more is needed here.
    if (tool() != kParameters) {
        setTool(kParameters);
        return;
    }
    // A toolbar that has gone is made again before it is configured and shown.
    if (!lookTool().toolbar()) lookTool().makeToolbar();
    lookTool().configureToolbar();
    lookTool().showSidebar();
}

void RivorezIduvivViewController::reloadPreview() {
    // A preview run would replace the apply in flight, which then never finishes.
    if (applySession().isApplying()) return;
    auto& manager = PostProcessesManager::sharedPostProcessesManager();
    // An effect wins over a preset; with neither chosen, nothing is rendered.
    if (selectedPostProcess())
        manager.generateImageForPostProcess(selectedPostProcess(), true, this);
    else if (selectedPreset())
        manager.generateImageForPreset(selectedPreset(), true, this);
}

// A preview shows in the parameters tool for the selection, in the adjustments tool for its own.
void RivorezIduvivViewController::showPreview(PostProcess* effect, graphics::ImagePtr result) {
    // For example, a result for the adjustments tool's own effect shows while that tool is open; a
    // preset's result (no effect) shows only in the parameters tool, and only while a preset is
    // selected.
    const bool adjusting = tool() == kAdjust && effect && effect == adjustTool().effect();
    const bool selected = effect ? effect == selectedPostProcess() : selectedPreset() != nullptr;
    if (result && ((selected && tool() == kParameters) || adjusting))
        _imageView->setPreviewImage(result, true);
}

bool RivorezIduvivViewController::imageViewIsDisabled() const {
    return _imageView->isDisabled();
}

void RivorezIduvivViewController::clearPreviewImage() {
    _imageView->setPreviewImage(nullptr, true);
}

void RivorezIduvivViewController::setImageViewBottomMargin(double margin) {
    _layout->setBrowserMargin(margin);
    // The new margin takes effect at once.
    layoutContent();
}

void RivorezIduvivViewController::zoomImageViewToFit(bool animated) {
    _imageView->zoomToFitAnimated(animated);
}

void RivorezIduvivViewController::slidersDidChange(FilterToolbarViewController* toolbar) {
    (void)toolbar;
    reloadPreview();
}

void RivorezIduvivViewController::cancelButtonDidClick(FilterToolbarViewController* toolbar) {
    (void)toolbar;
    // A cancelled look is forgotten: neither a tab switch nor the same category brings it back.
    _selectPostProcessViewController->deselectCurrentEffect();
    // The browser returns and its selection is cleared, so nothing brings the cancelled look back.
    setTool(kBrowser);
    _selectPostProcessViewController->cleanSelectedItems();
    showEffectsToolbar();
}

void RivorezIduvivViewController::frameButtonClick(FilterToolbarViewController* toolbar) {
    (void)toolbar;
    frameButtonClick();
}

// ---- Splash screen

void RivorezIduvivViewController::scheduleSplashView() {
    // These splash screen calls all pass straight through to the SplashScreen object, which holds
    // the splash screen's state.
    _splash->schedule();
}

void RivorezIduvivViewController::_showSplashView() {
    _splash->show();
}

void RivorezIduvivViewController::_hideSplashView() {
    _splash->hide();
}

void RivorezIduvivViewController::delayedAlphaAnimation() {
    _splash->fadeIn();
}

void RivorezIduvivViewController::openImageFromSplashClick() {
    _splash->openImageClick();
}

void RivorezIduvivViewController::openRecentFromSplashClick() {
    _splash->openRecentClick();
}

void RivorezIduvivViewController::closeSplashClick() {
    _splash->closeClick();
}

bool RivorezIduvivViewController::isSplashViewShown() const {
    return _splash->isShown();
}

QWidget* RivorezIduvivViewController::splashView() const {
    return _splash->view();
}
