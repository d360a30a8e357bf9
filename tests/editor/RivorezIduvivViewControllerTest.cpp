/*
 * Tests the editor view controller: image changes and their announcement, undo and redo of images,
 * frames and tools, per-tab sidebar size, the histogram's source and how building a controller
 * repairs stored defaults. The EditorController fixture gives each test a controller bound to its
 * own undo manager. It counts original-image-changed notifications and keeps the last announced
 * image. Tests call endPass after a change before they check undo state or button state.
 * DefaultsRepair builds controllers inside each case after writing a default, because the checks
 * only see what construction does to the stored values.
 */
#include "editor/RivorezIduvivViewController.h"

#include "controls/ImageAdditional.h"
#include "controls/KXButton.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessParameter.h"
#include "engine/PostProcessesManager.h"
#include "imageview/KXImageView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UndoManager.h"
#include "platform/foundation/UserDefaults.h"
#include "support/EditorWindow.h"
#include "support/ScopedValue.h"
#include "support/StubEffects.h"
#include "support/UiApplication.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Each call makes a new image object, and the tests compare images by pointer, so two calls with
// the same colour still count as different images.
graphics::ImagePtr plainPicture(QColor colour, int width = 48, int height = 32) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return ImageAdditional::fromQImage(image);
}

// A frame that paints the picture's border white.
struct TestFrame : StubWholeImageEffect {
    // The frame's output is a copy of the source with a 4-pixel white rectangle drawn around its
    // whole rect, so it is never the same object as its input.
    TestFrame() {
        make = [](const graphics::ImagePtr& source) {
            QImage framed = ImageAdditional::toQImage(source);
            QPainter painter(&framed);
            painter.setPen(QPen(Qt::white, 4));
            painter.drawRect(framed.rect());
            painter.end();
            return ImageAdditional::fromQImage(framed);
        };
    }
    bool isFrame() override { return true; }
};

// undo is declared before editor because the controller is built with its address. It is therefore
// built earlier and destroyed later than the controller.
struct EditorController : ::testing::Test {
    QApplication& app = uiApplication();
    foundation::UndoManager undo;
    RivorezIduvivViewController editor{&undo};
    int announcements = 0;
    graphics::ImagePtr announced;

    EditorController() {
        foundation::NotificationCenter::defaultCenter().addObserver(
            this, RivorezIduvivOriginalImageDidChange, nullptr, [this](const foundation::Notification& n) {
                ++announcements;
                // announced changes only when the notification's userInfo carries an "image"
                // entry.
                if (const foundation::Value* image = n.userInfo.find("image"))
                    announced = image->getObject<const graphics::Image>("Image");
            });
        endPass();
    }
    // The observer's lambda captures this, so it is removed before the fixture is destroyed.
    ~EditorController() override { foundation::NotificationCenter::defaultCenter().removeObserver(this); }
};

TEST_F(EditorController, StartsInTheBrowserToolWithNothingToUndo) {
    EXPECT_EQ(editor.tool(), RivorezIduvivViewController::kBrowser);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(editor.undoButton()->isEnabled());
    EXPECT_FALSE(editor.redoButton()->isEnabled());
    EXPECT_FALSE(editor.compareButton()->isEnabled());
    // A new controller makes itself the shared post-process manager's delegate.
    EXPECT_EQ(PostProcessesManager::sharedPostProcessesManager().delegate(), &editor);
}

TEST_F(EditorController, FirstImageIsNotUndoableAndIsAnnouncedOnce) {
    graphics::ImagePtr first = plainPicture(Qt::red);
    // The first image becomes both the editor's image and the manager's original. It is announced
    // once and is not undoable.
    editor._setImage(first, true);
    endPass();
    EXPECT_EQ(editor.image(), first);
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(announced, first);
    EXPECT_EQ(PostProcessesManager::sharedPostProcessesManager().originalImage(), first);
    EXPECT_FALSE(undo.canUndo());

    // Setting the very same object again is expected to send no second announcement.
    editor.setImage(first); // the same object again does nothing
    EXPECT_EQ(announcements, 1);
}

