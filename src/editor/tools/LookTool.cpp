/*
 * Runs the parameters panel from the tool switch. Entering makes a fresh hidden panel, and only
 * when something is chosen does it fill that panel from the choice and slide it in. Leaving stops
 * renders and the apply and slides the panel out; for any tool but the painter it also records the
 * undo back to the choice and clears it. The panel's x and the photo's right margin move together,
 * so the photo refits to the room the panel leaves. Collapsed state is kept per browser tab in a
 * map, and a collapsed panel keeps only its toggle strip on screen.
 */
#include "editor/tools/LookTool.h"

#include "controls/KXButton.h"
#include "controls/KXJRVSlider.h"
#include "controls/ViewAlpha.h"
#include "editor/ApplySession.h"
#include "editor/EditorDeferredCalls.h"
#include "editor/FilterToolbarViewController.h"
#include "editor/browser/SelectPostProcessViewController.h"
#include "editor/document/EditorDocument.h"
#include "editor/tools/PanelMotion.h"
#include "editor/tools/ToolHost.h"
#include "editor/tools/ToolServices.h"
#include "engine/CustomPreset.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessesManager.h"
#include "imageview/KXImageView.h"
#include "platform/appkit/DeferredCall.h"

#include <QPointer>

namespace {

// The wait before the sliders' knobs are placed again after the panel starts sliding in.
constexpr double kKnobDelay = 0.33;

// The part of a collapsed panel that slides out of the window: all but the strip that holds its
// toggle, which must stay within reach to expand it again.
int collapsedHidden(const FilterToolbarViewController* toolbar) {
    // Example: a panel 300 wide with a 40-wide strip puts 260 beyond the edge; for an expanded
    // panel the callers use 0 instead.
    return toolbar->width() - FilterToolbarViewController::kCollapsedWidth;
}

} // namespace

LookTool::LookTool(const EditorDocument& document, ToolServices& services,
                   FilterToolbarViewControllerDelegate& toolbarDelegate, std::unique_ptr<ApplySession> apply)
    : _document(document), _services(services), _toolbarDelegate(toolbarDelegate), _apply(std::move(apply)) {}

// The knob check is queued under this object's key, and cancelling it here keeps it from running
// after the tool is gone.
LookTool::~LookTool() {
    appkit::DeferredCall::cancelPreviousPerformRequests(this);
}

void LookTool::enter(int32_t) {
    using Button = ToolServices::ToolButton;
    KXImageView& view = _services.photoView();
    ViewAlpha::setAlpha(&view, 1);
    _services.setToolButton(Button::Effects, true);
    _services.setToolButton(Button::Crop, false);
    _services.setToolButton(Button::Adjust, false);
    // Compare is offered only when the view is ready for it; it is never taken away here.
    if (view.readyToEnterCompareMode()) _services.setCompareAllowed(true);
    // A new panel replaces any left from before, even when nothing is chosen and the panel stays
    // hidden.
    makeToolbar();
    // With no look or preset there is nothing to fill the panel with, so the looks' previews show
    // instead and the panel is never shown.
    if (_choice.empty()) {
        _services.setBrowserPreviewsShown(true);
        return;
    }
    showSidebar();
    configureToolbar();
}

void LookTool::leave(int32_t next) {
    SelectPostProcessViewController& browser = _services.browser();
    KXImageView& view = _services.photoView();
    browser.hidePostProcessesButton()->setState(1);
    _services.stopBusyIndicator();
    // A render still being generated and an apply under way are both dropped, so neither lands
    // after this tool has gone.
    PostProcessesManager::sharedPostProcessesManager().cancelGeneratingImage();
    _apply->abandon();
    _services.setToolButton(ToolServices::ToolButton::Effects, false);
    // Going back to the browser keeps the looks' previews up; any other tool hides them.
    if (next != ToolHost::kBrowser) _services.setBrowserPreviewsShown(false);
    view.setRightMargin(0);
    _services.setCompareAllowed(false);
    view.commitChangesAnimated(true);
    // The slide-out deletes the panel later, and _toolbar is already null once this returns.
    hideSidebar(true);
    // The painter paints the choice: it stays chosen for it.
    if (next != ToolHost::kPainter) {
        // This is recorded before deselectAll and clear, so the undo still sees the look or preset
        // and its slider values.
        _services.recordChoiceReturn();
        browser.deselectAll();
        view.setPreviewImage(nullptr, true);
        _choice.clear();
    }
}

bool LookTool::apply() {
    // Without a shown panel nothing is pressed, and false reports that.
    if (!_toolbar || !sidebarShown()) return false;
    return pressPanelButton(_toolbar->applyButton());
}

bool LookTool::cancel() {
    if (!_toolbar || !sidebarShown()) return false;
    return pressPanelButton(_toolbar->cancelButton());
}

// ---- The panel

FilterToolbarViewController* LookTool::makeToolbar() {
    // The old panel is hidden and deleted later, not at once, so the events already in flight for
    // it can finish.
    if (_toolbar) _services.releasePanel(_toolbar);
    _toolbar = new FilterToolbarViewController(&_services.panelArea());
    _toolbar->setObjectName("filterToolbar");
    // The panel stays hidden until showSidebar places it past the right edge and slides it in.
    _toolbar->hide();
    _toolbar->setDelegate(&_toolbarDelegate);
    return _toolbar;
}

