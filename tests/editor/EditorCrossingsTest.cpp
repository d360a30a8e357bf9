// Where one tool's state meets another's: sequences of user commands on the real editor window.
#include "controls/AMIndeterminateProgressIndicatorCell.h"
#include "controls/KXButton.h"
#include "controls/KXSlider.h"
#include "controls/SharedBundle.h"
#include "controls/VQDialog.h"
#include "controls/ViewAlpha.h"
#include "editor/CropToolbarView.h"
#include "editor/FilterToolbarViewController.h"
#include "editor/ProgressViewController.h"
#include "editor/RotationPanelView.h"
#include "editor/SuperFilterToolbarViewController.h"
#include "editor/browser/SelectPostProcessViewController.h"
#include "engine/CustomPreset.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessParameter.h"
#include "engine/PostProcessesManager.h"
#include "imageview/DrawingToolbarController.h"
#include "imageview/KXImageView.h"
#include "platform/appkit/DeferredCall.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/ImageSource.h"
#include "support/EditorWindow.h"
#include "support/EventLoop.h"
#include "support/ImagePixels.h"

#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

using Editor = RivorezIduvivViewController;
using Toolbar = SuperFilterToolbarViewController;

// Looks up a look by name in the shared manager. A missing name records a failure but still
// returns null, so the calling test carries on with null.
PostProcess* look(const char* name = "Cool Blue") {
    PostProcess* effect = PostProcessesManager::sharedPostProcessesManager().postProcessWithName(name);
    EXPECT_NE(effect, nullptr) << name;
    return effect;
}

// A click delivered as Qt delivers one: to whatever widget the window has under that point.
void clickInWindow(QWidget* window, QPoint at) {
    // childAt gives the deepest visible child under the point, so a widget covered by another gets
    // nothing, as with a real click. A point over no child sends no events.
    QWidget* target = window->childAt(at);
    if (!target) return;
    const QPointF local = target->mapFrom(window, QPointF(at));
    const QPointF global = window->mapToGlobal(QPointF(at));
    // The press reports the left button as both the cause and the held button. The release reports
    // none held, matching a real press-release pair.
    QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// The centre is mapped into the top-level window's coordinates, the frame clickInWindow expects.
QPoint centreInWindow(const QWidget* widget) {
    return widget->mapTo(widget->window(), widget->rect().center());
}

// A widget counts only if it is visible and its whole rectangle lies inside the window. A 40-wide
// button at x 880 in a 900-wide window ends at 920, so it fails.
bool insideWindow(const QWidget* widget) {
    const QRect inWindow(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    return widget->isVisible() && widget->window()->rect().contains(inWindow);
}

// Each test gets a fresh editor window with a photo already open, so the tool buttons are live
// from the start.
struct Crossings : ::testing::Test, EditorWindow {
    Crossings() { openPhoto(); }

    // Selects the look on the editor directly and waits for its preview to render, so callers
    // start from a rendered look. The look is returned for identity checks later.
    PostProcess* chooseLook(const char* name = "Cool Blue") {
        PostProcess* effect = look(name);
        editor.selectPostProcess(effect);
        endPass();
        EXPECT_TRUE(runEventLoopUntil([&] { return editor.imageView()->previewImage() != nullptr; }, 20));
        return effect;
    }
    // Moves the exposure slider of the adjustments tool as a drag of it would.
    void moveExposure() {
        Toolbar* toolbar = editor.superFilterToolbarController();
        ASSERT_NE(toolbar, nullptr);
        KXSlider* exposure = toolbar->slider(Toolbar::kExposureSlider);
        // The maximum gives the largest exposure change, so later pixel comparisons are sure to
        // see a difference.
        exposure->setDoubleValue(exposure->maxValue());
        toolbar->sliderValueChanged(Toolbar::kExposureSlider);
    }
    // An apply counts as done once image() is no longer the object held before and no progress
    // view remains.
    bool applied(const graphics::ImagePtr& before) {
        return runEventLoopUntil([&] { return editor.image() != before && !editor.progressViewController(); },
                                 20);
    }
};

// A gradient photo is written to disk first, so a real file is opened and then overwritten. The
// save must write exactly the pixels previewed after the exposure move.
TEST_F(Crossings, TheAdjustmentsOnScreenAreWhatASaveWrites) {
    const std::string path = dir.file("photo.png");
    {
        auto destination = imageio::ImageDestination::createWithPath(path, "public.png");
        ASSERT_TRUE(destination);
        destination->addImage(gradientPhoto(), {});
        ASSERT_TRUE(destination->finalize());
    }
    editor.openImageURL(path);
    waitForOpen(editor);
    ASSERT_NE(editor.image(), nullptr);
    const ImagePixels opened = pixelsOf(editor.image());
    editor.buttonAdjustClick();
    endPass();
    moveExposure();
    ASSERT_TRUE(runEventLoopUntil([&] { return editor.imageView()->previewImage() != nullptr; }, 20));
    const ImagePixels shown = pixelsOf(editor.imageView()->previewImage());
    // Without this check, a move that changed nothing would make the final comparison pass
    // trivially.
    ASSERT_NE(shown.rgba, opened.rgba);

    editor.saveMenuItemClick();
    // The save is finished when the document is no longer marked edited and no progress view is
    // left.
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return !editor.isDocumentEdited() && !editor.progressViewController(); }, 20));
    auto written = imageio::ImageSource::createWithPath(path);
    ASSERT_TRUE(written);
    EXPECT_EQ(pixelsOf(written->createImage()).rgba, shown.rgba);
}