TEST_F(EditorController, UndoAndRedoRestoreTheSameImageObjects) {
    graphics::ImagePtr first = plainPicture(Qt::red), second = plainPicture(Qt::blue);
    editor._setImage(first, false);
    endPass();
    editor._setImage(second, true);
    endPass();
    ASSERT_TRUE(undo.canUndo());
    EXPECT_TRUE(editor.undoButton()->isEnabled());

    // Undo must restore the first object itself, both in the editor and as the manager's original.
    // The buttons are checked only after endPass.
    editor.buttonUndoClick();
    EXPECT_EQ(editor.image(), first);
    EXPECT_EQ(PostProcessesManager::sharedPostProcessesManager().originalImage(), first);
    endPass();
    EXPECT_TRUE(editor.redoButton()->isEnabled());
    EXPECT_FALSE(editor.undoButton()->isEnabled());

    editor.buttonRedoClick();
    EXPECT_EQ(editor.image(), second);
    endPass();
    EXPECT_TRUE(editor.undoButton()->isEnabled());
    EXPECT_FALSE(editor.redoButton()->isEnabled());
}

TEST_F(EditorController, ButtonsKeepTheirStateUntilTheUndoHasFinished) {
    editor._setImage(plainPicture(Qt::red), false);
    endPass();
    editor._setImage(plainPicture(Qt::green), false);
    endPass();
    bool checkedDuringUndo = false;
    // The registered undo action checks the buttons from inside the undo: undo must still be
    // enabled and redo disabled. The action also registers a no-op, which gives the undo something
    // to redo, so redo is enabled once the undo has finished.
    undo.registerUndo(&announcements, [&] {
        editor.validateUndoRedoButtonsState();
        EXPECT_TRUE(editor.undoButton()->isEnabled());
        EXPECT_FALSE(editor.redoButton()->isEnabled());
        checkedDuringUndo = true;
        undo.registerUndo(&announcements, [] {}); // something to redo
    });
    endPass();
    editor.buttonUndoClick();
    EXPECT_TRUE(checkedDuringUndo);
    endPass();
    EXPECT_TRUE(editor.redoButton()->isEnabled());
}

TEST_F(EditorController, InteractionDisabledIgnoresUndo) {
    graphics::ImagePtr first = plainPicture(Qt::red), second = plainPicture(Qt::blue);
    editor._setImage(first, false);
    endPass();
    editor._setImage(second, false);
    endPass();
    // With interaction disabled, the undo click is ignored and the second image stays.
    editor.setDisabledInteraction(true);
    editor.buttonUndoClick();
    EXPECT_EQ(editor.image(), second);
}

TEST_F(EditorController, ANewImageClearsTheMaskAndResetsEffectParameters) {
    auto& manager = PostProcessesManager::sharedPostProcessesManager();
    editor._setImage(plainPicture(Qt::red), false);
    endPass();
    PostProcess* effect = manager.nonFrameProcesses().front();
    PostProcessParameter* parameter = effect->param_1();
    ASSERT_NE(parameter, nullptr);
    // Moves the parameter off its default: to min when the default equals max, otherwise to max.
    // For example, default 0 and max 1 sets it to 1.
    parameter->setValue(parameter->default_value() == parameter->max_value() ? parameter->min_value()
                                                                             : parameter->max_value());
    manager.setMask(coreimage::Image::imageWithColor({1, 1, 1, 1}));

    // A new image must clear the mask and put the parameter back to its default.
    editor._setImage(plainPicture(Qt::blue), false);
    EXPECT_EQ(manager.mask(), nullptr);
    EXPECT_EQ(parameter->value(), parameter->default_value());
}

