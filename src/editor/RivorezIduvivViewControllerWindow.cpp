// What the editor does at the window's events: a refit after resizes, the panels hidden before a
// full-screen switch and rebuilt after it, minimising and activation. The events themselves and
// the window's own state are `WindowState`'s.
#include "editor/ApplySession.h"
#include "editor/BusyIndicator.h"
#include "editor/RivorezIduvivViewController.h"
#include "editor/TopBar.h"
#include "editor/tools/AdjustTool.h"
#include "editor/tools/LookTool.h"

#include "controls/KXButton.h"
#include "editor/CropToolbarView.h"
#include "editor/FilterToolbarViewController.h"
#include "editor/RotationPanelView.h"
#include "editor/SuperFilterToolbarViewController.h"
#include "editor/browser/SelectPostProcessViewController.h"
#include "imageview/CIMicroPaintView.h"
#include "imageview/DrawingToolbarController.h"
#include "imageview/KXImageView.h"
#include "platform/appkit/Coordinates.h"
#include "platform/appkit/DeferredCall.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/DesktopFeatures.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QTimer>
#include <QWindowStateChangeEvent>
#include <sstream>

namespace {

// Posted to the default notification center as the window goes into or out of full screen, since
// both switches run through windowWillEnterFullScreen.
constexpr const char* kWindowDidResize = "kWindowDidResize";
// Top edge, in the content view's own coordinates, at which the crop toolbar is placed when it
// slides back in after a full-screen switch.
constexpr int kPanelTop = 140;

} // namespace

// Pairs with tearDownGeometry, which undoes these two steps by removing the filter and tearing
// down the window state.
void RivorezIduvivViewController::installWindowEvents() {
    _windowState->install();
    window()->installEventFilter(this);
}

// The window may already be gone here, so the filter is removed only if there is one.
void RivorezIduvivViewController::tearDownGeometry() {
    if (window()) window()->removeEventFilter(this);
    _windowState->tearDown();
    if (_busy) _busy->stopTimer();
    // Drops the deferred calls queued against this controller, such as the panel redraws and
    // removals from slideInPanel and slideOutPanel, so none of them runs after teardown.
    appkit::DeferredCall::cancelPreviousPerformRequests(static_cast<const QObject*>(this));
}

void RivorezIduvivViewController::handleWindowEvent(QEvent* event) {
    _windowState->handleEvent(event);
}

// ---- Resizing

void RivorezIduvivViewController::windowWillStartLiveResize() {
    _windowState->startLiveResize();
}

// Returns the horizontal scroller, the vertical scroller and the corner square, in that order, as
// bottom-up rects. For example, IW 1000, TW 200 and CH 700 give (0,0,786,18), (782,14,18,637) and
// (785,0,15,15); with laterSystem the first two become (-4,0,820,18) and (782,-15,18,669).
std::array<graphics::Rect, 3>
RivorezIduvivViewController::painterScrollerFrames(double IW, double TW, double CH, bool laterSystem) {
    const graphics::Rect square(IW - TW - 15, 0, 15, 15);
    if (laterSystem)
        return {graphics::Rect(-4, 0, IW - TW + 20, 18), graphics::Rect(IW - TW - 18, -15, 18, CH - 49 + 18),
                square};
    return {graphics::Rect(0, 0, IW - TW - 14, 18), graphics::Rect(IW - TW - 18, 14, 18, CH - 49 - 14),
            square};
}

QWidget* RivorezIduvivViewController::brushToolbarView() const {
    return drawingToolbar();
}

