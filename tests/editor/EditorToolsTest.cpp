/*
 * Tests switching between the editor's tools (browser, crop, rotate, adjust and parameters), each
 * of which brings its own side panel, button state, image-view right margin and undo step. The
 * Tools fixture shows a 1200 by 800 window holding a generated photo, keeps the rotation and crop
 * panels and the crop apply button, and counts "CancelChangesForRotationTab" notifications, which
 * are posted when pending crop and rotation changes are dropped. AlertAnswerer answers a modal
 * question from a zero-delay timer, so an alert that blocks inside setTool can be answered and its
 * text recorded. After each switch the tests call endPass and then check panels, the crop layer,
 * undo order, the question asked when a crop with changes is left, exact cropped pixels,
 * adjustment rendering, and the refusal of numbers that name no tool.
 */
#include "editor/CropToolbarView.h"
#include "editor/RivorezIduvivViewController.h"

#include "controls/ImageAdditional.h"
#include "controls/KXButton.h"
#include "editor/FilterToolbarViewController.h"
#include "editor/SuperFilterToolbarViewController.h"
#include "editor/browser/SelectPostProcessViewController.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessParameter.h"
#include "engine/PostProcessesManager.h"
#include "engine/effects/adjustments/PP_SuperFilter.h"
#include "imageview/KXImageView.h"
#include "platform/appkit/MainQueuePump.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UndoManager.h"
#include "platform/quartz/Layer.h"
#include "support/EditorWindow.h"
#include "support/EventLoop.h"
#include "support/ImagePixels.h"
#include "support/PhotoFile.h"
#include "support/UiApplication.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using Editor = RivorezIduvivViewController;

// Answers the next modal alert with the button of that return code, and notes its text.
struct AlertAnswerer {
    // The button whose "alertReturnCode" property equals this code is the one clicked.
    int code;
    std::vector<std::string> asked = {};
    void arm() {
        // A zero-delay single shot fires on the next event-loop turn, which is inside the alert's
        // own modal loop when setTool blocks on it. Each arm answers at most one alert; if no
        // alert is visible when it fires, nothing is recorded and the arming is spent.
        QTimer::singleShot(0, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                    asked.push_back(box->text().toStdString());
                    for (QAbstractButton* button : box->buttons())
                        if (button->property("alertReturnCode").toInt() == code) button->click();
                    // Only the first visible message box is answered per arming.
                    return;
                }
        });
    }
};

struct Tools : ::testing::Test {
    QApplication& app = uiApplication();
    appkit::MainQueuePump mainQueue;
    foundation::UndoManager undo;
    Editor editor{&undo};
    // The kept rotation and crop panels the window builds.
    QWidget* rotation = editor.rotationView();
    QWidget* crop = editor.cropToolbarView();
    KXButton* applyCrop = editor.cropToolbar()->applyCropButton();
    int cancelPosts = 0;

    Tools() {
        editor.window()->resize(1200, 800);
        editor.window()->show();
        // `this` serves as the observer key; the destructor removes it, so the callback cannot run
        // after the fixture is gone.
        foundation::NotificationCenter::defaultCenter().addObserver(
            this, "CancelChangesForRotationTab", nullptr,
            [this](const foundation::Notification&) { ++cancelPosts; });
        editor.openNewImage(photo(), "Photo");
        endPass();
    }
    ~Tools() override { foundation::NotificationCenter::defaultCenter().removeObserver(this); }
    // A panel counts as shown only while it is attached to the content view and visible, so a
    // detached or hidden panel reads false.
    bool shown(const QWidget* panel) const {
        return panel && panel->parentWidget() == editor.contentView() && panel->isVisible();
    }
    bool cropShown() const {
        // Without a crop layer the crop counts as not shown.
        const quartz::Layer* layer = editor.imageView()->existingCropLayer();
        return layer && !layer->isHidden();
    }
    // An enabled apply button counts as pending crop changes: with it enabled, leaving crop asks a
    // question, and with it disabled nothing is asked.
    void setApplyCropEnabled(bool enabled) { applyCrop->setEnabled(enabled); }
};

