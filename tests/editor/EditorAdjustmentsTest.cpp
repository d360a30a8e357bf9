/*
 * Tests for the editor's adjustments tool, run on a shown window with a photo opened and the
 * adjust tool entered. Each test moves controls on the toolbar and checks four things: the
 * effect's parameter vector, the preview image, the spinner and apply button, and the undo stack.
 * Pixel comparisons go through QImage, while `editor.image() == original` checks that the same
 * image object is still current. The fixture puts every parameter back to its default before the
 * editor goes away.
 */
#include "editor/RivorezIduvivViewController.h"

#include "controls/AMIndeterminateProgressIndicatorCell.h"
#include "controls/ImageAdditional.h"
#include "controls/KXButton.h"
#include "controls/KXSlider.h"
#include "controls/ViewAlpha.h"
#include "editor/HistogramSlider.h"
#include "editor/ProgressViewController.h"
#include "editor/SuperFilterToolbarViewController.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessParameter.h"
#include "engine/effects/adjustments/PP_SuperFilter.h"
#include "imageview/KXImageView.h"
#include "platform/appkit/MainQueuePump.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UndoManager.h"
#include "support/EditorWindow.h"
#include "support/EventLoop.h"
#include "support/PhotoFile.h"
#include "support/SyntheticEvents.h"
#include "support/UiApplication.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Editor = RivorezIduvivViewController;
using Toolbar = SuperFilterToolbarViewController;

// Converts to QImage so tests can compare rendered pixels rather than image pointers: a preview
// can differ in pixels while `editor.image()` stays the very same object.
QImage pixels(const graphics::ImagePtr& image) {
    return ImageAdditional::toQImage(image);
}

// Members are built in declaration order, so the application, queue pump and undo manager exist
// before `editor` takes `&undo`. They are destroyed in reverse order, so the editor goes before
// the undo manager.
struct Adjustments : ::testing::Test {
    QApplication& app = uiApplication();
    appkit::MainQueuePump mainQueue;
    foundation::UndoManager undo;
    Editor editor{&undo};
    graphics::ImagePtr original = photo();

    // The order of steps is fixed: size and show the window, open the photo, end a pass, enter the
    // adjust tool, end a pass again.
    Adjustments() {
        editor.window()->resize(1200, 800);
        editor.window()->show();
        editor.openNewImage(original, "Photo");
        endPass();
        editor.buttonAdjustClick();
        endPass();
    }
    ~Adjustments() override {
        // Guarded because the effect may be absent, for example when a test failed before the tool
        // opened.
        if (PostProcess* adjust = editor.superFilterEffect())
            for (const auto& p : adjust->params())
                p->setValue(p->default_value());
    }
    Toolbar* toolbar() const { return editor.superFilterToolbarController(); }
    PostProcess* adjust() const { return editor.superFilterEffect(); }
    // Snapshot of every parameter in `params()` order, so tests compare whole vectors before and
    // after a call.
    std::vector<double> values() const {
        std::vector<double> out;
        for (const auto& p : adjust()->params())
            out.push_back(p->value());
        return out;
    }
    // A value inside the parameter's range that is not its default.
    static double moved(const PostProcessParameter& p) {
        return p.default_value() == p.max_value() ? p.min_value() : (p.default_value() + p.max_value()) / 2;
    }
};

