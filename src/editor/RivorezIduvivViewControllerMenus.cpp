// The editor as the target of the menu bar, whose commands are `EditorCommands`: the backgrounds,
// the program's own full screen and the small commands behind the menus.
#include "controls/KXButton.h"
#include "controls/KXShareViewController.h"
#include "controls/Localized.h"
#include "controls/SharedBundle.h"
#include "editor/ApplySession.h"
#include "editor/BatchProcessingButton.h"
#include "editor/KXBatchProcessing.h"
#include "editor/PasteReader.h"
#include "editor/RivorezIduvivViewController.h"
#include "editor/TopBar.h"
#include "editor/tools/AdjustTool.h"
#include "engine/CustomPresetsManager.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessesManager.h"
#include "imageview/DrawingToolbarController.h"
#include "imageview/KXImageView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/KXSLocalization.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QIcon>
#include <QMainWindow>
#include <QMessageBox>
#include <QUrl>
#include <array>

namespace {

// The user-defaults key under which the chosen background's index is stored.
constexpr const char* kBackgroundKey = "kBackgroundPopoverSelectedCellKey";

// The name that names a background, and the image that is tiled to draw it.
struct Background {
    const char* name;
    const char* image;
};
// A background's position in this table is the index kept under `kBackgroundKey` and the tag of
// its menu item.
constexpr std::array<Background, RivorezIduvivViewController::kBackgroundCount> kBackgrounds{{
    {"Dark Gray", "back_dark_grey"},
    {"Gray", "back_grey"},
    {"Medium Gray", "back_medium_grey"},
    {"Light Gray", "back_light_grey"},
}};

} // namespace

// ---- Validation

bool RivorezIduvivViewController::validateUserInterfaceItem(UserInterfaceItem& item) {
    // Menu items are enabled or disabled by `EditorCommands`, given this controller.
    return EditorCommands::validate(*this, item);
}

// Asking the clipboard may wait on another program: the answer is kept until the clipboard changes.
bool RivorezIduvivViewController::pasteboardReadable() {
    // The predicate passed here is what decides whether the clipboard's data can be read; `_paste`
    // holds the answer it gives.
    return _paste->clipboardReadable(
        this, [this](const QMimeData* data) { return canReadDataFromPasteboard(data); });
}

bool RivorezIduvivViewController::respondsToMenuAction(const std::string& action) const {
    return EditorCommands::responds(action);
}

bool RivorezIduvivViewController::performMenuAction(const std::string& action, int64_t tag) {
    // The menu's action name and tag are carried out by `EditorCommands` on this controller.
    return EditorCommands::perform(*this, action, tag);
}

// The batch window is made once and kept, so its inputs and choices survive between runs.
void RivorezIduvivViewController::batchProcessingButtonPressed() {
    // The batch window is parented to the main window; the pointer is kept, so later presses reuse
    // the same window.
    if (!_batchProcessing) _batchProcessing = new KXBatchProcessing(window());
    BatchProcessingButton::pressed(window(), *_batchProcessing, selectedPostProcess(), selectedPreset());
}

// The share popover under the Share button.
void RivorezIduvivViewController::buttonShareClick() {
    // When sharing is not possible nothing happens. Otherwise the Share button is shown as pushed
    // before the popover opens under it.
    if (!canShare()) return;
    topBar().shareButton()->setState(1);
    shareViewController()->showFromView(topBar().shareButton());
}

// ---- Backgrounds

std::string RivorezIduvivViewController::backgroundName(int index) {
    // An index outside the table gives an empty name; with four entries, index 4 or -1 gives "".
    return index >= 0 && index < kBackgroundCount ? kBackgrounds[index].name : "";
}

std::string RivorezIduvivViewController::backgroundImageName(int index) {
    return index >= 0 && index < kBackgroundCount ? kBackgrounds[index].image : "";
}

int RivorezIduvivViewController::selectedBackgroundIndex() {
    // A stored value outside the table's range falls back to index 0, the first background.
    const int64_t stored = foundation::UserDefaults::standardUserDefaults().integerForKey(kBackgroundKey);
    return stored >= 0 && stored < kBackgroundCount ? int(stored) : 0;
}

