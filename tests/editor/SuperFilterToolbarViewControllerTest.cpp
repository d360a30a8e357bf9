/*
 * Tests the super filter toolbar controller against the parameters of a real PP_SuperFilter,
 * through a recorder delegate that logs the activeSlider code at each slidersDidChange and the
 * name of each button callback. Each test builds a rig that binds the effect's parameters to the
 * view, installs the recorder, validates the sliders and restores defaults, in that order. The
 * cases cover slider bounds, the slider codes, the coupling between noise reduction and
 * sharpening, histograms that arrive only through the event loop, auto levels, the levels handles,
 * tabs, and the apply and small-size buttons.
 */
#include "editor/SuperFilterToolbarViewController.h"

#include "controls/KXButton.h"
#include "controls/KXSlider.h"
#include "controls/ViewAlpha.h"
#include "editor/HistogramSlider.h"
#include "editor/HistogramView.h"
#include "editor/SuperFilterToolbarViewControllerDelegate.h"
#include "engine/PostProcessParameter.h"
#include "engine/effects/adjustments/PP_SuperFilter.h"
#include "support/EventLoop.h"
#include "support/UiApplication.h"

#include <QTransform>
#include <gtest/gtest.h>

namespace {

// Holds what the toolbar tells its delegate: renders gets one activeSlider code per
// slidersDidChange, and calls gets one name per button callback; imageForHistogram returns
// whatever image the test last stored.
struct SuperFilterToolbarRecorder : SuperFilterToolbarViewControllerDelegate {
    SuperFilterToolbarViewController* toolbar = nullptr;
    graphics::ImagePtr image;
    std::vector<int64_t> renders; // activeSlider at each slidersDidChange
    std::vector<std::string> calls;
    graphics::ImagePtr imageForHistogram() override { return image; }
    void applyButtonDidClick(SuperFilterToolbarViewController*) override { calls.push_back("apply"); }
    void slidersDidChange(SuperFilterToolbarViewController* t) override {
        renders.push_back(t->activeSlider());
    }
    void smallSizeClick(SuperFilterToolbarViewController*) override { calls.push_back("small"); }
    void cancelButtonDidClick(SuperFilterToolbarViewController*) override { calls.push_back("cancel"); }
    void drawButtonDidClick(SuperFilterToolbarViewController*) override { calls.push_back("draw"); }
    void hideMaskButtonDidClick(SuperFilterToolbarViewController*) override { calls.push_back("hide mask"); }
    void changeEnabledStateForCompareButton(bool) override {}
};

struct SuperFilterToolbarRig {
    // The parameters are handed over before validateSliders, so the sliders can take their bounds
    // from them, and restoreDefaults runs last so every test starts at default values.
    SuperFilterToolbarRig() {
        for (auto& p : effect.params())
            params.push_back(p.get());
        view.setParams(params);
        view.setDelegate(&recorder);
        view.validateSliders();
        view.restoreDefaults();
    }
    // Declared first, so the application exists before any widget is built and, as members are
    // destroyed in reverse order, outlives them all.
    QApplication& app = uiApplication();
    PP_SuperFilter effect;
    std::vector<PostProcessParameter*> params;
    // Declared before view, so it is destroyed after it and the view's delegate pointer stays
    // valid for the view's whole life.
    SuperFilterToolbarRecorder recorder;
    SuperFilterToolbarViewController view;
};

} // namespace

TEST(SuperFilterToolbar, SlidersTakeTheirParametersBoundsAndValues) {
    SuperFilterToolbarRig t;
    // The effect has 20 parameters, and the temperature slider is bound to index 6.
    ASSERT_EQ(t.params.size(), 20u);
    KXSlider* temperature = t.view.slider(SuperFilterToolbarViewController::kTemperatureSlider);
    EXPECT_EQ(temperature->minValue(), t.params[6]->min_value());
    EXPECT_EQ(temperature->maxValue(), t.params[6]->max_value());
    EXPECT_EQ(temperature->doubleValue(), t.params[6]->value());
    EXPECT_EQ(t.view.slider(SuperFilterToolbarViewController::kHueSlider)->maxValueRange(), 360u);
    EXPECT_FALSE(
        t.view.slider(SuperFilterToolbarViewController::kShadowsAmountSlider)->isShowNegativeValue());
    EXPECT_TRUE(t.view.slider(SuperFilterToolbarViewController::kExposureSlider)->isShowNegativeValue());
}