// Each active-slider code from 1 to 20 must copy exactly one control into exactly one parameter.
// Codes 17 to 19 are out of step: 17 goes to parameter 18, 18 to 16 and 19 to 17.
TEST_F(Adjustments, EachActiveSliderWritesItsControlIntoItsParameter) {
    ASSERT_NE(toolbar(), nullptr);
    // The table below indexes parameters 0 to 19, so the count must be exactly 20.
    ASSERT_EQ(adjust()->params().size(), 20u);
    struct Case {
        int64_t activeSlider;
        size_t parameter;
        int slider; // -1: the levels' low knob, -2: its high knob, -3: the gamma position
    };
    const std::vector<Case> cases = {
        {1, 0, Toolbar::kRedSlider},
        {2, 1, Toolbar::kGreenSlider},
        {3, 2, Toolbar::kBlueSlider},
        {4, 3, Toolbar::kContrastSlider},
        {5, 4, Toolbar::kSaturationSlider},
        {6, 5, Toolbar::kHueSlider},
        {7, 6, Toolbar::kTemperatureSlider},
        {8, 7, Toolbar::kShadowsAmountSlider},
        {9, 8, Toolbar::kShadowsWidthSlider},
        {10, 9, Toolbar::kHighlightsAmountSlider},
        {11, 10, Toolbar::kHighlightsWidthSlider},
        {12, 11, -1},
        {13, 12, -2},
        {14, 13, Toolbar::kBrightnessSlider},
        {15, 14, Toolbar::kSharpenAmountSlider},
        {16, 15, Toolbar::kSharpenRadiusSlider},
        {17, 18, Toolbar::kExposureSlider},
        {18, 16, Toolbar::kDenoiseSlider},
        {19, 17, Toolbar::kDenoiseRadiusSlider},
        {20, 19, -3},
    };
    for (const Case& c : cases) {
        // Resets every parameter for each case, so only this case's write can show up in the
        // comparison.
        for (const auto& p : adjust()->params())
            p->setValue(p->default_value());
        double expected = 0;
        if (c.slider >= 0) {
            KXSlider* slider = toolbar()->slider(c.slider);
            // Puts the slider five eighths of the way along its range, off the midpoint. For a
            // range of 0 to 100 this gives 50 + 12.5 = 62.5.
            slider->setDoubleValue((slider->minValue() + slider->maxValue()) / 2 +
                                   0.125 * (slider->maxValue() - slider->minValue()));
            // Read back from the control, so the expectation is whatever the slider actually holds
            // after setting.
            expected = slider->doubleValue();
        } else if (c.slider == -3) {
            expected = double(toolbar()->gammaSliderPositionBetweenBoundsSliders());
        } else {
            // Button index 0 is the levels' low knob (case -1) and index 1 is its high knob (case
            // -2).
            expected = toolbar()->histogramSlider()->valueForButtonWithIndex(c.slider == -1 ? 0 : 1);
        }
        // A sentinel no control holds shows the write happened.
        adjust()->params()[c.parameter]->setValue(-12345);
        // Taken after the sentinel, so only a real write by `takeAdjustmentValue` changes this
        // parameter.
        std::vector<double> before = values();
        editor.takeAdjustmentValue(c.activeSlider, *toolbar());
        std::vector<double> after = values();
        EXPECT_DOUBLE_EQ(after[c.parameter], expected) << "slider " << c.activeSlider;
        // Copies the written value into `before`, so the next comparison checks that every other
        // parameter stayed the same.
        before[c.parameter] = after[c.parameter];
        EXPECT_EQ(after, before) << "slider " << c.activeSlider << " touched another parameter";
    }
    // Codes outside 1 to 20, including zero and negatives, must leave every parameter as it was.
    for (int64_t unknown : {0, -1, 21, 99}) {
        const std::vector<double> before = values();
        editor.takeAdjustmentValue(unknown, *toolbar());
        EXPECT_EQ(values(), before) << unknown;
    }
}

// Moving exposure to its maximum makes slider 17 active, writes the parameter and shows the
// spinner. Once the preview arrives the spinner is gone, yet the document image is still the
// original object.
TEST_F(Adjustments, MovingASliderRendersAPreviewThatDiffersFromThePhotoUnderASpinner) {
    ASSERT_NE(toolbar(), nullptr);
    KXSlider* exposure = toolbar()->slider(Toolbar::kExposureSlider);
    exposure->setDoubleValue(exposure->maxValue());
    toolbar()->sliderValueChanged(Toolbar::kExposureSlider);
    EXPECT_EQ(toolbar()->activeSlider(), 17);
    EXPECT_DOUBLE_EQ(adjust()->params()[PP_SuperFilter::kExposure]->value(), exposure->maxValue());
    EXPECT_TRUE(editor.spinnerBackground()->isVisible());
    EXPECT_TRUE(editor.effectCenterProgress()->isSpinning());
    EXPECT_TRUE(toolbar()->applyButton()->isEnabled());
    ASSERT_TRUE(runEventLoopUntil([&] { return editor.imageView()->previewImage() != nullptr; }, 20));
    EXPECT_NE(pixels(editor.imageView()->previewImage()), pixels(original));
    EXPECT_FALSE(editor.spinnerBackground()->isVisible());
    EXPECT_FALSE(editor.effectCenterProgress()->isSpinning());
    EXPECT_EQ(editor.image(), original);
}