TEST_F(Tools, UndoWalksBackThroughTheToolsUsedAndRedoGoesForward) {
    // Each tool switch is an undo step.
    editor.setTool(Editor::kAdjust);
    endPass();
    ASSERT_NE(editor.superFilterToolbarController(), nullptr);
    editor.setTool(Editor::kCrop);
    endPass();
    EXPECT_EQ(editor.superFilterToolbarController(), nullptr);
    EXPECT_TRUE(shown(crop));
    EXPECT_TRUE(cropShown());

    // The first undo goes back from crop to adjust, which hides the crop layer and rebuilds the
    // adjust toolbar.
    undo.undo();
    endPass();
    EXPECT_EQ(editor.tool(), Editor::kAdjust);
    EXPECT_NE(editor.superFilterToolbarController(), nullptr);
    EXPECT_FALSE(cropShown());
    undo.undo();
    endPass();
    EXPECT_EQ(editor.tool(), Editor::kBrowser);
    // Only the two switches were on the undo stack.
    EXPECT_FALSE(undo.canUndo());
    undo.redo();
    endPass();
    EXPECT_EQ(editor.tool(), Editor::kAdjust);
    // Redoing one step leaves the step into crop still to redo.
    EXPECT_TRUE(undo.canRedo());
}

TEST_F(Tools, EachToolPushesItsButtonAndSetsTheImageMarginToItsPanel) {
    PostProcess* look = PostProcessesManager::sharedPostProcessesManager().postProcessWithName("Cool Blue");
    ASSERT_NE(look, nullptr);
    struct Case {
        int32_t tool;
        KXButton* pushed;
        std::function<double()> margin;
        bool stripHidden;
    };
    // Each case gives the tool, the button that should look pushed, the expected right margin (the
    // live panel width for rotation and crop, a class constant for adjust and parameters, 0 for
    // the browser) and whether the browser's bottom strip is hidden.
    const Case cases[] = {
        {Editor::kRotate, editor.rotateToolButton(), [&] { return double(rotation->width()); }, true},
        {Editor::kCrop, editor.cropToolButton(), [&] { return double(crop->width()); }, true},
        {Editor::kAdjust, editor.adjustButton(),
         [] { return double(SuperFilterToolbarViewController::kWidth); }, true},
        {Editor::kBrowser, editor.fxToolButton(), [] { return 0.0; }, false},
        {Editor::kParameters, editor.fxToolButton(),
         [] { return double(FilterToolbarViewController::kWidth); }, false},
    };
    for (const Case& c : cases) {
        // The parameters tool is reached by selecting a look, not by setTool.
        if (c.tool == Editor::kParameters)
            editor.selectPostProcess(look);
        else
            editor.setTool(c.tool);
        endPass();
        EXPECT_EQ(editor.tool(), c.tool);
        EXPECT_DOUBLE_EQ(editor.imageView()->rightMargin(), c.margin()) << c.tool;
        EXPECT_EQ(editor.selectPostProcessViewController()->bottomContentViewHidden(), c.stripHidden)
            << c.tool;
        EXPECT_EQ(c.pushed->state(), 1) << c.tool;
        // The effects button is left out of this list because it is the pushed button for both the
        // browser and the parameters tool.
        for (KXButton* other : {editor.cropToolButton(), editor.adjustButton(), editor.rotateToolButton()})
            if (other != c.pushed) EXPECT_EQ(other->state(), 0) << c.tool;
        // A current tool's button takes no clicks (the rotate button only shows its state).
        if (c.pushed != editor.rotateToolButton())
            EXPECT_TRUE(c.pushed->testAttribute(Qt::WA_TransparentForMouseEvents)) << c.tool;
    }
    editor.setTool(Editor::kBrowser);
    EXPECT_DOUBLE_EQ(editor.imageView()->rightMargin(), 0);
    // Going back to the browser from parameters clears the selected look.
    EXPECT_EQ(editor.selectedPostProcess(), nullptr); // leaving the parameters dropped the choice
}