TEST(SuperFilterToolbar, AtRestNothingDiffersFromTheDefaults) {
    SuperFilterToolbarRig t;
    EXPECT_FALSE(t.view.filterParamsNotDefault());
    EXPECT_FALSE(t.view.checkIsValuesChanged());
    t.view.slider(SuperFilterToolbarViewController::kContrastSlider)->setDoubleValue(1.2);
    EXPECT_TRUE(t.view.filterParamsNotDefault());
    t.view.restoreDefaults();
    EXPECT_FALSE(t.view.filterParamsNotDefault());
    t.view.histogramSlider()->setValue(40, 0, false); // a moved black point counts
    EXPECT_TRUE(t.view.filterParamsNotDefault());
    t.params[3]->setValue(1.3);
    EXPECT_TRUE(t.view.checkIsValuesChanged());
}

TEST(SuperFilterToolbar, EachSliderReportsItsCode) {
    SuperFilterToolbarRig t;
    struct Case {
        int slider;
        int64_t code;
    };
    // Slider index paired with the code it reports: most are the index plus one, but slider 11
    // reports 14 and slider 15 reports 19, while 12, 13 and 20 belong to the levels handles.
    const Case cases[] = {{0, 1}, {1, 2}, {6, 7}, {10, 11}, {11, 14}, {16, 17}, {15, 19}};
    for (const Case& c : cases) {
        t.recorder.renders.clear();
        // Emitting action stands in for a user's change, and exactly one report is expected for
        // each slider.
        emit t.view.slider(c.slider)->action(t.view.slider(c.slider));
        EXPECT_EQ(t.recorder.renders, std::vector<int64_t>{c.code}) << c.slider;
    }
}

TEST(SuperFilterToolbar, NoiseReductionFirstResetsSharpeningThenReportsOnTheNextTurn) {
    SuperFilterToolbarRig t;
    KXSlider* sharpen = t.view.slider(SuperFilterToolbarViewController::kSharpenAmountSlider);
    sharpen->setDoubleValue(t.params[14]->default_value() + 2);
    t.recorder.renders.clear();
    KXSlider* denoise = t.view.slider(SuperFilterToolbarViewController::kDenoiseSlider);
    // Sharpening was first moved two above its default, so the reset of it below can be seen.
    denoise->setDoubleValue(0.5);
    emit denoise->action(denoise);
    // Noise reduction reports two codes within the action, 15 then 16, and a third only after the
    // event loop runs.
    EXPECT_EQ(t.recorder.renders, (std::vector<int64_t>{15, 16}));
    EXPECT_EQ(sharpen->doubleValue(), t.params[14]->default_value());
    EXPECT_TRUE(runEventLoopUntil([&] { return t.recorder.renders.size() == 3; }, 10));
    EXPECT_EQ(t.recorder.renders, (std::vector<int64_t>{15, 16, 18}));
    // And sharpening resets noise reduction at once.
    t.recorder.renders.clear();
    // Sharpening reports 18 and then 15 within the same action, with nothing left for a later
    // turn.
    sharpen->setDoubleValue(3);
    emit sharpen->action(sharpen);
    EXPECT_EQ(t.recorder.renders, (std::vector<int64_t>{18, 15}));
}

graphics::ImagePtr flatGrey(int width, int height, uint8_t tone) {
    // Four bytes per pixel, all set to tone, so a 100 by 100 image takes 40000 bytes; the row
    // stride passed below is width times 4.
    std::vector<uint8_t> grey(size_t(width) * size_t(height) * 4, tone);
    for (size_t i = 3; i < grey.size(); i += 4)
        grey[i] = 255; // opaque
    return graphics::Image::copy(grey.data(), width, height, size_t(width) * 4, graphics::PixelFormat{});
}