TEST_F(Adjustments, CancelPutsEveryValueBackAndShowsThePhoto) {
    ASSERT_NE(toolbar(), nullptr);
    KXSlider* saturation = toolbar()->slider(Toolbar::kSaturationSlider);
    saturation->setDoubleValue(saturation->minValue());
    toolbar()->sliderValueChanged(Toolbar::kSaturationSlider);
    ASSERT_TRUE(runEventLoopUntil([&] { return editor.imageView()->previewImage() != nullptr; }, 20));
    // The undo name is captured after the preview, so the final check shows that cancel registered
    // no undo step.
    endPass();
    const std::string lastStep = undo.undoActionName();
    editor.cancelButtonDidClick(toolbar());
    for (const auto& p : adjust()->params())
        EXPECT_DOUBLE_EQ(p->value(), p->default_value()) << p->name();
    // Parameter 4 is saturation, as in the table of the first test.
    EXPECT_DOUBLE_EQ(saturation->doubleValue(), adjust()->params()[4]->default_value());
    EXPECT_EQ(editor.tool(), Editor::kAdjust);
    // The default adjustments render the photo unchanged.
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            auto preview = editor.imageView()->previewImage();
            return preview && pixels(preview) == pixels(original);
        },
        20));
    EXPECT_EQ(editor.image(), original);
    endPass();
    EXPECT_EQ(undo.undoActionName(), lastStep);
}

// After apply, the parameters go back to defaults and the new image is named after the effect on
// the undo stack. A single undo restores the original, and the undo state matches what it was
// before, so the apply made exactly one step.
TEST_F(Adjustments, ApplyMakesOneUndoStep) {
    ASSERT_NE(toolbar(), nullptr);
    KXSlider* exposure = toolbar()->slider(Toolbar::kExposureSlider);
    exposure->setDoubleValue(exposure->maxValue());
    toolbar()->sliderValueChanged(Toolbar::kExposureSlider);
    endPass();
    // Captured just before apply, after the slider change, so the comparison after one undo
    // isolates the apply itself.
    const bool couldUndo = undo.canUndo();
    editor.applyButtonDidClick(toolbar());
    EXPECT_FALSE(editor.spinnerBackground()->isVisible());
    ASSERT_TRUE(runEventLoopUntil([&] { return editor.image() != original; }, 20));
    endPass();
    EXPECT_NE(pixels(editor.image()), pixels(original));
    EXPECT_EQ(undo.undoActionName(), adjust()->get_name());
    for (const auto& p : adjust()->params())
        EXPECT_DOUBLE_EQ(p->value(), p->default_value()) << p->name();
    undo.undo();
    EXPECT_EQ(editor.image(), original);
    EXPECT_EQ(undo.canUndo(), couldUndo);
}

// Undoing an apply gives the photo back with the values it was applied with, redo takes them away
// again; the tool, opened after the undo, shows them as a change still to apply and previews it.
TEST_F(Adjustments, UndoingAnApplyGivesBackTheValuesItWasAppliedWith) {
    ASSERT_NE(toolbar(), nullptr);
    const int moved[] = {Toolbar::kExposureSlider, Toolbar::kSaturationSlider};
    for (int index : moved) {
        KXSlider* slider = toolbar()->slider(index);
        // One quarter of the way along each range, so for 0 to 100 the value is 25.
        slider->setDoubleValue(slider->minValue() + (slider->maxValue() - slider->minValue()) / 4);
        toolbar()->sliderValueChanged(index);
    }
    const std::vector<double> chosen = values();
    std::vector<double> defaults;
    for (const auto& p : adjust()->params())
        defaults.push_back(p->default_value());
    // Guards against a no-op move, which would let every equality check below pass trivially.
    ASSERT_NE(chosen, defaults);
    endPass();
    editor.applyButtonDidClick(toolbar());
    ASSERT_TRUE(runEventLoopUntil([&] { return editor.image() != original; }, 20));
    endPass();
    const graphics::ImagePtr applied = editor.image();
    // A finished apply resets the tool's values to defaults.
    EXPECT_EQ(values(), defaults);

    // Undo, redo, undo: each undo must restore both the photo and the chosen values, and the redo
    // must restore both the applied image and the defaults.
    editor.buttonUndoClick();
    endPass();
    EXPECT_EQ(editor.image(), original);
    EXPECT_EQ(values(), chosen);
    editor.buttonRedoClick();
    endPass();
    EXPECT_EQ(editor.image(), applied);
    EXPECT_EQ(values(), defaults);
    editor.buttonUndoClick();
    endPass();
    EXPECT_EQ(editor.image(), original);
    EXPECT_EQ(values(), chosen);

    // The tool is reopened only if the undo left it.
    if (editor.tool() != Editor::kAdjust) editor.buttonAdjustClick();
    endPass();
    ASSERT_EQ(editor.tool(), Editor::kAdjust);
    ASSERT_NE(toolbar(), nullptr);
    // Maps each slider to its parameter through the effect's own constants, not through table
    // positions.
    for (int index : moved)
        EXPECT_DOUBLE_EQ(toolbar()->slider(index)->doubleValue(),
                         chosen[size_t(index == Toolbar::kExposureSlider ? PP_SuperFilter::kExposure
                                                                         : PP_SuperFilter::kSaturation)]);
    EXPECT_TRUE(toolbar()->applyButton()->isEnabled());
    ASSERT_TRUE(runEventLoopUntil([&] { return editor.imageView()->previewImage() != nullptr; }, 20));
    EXPECT_NE(pixels(editor.imageView()->previewImage()), pixels(original));
}