TEST_F(Tools, ParametersToAdjustAndBackToBrowserSlideTheirPanelsAway) {
    editor.selectPostProcess(
        PostProcessesManager::sharedPostProcessesManager().postProcessWithName("Cool Blue"));
    // A QPointer turns null when its object is deleted, which lets the test wait for the panel's
    // release.
    QPointer<FilterToolbarViewController> sidebar = editor.filterToolbarController();
    ASSERT_TRUE(sidebar);
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return sidebar->x() == editor.contentView()->width() - sidebar->width(); }, 2));
    EXPECT_EQ(sidebar->y(), 190);

    editor.setTool(Editor::kAdjust);
    EXPECT_EQ(editor.filterToolbarController(), nullptr);
    // The editor forgets the controller at once, but the object is deleted only after it has slid
    // out.
    ASSERT_TRUE(runEventLoopUntil([&] { return !sidebar; }, 2)); // slid out, then released
    QPointer<SuperFilterToolbarViewController> adjust = editor.superFilterToolbarController();
    ASSERT_TRUE(adjust);
    ASSERT_TRUE(
        runEventLoopUntil([&] { return adjust->x() == editor.contentView()->width() - adjust->width(); }, 2));
    // Each panel has its own top: 190 for parameters, 130 for adjust and 140 for rotation.
    EXPECT_EQ(adjust->y(), 130);

    editor.fxToolButtonClick();
    ASSERT_TRUE(runEventLoopUntil([&] { return !adjust; }, 2));
    EXPECT_EQ(editor.tool(), Editor::kBrowser);
    EXPECT_DOUBLE_EQ(editor.imageView()->rightMargin(), 0);
}

TEST_F(Tools, APanelLeftAndReenteredWithinItsRemovalDelayStays) {
    editor.enterRotationMode();
    ASSERT_TRUE(shown(rotation));
    EXPECT_EQ(rotation->y(), 140);
    // Leaving starts the rotation panel's delayed removal.
    editor.fxToolButtonClick();
    runEventLoopFor(0.1);
    // Coming back within 0.1 s cancels the pending removal, so after 0.5 s the panel is still
    // shown and slides to its place.
    editor.enterRotationMode();
    runEventLoopFor(0.5);
    EXPECT_TRUE(shown(rotation));
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return rotation->x() == editor.contentView()->width() - rotation->width(); }, 2));

    // Left for good: gone after the delay, and kept (not released) for the next time.
    editor.fxToolButtonClick();
    runEventLoopFor(0.5);
    EXPECT_FALSE(shown(rotation));
    EXPECT_EQ(editor.rotationView(), rotation);
}

TEST_F(Tools, LeavingCropWithPendingChangesAsksWhateverComesNext) {
    graphics::ImagePtr before = editor.image();
    // Every kind of next tool triggers the question when a crop with changes is left.
    for (int32_t next : {Editor::kRotate, Editor::kBrowser, Editor::kParameters, Editor::kAdjust}) {
        editor.buttonCropClick();
        ASSERT_EQ(editor.tool(), Editor::kCrop);
        setApplyCropEnabled(true);
        // Code 0 is the "No" answer, which drops the changes.
        AlertAnswerer no{0};
        no.arm();
        const int posts = cancelPosts;
        editor.setTool(next);
        EXPECT_EQ(no.asked, std::vector<std::string>{"Apply Transform Changes?"}) << next;
        // "No" posts one cancel notification and leaves the image as it was.
        EXPECT_EQ(cancelPosts, posts + 1) << next; // "No" drops the pending rotation and crop
        EXPECT_EQ(editor.tool(), next);
        EXPECT_EQ(editor.image(), before);
        endPass();
    }

    // "Yes" applies instead of dropping.
    editor.buttonCropClick();
    setApplyCropEnabled(true);
    // Code 1 is "Yes"; the changes are applied, and no cancel notification is posted.
    AlertAnswerer yes{1};
    yes.arm();
    const int posts = cancelPosts;
    editor.setTool(Editor::kBrowser);
    EXPECT_EQ(yes.asked.size(), 1u);
    EXPECT_EQ(cancelPosts, posts);

    // Without changes nothing is asked.
    editor.buttonCropClick();
    setApplyCropEnabled(false);
    // With no pending changes no alert appears, so the armed timer fires with nothing to answer
    // and `asked` stays empty.
    AlertAnswerer none{0};
    none.arm();
    editor.setTool(Editor::kBrowser);
    runEventLoopFor(0.02);
    EXPECT_TRUE(none.asked.empty());
}

