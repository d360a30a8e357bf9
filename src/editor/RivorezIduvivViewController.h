#pragma once
// The one window controller of the editor. It owns the window, the views and the toolbars, and
// holds the whole editing state: the working image and the image it was opened as, the metadata
// kept for saving, the selection, the frame shown over the image and the current tool. Every
// user-visible change of the image goes through `_setImage(image, animated)` so that it can be
// undone; the frame state setters register their old values the same way.
#include "controls/KXShareManager.h"
#include "controls/KXVQPopoverView.h"
#include "editor/ApplySessionHost.h"
#include "editor/ApplyWait.h"
#include "editor/BackgroundSave.h"
#include "editor/EditorCommandTarget.h"
#include "editor/EditorCommands.h"
#include "editor/EditorHooks.h"
#include "editor/EditorLayout.h"
#include "editor/FilterToolbarViewControllerDelegate.h"
#include "editor/GeometryPanelOwner.h"
#include "editor/NamedFile.h"
#include "editor/PainterSessionHost.h"
#include "editor/PhotoOpener.h"
#include "editor/PhotoSharing.h"
#include "editor/RivorezIduvivViewControllerPrivate.h"
#include "editor/SaveState.h"
#include "editor/SplashScreenOwner.h"
#include "editor/SuperFilterToolbarViewControllerDelegate.h"
#include "editor/TopBar.h"
#include "editor/UndoPictures.h"
#include "editor/WaitingOpen.h"
#include "editor/WindowState.h"
#include "editor/browser/SelectPostProcessViewControllerOwner.h"
#include "editor/document/EditorDocument.h"
#include "editor/tools/ToolHost.h"
#include "editor/tools/ToolServices.h"
#include "engine/PostProcessesManagerDelegate.h"
#include "imageview/KXImageViewDelegate.h"
#include "platform/coreimage/Image.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Rect.h"

#include <QBrush>
#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class AdjustTool;
class AMIndeterminateProgressIndicatorCell;
class ApplySession;
class BrowserTool;
class BusyIndicator;
class LookTool;
class PainterTool;
class PasteReader;
class CIMicroPaintView;
class CropToolbarView;
class CustomPreset;
class DrawingToolbarController;
class EditorTool;
class KXScroller;
class SuperFilterToolbarViewController;
class FilterToolbarViewController;
class KXBatchProcessing;
class KXButton;
class KXImageView;
class KXShareViewController;
class QFileDialog;
class QMenu;
class SelectPostProcessViewController;
class PostProcess;
class ProgressViewController;
class QLabel;
class QMainWindow;
class QMessageBox;
class QShortcut;
class QTimer;
class RotationPanelView;
class SplashScreen;
class VQTextView;
class QKeyEvent;
class QLabel;
class QMainWindow;
class QMimeData;
class GeometryPanel;
class PainterSession;
class QWidget;
class VQDialog;
namespace foundation {
class UndoManager;
struct Notification;
} // namespace foundation

inline constexpr const char* RivorezIduvivOriginalImageDidChange = "RivorezIduvivOriginalImageDidChange";
inline constexpr const char* effectsSidebarStateWasChanged = "effectsSidebarStateWasChanged";