// Each case enters adjustments and moves exposure so the spinner shows, then leaves by another
// tool. The spinner must hide at once and stay hidden once any render already in flight arrives.
TEST_F(Crossings, TheBusyIndicatorGoesWithItsTool) {
    struct Case {
        const char* name;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"effects button", [&] { editor.fxToolButtonClick(); }},
        {"rotate button", [&] { editor.enterRotationMode(); }},
        {"crop button", [&] { editor.buttonCropClick(); }},
    };
    for (const Case& c : cases) {
        editor.buttonAdjustClick();
        endPass();
        moveExposure();
        ASSERT_TRUE(editor.spinnerBackground()->isVisible()) << c.name;
        c.leave();
        endPass();
        EXPECT_FALSE(editor.spinnerBackground()->isVisible()) << c.name;
        EXPECT_FALSE(editor.effectCenterProgress()->isSpinning()) << c.name;
        runEventLoopFor(0.3); // a render that was on its way must not bring it back
        EXPECT_FALSE(editor.spinnerBackground()->isVisible()) << c.name;
    }
}

// Apply, Cancel and a switch to rotate must each leave compare mode fully. The view's mode goes
// off, fakeCompareButton is hidden, the compare button is back at state 0, and the look's tool is
// left.
TEST_F(Crossings, CompareModeEndsWithTheLookItCompared) {
    struct Case {
        const char* name;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"Apply", [&] { editor.applyButtonDidClick(editor.filterToolbarController()); }},
        {"Cancel", [&] { editor.cancelButtonDidClick(editor.filterToolbarController()); }},
        {"the rotate button", [&] { editor.enterRotationMode(); }},
    };
    for (const Case& c : cases) {
        chooseLook();
        ASSERT_TRUE(runEventLoopUntil([&] { return editor.compareButton()->isEnabled(); }, 5)) << c.name;
        // Emitting clicked drives the editor's compare handler without a mouse event.
        emit editor.compareButton()->clicked();
        ASSERT_TRUE(editor.imageView()->isCompareMode()) << c.name;
        const graphics::ImagePtr before = editor.image();
        c.end();
        endPass();
        // The wait's result is not asserted, since not every case starts a progress view.
        runEventLoopUntil([&] { return !editor.progressViewController(); }, 20);
        EXPECT_NE(editor.tool(), Editor::kParameters) << c.name;
        EXPECT_FALSE(editor.imageView()->isCompareMode()) << c.name;
        EXPECT_FALSE(editor.fakeCompareButton()->isVisible()) << c.name;
        EXPECT_EQ(editor.compareButton()->state(), 0) << c.name;
    }
}