// A camera-sized photo is shown reduced, where a frame in points and the pixels under it part by
// fractions: entering and leaving must still change nothing.
TEST_F(Tools, LeavingAnUntouchedCropAsksNothingAndKeepsEveryPixel) {
    // A 2560 by 1600 photo is shown scaled down, so frame points and pixels do not line up
    // exactly.
    editor.openNewImage(photo(2560, 1600), "Camera");
    endPass();
    const graphics::ImagePtr before = editor.image();
    for (int round = 0; round < 2; ++round) {
        editor.buttonCropClick();
        endPass();
        // 0.4 seconds give the view's delayed checks of the frame and the fields time to run.
        runEventLoopFor(0.4); // the view's late checks of the frame and the fields
        EXPECT_FALSE(applyCrop->isEnabled()) << round;
        // The handles sit on the frame's corners, where a drag takes them from.
        const graphics::Rect frame = editor.imageView()->cropFrame();
        EXPECT_EQ(editor.imageView()->ltCornerPosition(), (graphics::Point{frame.minX(), frame.minY()}));
        EXPECT_EQ(editor.imageView()->rbCornerPosition(), (graphics::Point{frame.maxX(), frame.maxY()}));
        AlertAnswerer yes{1};
        yes.arm();
        editor.setTool(Editor::kBrowser);
        endPass();
        runEventLoopFor(0.02);
        EXPECT_TRUE(yes.asked.empty()) << round;
        EXPECT_EQ(editor.image(), before) << round;
        // Leaving records no "Crop" undo step and leaves the document unedited.
        EXPECT_NE(undo.undoActionName(), "Crop") << round;
        EXPECT_FALSE(editor.isDocumentEdited()) << round;
    }
}

TEST_F(Tools, ACropTakesExactlyThePixelsItsFrameShows) {
    const int W = 2560, H = 1600;
    const graphics::ImagePtr source = photo(W, H);
    const ImagePixels all = pixelsOf(source);
    struct Case {
        int x, y, w, h; // in the photo's pixels, y from the bottom (points run upwards)
    };
    // The cases are the whole image, a small frame at odd offsets, a one-pixel inset on every
    // side, and the centred half.
    const Case cases[] = {{0, 0, W, H}, {37, 23, 101, 67}, {1, 1, W - 2, H - 2}, {640, 400, 1280, 800}};
    for (const Case& c : cases) {
        editor.openNewImage(source, "Camera");
        endPass();
        editor.buttonCropClick();
        endPass();
        KXImageView& view = *editor.imageView();
        const graphics::Rect F = view.imageLayer().frame();
        const double k = F.width() / W; // points per pixel
        ASSERT_LT(k, 1.0);
        // A pixel rectangle maps to points as the layer origin plus pixel times k, for both origin
        // and size.
        view.setCropFrame(graphics::Rect(F.minX() + c.x * k, F.minY() + c.y * k, c.w * k, c.h * k));
        editor.applyCropClick();
        endPass();
        ASSERT_EQ(editor.image()->width(), c.w) << c.x;
        ASSERT_EQ(editor.image()->height(), c.h) << c.x;
        const ImagePixels cut = pixelsOf(editor.image());
        // Pixel rows count from the top while y counts from the bottom: for {37, 23, 101, 67}, top
        // = 1600 - 23 - 67 = 1510, so the cut's (0, 0) is compared with the source's (37, 1510).
        const int top = H - c.y - c.h;
        for (auto [x, y] :
             {std::pair{0, 0}, {c.w - 1, 0}, {0, c.h - 1}, {c.w - 1, c.h - 1}, {c.w / 2, c.h / 2}})
            EXPECT_EQ(cut.at(x, y), all.at(c.x + x, top + y)) << c.x << ": " << x << "," << y;
        editor.setTool(Editor::kBrowser);
        endPass();
    }
}