TEST_F(EditorController, HidingAndShowingTheFrameIsOneUndoStepEach) {
    TestFrame testFrame;
    PostProcess* frame = &testFrame;
    graphics::ImagePtr plain = plainPicture(Qt::darkCyan, 64, 48);
    editor._setImage(plain, false);
    endPass();
    // A frame shown: the framed picture with the plain one kept aside.
    graphics::ImagePtr framed = plainPicture(Qt::yellow, 64, 48);
    // Sets up a shown frame by hand: the plain picture is kept aside, the frame effect is current
    // with parameter 0.4, and the framed picture is the image.
    editor.setSavedImageWithoutFrame(plain);
    editor.setCurrentFrameEffect(frame);
    editor.setFrameParametr(0.4);
    editor._setImage(framed, false);
    endPass();

    // Hiding moves the effect and its parameter into the saved slots, shows the plain picture and
    // registers one undo step named "Hide frame".
    editor.frameButtonClick();
    endPass();
    EXPECT_EQ(editor.currentFrameEffect(), nullptr);
    EXPECT_EQ(editor.savedFrameEffect(), frame);
    EXPECT_DOUBLE_EQ(editor.savedFrameParametr(), 0.4);
    EXPECT_EQ(editor.image(), plain);
    EXPECT_EQ(editor.savedImageWithoutFrame(), plain);
    EXPECT_EQ(undo.undoActionName(), "Hide frame");

    // Undoing the hide brings back the framed picture and the current effect. The manager's
    // original stays the plain picture.
    undo.undo();
    endPass();
    EXPECT_EQ(editor.currentFrameEffect(), frame);
    EXPECT_DOUBLE_EQ(editor.frameParametr(), 0.4);
    EXPECT_EQ(editor.savedFrameEffect(), nullptr);
    EXPECT_EQ(editor.image(), framed);
    EXPECT_EQ(editor.savedImageWithoutFrame(), plain);
    EXPECT_EQ(PostProcessesManager::sharedPostProcessesManager().originalImage(), plain);

    undo.redo();
    endPass();
    EXPECT_EQ(editor.currentFrameEffect(), nullptr);
    EXPECT_EQ(editor.image(), plain);

    // Showing the hidden frame draws it again over the plain picture.
    editor.frameButtonClick();
    endPass();
    EXPECT_EQ(editor.currentFrameEffect(), frame);
    EXPECT_EQ(editor.savedFrameEffect(), nullptr);
    EXPECT_EQ(editor.savedImageWithoutFrame(), plain);
    ASSERT_NE(editor.image(), nullptr);
    // The shown image is a fresh result drawn over the plain picture, not the plain object.
    EXPECT_NE(editor.image(), plain);
    EXPECT_EQ(undo.undoActionName(), "Show frame");
    undo.undo();
    EXPECT_EQ(editor.image(), plain);
    EXPECT_EQ(editor.savedFrameEffect(), frame);
}

TEST_F(EditorController, ToolSwitchesAreUndoableAndInvalidToolsRefused) {
    editor.setTool(RivorezIduvivViewController::kAdjust);
    endPass();
    editor.setTool(RivorezIduvivViewController::kCrop);
    endPass();
    // Each of 3, −1, 7 and 100 is refused without an undo step. Two undos then lead back from
    // kCrop to kAdjust and then to kBrowser.
    for (int32_t bad : {3, -1, 7, 100}) {
        editor.setTool(bad);
        EXPECT_EQ(editor.tool(), RivorezIduvivViewController::kCrop) << bad;
    }
    undo.undo();
    endPass();
    EXPECT_EQ(editor.tool(), RivorezIduvivViewController::kAdjust);
    undo.undo();
    endPass();
    EXPECT_EQ(editor.tool(), RivorezIduvivViewController::kBrowser);
}

TEST_F(EditorController, SidebarSizeIsRememberedPerTab) {
    // With tab 1 selected, the posted true marks its sidebar as small. Tab 0 keeps false, and tab
    // 2, never set, reads false from the stored states.
    editor.newTabSelected(1);
    foundation::NotificationCenter::defaultCenter().postNotificationName(effectsSidebarStateWasChanged,
                                                                         foundation::Value(true));
    editor.newTabSelected(0);
    EXPECT_FALSE(editor.savedToolbarEffectIsSmallSize());
    editor.newTabSelected(1);
    EXPECT_TRUE(editor.savedToolbarEffectIsSmallSize());
    EXPECT_TRUE(editor.effectsSideBarStates().at(1));
    EXPECT_FALSE(editor.effectsSideBarStates().at(2));
}