// Opening the painter from a look starts a render with a progress view. Cancelling it must return
// to the same look's tool with every tool button enabled and the look still able to apply.
TEST_F(Crossings, CancellingThePaintersRenderGoesBackToTheLook) {
    PostProcess* effect = chooseLook();
    editor.drawButtonDidClick(editor.filterToolbarController());
    endPass();
    ASSERT_EQ(editor.tool(), Editor::kPainter);
    ASSERT_NE(editor.progressViewController(), nullptr);
    editor.progressViewController()->cancelButtonClick();
    endPass();
    EXPECT_EQ(editor.tool(), Editor::kParameters);
    EXPECT_EQ(editor.selectedPostProcess(), effect);
    EXPECT_FALSE(editor.enteringPainter());
    ASSERT_NE(editor.filterToolbarController(), nullptr);
    for (KXButton* b :
         {editor.fxToolButton(), editor.cropToolButton(), editor.rotateToolButton(), editor.adjustButton()})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    // The panel may still be sliding back in, so the test waits until its Apply is fully
    // reachable.
    EXPECT_TRUE(
        runEventLoopUntil([&] { return insideWindow(editor.filterToolbarController()->applyButton()); }, 2));
    // The look can still be applied.
    const graphics::ImagePtr before = editor.image();
    editor.applyButtonDidClick(editor.filterToolbarController());
    EXPECT_TRUE(applied(before));
}

// Collapsing slides the sidebar so that only kCollapsedWidth of it stays in the content view, and
// the image view's right margin shrinks to match. A content view 1200 wide and a collapsed width
// of 40 would put it at x 1160. Expanding puts it flush at the right edge again.
TEST_F(Crossings, TheCollapsedParameterPanelKeepsItsToggleWithinReach) {
    chooseLook();
    FilterToolbarViewController* sidebar = editor.filterToolbarController();
    ASSERT_NE(sidebar, nullptr);
    // The width is read before collapsing and reused in both position waits, since the content
    // view is not resized.
    const int contentWidth = editor.contentView()->width();
    ASSERT_TRUE(runEventLoopUntil([&] { return insideWindow(sidebar->smallSizeButton()); }, 2));
    clickInWindow(editor.window(), centreInWindow(sidebar->smallSizeButton()));
    ASSERT_TRUE(sidebar->smallSize());
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return sidebar->x() == contentWidth - FilterToolbarViewController::kCollapsedWidth; }, 2));
    EXPECT_DOUBLE_EQ(editor.imageView()->rightMargin(), FilterToolbarViewController::kCollapsedWidth);
    EXPECT_TRUE(insideWindow(sidebar->smallSizeButton()));

    clickInWindow(editor.window(), centreInWindow(sidebar->smallSizeButton()));
    EXPECT_FALSE(sidebar->smallSize());
    ASSERT_TRUE(runEventLoopUntil([&] { return sidebar->x() == contentWidth - sidebar->width(); }, 2));
    EXPECT_TRUE(insideWindow(sidebar->applyButton()));
    // The next look on this tab starts collapsed as the user left it, with its toggle in reach.
    clickInWindow(editor.window(), centreInWindow(sidebar->smallSizeButton()));
    // Cancel ends this look while its panel is collapsed. The look chosen next must take over that
    // collapsed state.
    editor.cancelButtonDidClick(sidebar);
    endPass();
    chooseLook("Old TV");
    ASSERT_NE(editor.filterToolbarController(), nullptr);
    EXPECT_TRUE(editor.filterToolbarController()->smallSize());
    EXPECT_TRUE(runEventLoopUntil(
        [&] { return insideWindow(editor.filterToolbarController()->smallSizeButton()); }, 2));
    clickInWindow(editor.window(), centreInWindow(editor.filterToolbarController()->smallSizeButton()));
    EXPECT_FALSE(editor.filterToolbarController()->smallSize());
}

// An apply-and-wait asked while the painter is still opening must hold its callback until that
// apply ends, then report Applied with a new image.
TEST_F(Crossings, ApplyAndWaitWhileThePainterOpensEndsApplied) {
    chooseLook();
    editor.drawButtonDidClick(editor.filterToolbarController());
    endPass();
    ASSERT_TRUE(editor.enteringPainter());
    const graphics::ImagePtr before = editor.image();
    std::optional<ApplyWait::Result> answer;
    editor.applyCurrentToolThen([&](ApplyWait::Result result) { answer = result; });
    EXPECT_FALSE(answer.has_value()); // not before its own apply has ended
    ASSERT_TRUE(runEventLoopUntil([&] { return answer.has_value(); }, 20));
    EXPECT_EQ(*answer, ApplyWait::Result::Applied);
    EXPECT_NE(editor.image(), before);
}