TEST_F(Tools, ASwitchMadeWhileTheCropAnswerIsCarriedOutDoesNotAskAgain) {
    editor.buttonCropClick();
    endPass();
    setApplyCropEnabled(true);
    // Dropping the changes switches tools on its own, as applying them (a new image) does.
    int reswitcher = 0;
    // This observer switches to the browser while the cancel notification is handled, as a nested
    // switch during the "No" answer; the address of `reswitcher` serves only as the observer key.
    foundation::NotificationCenter::defaultCenter().addObserver(
        &reswitcher, "CancelChangesForRotationTab", nullptr,
        [this](const foundation::Notification&) { editor.setTool(Editor::kBrowser); });
    AlertAnswerer no{0};
    no.arm();
    // Arming twice means a second question would also be answered and recorded, so a count of 1
    // proves it was not asked.
    no.arm();
    editor.setTool(Editor::kAdjust);
    foundation::NotificationCenter::defaultCenter().removeObserver(&reswitcher);
    runEventLoopFor(0.05);
    EXPECT_EQ(no.asked.size(), 1u);
    // The outer switch to adjust still takes effect after the nested one.
    EXPECT_EQ(editor.tool(), Editor::kAdjust);
    EXPECT_FALSE(cropShown());
    EXPECT_NE(editor.superFilterToolbarController(), nullptr);
}

TEST_F(Tools, AnUndoThatLeavesCropWithChangesDropsThemWithoutAsking) {
    editor.buttonCropClick();
    endPass();
    setApplyCropEnabled(true);
    AlertAnswerer watcher{1};
    // Armed with "Yes", so any question would be answered and recorded; none is expected.
    watcher.arm();
    const int posts = cancelPosts;
    undo.undo();
    endPass();
    runEventLoopFor(0.02);
    EXPECT_EQ(editor.tool(), Editor::kBrowser);
    EXPECT_TRUE(watcher.asked.empty());
    // An undo that leaves crop drops the changes with a cancel notification instead of asking.
    EXPECT_EQ(cancelPosts, posts + 1);
}

TEST_F(Tools, AdjustmentsKeepOneEffectAndRenderAtOnceWhenItsValuesAreNotDefaults) {
    editor.buttonAdjustClick();
    endPass();
    PostProcess* adjust = editor.superFilterEffect();
    ASSERT_NE(adjust, nullptr);
    ASSERT_NE(editor.superFilterToolbarController(), nullptr);
    // With every value at its default the apply button is disabled and no preview is rendered.
    EXPECT_FALSE(
        editor.superFilterToolbarController()->applyButton()->isEnabled()); // defaults: nothing to apply
    EXPECT_EQ(editor.imageView()->previewImage(), nullptr);

    editor.fxToolButtonClick();
    endPass();
    // Exposure is looked up by its fixed parameter index.
    PostProcessParameter* exposure = adjust->params()[PP_SuperFilter::kExposure].get();
    // The value is set to the maximum, or to the minimum when the default already is the maximum,
    // so it always differs from the default.
    exposure->setValue(exposure->default_value() == exposure->max_value() ? exposure->min_value()
                                                                          : exposure->max_value());
    editor.buttonAdjustClick();
    endPass();
    // Leaving and re-entering adjust keeps the same effect object and its parameters.
    EXPECT_EQ(editor.superFilterEffect(), adjust);
    EXPECT_EQ(editor.superFilterToolbarController()->params()[PP_SuperFilter::kExposure], exposure);
    EXPECT_TRUE(editor.superFilterToolbarController()->applyButton()->isEnabled());
    // A non-default value renders a preview without any click, within 20 seconds.
    EXPECT_TRUE(runEventLoopUntil([&] { return editor.imageView()->previewImage() != nullptr; }, 20));
    // This test never applies, and applying is what otherwise resets the value (the next test
    // checks that), so it is reset here by hand.
    exposure->setValue(exposure->default_value());
}