// A bad index, or a tile image that cannot be loaded, gives an empty brush, whose style is
// `Qt::NoBrush`.
QBrush RivorezIduvivViewController::getBackgroundColorForIndex(int index) {
    if (index < 0 || index >= kBackgroundCount) return QBrush();
    const QImage tile = imageNamedAdditional(kBackgrounds[index].image);
    return tile.isNull() ? QBrush() : QBrush(tile);
}

void RivorezIduvivViewController::validateBackgroundForIndex(int index) {
    const QBrush brush = getBackgroundColorForIndex(index);
    // An empty brush leaves both views as they were.
    if (brush.style() == Qt::NoBrush) return;
    // The background view and the image view get the same tiled brush as their window colour, with
    // automatic filling turned on so Qt paints it.
    for (QWidget* view : {backgroundView(), static_cast<QWidget*>(_imageView)}) {
        QPalette palette = view->palette();
        palette.setBrush(QPalette::Window, brush);
        view->setPalette(palette);
        view->setAutoFillBackground(true);
        view->update();
    }
}

void RivorezIduvivViewController::onBackgroundMenuItemClick(int64_t tag) {
    // Tags outside the table are ignored and nothing is stored.
    if (tag < 0 || tag >= kBackgroundCount) return;
    auto& defaults = foundation::UserDefaults::standardUserDefaults();
    // The choice is written and synchronized before the views are repainted, so it is kept even if
    // repainting fails.
    defaults.setInteger(tag, kBackgroundKey);
    defaults.synchronize();
    validateBackgroundForIndex(int(tag));
}

// ---- Full screen

void RivorezIduvivViewController::showTitleForPath(const std::string& path, const QString& untitled) {
    // Only the file's name, not its folder, goes into the title. The `[*]` is Qt's placeholder for
    // the window's modified mark.
    const QString title =
        path.empty() ? untitled + "[*]" : QFileInfo(QString::fromStdString(path)).fileName() + "[*]";
    _windowState->showTitle(path, title);
}

void RivorezIduvivViewController::enterFullScreenMode() {
    // The button shows the full-screen state that the toggle returns, and the content is laid out
    // again for the new window size.
    topBar().fullScreenButton()->setState(_windowState->toggleProgramFullScreen() ? 1 : 0);
    layoutContent();
}

// ---- Small commands

void RivorezIduvivViewController::supportMenuItemClick() {
    const std::string url = services::KXSLocalization::localizedStringForKey("kStringSupportLink", "");
    // If an `openURL` hook is set, it opens the support link; otherwise the desktop's handler for
    // links does.
    if (_hooks.openURL)
        _hooks.openURL(url);
    else
        QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

// The caller owns the returned box; it is parented to `parent` and is not shown yet.
QMessageBox* RivorezIduvivViewController::makeAboutBox(QWidget* parent) {
    auto* about = new QMessageBox(QMessageBox::NoIcon, localized("About Opalene"),
                                  QString("Opalene %1").arg(QCoreApplication::applicationVersion()),
                                  QMessageBox::Ok, parent);
    about->setObjectName("aboutWindow");
    about->setInformativeText(localized("A photo-effects editor."));
    if (const QIcon icon = QApplication::windowIcon(); !icon.isNull())
        about->setIconPixmap(icon.pixmap(64, 64));
    // A message box sizes itself to its text: wide enough that the program's name is never cut.
    about->setStyleSheet("QLabel { min-width: 280px; }");
    return about;
}

void RivorezIduvivViewController::aboutMenuItemClick() {
    QMessageBox* about = makeAboutBox(window());
    // The box deletes itself when closed, and `open` shows it window-modal without blocking this
    // call.
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->open();
}

void RivorezIduvivViewController::preferencesDidClose() {
    _validateDoubleClickActionParameter();
    // If the preview-quality check fails, the previews are left as they are.
    if (!::validatePreviewQualityParametr()) return;
    auto& manager = PostProcessesManager::sharedPostProcessesManager();
    // The working image is dropped so that the previews are made again at the new settings.
    manager.cleanWorkingImage();
    if (tool() == kParameters) reloadPreview();
    // The adjustments image is made again only when an adjustment effect exists and no apply is in
    // progress; the spinner is shown first and this controller receives the result.
    if (tool() == kAdjust && adjustTool().effect() && !applySession().isApplying()) {
        showAdjustmentsSpinner();
        manager.generateImageForPostProcess(adjustTool().effect(), true, this);
    }
}