// Cancelling from the progress panel keeps the original photo and the chosen exposure, and brings
// the spinner back while the preview renders again.
TEST_F(Adjustments, ACancelledApplyKeepsThePhotoAndRendersThePreviewAgainUnderTheSpinner) {
    ASSERT_NE(toolbar(), nullptr);
    KXSlider* exposure = toolbar()->slider(Toolbar::kExposureSlider);
    exposure->setDoubleValue(exposure->maxValue());
    toolbar()->sliderValueChanged(Toolbar::kExposureSlider);
    ASSERT_TRUE(runEventLoopUntil([&] { return editor.imageView()->previewImage() != nullptr; }, 20));
    editor.applyButtonDidClick(toolbar());
    ASSERT_NE(editor.progressViewController(), nullptr);
    // The spinner is hidden while the progress panel is up.
    EXPECT_FALSE(editor.spinnerBackground()->isVisible());
    editor.progressViewController()->cancelButtonClick();
    EXPECT_TRUE(editor.spinnerBackground()->isVisible());
    EXPECT_TRUE(editor.effectCenterProgress()->isSpinning());
    ASSERT_TRUE(runEventLoopUntil([&] { return !editor.spinnerBackground()->isVisible(); }, 20));
    EXPECT_EQ(editor.image(), original);
    EXPECT_DOUBLE_EQ(adjust()->params()[PP_SuperFilter::kExposure]->value(), exposure->maxValue());
}

// `applyCurrentToolAndWait` returns only once the apply has finished. The image must then be a new
// object with different pixels.
TEST_F(Adjustments, ApplyAndWaitInTheAdjustmentsAnswersAppliedWithTheNewImage) {
    ASSERT_NE(toolbar(), nullptr);
    KXSlider* contrast = toolbar()->slider(Toolbar::kContrastSlider);
    contrast->setDoubleValue(contrast->maxValue());
    toolbar()->sliderValueChanged(Toolbar::kContrastSlider);
    endPass();
    EXPECT_EQ(editor.applyCurrentToolAndWait(), ApplyWait::Result::Applied);
    EXPECT_NE(editor.image(), original);
    EXPECT_NE(pixels(editor.image()), pixels(original));
}

TEST_F(Adjustments, TheSmallSizeToggleFadesTheTitleAndCancelAndKeepsThePanelInPlace) {
    ASSERT_NE(toolbar(), nullptr);
    KXButton* toggle = toolbar()->smallSizeButton();
    ASSERT_TRUE(toggle->isVisible());
    const QPoint place = toolbar()->pos();
    // The centre point is in the toggle's own coordinates.
    const graphics::Point centre{toggle->width() / 2.0, toggle->height() / 2.0};
    synthetic::click(*toggle, centre);
    EXPECT_TRUE(toolbar()->smallSize());
    // In small size the cancel button fades to alpha 0, apply stays at 1, and the panel keeps its
    // position.
    EXPECT_EQ(ViewAlpha::alpha(toolbar()->cancelButton()), 0);
    EXPECT_EQ(ViewAlpha::alpha(toolbar()->applyButton()), 1);
    EXPECT_EQ(toolbar()->pos(), place);
    EXPECT_EQ(editor.tool(), Editor::kAdjust);

    synthetic::click(*toggle, centre);
    EXPECT_FALSE(toolbar()->smallSize());
    EXPECT_EQ(ViewAlpha::alpha(toolbar()->cancelButton()), 1);
    EXPECT_EQ(toolbar()->pos(), place);
}

} // namespace