// Each tool refits the photo its own way; the browser and crop tools, along with any other tool,
// use the last branch.
void RivorezIduvivViewController::windowDidResize() {
    if (tool() == kParameters || tool() == kAdjust) {
        if (_imageView->isCompareMode())
            _imageView->fitCompareModeAnimated(false);
        else
            _imageView->zoomToFitAnimated(false);
    } else if (tool() == kPainter) {
        // An empty rect is passed, so the canvas gets no particular area to fit.
        if (CIMicroPaintView* canvas = painterCanvas()) canvas->zoomToFitRect(graphics::Rect());
        const double toolbarWidth = brushToolbarView() ? brushToolbarView()->width() : 0;
        const double contentHeight = contentView()->height();
        const auto frames = painterScrollerFrames(_imageView->width(), toolbarWidth, contentHeight,
                                                  services::desktopHasFullScreenAndOverlayScrollers());
        // The scrollers are found by object name among the content view's direct children; a name
        // with no matching child is skipped. Each frame is flipped from bottom-up to top-down
        // using the content height.
        const char* names[] = {"hScroller", "vScroller", "scrollerSquare"};
        for (int i = 0; i < 3; ++i)
            if (auto* view = contentView()->findChild<QWidget*>(names[i], Qt::FindDirectChildrenOnly))
                view->setGeometry(appkit::fromAppKit(frames[size_t(i)], contentHeight).toRect());
    } else {
        _imageView->centerImageAnimated(false);
        _imageView->zoomToFitAnimated(false);
        _imageView->commitChangesAnimated(false);
    }
    _selectPostProcessViewController->reloadEffectsTableView();
    validateResizebleButtons();
    // During a live resize the commit is left to windowDidEndLiveResize, which does it once at the
    // end.
    if (!_windowState->isLiveResize()) _imageView->commitChangesAnimated(false);
}

void RivorezIduvivViewController::windowDidEndLiveResize() {
    // Commits before endLiveResize clears the flag, but not in compare mode, which keeps its own
    // fit.
    if (!_imageView->isCompareMode()) _imageView->commitChangesAnimated(false);
    _windowState->endLiveResize();
}

// The animated counterpart of the refit in windowDidResize.
void RivorezIduvivViewController::delayedFit() {
    if (_imageView->isCompareMode()) {
        _imageView->fitCompareModeAnimated(true);
    } else {
        _imageView->zoomToFitAnimated(true);
        _imageView->commitChangesAnimated(true);
    }
}

// ---- Full screen

bool RivorezIduvivViewController::isWindowFullScreen() const {
    return _windowState->isWindowFullScreen();
}

void RivorezIduvivViewController::setWindowFullScreen(bool on) {
    _windowState->setWindowFullScreen(on);
}

// Also runs before leaving full screen, through windowWillExitFullScreen. The painter's brush
// toolbar is hidden here on its own, because hideToolbars does not touch it.
void RivorezIduvivViewController::windowWillEnterFullScreen() {
    foundation::NotificationCenter::defaultCenter().postNotificationName(kWindowDidResize);
    if (tool() == kPainter)
        if (QWidget* brush = brushToolbarView()) brush->hide();
    hideToolbars();
}

void RivorezIduvivViewController::windowWillExitFullScreen() {
    windowWillEnterFullScreen();
}

// Also runs after leaving full screen, once windowDidExitFullScreen has restored the earlier
// frame.
void RivorezIduvivViewController::windowDidEnterFullScreen() {
    if (tool() == kPainter) {
        if (QWidget* brush = brushToolbarView()) {
            // Pinned to the right edge from the bottom, 49 points short of the top.
            const int contentHeight = contentView()->height();
            // With a content height of 700 the toolbar sits at y 49 and is 651 high; with a height
            // of 30 it gets a height of 0 instead of a negative one.
            brush->setGeometry(contentView()->width() - brush->width(), 49, brush->width(),
                               std::max(0, contentHeight - 49));
            brush->show();
        }
    }
    showToolbars();
    restoreEscape();
}

void RivorezIduvivViewController::windowDidExitFullScreen() {
    // The frame is restored first, so the panels rebuilt next are laid out against the restored
    // size.
    _windowState->restoreFrameBeforeFullScreen();
    windowDidEnterFullScreen();
}

void RivorezIduvivViewController::hideToolbars() {
    // Everything is hidden without animation, because the window is about to change size.
    if (tool() == kBrowser || tool() == kParameters)
        _selectPostProcessViewController->hidePostProcessesPreviewsAnimated(false, true);
    if (tool() == kCrop) cropToolbarView()->hide();
    if (tool() == kAdjust) hideSuperfilterToolbarAnimated(false);
    if (tool() == kParameters) hideEffectSidebarAnimated(false);
}