TEST_F(Tools, ApplyingTheAdjustmentsChangesThePhotoAndReturnsToTheBrowser) {
    editor.buttonAdjustClick();
    endPass();
    PostProcess* adjust = editor.superFilterEffect();
    ASSERT_NE(adjust, nullptr);
    PostProcessParameter* exposure = adjust->params()[PP_SuperFilter::kExposure].get();
    exposure->setValue(exposure->max_value());
    const graphics::ImagePtr before = editor.image();
    editor.applyButtonDidClick(editor.superFilterToolbarController());
    // The apply runs asynchronously; the image changes within 20 seconds.
    ASSERT_TRUE(runEventLoopUntil([&] { return editor.image() != before; }, 20));
    EXPECT_EQ(editor.tool(), Editor::kBrowser);
    EXPECT_EQ(editor.superFilterToolbarController(), nullptr);
    // Applying returns the effect's values to their defaults.
    EXPECT_DOUBLE_EQ(exposure->value(), exposure->default_value());
    endPass();
    // A single undo restores the image from before the apply.
    undo.undo();
    EXPECT_EQ(editor.image(), before);
}

TEST_F(Tools, NumbersThatNameNoToolChangeNothing) {
    editor.setTool(Editor::kAdjust);
    endPass();
    SuperFilterToolbarViewController* toolbar = editor.superFilterToolbarController();
    // 3, -1, 7 and 100 name no tool: the tool, the toolbar controller and the undo stack stay as
    // they were.
    for (int32_t bad : {3, -1, 7, 100}) {
        editor.setTool(bad);
        endPass();
        EXPECT_EQ(editor.tool(), Editor::kAdjust) << bad;
        EXPECT_EQ(editor.superFilterToolbarController(), toolbar) << bad;
    }
    undo.undo();
    endPass();
    // One undo reaches the browser and leaves nothing, so the bad numbers added no undo steps.
    EXPECT_EQ(editor.tool(), Editor::kBrowser);
    EXPECT_FALSE(undo.canUndo());
}

} // namespace

// Every tool's button shows it pushed while the tool is open, not only the rotate tool's: its
// picture differs from the one it has while another tool is open.
TEST_F(Tools, EveryToolButtonLooksPushedWhileItsToolIsOpen) {
    // Each case pairs a button and its tool with another tool to compare against.
    const struct {
        const char* name;
        KXButton* button;
        int32_t tool;
        int32_t other;
    } cases[] = {
        {"effects", editor.fxToolButton(), Editor::kBrowser, Editor::kCrop},
        {"crop", editor.cropToolButton(), Editor::kCrop, Editor::kBrowser},
        {"adjust", editor.adjustButton(), Editor::kAdjust, Editor::kBrowser},
        {"rotate", editor.rotateToolButton(), Editor::kRotate, Editor::kBrowser},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor.setTool(c.other);
        endPass();
        ASSERT_EQ(editor.tool(), c.other);
        // grab renders the button into a pixmap, so its look can be compared as an image.
        const QImage closed = c.button->grab().toImage();
        editor.setTool(c.tool);
        endPass();
        ASSERT_EQ(editor.tool(), c.tool);
        const QImage open = c.button->grab().toImage();
        EXPECT_NE(open, closed);
        // Leaving the tool shows its button closed again.
        editor.setTool(c.other);
        endPass();
        // Leaving the tool restores exactly the earlier, closed look.
        EXPECT_EQ(c.button->grab().toImage(), closed);
    }
}