TEST(SuperFilterToolbar, HistogramIsCountedOnAWorkerAndShownOnTheMainThread) {
    SuperFilterToolbarRig t;
    t.recorder.image = flatGrey(100, 100, 128);
    t.view.reloadHistogram();
    const HistogramView* view = t.view.histogramSlider()->histogram_view();
    // Delivered by the event loop, never inside the request.
    EXPECT_TRUE(view->redHistogram().empty() || view->redHistogram()[128] == 0);
    ASSERT_TRUE(runEventLoopUntil([&] { return !t.view.isHistogramPending(); }, 10));
    runEventLoopUntil([&] { return !view->redHistogram().empty(); }, 10);
    // The 10000 pixels of tone 128 all land in tones[128], while the red and blue bins at 128 read
    // 195, so only the tones table keeps the full count.
    EXPECT_EQ(t.view.histogram().red[128], 195u);
    EXPECT_EQ(t.view.histogram().blue[128], 195u);
    EXPECT_EQ(t.view.histogram().tones[128], 10000u); // the uncapped count
    ASSERT_EQ(view->redHistogram().size(), 256u);
    EXPECT_EQ(view->redHistogram()[128], 195u);
    EXPECT_EQ(view->histogram().size(), 256u);

    // Two requests in a row: the picture of the later one is shown.
    t.recorder.image = flatGrey(100, 100, 30);
    t.view.reloadHistogram();
    t.recorder.image = flatGrey(100, 100, 200);
    t.view.reloadHistogram();
    // After two requests in a row, the test waits until the second image's bin 200 is shown.
    ASSERT_TRUE(runEventLoopUntil([&] { return view->redHistogram()[200] == 195u; }, 10));
    // The extra wait gives a late result from the first request time to arrive; bin 30 must still
    // be empty afterwards.
    runEventLoopFor(0.05);
    EXPECT_EQ(view->redHistogram()[30], 0u);
    EXPECT_EQ(view->redHistogram()[200], 195u);
}

TEST(SuperFilterToolbar, AutoLevelsLeaveATenthOfAPercentOutAtEachEnd) {
    using Table = HistogramTables::Table;
    struct Case {
        const char* name;
        std::vector<std::pair<int, uint64_t>> bins;
        std::pair<int, int> levels;
    };
    // The second value is one past the highest tone kept, unless that tone is 255, and an empty
    // table gives the full range 0 to 255.
    const Case cases[] = {
        {"empty", {}, {0, 255}},
        {"one tone", {{128, 5000}}, {128, 129}},
        {"tones 70 to 183", {{70, 100}, {120, 800}, {183, 100}}, {70, 184}},
        // 1 of 2000 pixels at each end is within the tenth of a percent left out.
        {"outliers", {{0, 1}, {60, 999}, {200, 999}, {255, 1}}, {60, 201}},
        // 3 of 2000 is not.
        {"too many to leave out", {{0, 3}, {60, 997}, {200, 997}, {255, 3}}, {0, 255}},
        {"full range", {{0, 500}, {255, 500}}, {0, 255}},
    };
    for (const Case& c : cases) {
        Table tones{};
        for (auto [bin, count] : c.bins)
            tones[size_t(bin)] = count;
        EXPECT_EQ(SuperFilterToolbarViewController::autoLevels(tones), c.levels) << c.name;
    }
}