void RivorezIduvivViewController::showToolbars() {
    if (tool() == kBrowser || tool() == kParameters)
        _selectPostProcessViewController->showPostProcessesPreviewsAnimated(true);
    // The crop button is shown pushed and stops taking clicks, while the effects and adjust
    // buttons take clicks again. This matches the pushed state that setToolButton gives a current
    // tool.
    if (tool() == kCrop) {
        topBar().cropToolButton()->setState(1);
        topBar().fxToolButton()->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        topBar().adjustButton()->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        topBar().cropToolButton()->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        // In from beyond the right edge.
        const int width = contentView()->width();
        QWidget* crop = cropToolbarView();
        crop->move(width, kPanelTop);
        crop->show();
        crop->raise();
        // The crop toolbar owns the animation, which deletes itself when it stops. The toolbar
        // slides over 250 ms from the right edge to the edge minus its own width.
        auto* slide = new QPropertyAnimation(crop, "pos", crop);
        slide->setDuration(250);
        slide->setEndValue(QPoint(width - crop->width(), kPanelTop));
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    }
    // The side panels were dropped before the switch: new ones, filled from the tool's state.
    if (tool() == kAdjust && adjustTool().effect()) {
        SuperFilterToolbarViewController* toolbar = adjustTool().makeToolbar();
        // The image view keeps a right margin as wide as the new toolbar, so the photo does not
        // sit under it.
        _imageView->setRightMargin(toolbar->width());
        // When the parameters are still at their defaults, Apply and Cancel start out disabled.
        if (!toolbar->filterParamsNotDefault()) toolbar->disableApplyCancel(true);
    }
    // The look's sidebar comes back only when an effect or a preset is chosen; without either
    // there is nothing to fill it with.
    if (tool() == kParameters && (selectedPostProcess() || selectedPreset())) {
        lookTool().makeToolbar();
        lookTool().configureToolbar();
        lookTool().showSidebar();
    }
    rearrangeTopView();
}

void RivorezIduvivViewController::restoreEscape() {
    _windowState->restoreEscape();
}

void RivorezIduvivViewController::escapeDetectorClick() {
    // The menu's full screen keeps the title and file to restore: leave through it.
    if (_windowState->isProgramFullScreen())
        enterFullScreenMode();
    else if (isWindowFullScreen())
        setWindowFullScreen(false);
}

// ---- Minimising and activation

void RivorezIduvivViewController::windowDidMiniaturize() {
    _windowMinimizationHandler();
}

void RivorezIduvivViewController::windowDidDeminiaturize() {
    rearrangeTopView();
    // takeContinuation hands over the continuation, so a continuation the apply session kept while
    // the window was minimised runs only once, here.
    if (std::function<void()> next = applySession().takeContinuation()) next();
}

void RivorezIduvivViewController::windowDidBecomeKey() {
    restoreEscape();
}

void RivorezIduvivViewController::windowDidBecomeMain() {
    if (std::function<void()> next = _save.takeContinuationAfterHidden()) {
        // The continuation runs on a later pass of the main queue. The guard drops it if the
        // controller has been destroyed by then.
        foundation::MainQueue::after(0, [guard = QPointer<QObject>(this), next = std::move(next)] {
            if (guard) next();
        });
    }
}

void RivorezIduvivViewController::applicationDidUnhide() {
    rearrangeTopView();
}

// Walks the children from the end, which is the top of the stacking order, and raises only the
// first one that is a widget; non-widget children are skipped.
void RivorezIduvivViewController::rearrangeTopView() {
    const QObjectList& children = contentView()->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto* view = qobject_cast<QWidget*>(*it)) {
            view->raise();
            return;
        }
}

void RivorezIduvivViewController::setDisabledInteraction(bool disabled) {
    // The painter's canvas stays enabled either way; only the flag records the request.
    if (tool() != kPainter) _imageView->setDisabled(disabled);
    _isDisabledInteraction = disabled;
}

void RivorezIduvivViewController::saveWindowFrame() {
    _windowState->saveFrame();
}

bool RivorezIduvivViewController::restoreSavedWindowFrame() {
    return _windowState->restoreSavedFrame();
}