// Each case opens a tool, then switches full screen twice. After each switch the tool's panel must
// exist and its Apply must be reachable and enabled. Finally Apply must still change the image.
TEST_F(Crossings, FullScreenKeepsTheOpenToolsPanel) {
    struct Case {
        const char* name;
        std::function<void()> enter;
        std::function<QWidget*()> panel;
        std::function<QWidget*()> apply;
    };
    // A one-effect preset, built from a record naming the look, used by the preset case.
    EffectRecord record;
    record[CustomPresetEffectNameKey] = foundation::Value(std::string("Cool Blue"));
    const auto preset = std::make_shared<CustomPreset>(std::vector<EffectRecord>{record}, "Cool");
    const Case cases[] = {
        {"look", [&] { chooseLook(); }, [&] { return editor.filterToolbarController(); },
         [&] { return editor.filterToolbarController()->applyButton(); }},
        // Its panel still sliding in when the window grows: it must come to rest at the new edge.
        {"preset", [&] { editor.selectPreset(preset); }, [&] { return editor.filterToolbarController(); },
         [&] { return editor.filterToolbarController()->applyButton(); }},
        {"adjustments",
         [&] {
             editor.buttonAdjustClick();
             endPass();
             moveExposure();
         },
         [&] { return editor.superFilterToolbarController(); },
         [&] { return editor.superFilterToolbarController()->applyButton(); }},
    };
    for (const Case& c : cases) {
        c.enter();
        for (bool on : {true, false}) {
            // The same call is made on both passes; on only labels the failure messages.
            editor.enterFullScreenMode();
            // The switch finishes in a deferred call, so the test waits until none is pending
            // before it checks the panel.
            ASSERT_TRUE(runEventLoopUntil(
                [&] { return appkit::DeferredCall::pendingCount(&editor, "finishFullScreenSwitch") == 0; },
                2));
            endPass();
            ASSERT_NE(c.panel(), nullptr) << c.name << on;
            EXPECT_TRUE(runEventLoopUntil([&] { return insideWindow(c.apply()); }, 2)) << c.name << on;
            EXPECT_TRUE(c.apply()->isEnabled()) << c.name << on;
        }
        const graphics::ImagePtr before = editor.image();
        // clicked is emitted on the Apply widget, which is cast because c.apply returns a plain
        // QWidget.
        emit static_cast<KXButton*>(c.apply())->clicked();
        EXPECT_TRUE(applied(before)) << c.name;
    }
}

TEST_F(Crossings, ALookChosenInAParameterToolLeftWithoutAPanelGetsOne) {
    // Two full-screen switches then resize the window around the empty look's tool. A look chosen
    // afterwards must still get its panel, with Apply in reach.
    editor.setTool(Editor::kParameters); // as an undo brings it back, with nothing chosen
    endPass();
    for (int i = 0; i < 2; ++i) {
        editor.enterFullScreenMode();
        ASSERT_TRUE(runEventLoopUntil(
            [&] { return appkit::DeferredCall::pendingCount(&editor, "finishFullScreenSwitch") == 0; }, 2));
    }
    chooseLook();
    ASSERT_NE(editor.filterToolbarController(), nullptr);
    EXPECT_TRUE(
        runEventLoopUntil([&] { return insideWindow(editor.filterToolbarController()->applyButton()); }, 2));
}

TEST_F(Crossings, WithoutAPhotoNoToolCanBeChosen) {
    // This second window has no photo. Once its splash is closed, all four tool buttons and their
    // commands must be off, and opening a photo must enable crop, rotate and adjust.
    EditorWindow empty;
    RivorezIduvivViewController& bare = empty.editor;
    bare.closeSplashClick();
    endPass();
    for (KXButton* b :
         {bare.fxToolButton(), bare.cropToolButton(), bare.rotateToolButton(), bare.adjustButton()})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // The commands are also checked through validateUserInterfaceItem, not only through the
    // buttons' enabled state.
    for (const char* command :
         {"buttonAdjustClick:", "buttonCropClick:", "enterRotationMode:", "fxToolButtonClick:"}) {
        Editor::UserInterfaceItem item{command};
        EXPECT_FALSE(bare.validateUserInterfaceItem(item)) << command;
    }
    empty.openPhoto();
    for (KXButton* b : {bare.cropToolButton(), bare.rotateToolButton(), bare.adjustButton()})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
}