TEST_F(EditorController, HistogramReadsThePreviewWhileOneIsShown) {
    graphics::ImagePtr first = plainPicture(Qt::red), preview = plainPicture(Qt::green);
    editor._setImage(first, false);
    EXPECT_EQ(editor.imageForHistogram(), first);
    // While a preview is set the histogram reads it; clearing the preview with nullptr returns to
    // the image.
    editor.imageView()->setPreviewImage(preview, false);
    EXPECT_EQ(editor.imageForHistogram(), preview);
    editor.imageView()->setPreviewImage(nullptr, false);
    EXPECT_EQ(editor.imageForHistogram(), first);
}

struct DefaultsRepair : ::testing::Test {
    QApplication& app = uiApplication();
    foundation::UndoManager undo;
    foundation::UserDefaults& defaults = foundation::UserDefaults::standardUserDefaults();
};

TEST_F(DefaultsRepair, DoubleClickActionKeepsKnownValuesInAnyCase) {
    struct Case {
        std::optional<foundation::Value> stored;
        std::string expected;
    };
    // An absent key, a non-string value and an unknown string are replaced with "Hide Bottom
    // Menu". Known names are kept as stored, whatever their letter case.
    const Case cases[] = {
        {std::nullopt, "Hide Bottom Menu"},
        {foundation::Value("IMAGE FIT TO SCREEN"), "IMAGE FIT TO SCREEN"},
        {foundation::Value("Hide bottom menu"), "Hide bottom menu"},
        {foundation::Value("zoom"), "Hide Bottom Menu"},
        {foundation::Value(int64_t(3)), "Hide Bottom Menu"},
    };
    for (const Case& c : cases) {
        if (c.stored)
            defaults.setObject(*c.stored, "k_Double_Click_Action");
        else
            defaults.removeObjectForKey("k_Double_Click_Action");
        RivorezIduvivViewController editor(&undo);
        // value_or("?") makes a missing key fail visibly instead of matching.
        EXPECT_EQ(defaults.stringForKey("k_Double_Click_Action").value_or("?"), c.expected);
    }
}

TEST_F(DefaultsRepair, PreviewQualityFollowsTheStoredName) {
    struct Case {
        std::optional<std::string> stored;
        int32_t before, expected;
    };
    // The quality before construction is set per case. Low, Normal and High map to 0, 1 and 2.
    // "Ultra" is unknown and leaves the prior 1 unchanged. An absent key gives 2 and stores
    // "High".
    const Case cases[] = {
        {"Low", 2, 0}, {"Normal", 0, 1}, {"High", 0, 2}, {"Ultra", 1, 1}, {std::nullopt, 0, 2}};
    // ScopedValue puts the global preview quality back after the test.
    ScopedValue<int32_t> quality(PostProcess::g_preview_quality, 0);
    for (const Case& c : cases) {
        if (c.stored)
            defaults.setObject(foundation::Value(*c.stored), "k_Preview_Quality");
        else
            defaults.removeObjectForKey("k_Preview_Quality");
        quality.set(c.before);
        RivorezIduvivViewController editor(&undo);
        EXPECT_EQ(PostProcess::g_preview_quality, c.expected) << c.stored.value_or("absent");
        if (!c.stored) EXPECT_EQ(defaults.stringForKey("k_Preview_Quality").value_or(""), "High");
    }
    // Leaves "High" stored, the same value an absent key is repaired to.
    defaults.setObject(foundation::Value("High"), "k_Preview_Quality");
}

TEST_F(DefaultsRepair, CropProportionsChoiceIsForgottenAtEachStart) {
    // A stored crop-proportions choice of 3 must be removed by the time the controller has been
    // built.
    defaults.setInteger(3, "k_Crop_Proportions_Popover_Selected_Cell_Key");
    RivorezIduvivViewController editor(&undo);
    EXPECT_FALSE(defaults.objectForKey("k_Crop_Proportions_Popover_Selected_Cell_Key"));
}

} // namespace