void LookTool::configureToolbar() {
    FilterToolbarViewController* toolbar = _toolbar;
    if (!toolbar) return;
    // The look wins if both are set, which setEffect and setPreset allow; with neither set, the
    // panel is left as it was.
    if (PostProcess* effect = _choice.effect()) {
        toolbar->crosshairImageView()->setVisible(effect->isCenterSupported());
        toolbar->setTitle(QString::fromStdString(effect->get_display_name()));
        toolbar->setParam1(effect->param_1());
        toolbar->setParam2(effect->param_2());
        toolbar->setFrameEffect(effect->isFrame());
        toolbar->validateSlidersAnimated(false);
        toolbar->updateSlidersParams();
    } else if (const auto& preset = _choice.preset()) {
        toolbar->setTitle(QString::fromStdString(preset->name()));
        // A preset has no sliders of its own, so null params give both sliders nothing to tune.
        toolbar->setParam1(nullptr);
        toolbar->setParam2(nullptr);
        toolbar->setFrameEffect(false);
        toolbar->validateSlidersAnimated(false);
    }
}

void LookTool::showSidebar() {
    FilterToolbarViewController* toolbar = _toolbar;
    // A second call while the panel is shown would restart the slide from off screen, so it
    // returns early.
    if (!toolbar || sidebarShown()) return;
    KXImageView& view = _services.photoView();
    const int width = _services.panelArea().width();
    // The panel starts at x equal to the area's width, just past the right edge, so the slide
    // below brings it in from off screen.
    toolbar->setGeometry(width, kPanelTop, FilterToolbarViewController::kWidth, toolbar->height());
    toolbar->show();
    toolbar->raise();
    _services.raiseTopBar();
    // find is used rather than operator[], so a tab never seen counts as expanded and no entry is
    // added.
    const auto small = _collapsedByTab.find(_browserTab);
    if (small != _collapsedByTab.end() && small->second) {
        // The panel shrinks itself and asks for its place through its delegate's smallSizeClick.
        // One the tab's state collapsed before it was shown asks for nothing: it is given its
        // place here, or it would stay beyond the window's edge with its toggle.
        if (toolbar->smallSize()) {
            sidebarSizeChanged();
        } else {
            toolbar->smallSizeButton()->setState(1);
            toolbar->smallSizeClick(nullptr);
        }
    } else {
        // Example: a 1200-wide area and a 260-wide panel put the panel at x 940 and give the photo
        // a 260 right margin.
        PanelMotion::slideTo(
            toolbar, QRect(width - toolbar->width(), kPanelTop, toolbar->width(), toolbar->height()), true);
        view.setRightMargin(toolbar->width());
        // Refitting needs a picture; without one, only the margin changes.
        if (_document.image()) view.zoomToFitAnimated(true);
        view.commitChangesAnimated(true);
    }
    // The panel is held by QPointer, so a panel deleted before the delay ends is skipped. The call
    // is keyed by this object, so the destructor can cancel it.
    appkit::DeferredCall::perform(static_cast<const void*>(this), EditorDeferredCalls::kValidateSidebarKnobs,
                                  kKnobDelay, [toolbar = QPointer<FilterToolbarViewController>(toolbar)] {
                                      if (!toolbar) return;
                                      toolbar->firstSlider()->validateKnobPositionAnimated(true);
                                      toolbar->secondSlider()->validateKnobPositionAnimated(true);
                                      toolbar->update();
                                  });
}

void LookTool::hideSidebar(bool animated) {
    // With no panel there is nothing to remove. The pointer is nulled on both paths, so _toolbar
    // never names a panel that is on its way out.
    if (!_toolbar) return;
    if (animated)
        _services.slideOutPanel(_toolbar, EditorDeferredCalls::kRemoveEffectSidebar, true);
    else
        _services.releasePanel(_toolbar);
    _toolbar = nullptr;
}

bool LookTool::sidebarShown() const {
    return _services.panelShown(_toolbar);
}

void LookTool::sidebarSizeChanged() {
    FilterToolbarViewController* toolbar = _toolbar;
    if (!toolbar) return;
    KXImageView& view = _services.photoView();
    const int width = _services.panelArea().width(), w = toolbar->width();
    // Example: area 1200, panel 300, strip 40. Collapsed, the panel slides to x 1160 and the
    // margin is 40; expanded, it sits at x 900 and the margin is 300.
    const int hidden = toolbar->smallSize() ? collapsedHidden(toolbar) : 0;
    PanelMotion::slideTo(toolbar, QRect(width - w + hidden, toolbar->y(), w, toolbar->height()), true);
    view.setRightMargin(w - hidden);
    if (_document.image()) view.zoomToFitAnimated(true);
    view.commitChangesAnimated(true);
}

void LookTool::layout() {
    // There is nothing to place while the panel is hidden or gone; the next showSidebar places it
    // anew.
    if (!sidebarShown()) return;
    const int width = _services.panelArea().width();
    // placeAtRight retargets a slide under way, so a window resized mid-slide still ends at the
    // new edge. The collapsed offset matches the one in sidebarSizeChanged.
    PanelMotion::placeAtRight(_toolbar, width - _toolbar->width() +
                                            (_toolbar->smallSize() ? collapsedHidden(_toolbar) : 0));
}

// ---- The browser's tabs

void LookTool::tabSelected(int tab) {
    _browserTab = tab;
    // operator[] adds a tab not seen before as expanded.
    _collapsedOnTab = _collapsedByTab[tab];
    // A shown panel follows the tab's remembered state at once; without a panel, only the flag
    // changes.
    if (_toolbar) _toolbar->setSmallSize(_collapsedOnTab);
}

void LookTool::forgetCollapsedTabs() {
    // This also drops the entries tabSelected added for any other tab, leaving tabs 0 to 2
    // expanded.
    _collapsedByTab = {{0, false}, {1, false}, {2, false}};
}