// Choosing the current look again must keep the very same preview object after the wait, which
// shows that no new render replaced it.
TEST_F(Crossings, ChoosingTheLookAlreadyChosenRendersNothing) {
    PostProcess* effect = chooseLook();
    const graphics::ImagePtr preview = editor.imageView()->previewImage();
    editor.selectPostProcess(effect);
    runEventLoopFor(0.4);
    EXPECT_EQ(editor.imageView()->previewImage(), preview);
}

// The draw button takes up visible space in the panel, since insideWindow holds. Yet with a preset
// chosen, a click at its centre must neither switch to the painter nor create a drawing toolbar.
TEST_F(Crossings, AHiddenPaintMaskButtonTakesNoClicks) {
    EffectRecord record;
    record[CustomPresetEffectNameKey] = foundation::Value(std::string("Cool Blue"));
    editor.selectPreset(std::make_shared<CustomPreset>(std::vector<EffectRecord>{record}, "Cool"));
    endPass();
    ASSERT_EQ(editor.tool(), Editor::kParameters);
    FilterToolbarViewController* sidebar = editor.filterToolbarController();
    ASSERT_NE(sidebar, nullptr);
    ASSERT_TRUE(runEventLoopUntil([&] { return insideWindow(sidebar->drawButton()); }, 2));
    clickInWindow(editor.window(), centreInWindow(sidebar->drawButton()));
    endPass();
    EXPECT_EQ(editor.tool(), Editor::kParameters);
    EXPECT_EQ(editor.drawingToolbar(), nullptr);
}

TEST_F(Crossings, LeavingTheAdjustmentsWhileTheyApplyEndsTheApply) {
    // Leaving adjustments by the effects button while their apply runs must remove the progress
    // view and any dialog. It must not leave a half-done apply behind, so a look chosen next still
    // applies.
    editor.buttonAdjustClick();
    endPass();
    moveExposure();
    editor.applyButtonDidClick(editor.superFilterToolbarController());
    ASSERT_NE(editor.progressViewController(), nullptr);
    editor.fxToolButtonClick();
    endPass();
    EXPECT_EQ(editor.progressViewController(), nullptr);
    EXPECT_EQ(editor.currentDialog(), nullptr);
    // Nothing is left half-applying: a look chosen now applies.
    chooseLook();
    const graphics::ImagePtr before = editor.image();
    editor.applyButtonDidClick(editor.filterToolbarController());
    EXPECT_TRUE(applied(before));
}

TEST_F(Crossings, TheHidePreviewsButtonBringsTheStripBackAndLeavesTheLookAlone) {
    // Hiding the previews slides the strip down but keeps its bar and button in reach. Showing
    // them again slides the strip back to y 0, with the same sidebar still able to apply.
    chooseLook();
    SelectPostProcessViewController* browser = editor.selectPostProcessViewController();
    KXButton* hide = browser->hidePostProcessesButton();
    FilterToolbarViewController* sidebar = editor.filterToolbarController();
    ASSERT_TRUE(runEventLoopUntil([&] { return insideWindow(sidebar->applyButton()); }, 2));
    clickInWindow(editor.window(), centreInWindow(hide));
    ASSERT_TRUE(browser->bottomContentViewHidden());
    runEventLoopFor(0.4); // the strip slides down
    // Its bar, with the button, stays where the user can press it; the photo shows above it.
    EXPECT_TRUE(insideWindow(hide));
    // childAt at the button's centre returning the button itself shows that nothing overlaps it.
    EXPECT_EQ(editor.window()->childAt(centreInWindow(hide)), hide);
    const QPoint abovePanel = editor.imageView()->mapTo(editor.window(), editor.imageView()->rect().center());
    // The image view's centre must hit a widget outside the browser, meaning the strip no longer
    // covers the photo.
    EXPECT_NE(editor.window()->childAt(abovePanel), nullptr);
    EXPECT_FALSE(browser->isAncestorOf(editor.window()->childAt(abovePanel)));
    EXPECT_TRUE(insideWindow(sidebar->applyButton()));

    clickInWindow(editor.window(), centreInWindow(hide));
    EXPECT_FALSE(browser->bottomContentViewHidden());
    // bottomContentView back at y 0 means the strip has slid fully in again.
    ASSERT_TRUE(runEventLoopUntil([&] { return browser->bottomContentView()->y() == 0; }, 2));
    EXPECT_TRUE(insideWindow(browser->postProcessesTableView()->scrollArea()));
    EXPECT_EQ(editor.filterToolbarController(), sidebar);
    const graphics::ImagePtr before = editor.image();
    editor.applyButtonDidClick(sidebar);
    EXPECT_TRUE(applied(before));
}