class RivorezIduvivViewController : public QObject,
                                    public PostProcessesManagerDelegate,
                                    public KXImageViewDelegate,
                                    public SelectPostProcessViewControllerOwner,
                                    public FilterToolbarViewControllerDelegate,
                                    public SuperFilterToolbarViewControllerDelegate,
                                    public EditorCommandTarget,
                                    private ToolServices,
                                    private SplashScreenOwner,
                                    private WindowStateDelegate,
                                    private GeometryPanelOwner,
                                    private ApplySessionHost,
                                    private PainterSessionHost,
                                    private RivorezIduvivViewControllerState {
    Q_OBJECT
  public:
    // Tool numbers; 3 is not used.
    enum Tool : int32_t {
        kBrowser = ToolHost::kBrowser,
        kRotate = ToolHost::kRotate,
        kCrop = ToolHost::kCrop,
        kParameters = ToolHost::kParameters,
        kPainter = ToolHost::kPainter,
        kAdjust = ToolHost::kAdjust
    };
    static bool isValidTool(int32_t tool);

    // The window is built at once; the undo manager (the document's) is not owned.
    explicit RivorezIduvivViewController(foundation::UndoManager* undoManager);
    ~RivorezIduvivViewController() override;

    QMainWindow* window() const override { return _layout ? _layout->window() : nullptr; }
    // What the program around the editor supplies (its hooks); set by the application, the
    // extension and tests.
    EditorHooks& hooks() { return _hooks; }
    const EditorHooks& hooks() const { return _hooks; }

    // The photo being edited: picture, frame, properties and change count, with their undo.
    EditorDocument& document() const { return *_document; }
    // Working image.
    graphics::ImagePtr image() const override { return _document->image(); }
    void setImage(graphics::ImagePtr image);
    void _setImage(graphics::ImagePtr image, bool animated) override;
    // The same, where a reduced copy of `image` may stand in for it on screen until it is ready.
    void setImageShown(graphics::ImagePtr image, bool animated, const QImage& reduced);
    const graphics::ImagePtr& originalImage() const { return _document->originalImage(); }
    void setOriginalImage(graphics::ImagePtr image) { _document->setOriginalImage(std::move(image)); }
    const foundation::Dictionary& imageProperties() const { return _document->imageProperties(); }
    void setImageProperties(foundation::Dictionary properties) {
        _document->setImageProperties(std::move(properties));
    }
    const std::string& imageUTType() const { return _document->imageUTType(); }
    // Every property of the file last opened for editing, as read (the metadata panel's source).
    const foundation::Dictionary& fileProperties() const { return _document->fileProperties(); }
    void setImageUTType(std::string type) { _document->setImageUTType(std::move(type)); }

    // Frame state; every setter registers its old value for undo.
    const graphics::ImagePtr& savedImageWithoutFrame() const { return _document->savedImageWithoutFrame(); }
    void setSavedImageWithoutFrame(graphics::ImagePtr image) {
        _document->setSavedImageWithoutFrame(std::move(image));
    }
    PostProcess* currentFrameEffect() override { return _document->currentFrameEffect(); }
    PostProcess* currentFrameEffect() const override { return _document->currentFrameEffect(); }
    void setCurrentFrameEffect(PostProcess* effect) { _document->setCurrentFrameEffect(effect); }
    double frameParametr() override { return _document->frameParametr(); }
    void setFrameParametr(double value) { _document->setFrameParametr(value); }
    PostProcess* savedFrameEffect() const { return _document->savedFrameEffect(); }
    void setSavedFrameEffect(PostProcess* effect) { _document->setSavedFrameEffect(effect); }
    double savedFrameParametr() const { return _document->savedFrameParametr(); }
    void setSavedFrameParametr(double value) { _document->setSavedFrameParametr(value); }
    void frameButtonClick() override;
    void validateTools();

    // Selection made in the browser: at most one of the two is set.
    PostProcess* selectedPostProcess() const;
    void setSelectedPostProcess(PostProcess* effect);
    const std::shared_ptr<CustomPreset>& selectedPreset() const;
    void setSelectedPreset(std::shared_ptr<CustomPreset> preset);

    // Tools.
    int32_t tool() const override;
    int32_t currentMainTool() const { return tool(); }
    void setTool(int32_t tool) override;
    void fxToolButtonClick() override;
    // The rule of a menu command that belongs to a tool (copy, the mask commands): what the current
    // tool answers, false for a command it does not answer.
    bool currentToolAllows(std::string_view command) const override;

    // Undo and redo.
    foundation::UndoManager* undoManager() override { return _document->undoManager(); }
    // Where the pictures of undo and redo steps are kept.
    UndoPictures& undoPictures() { return _undoPictures; }
    void validateUndoRedoButtonsState() override;
    void buttonUndoClick() override;
    void buttonRedoClick() override;
    bool isDisabledInteraction() const override { return _isDisabledInteraction; }
    void setDisabledInteraction(bool disabled) override;

    graphics::ImagePtr imageForHistogram() const;
    // In the adjustments tool, counts the picture on screen again for the levels control.
    void updateHistogram();

    // Opening a photo. The first two offer to save unsaved work first.
    void openWithSavingCurrentImageURL(const std::string& path) override;
    void openWithSavingCurrentImageNewImage(graphics::ImagePtr image);
    // Reads the file off the main thread; the picture replaces the current one when it arrives,
    // unless another picture came first.
    void openImageURL(const std::string& path) override;
    // Null when the file gave no picture; *failure (when given) then says why, for the user.
    graphics::ImagePtr imageFromURL(ImageOpening::OpenedPhoto opened, bool shouldBeOpened,
                                    std::string* failure = nullptr);
    PhotoOpener& photoOpener() const { return *_photoOpener; }
    // Reads pasted or dropped picture data (an encoded file) off the main thread.
    PhotoOpener& pasteOpener() const;
    void continueOpenImage(graphics::ImagePtr image);
    void openNewImage(graphics::ImagePtr image, const std::string& title);
    void openImage() override;
    void revertImageToOriginal() override;
    void addRecentWithURL(const std::string& path);

    // Saving and closing.
    bool needSaveDocument() const override;
    bool isCurrentSaveDestinationExist() const;
    bool isDocumentEdited() const;
    void setDocumentEdited(bool edited) override;
    const std::string& representedFilename() const { return _file.path(); }
    // The save question: Save (1) saves with a panel and runs the continuation after it, Don't
    // Save (0) runs it at once (a close ends the program), Cancel (-1) does nothing.
    void saveDocumentIfUserNeededWithContinueSelector(std::function<void()> continuation,
                                                      bool continuationCloses = false);
    void alertDidEnd(int returnCode, std::function<void()> continuation, bool continuationCloses);
    // Save As: the save panel (the desktop's dialog where the platform offers one), then the
    // chosen format's options over the window, then the write (`SaveFormatChoice` decides the file).
    void saveImage() override;
    // After the panel: the options of `type` (when it has any), then the write to `path`.
    void askSaveOptionsAndWrite(const std::string& path, const std::string& type);
    // Why nothing can be written at `path` before a byte is: the folder missing or not writable,
    // or the format not writable.
    static std::string unwritablePathReason(const std::string& path);
    // Writes on a worker while the window waits without taking input (`BackgroundSave`); answers
    // once the write has ended. A failure is shown as `saveFailureText` and keeps the edit.
    bool saveImageAtPath(const std::string& path, const std::string& type,
                         const foundation::Dictionary& properties, bool silent);
    // The quick save: writes over the file named, asking first when the photo was reduced on
    // opening (Save As…, Replace or Cancel).
    void saveMenuItemClick() override;
    // A write is under way.
    bool isSaving() const { return _save.isSaving(); }
    // The file's own size when the photo was reduced on opening and the file still holds it.
    QSize reducedFromSize() const { return _file.reducedFrom(); }
    // "<file> could not be saved as <format>: <reason>. Your edit is still open."
    static std::string saveFailureText(const std::string& path, const std::string& type,
                                       const std::string& reason);
    bool shouldCloseDocument();
    void closeDocumentWithSaving();
    void close();

    // Stored settings repaired at start.
    void validatePreviewQualityParametr();
    void _validateDoubleClickActionParameter();

    // Parameter sidebar size remembered per browser tab.
    void newTabSelected(int32_t tab) override;
    bool savedToolbarEffectIsSmallSize() const;
    const std::map<int, bool>& effectsSideBarStates() const;
    // The browser's tab, until the browser reports its own.
    int browserSelectedTab() const;
    void setBrowserSelectedTab(int tab);

    // The browser's choice: previewed in the image view, tuned in the parameter toolbar.
    void selectPostProcess(PostProcess* effect) override;
    void selectPreset(std::shared_ptr<CustomPreset> preset) override;
    void showEffectsSidebar() override;
    void reloadPreview() override;
    bool imageViewIsDisabled() const override;
    void clearPreviewImage() override;
    void forceCustomCursorSet() override;
    void stopEffectCenterProgress() override;
    void startEffectCenterProgress() override;
    void slidersDidChange() override { reloadPreview(); }
    void setImageViewBottomMargin(double margin) override;
    void zoomImageViewToFit(bool animated) override;

    // Renders the engine finishes.
    void finishPostProcess(PostProcessesManager& manager, PostProcess* effect, graphics::ImagePtr result,
                           graphics::ImagePtr beforeFrame, bool isPreview) override;
    void finishPreset(PostProcessesManager& manager, const std::shared_ptr<CustomPreset>& preset,
                      graphics::ImagePtr result, graphics::ImagePtr beforeFrame, bool isPreview) override;
    void generateImageForSelectedPostProcessOrPreset();

    // The parameter toolbar's buttons and sliders.
    void applyButtonDidClick(FilterToolbarViewController* toolbar) override;
    void slidersDidChange(FilterToolbarViewController* toolbar) override;
    void smallSizeClick(FilterToolbarViewController* toolbar) override;
    void cancelButtonDidClick(FilterToolbarViewController* toolbar) override;
    void drawButtonDidClick(FilterToolbarViewController* toolbar) override;
    void hideMaskButtonDidClick(FilterToolbarViewController* toolbar) override;
    void frameButtonClick(FilterToolbarViewController* toolbar) override;

    // The image view's questions.
    void showCropErrorWithMessage(const std::string& message, const std::string& infoString) override;
    void setStateForCropButton(bool state) override;
    int64_t currentMainTool() override { return tool(); }

    KXImageView* imageView() const override { return _imageView; }
    SelectPostProcessViewController* selectPostProcessViewController() const override {
        return _selectPostProcessViewController;
    }
    FilterToolbarViewController* filterToolbarController() const;

    // Whether a write is under way and what waits for it (an export, a share, an open, a close).
    SaveState& saveState() { return _save; }

    const TopBar& topBar() const override { return *_layout->topBar(); }
    KXButton* undoButton() const { return topBar().undoButton(); }
    KXButton* redoButton() const { return topBar().redoButton(); }
    KXButton* fxToolButton() const { return topBar().fxToolButton(); }
    KXButton* cropToolButton() const { return topBar().cropToolButton(); }
    KXButton* rotateToolButton() const { return topBar().rotateToolButton(); }
    KXButton* adjustButton() const { return topBar().adjustButton(); }
    KXButton* compareButton() const { return topBar().compareButton(); }
    KXButton* quickCompareButton() const { return topBar().quickCompareButton(); }
    KXButton* fullScreenButton() const { return topBar().fullScreenButton(); }
    KXButton* openImageButton() const { return topBar().openImageButton(); }
    KXButton* saveButton() const { return topBar().saveButton(); }
    QWidget* contentView() const override { return _layout->contentView(); }
    QWidget* topBarView() const { return _layout->topBar(); }
    QWidget* backgroundView() const { return _layout->backgroundView(); }
    QLabel* versionLabel() const { return _layout->versionLabel(); }

    // The full-size apply, its progress panel and what waits for it.
    ApplySession& applySession() const;
    void didChangedProgress(PostProcessesManager& manager, int64_t progress) override;
    void modalViewControllerDidFinish(QObject* controller, bool isCanceled);
    ProgressViewController* progressViewController() const;
    VQDialog* currentDialog() const;
    // The wait shown while a photo above the pixel cap is read.
    VQDialog* resizeWaitDialog() const { return _resizeWaitDialog; }

    // ---- Geometry: the rotation panel and crop toolbar, turns, flips, crop, zoom and compare
    // (`GeometryPanel` holds the panels and decides turns, flips and crops; these forward to it).
    // Quarter turn targets from an angle in degrees (each lands on a multiple of 90 in [0, 360)).
    static double leftQuarterTurnFrom(double angle);
    static double rightQuarterTurnFrom(double angle);
    // A fine step from an angle, wrapped into (-360, 360) as the buttons do.
    static double fineTurnLeftFrom(double angle, double step);
    static double fineTurnRightFrom(double angle, double step);
    static double degreesForSpeed(int64_t speed);
    // The angle field's text: the whole degrees, left-padded with blanks to five characters.
    static QString rotationAngleText(double degrees);
    // The image view's proportions code for a row of the proportions list; -1 for no such row.
    static int proportionsConstraintForIndex(int64_t index);
    static int64_t cropHeightForWidth(int64_t width, graphics::Point aspect);
    static int64_t cropWidthForHeight(int64_t height, graphics::Point aspect);

    void rotateLeftButtonClick();
    void rotateRightButtonClick();
    void cropRotateLeft();
    void cropRotateRigth();
    void cropRotate(int64_t degrees);
    void rotateByDegrees(double degrees);
    void resetRotationSpeed();
    double degreesForCurrentSpeed() const;
    int64_t rotationSpeed() const;
    void validateRotationAngleLabel();
    void rotationAngleFieldDidChange();
    void flipHorizontalClick();
    void flipVerticalClick();
    void blockRotateControlsOnTime(double seconds);
    void unblockRotateControls();

    void applyCropClick();
    void updateProportion();
    void lockProportionsClick();
    void proportionsComboBoxDidChange();
    const QStringList& proportionsList() const;
    KXVQPopoverView* proportionsPopover() const;
    bool cropProportionsPopupActive() const;
    // The proportions list's answers (`ProportionsPopover` holds the list).
    int kxPopoverViewTableViewWidth();
    QStringList kxPopoverViewTableViewCellsArray();
    int kxPopoverViewSelectedCellIndex();
    QFont kxPopoverViewFont();
    void didSelectCellAtIndex(KXVQPopoverView* popover, int index);
    void wantsRelease(KXVQPopoverView* popover, bool release);
    void _windowMinimizationHandler();

    void zoomInClick() override;
    void zoomOutClick() override;
    void zoomToActualSizeClick() override;
    void zoomToFitClick() override;
    void validateResizebleButtons() override;

    void buttonCompareClick();
    void fakeCompareButtonClick();
    void quickCompareButtonClick();
    void compareModeIsReady(bool ready) override;
    void imagePreparationDidChange(KXImageView* view) override;
    void reducedCopyPrepared(KXImageView* view, const graphics::ImagePtr& image,
                             const QImage& reduced) override;
    void validateSpinnerCenter();
    void spinnerAnimation();

    void cropResolutionWidth(uint64_t width, uint64_t height, KXImageView* view) override;
    void imageScaleDidChange(double scale, KXImageView* view) override;
    void cropResolutionWidthFieldDidChange();
    void cropResolutionHeightFieldDidChange();
    void setCropSize(int64_t width, int64_t height);
    void finalizeRotationGesture() override;
    // The image view's baked picture (a crop, or the rotate tool's turns and flips) becomes the
    // working image as one undo step, reframed when a frame is shown.
    void takeTransformedImage(const char* actionName) override;

    RotationPanelView* rotationPanel() const;
    CropToolbarView* cropToolbar() const;
    KXButton* fitToScreenButton() const { return topBar().fitToScreenButton(); }
    KXButton* actualSizeButton() const { return topBar().actualSizeButton(); }
    KXButton* zoomInButton() const { return topBar().zoomInButton(); }
    KXButton* zoomOutButton() const { return topBar().zoomOutButton(); }
    KXButton* fakeCompareButton() const { return topBar().fakeCompareButton(); }
    AMIndeterminateProgressIndicatorCell* effectCenterProgress() const;
    QWidget* spinnerBackground() const;

    // ---- Window events, full screen and the remembered window frame.
    static constexpr const char* kSavedFrameName = WindowState::kSavedFrameName;
    static constexpr int kResizeCoalesceMs = WindowState::kResizeCoalesceMs;
    static constexpr int kLiveResizeEndMs = WindowState::kLiveResizeEndMs;
    // The painter's horizontal scroller, vertical scroller and corner square (y-up) from the image
    // view's width, the brush toolbar's width and the content height.
    static std::array<graphics::Rect, 3> painterScrollerFrames(double imageViewWidth, double toolbarWidth,
                                                               double contentHeight, bool laterSystem);
    void windowWillStartLiveResize() override;
    void windowDidResize() override;
    void windowDidEndLiveResize() override;
    bool isLiveResize() const { return _windowState->isLiveResize(); }
    // Full screen on Linux: the toolbars are hidden before the switch and rebuilt after it.
    void setWindowFullScreen(bool on);
    bool isWindowFullScreen() const;
    void windowWillEnterFullScreen() override;
    void windowDidEnterFullScreen() override;
    void windowWillExitFullScreen() override;
    void windowDidExitFullScreen() override;
    void windowDidMiniaturize() override;
    void windowDidDeminiaturize() override;
    void windowDidBecomeKey() override;
    void windowDidBecomeMain() override;
    void applicationDidUnhide() override;
    void restoreEscape();
    void escapeDetectorClick() override;
    QShortcut* escapeDetector() const { return _windowState->escapeDetector(); }
    void rearrangeTopView();
    void delayedFit();
    void hideToolbars();
    void showToolbars();
    void saveWindowFrame();
    bool restoreSavedWindowFrame();
    // ---- Menus: which commands may run, backgrounds, the program's own full screen
    using UserInterfaceItem = EditorCommands::Item;
    // Whether the command may run now; decided afresh at every call.
    bool validateUserInterfaceItem(UserInterfaceItem& item);
    // Whether the editor runs the command itself.
    bool respondsToMenuAction(const std::string& action) const;
    // Runs the command only when it exists and validation allows it now; false when it did not run.
    bool performMenuAction(const std::string& action, int64_t tag = 0);
    void buttonShareClick() override;
    bool splashIsUp() const override { return _hooks.splashViewIsShown && _hooks.splashViewIsShown(); }

    static constexpr int kBackgroundCount = 4;
    static std::string backgroundName(int index);
    static std::string backgroundImageName(int index);
    // The stored choice, 0 when absent or out of range.
    static int selectedBackgroundIndex();
    int getStateForBackgroundWithIndex(int index) const override {
        return index == selectedBackgroundIndex() ? 1 : 0;
    }
    // The pattern brush of a background; no brush above the last one.
    static QBrush getBackgroundColorForIndex(int index);
    void validateBackgroundForIndex(int index);
    void onBackgroundMenuItemClick(int64_t tag) override;

    bool isFullScreen() const { return _windowState->isProgramFullScreen(); }
    void toggleFullScreen() { enterFullScreenMode(); }
    // Enters or leaves the program's own full screen.
    void enterFullScreenMode() override;
    void supportMenuItemClick() override;
    void aboutMenuItemClick() override;
    // The About box: the program's name, version and icon.
    static QMessageBox* makeAboutBox(QWidget* parent);
    // After the preferences close: a changed preview quality drops the shared working image and
    // renders the shown preview again.
    void preferencesDidClose();
    // ---- Apply-and-wait, keys and clipboard ----
    // Applies the open tool and waits for that apply's end (applied, failed, cancelled, or nothing
    // to apply). From another thread the work is queued to the main thread; on the main thread it
    // runs at once and the main loop turns until the apply ends.
    ApplyWait::Result applyCurrentToolAndWait();
    // Main thread: starts the same apply and calls `then` once at its end, without waiting.
    void applyCurrentToolThen(std::function<void(ApplyWait::Result)> then);
    // The window's keys; answers whether the key was taken.
    bool keyDown(const QKeyEvent& event);
    bool keyUp(const QKeyEvent& event);
    void flagsChanged(const QKeyEvent& event);
    std::vector<std::string> readablePasteboardTypes() const;
    std::vector<std::string> writableTypesForPasteboard() const;
    // New clipboard data offering the working image (null without one).
    QMimeData* writeDataToPasteboard() const;
    void copy() override;
    void paste() override;
    // Whether the clipboard holds a picture, asked once per clipboard change.
    bool pasteboardReadable() override;
    bool canReadDataFromPasteboard(const QMimeData* pasteboard) override;
    void readDataFromPasteboard(const QMimeData* pasteboard) override;
    // ---- Export to other applications, preset backup and sharing
    // Whether a save, export or share must apply the chosen look (or painted mask) first.
    bool needApplyCurrentPostProcessOrPreset() const override;
    // The targets by menu title ("Adobe Photoshop", ..., "Dockline"); any other name does nothing.
    void preExportToApplicationWithName(const std::string& name);
    // The file handed over: "<temporary folder>/<photo name>.tiff", or the first free
    // "<photo name> n.tiff" from n = 2; kept until the next export by name.
    const std::string& exportPath();
    void saveExportedImage();
    void exportToPhotoshop();
    void exportToPhotoshopElements();
    void exportToLightroom();
    void exportToBrellin();
    void exportToVarnoc();
    void exportToDockline();
    // The first edition of the product the desktop has; empty when neither is installed.
    static std::string availableBrellinIdentifier();
    static std::string availableVarnocIdentifier();
    static std::string availableLightroomIdentifier();
    // Menu commands; the string is the sender's title.
    void exportToPhotoshopItemClick(const std::string& title);
    void exportToPhotoshopElementsItemClick(const std::string& title);
    void exportToLightroomItemClick(const std::string& title);
    void exportToBrellin(const std::string& title);
    void exportToVarnoc(const std::string& title);
    void exportToIPhotoItemClick();
    void exportToApertureItemClick();
    void backupPresetsClick() override;
    void restorePresetsClick() override;
    void restorePresetsWithURL(const std::string& path);
    // Asks before the presets are replaced by those of the backup at `path`.
    void showReplacingPresetsAlert(const std::string& path);
    void alertSavePresetsDidEnd(int returnCode, const std::string& path);
    void saveBackupPanelDidEnd(int returnCode, const std::string& path);
    void openBackupPanelDidEnd(int returnCode, const std::string& path);

    // Sharing: the File menu's share and open-in items and the share popover.
    void createSharingMenu();
    // The submenu of the menu bar's item tagged 5 (the "tag" property); null without one.
    QMenu* fileMenu() const;
    // Writes the working image to "<temporary folder>/<photo name>_edit.tiff" and hands its path
    // to the waiting handler, else to the given one; a failed write hands on an empty list.
    void continueCompletionHandler(KXShareManager::CompletionHandler handler);
    bool saveImage(const graphics::ImagePtr& image, const std::string& path, const std::string& type,
                   const foundation::Dictionary& properties);
    KXShareViewController* shareViewController();
    bool canShare() const { return true; }
    KXShareManager::PrepareBlock sharePrepareBlock();
    // The share popover, the share waiting for an apply, the copies handed over and the launcher
    // screen's hand-over.
    PhotoSharing& sharing() { return _sharing; }
    KXButton* shareButton() const { return topBar().shareButton(); }
    // ---- Tools: the switch between tools, their buttons, side panels and the painter
    void buttonAdjustClick() override;
    void enterRotationMode() override;
    void buttonCropClick() override;
    void buttonPaintClick();
    void showEffectsToolbar();
    void hideEffectsToolbarAnimated(bool animated);
    // What an apply asks besides: a pending crop or turn on screen applied at once (whether the
    // photo changed), the adjustments back at their defaults, the wait of a large open gone.
    bool applyCropIfShown() override;
    void restoreSuperFilterDefaults();
    void hideResizeWaitDialog() override;
    void hideEffectSidebarAnimated(bool animated);
    void hideSuperfilterToolbarAnimated(bool animated);
    void hideCropToolbarAnimated(bool animated);
    void removeFromSuperviewSubview(QWidget* view);
    bool isEffectsSidebarShowed() const;
    void _beginEnterPainter();
    void _finalizeEnterPainter();
    void _beginLeavePainter();
    void changeEnabledStateForCompareButton(bool enabled) override;
    // The kept rotation and crop panels: made by their commands' owner and handed in.
    QWidget* rotationView() const;
    void setRotationView(QWidget* view);
    QWidget* cropToolbarView() const;
    void setCropToolbarView(QWidget* view);
    SuperFilterToolbarViewController* superFilterToolbarController() const;
    // The painter's state is `PainterSession`'s.
    PainterSession& painterSession() const override;
    DrawingToolbarController* drawingToolbar() const override;
    CIMicroPaintView* painterView() const;
    KXScroller* hScroller() const;
    KXScroller* vScroller() const;
    QWidget* scrollerSquare() const;
    PostProcess* superFilterEffect() const override;
    bool enteringPainter() const;
    const graphics::ImagePtr& painterFrontImageForCanvas() const;

    // The adjustments toolbar.
    graphics::ImagePtr imageForHistogram() override;
    void applyButtonDidClick(SuperFilterToolbarViewController* toolbar) override;
    void slidersDidChange(SuperFilterToolbarViewController* toolbar) override;
    void smallSizeClick(SuperFilterToolbarViewController* toolbar) override;
    void cancelButtonDidClick(SuperFilterToolbarViewController* toolbar) override;
    void drawButtonDidClick(SuperFilterToolbarViewController* toolbar) override;
    void hideMaskButtonDidClick(SuperFilterToolbarViewController* toolbar) override;

    // ---- Painter: leaving by apply or cancel, their undo, the brush toolbar's messages
    // (`PainterSession` is the brush toolbar's delegate and the canvas's owner; these forward to it).
    void applyButtonDidClick(DrawingToolbarController* toolbar);
    void cancelButtonDidClick(DrawingToolbarController* toolbar);
    void invertMaskForDrawingToolbarController(DrawingToolbarController* toolbar);
    void showMask(DrawingToolbarController* toolbar, bool show);
    void eraseMask(DrawingToolbarController* toolbar, bool erase);
    void moveImage(DrawingToolbarController* toolbar, bool move);
    void clearMaskForDrawingToolbarController(DrawingToolbarController* toolbar);
    void brushSizeDidChange(DrawingToolbarController* toolbar, double size);
    void softnessDidChange(DrawingToolbarController* toolbar, double softness);
    void opacityDidChange(DrawingToolbarController* toolbar, double opacity);
    graphics::ImagePtr previewImageForDrawingToolbarController(DrawingToolbarController* toolbar, QSize size,
                                                               double brushSize, double brushSoftness,
                                                               double brushOpacity);
    void applyMask(DrawingToolbarController* toolbar, coreimage::ImagePtr mask);
    void applyMask(coreimage::ImagePtr mask);
    coreimage::ImagePtr laterMaskApplying() const;
    void setLaterMaskApplying(coreimage::ImagePtr mask);
    void setToolbarBrushSize(double size);
    void exitFromPainter();
    void cancelFromPainter();
    void enterToPainterWithEffect(PostProcess* effect);
    void enterToPainterAfterCancelWithEffect(PostProcess* effect);
    void drawButtonDidClick();
    void hideMaskButtonDidClick();
    void hideMaskButtonStateWasChanged(const foundation::Notification& notification);
    bool showingMask() const;
    // A save or export command first applies the look being tuned (a painted mask in the painter),
    // then runs `again`; true when it waits for that apply.
    bool applyPendingLookThen(std::function<void()> again);

    // ---- Adjustments: the moved slider's value into the adjustment effect, the busy indicator
    // Writes the control that `activeSlider` names into its parameter of the adjustment effect.
    void takeAdjustmentValue(int64_t activeSlider, const SuperFilterToolbarViewController& toolbar);
    void showAdjustmentsSpinner() override;
    void hideAdjustmentsSpinner();
    // ---- Splash screen: shown while no photo is open; photos dropped on it or on the image view open.
    void _showSplashView();
    void _hideSplashView();
    void delayedAlphaAnimation();
    void openImageFromSplashClick();
    void openRecentFromSplashClick();
    void closeSplashClick();
    // Set-up's deferred show, which an open arriving first cancels.
    void scheduleSplashView();
    bool isSplashViewShown() const;
    QWidget* splashView() const;
    bool respondsToReadDataFromPasteboard() const override { return true; }

  private:
    void buildWindow();
    void awakeFromNib();
    void configureTopBar();
    void effectsSidebarStateDidChange(const foundation::Notification& notification);
    void resetManagerSource();
    void layoutContent();
    void setTitleForPath(const std::string& path);
    void showErrorOpeningFile(const std::string& path, const std::string& reason);
    // The failed save's alert: the file's name, the format and why.
    void showErrorSavingFile(const std::string& path, const std::string& type, const std::string& reason);
    BackgroundSave::Outcome writeOnWorker(graphics::ImagePtr image, const std::string& path,
                                          const std::string& type, const foundation::Dictionary& properties,
                                          bool readBack, std::function<void()> afterWrite = {});
    void writeOverRepresentedFile();
    void fileWasWritten(const graphics::ImagePtr& image, const foundation::Dictionary& writtenProperties);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void orderFocusChain();
    void showPreview(PostProcess* effect, graphics::ImagePtr result);

    // ---- Geometry and window events.
    void buildGeometryControls();
    void layoutGeometryControls();
    void installWindowEvents();
    void tearDownGeometry();
    void handleWindowEvent(QEvent* event);
    // Leaving the rotate tool: what it shows becomes the photo, as one undo step.
    void applyPendingTurnsAndFlips();
    CIMicroPaintView* painterCanvas() const;
    QWidget* brushToolbarView() const;
    KXButton* applyCropButton() const;

    // Shows a file's name as the title, or `untitled` when there is no file; in full screen the
    // pair waits for the leaving.
    void showTitleForPath(const std::string& path, const QString& untitled);
    // ---- Apply-and-wait, keys and clipboard ----
    bool handleKeyEvent(QEvent* event);
    bool panelKey(bool confirm);
    // Extension build: saves counted for the review prompt.
    void countSaveInExtension();
    // The application starts with the effects strip collapsed and its hide-panel button out of
    // sight; opening a photo brings both back. The extension keeps the button and never collapses.
    void collapseStripInApplication();
    void revealCollapsedStrip();
    // Export and sharing.
    std::function<void()> exportActionForName(const std::string& name);
    void showExportAlert(const std::string& message, const std::string& informative);
    void openExportedIn(const std::string& identifier, const char* title);
    // ---- Tools and painter
    void setUpTools();
    void enterFirstTool();
    // The current tool's object; null for a tool the controller still leaves and enters itself.
    EditorTool* currentTool() const;
    BrowserTool& browserTool() const override;
    LookTool& lookTool() const override;
    AdjustTool& adjustTool() const override;
    PainterTool& painterTool() const;
    void showChoiceInParametersTool();
    // The undo of a step that drops the look's choice: the look (or preset) chosen again with the
    // parameter values it had, in its tool.
    void bringBackChoice(PostProcess* effect, const std::shared_ptr<CustomPreset>& preset,
                         std::optional<double> first, std::optional<double> second);
    // The shown frame becomes the choice of the parameter tool, at the width it was drawn with.
    void selectShownFrameInParametersTool();
    // Tool buttons take clicks only with a photo to use them on, and never in the painter.
    void validateToolButtons() override;
    void slideInPanel(QWidget* panel, int top, const char* redraw) override;
    void slideOutPanel(QWidget* panel, const char* removal, bool release) override;
    void setToolButton(KXButton* button, bool current);
    void showToolButtonPushed(KXButton* button, bool pushed);
    void layoutToolPanels();
    KXButton* toolButton(ToolButton button) const;
    // What the tools may ask of the window.
    KXImageView& photoView() override;
    void cancelPanelRemoval(const char* removal) override;
    bool panelShown(const QWidget* panel) const override;
    void releasePanel(QWidget* panel) override;
    QWidget& panelArea() override;
    void raiseTopBar() override;
    SelectPostProcessViewController& browser() override;
    void setCompareAllowed(bool allowed) override;
    void stopBusyIndicator() override;
    void setToolButton(ToolButton button, bool current) override;
    void showToolButtonPushed(ToolButton button, bool pushed) override;
    void validateZoomButtons() override;
    void setBrowserStripHidden(bool hidden) override;
    void setBrowserPreviewsShown(bool shown) override;
    void switchTool(int32_t tool) override;
    void recordChoiceReturn() override;
    // What the splash screen asks besides.
    std::function<void()> cameraImport() const override { return _hooks.importFromCamera; }
    // The full-screen switch's deferred step goes with the editor's own deferred calls.
    const QObject* deferredCallTarget() const override { return this; }

    // The collaborators; the rest of the editor's state is `RivorezIduvivViewControllerState`.
    // The window and the frame views, first so that the window outlasts every view the others keep.
    std::unique_ptr<EditorLayout> _layout;
    // The current tool and the switch between tools, first after the window so that it outlasts
    // the others; read through tool() outside the tools' file.
    std::unique_ptr<ToolHost> _tools;
    KXImageView* _imageView = nullptr;
    SelectPostProcessViewController* _selectPostProcessViewController = nullptr;
    // Applied pictures of the undo history, in memory or in files of their own.
    UndoPictures _undoPictures;
    // After the pictures it keeps its undo steps' pictures in, so it goes first.
    std::unique_ptr<EditorDocument> _document;
    std::unique_ptr<SplashScreen> _splash;
    std::unique_ptr<WindowState> _windowState;
    // The rotate and crop tools' panels, the proportions list and the pending turns.
    std::unique_ptr<GeometryPanel> _geometry;
    EditorHooks _hooks;
    PhotoSharing _sharing;
    SaveState _save;
    // The file the photo is named after, and what waits for the save question's answer.
    NamedFile _file;
    WaitingOpen _waiting;
    // The spinner over the preview while it renders.
    std::unique_ptr<BusyIndicator> _busy;
    // ---- Batch processing from the menu.
  public:
    void batchProcessingButtonPressed() override;
    KXBatchProcessing* batchProcessing() const { return _batchProcessing; }

  private:
    KXBatchProcessing* _batchProcessing = nullptr; // owned by the window
    // ---- Density: the engine's backing scale factor follows the window's screen.
    void trackBackingScaleFactor();
    // ---- Opening off the main thread; last, so that its worker is gone before anything it reports to.
    void continueOpenImageURL(const std::string& path, ImageOpening::OpenedPhoto opened);
    void showResizeWaitDialog();
    std::unique_ptr<PhotoOpener> _photoOpener = std::make_unique<PhotoOpener>();
    // Pasted data read off the main thread, and whether the clipboard holds a picture.
    void continuePaste(const std::string& path, ImageOpening::OpenedPhoto opened);
    // The open photo's thumbnails wait while another photo or a pasted picture is read, and while
    // the image view prepares a photo for the screen (an undo's, a redo's, an apply's).
    void holdThumbnailsWhileReading();
    std::unique_ptr<PasteReader> _paste;
};