TEST(SuperFilterToolbar, LevelsMessagesSetTheCodesAndKeepTheGammaInItsRange) {
    SuperFilterToolbarRig t;
    HistogramSlider* levels = t.view.histogramSlider();
    t.recorder.renders.clear();
    // valueIsChanging on the black point handle sets code 12 but reports nothing until the drag
    // ends.
    t.view.valueIsChangingForButtonAtIndex(levels, 0);
    EXPECT_EQ(t.view.activeSlider(), 12);
    EXPECT_TRUE(t.recorder.renders.empty()); // not told while dragging
    t.view.valueDidChangedForButtonWithIndex(levels, 1);
    EXPECT_EQ(t.view.activeSlider(), 13);
    // At 0 the gamma handle sits on the black point, and its position is held at the lower bound
    // of 0.05.
    levels->setValue(0, 2, false); // as far left as it goes: at the black point
    t.view.valueDidChangedForButtonWithIndex(levels, 2);
    EXPECT_EQ(t.view.activeSlider(), 20);
    EXPECT_FLOAT_EQ(t.view.gammaSliderPositionBetweenBoundsSliders(), 0.05f);
    // Far to the right, the position must still stay between 0.05 and 0.95.
    levels->setValue(300, 2, false);
    t.view.valueDidChangedForButtonWithIndex(levels, 2);
    EXPECT_GE(t.view.gammaSliderPositionBetweenBoundsSliders(), 0.05f);
    EXPECT_LE(t.view.gammaSliderPositionBetweenBoundsSliders(), 0.95f);
    // One report for each valueDidChanged call, three in all.
    EXPECT_EQ(t.recorder.renders.size(), 3u);
}

TEST(SuperFilterToolbar, TabsShowOneGroupAtATime) {
    SuperFilterToolbarRig t;
    // Shown first, since isVisible is false for any widget whose window is hidden.
    t.view.show();
    t.view.selectTab(SuperFilterToolbarViewController::kLevelsTab);
    EXPECT_TRUE(t.view.groupView(SuperFilterToolbarViewController::kLevelsTab)->isVisible());
    EXPECT_FALSE(t.view.groupView(SuperFilterToolbarViewController::kAdjustTab)->isVisible());
    t.view.selectTab(SuperFilterToolbarViewController::kShadowsTab);
    EXPECT_FALSE(t.view.groupView(SuperFilterToolbarViewController::kLevelsTab)->isVisible());
    EXPECT_TRUE(t.view.groupView(SuperFilterToolbarViewController::kShadowsTab)->isVisible());
}

TEST(SuperFilterToolbar, ButtonsAndSizeFollowTheirRules) {
    SuperFilterToolbarRig t;
    // Enables apply and cancel; the first apply click disables apply, so the second reaches no
    // delegate.
    t.view.disableApplyCancel(false);
    t.view.applyButtonClick();
    t.view.applyButtonClick(); // disabled by the first
    EXPECT_EQ(t.recorder.calls, std::vector<std::string>{"apply"});
    KXButton* toggle = t.view.smallSizeButton();
    // State 1 stands for the full panel, so smallSizeClick finds state and size already in
    // agreement and tells the delegate nothing.
    ASSERT_EQ(toggle->state(), 1); // the full panel
    t.view.smallSizeClick();       // state and size agree already
    EXPECT_FALSE(t.view.smallSize());
    EXPECT_EQ(t.recorder.calls, std::vector<std::string>{"apply"});

    const QImage arrow = toggle->image();
    // A real click shrinks the panel, turns the arrow image by 180 degrees, hides cancel and keeps
    // apply visible, and tells the delegate once.
    toggle->click();
    EXPECT_TRUE(t.view.smallSize());
    EXPECT_EQ(toggle->image(), arrow.transformed(QTransform().rotate(180)));
    EXPECT_EQ(ViewAlpha::alpha(t.view.cancelButton()), 0);
    EXPECT_EQ(ViewAlpha::alpha(t.view.applyButton()), 1);
    // This call adds nothing to the calls, since state and size agree again.
    t.view.smallSizeClick(); // agrees again
    EXPECT_EQ(t.recorder.calls, (std::vector<std::string>{"apply", "small"}));

    // Clicking again restores the full panel, the original arrow and cancel, and tells the
    // delegate a second time.
    toggle->click();
    EXPECT_FALSE(t.view.smallSize());
    EXPECT_EQ(toggle->image(), arrow);
    EXPECT_EQ(ViewAlpha::alpha(t.view.cancelButton()), 1);
    EXPECT_EQ(t.recorder.calls, (std::vector<std::string>{"apply", "small", "small"}));
}