// Cancel on a look's panel forgets the look: nothing the browser remembers brings it back.
TEST_F(Crossings, ACancelledLookStaysForgotten) {
    SelectPostProcessViewController* browser = editor.selectPostProcessViewController();
    struct Case {
        const char* name;
        std::function<void()> comeBack;
    };
    const Case cases[] = {
        {"another tab and back",
         [&] {
             clickInWindow(editor.window(), centreInWindow(browser->tabButtonFrames()));
             endPass();
             clickInWindow(editor.window(), centreInWindow(browser->tabButtonEffects()));
             endPass();
         }},
        {"the same category again",
         [&] {
             clickInWindow(editor.window(), centreInWindow(browser->categoriesPopupButton()));
             ASSERT_NE(browser->popoverView(), nullptr);
             // Selects again the category the popover already shows selected, as picking it a
             // second time in the list would.
             browser->didSelectCellAtIndex(browser->popoverView(), browser->kxPopoverViewSelectedCellIndex());
             endPass();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case chooses the look at index 1 and cancels it with a real click on the panel's
        // Cancel.
        browser->selectEffectIndex(1, false);
        endPass();
        ASSERT_EQ(editor.tool(), Editor::kParameters);
        ASSERT_TRUE(runEventLoopUntil([&] { return editor.imageView()->previewImage() != nullptr; }, 20));
        FilterToolbarViewController* sidebar = editor.filterToolbarController();
        ASSERT_TRUE(runEventLoopUntil([&] { return insideWindow(sidebar->cancelButton()); }, 2));
        clickInWindow(editor.window(), centreInWindow(sidebar->cancelButton()));
        endPass();
        ASSERT_EQ(editor.tool(), Editor::kBrowser);
        // After a cancel, the browser reports -1, meaning no look is chosen. The checks after
        // coming back expect the same.
        EXPECT_EQ(browser->currentEffectIndex(), -1);

        c.comeBack();
        // The wait gives any deferred reselection time to happen, which would then fail the checks
        // below.
        runEventLoopFor(0.4);
        EXPECT_EQ(editor.tool(), Editor::kBrowser);
        EXPECT_EQ(editor.selectedPostProcess(), nullptr);
        EXPECT_EQ(editor.filterToolbarController(), nullptr);
        EXPECT_EQ(editor.imageView()->previewImage(), nullptr);
        EXPECT_EQ(browser->currentEffectIndex(), -1);
    }
}

// Entering Crop starts free, and the panel says so: the title reads "Free" and the lock is open.
TEST_F(Crossings, CropOpensFreeAndShowsItFree) {
    editor.buttonCropClick();
    endPass();
    // A non-zero constraint and fully shown lock stripes are set up here, so the return to Crop
    // can show both reset.
    editor.didSelectCellAtIndex(nullptr, 8); // 16x9
    CropToolbarView* crop = editor.cropToolbar();
    ASSERT_EQ(crop->proportionsComboBox()->title(), "    16x9");
    ASSERT_NE(editor.imageView()->proportionsConstrain(), 0);
    ASSERT_EQ(ViewAlpha::alpha(crop->lockOnStripes()), 1);
    clickInWindow(editor.window(), centreInWindow(editor.fxToolButton()));
    endPass();
    ASSERT_EQ(editor.tool(), Editor::kBrowser);

    clickInWindow(editor.window(), centreInWindow(editor.cropToolButton()));
    endPass();
    ASSERT_EQ(editor.tool(), Editor::kCrop);
    EXPECT_EQ(editor.imageView()->proportionsConstrain(), 0);
    // The free state shows the list's first entry with the same four-space padding as the 16x9
    // title.
    EXPECT_EQ(crop->proportionsComboBox()->title(), "    " + editor.proportionsList().at(0));
    EXPECT_EQ(ViewAlpha::alpha(crop->lockOnStripes()), 0);
    EXPECT_EQ(crop->lockButton()->image(), imageNamedAdditional("lock_off"));
    // The lock then locks to the photo's own proportions, as from a fresh start.
    ASSERT_TRUE(runEventLoopUntil([&] { return insideWindow(crop->lockButton()); }, 2));
    clickInWindow(editor.window(), centreInWindow(crop->lockButton()));
    // The expected constraint comes from proportionsConstraintForIndex(1), not from the 16x9 row
    // left earlier.
    EXPECT_EQ(editor.imageView()->proportionsConstrain(), Editor::proportionsConstraintForIndex(1));
}

// The painter opened on a preset paints that preset's look in: entering applies nothing.
TEST_F(Crossings, ThePainterOpenedOnAPresetAppliesNothing) {
    EffectRecord record;
    record[CustomPresetEffectNameKey] = foundation::Value(std::string("Cool Blue"));
    editor.selectPreset(std::make_shared<CustomPreset>(std::vector<EffectRecord>{record}, "Cool"));
    endPass();
    ASSERT_EQ(editor.tool(), Editor::kParameters);
    const graphics::ImagePtr before = editor.image();
    editor.setTool(Editor::kPainter);
    endPass();
    // The wait ends on either the painter view or a fallback out of the painter, so a refused
    // entry fails the checks below instead of timing out here.
    ASSERT_TRUE(
        runEventLoopUntil([&] { return editor.painterView() || editor.tool() != Editor::kPainter; }, 20));
    // The extra time lets any apply that entering might start finish before the image and the
    // edited flag are checked.
    runEventLoopFor(0.4);
    EXPECT_EQ(editor.tool(), Editor::kPainter);
    EXPECT_NE(editor.painterView(), nullptr);
    EXPECT_EQ(editor.image(), before);
    EXPECT_FALSE(editor.isDocumentEdited());
}

// The rotate panel's field shows the turn the picture has, also when an undo took the turn back.
TEST_F(Crossings, TheRotatePanelShowsTheTurnThePictureHas) {
    const graphics::ImagePtr photo = editor.image();
    RotationPanelView* panel = editor.rotationPanel();
    // The field's text is trimmed and compared with a number followed by the degree sign U+00B0.
    const auto shown = [&] { return panel->rotationDegrees()->text().trimmed(); };
    const auto press = [&](QWidget* button) {
        ASSERT_TRUE(runEventLoopUntil([&] { return insideWindow(button); }, 2));
        clickInWindow(editor.window(), centreInWindow(button));
        endPass();
    };
    press(editor.rotateToolButton());
    press(panel->rotateRightButton());
    ASSERT_EQ(shown(), QString("90") + QChar(0x00B0));
    // Leaving by the effects button commits the pending turn, so the image's width and height
    // swap.
    press(editor.fxToolButton());
    ASSERT_EQ(editor.image()->width(), photo->height()); // turned

    // The first undo takes back the committed turn and returns to rotate with the original image
    // object. The field must then read 0, not the 90 shown before.
    press(editor.undoButton());
    ASSERT_EQ(editor.tool(), Editor::kRotate);
    ASSERT_EQ(editor.image(), photo);
    EXPECT_EQ(shown(), QString("0") + QChar(0x00B0));
    // The second undo goes back to the browser. Redo then reopens rotate, still showing 0 with the
    // original photo.
    press(editor.undoButton());
    ASSERT_EQ(editor.tool(), Editor::kBrowser);
    press(editor.redoButton());
    ASSERT_EQ(editor.tool(), Editor::kRotate);
    ASSERT_EQ(editor.image(), photo);
    EXPECT_EQ(shown(), QString("0") + QChar(0x00B0));
}

} // namespace
