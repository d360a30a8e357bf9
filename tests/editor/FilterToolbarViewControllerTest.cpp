/*
 * Exercises FilterToolbarViewController through a rig that gives it up to two
 * PostProcessParameters, a frame flag, a title and a delegate that logs each callback as a string,
 * so tests compare exact call sequences. The checks cover the panel's height for each mix of
 * parameters, slider values, collapsing into a narrow strip, the hide-mask button and buttons that
 * disable themselves after a click. The mask lives in the shared PostProcessesManager, so tests
 * that paint one use SharedMaskPutBack to restore the manager's mask and recent mask when they
 * end. Visual checks grab the widget and count light pixels where the effect's name is drawn.
 */
#include "editor/FilterToolbarViewController.h"

#include "controls/KXButton.h"
#include "controls/KXJRVSlider.h"
#include "controls/ViewAlpha.h"
#include "editor/FilterToolbarViewControllerDelegate.h"
#include "engine/PostProcessParameter.h"
#include "engine/PostProcessesManager.h"
#include "platform/coreimage/Image.h"
#include "platform/foundation/NotificationCenter.h"
#include "support/SyntheticEvents.h"
#include "support/UiApplication.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Each delegate method appends one fixed tag, so a test can tell both which callbacks fired and in
// what order.
struct FilterToolbarRecorder : FilterToolbarViewControllerDelegate {
    std::vector<std::string> calls;
    void applyButtonDidClick(FilterToolbarViewController*) override { calls.push_back("apply"); }
    void slidersDidChange(FilterToolbarViewController*) override { calls.push_back("sliders"); }
    void smallSizeClick(FilterToolbarViewController*) override { calls.push_back("small"); }
    void cancelButtonDidClick(FilterToolbarViewController*) override { calls.push_back("cancel"); }
    void drawButtonDidClick(FilterToolbarViewController*) override { calls.push_back("draw"); }
    void hideMaskButtonDidClick(FilterToolbarViewController*) override { calls.push_back("hide mask"); }
    void frameButtonClick(FilterToolbarViewController*) override { calls.push_back("frame"); }
};

struct FilterToolbarRig {
    // Parameters, frame flag, delegate and title are all set before updateSlidersParams and an
    // unanimated validateSlidersAnimated, so the sizes, alphas and slider values are final when
    // the test reads them.
    FilterToolbarRig(bool first, bool second, bool frame) {
        if (first) view.setParam1(&amount);
        if (second) view.setParam2(&radius);
        view.setFrameEffect(frame);
        view.setDelegate(&recorder);
        view.setTitle("Pencil Sketch");
        view.updateSlidersParams();
        view.validateSlidersAnimated(false);
    }
    // Members are built in declaration order, and Qt widgets need an application object to exist
    // before they are constructed.
    QApplication& app = uiApplication(); // before any widget member
    // The arguments read as name, minimum, maximum and value; the slider tests read 0, 10 and 4
    // back from the first slider.
    PostProcessParameter amount{"Amount", 0, 10, 4};
    PostProcessParameter radius{"Radius", 1, 5, 2};
    FilterToolbarRecorder recorder;
    FilterToolbarViewController view;
};

// The shared mask and its recent copy go back to what they were, so later tests start without it.
struct SharedMaskPutBack {
    PostProcessesManager& manager = PostProcessesManager::sharedPostProcessesManager();
    // Both are taken when the guard is built, before the test changes the mask, so the destructor
    // can put back exactly these.
    coreimage::ImagePtr mask = manager.mask(), recent = manager.recentMask();
    ~SharedMaskPutBack() {
        manager.setMask(mask);
        manager.setRecentMask(recent);
    }
};

// Pixels of text in the panel's light name colour inside an area of a grabbed picture.
int lightPixels(const QImage& image, QRect area) {
    // Both bounds are inclusive, so a QRect of width w covers w columns; a pixel counts when its
    // grey level is over 150.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) > 150) ++count;
    return count;
}

// The widget under a point of the panel that takes a click there, clicked at its centre.
QWidget* clickAt(QWidget& panel, QPoint point) {
    // childAt returns the deepest child under the point or null; the click goes to the centre of
    // that child, and nothing is clicked when there is none.
    QWidget* hit = panel.childAt(point);
    if (hit) synthetic::click(*hit, {hit->width() / 2.0, hit->height() / 2.0});
    return hit;
}

} // namespace

TEST(FilterToolbar, HeightFollowsTheParametersAndTheFrameCaseWins) {
    struct Case {
        bool first, second, frame;
        int height;
    };
    // Both sliders give 235, one of them 200 and none 130; with the frame flag the height is 125
    // whatever the parameters.
    const Case cases[] = {{true, true, false, 235},   {true, false, false, 200}, {false, true, false, 200},
                          {false, false, false, 130}, {true, true, true, 125},   {false, false, true, 125}};
    for (const Case& c : cases) {
        FilterToolbarRig t(c.first, c.second, c.frame);
        EXPECT_EQ(t.view.height(), c.height) << c.first << c.second << c.frame;
        EXPECT_EQ(ViewAlpha::alpha(t.view.firstSlider()), c.first ? 1 : 0);
        EXPECT_EQ(ViewAlpha::alpha(t.view.secondSlider()), c.second ? 1 : 0);
        // The frame case hides the apply button, and no other case does.
        EXPECT_EQ(t.view.applyButton()->isHidden(), c.frame);
    }
}

TEST(FilterToolbar, SlidersShowTheParametersAndAValueOutOfBoundsShowsTheDefault) {
    FilterToolbarRig t(true, true, false);
    EXPECT_EQ(t.view.firstSlider()->minValue(), 0);
    EXPECT_EQ(t.view.firstSlider()->maxValue(), 10);
    EXPECT_EQ(t.view.firstSlider()->doubleValue(), 4);
    EXPECT_EQ(t.view.firstSliderTitle()->text(), "Amount");
    EXPECT_EQ(t.view.nameFilter(), "Pencil Sketch");
    t.radius.setValue(9); // past its maximum of 5
    t.view.updateSlidersParams();
    // 9 lies outside radius's range of 1 to 5, so the slider shows the parameter's default of 2
    // instead of the value.
    EXPECT_EQ(t.view.secondSlider()->doubleValue(), 2);
}

TEST(FilterToolbar, MovingASliderSetsItsParameterAndAsksForARender) {
    FilterToolbarRig t(true, true, false);
    // Setting the value alone is not treated as a user change; emitting action does that, and the
    // controller then copies 7.5 into the parameter and calls slidersDidChange once.
    t.view.firstSlider()->setDoubleValue(7.5);
    emit t.view.firstSlider()->action(t.view.firstSlider());
    EXPECT_EQ(t.amount.value(), 7.5);
    EXPECT_EQ(t.recorder.calls, std::vector<std::string>{"sliders"});
}

TEST(FilterToolbar, CollapseTwiceDoesNothingTheSecondTimeAndANilSenderPostsNothing) {
    FilterToolbarRig t(true, true, false);
    int posted = 0;
    foundation::NotificationCenter::defaultCenter().addObserver(
        &posted, "effectsSidebarStateWasChanged", nullptr,
        [&](const foundation::Notification&) { ++posted; });
    // The button's state is set before each call, as a real click would flip it, and the handler
    // acts on that state.
    t.view.smallSizeButton()->setState(1);
    t.view.smallSizeClick(t.view.smallSizeButton());
    EXPECT_TRUE(t.view.smallSize());
    EXPECT_EQ(ViewAlpha::alpha(t.view.firstSlider()), 0);
    EXPECT_EQ(ViewAlpha::alpha(t.view.drawButton()), 0);
    // Same state again: neither a second delegate call nor a second notification follows.
    t.view.smallSizeClick(t.view.smallSizeButton());
    EXPECT_EQ(t.recorder.calls, std::vector<std::string>{"small"});
    EXPECT_EQ(posted, 1);
    t.view.smallSizeButton()->setState(0);
    // A null sender expands the panel and brings the sliders back, but posts no notification and
    // makes no delegate call.
    t.view.smallSizeClick(nullptr);
    EXPECT_FALSE(t.view.smallSize());
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(ViewAlpha::alpha(t.view.firstSlider()), 1);
    // The observer's lambda captures the local counter, so it has to be removed before the test
    // returns.
    foundation::NotificationCenter::defaultCenter().removeObserver(&posted);
}

TEST(FilterToolbar, APaintedMaskMakesRoomForTheMaskButton) {
    SharedMaskPutBack putBack;
    FilterToolbarRig t(true, false, false);
    // Without a mask the trailing space is 17; with one it becomes 57, which leaves room for the
    // mask button.
    EXPECT_EQ(t.view.maskTrailConstraint(), 17);
    EXPECT_EQ(ViewAlpha::alpha(t.view.hideMaskButton()), 0);
    PostProcessesManager::sharedPostProcessesManager().setMask(
        coreimage::Image::imageWithColor({1, 1, 1, 1}));
    // The layout is validated again so that it takes account of the mask that was just set.
    t.view.validateSlidersAnimated(false);
    EXPECT_EQ(t.view.maskTrailConstraint(), 57);
    EXPECT_EQ(ViewAlpha::alpha(t.view.hideMaskButton()), 1);
    // The draw button's right edge meets the widened 57-point trailing space.
    EXPECT_EQ(t.view.drawButton()->geometry().right() + 1, t.view.width() - 57);
    t.view.hideMaskButton()->setState(1);
    t.view.hideMaskButtonClick();
    EXPECT_TRUE(PostProcessesManager::sharedPostProcessesManager().hideMask());
    EXPECT_EQ(t.view.hideMaskButton()->displayedTitle(), "OFF");
    EXPECT_EQ(t.recorder.calls, std::vector<std::string>{"hide mask"});
    PostProcessesManager::sharedPostProcessesManager().setHideMask(false);
    // The title goes back to ON when only the manager's flag changes, so it follows the manager,
    // not the button's state.
    EXPECT_EQ(t.view.hideMaskButton()->displayedTitle(), "ON");
}

TEST(FilterToolbar, ButtonsDisableThemselvesUntilTheEditorEnablesThem) {
    FilterToolbarRig t(true, false, false);
    t.view.drawButtonClick();
    // The second click is dropped, since the first one disabled the draw button; the calls hold a
    // single "draw".
    t.view.drawButtonClick();
    t.view.applyButtonClick();
    // Apply disables itself and cancel too, until setEnabledStateForButtons(true) enables them
    // again.
    EXPECT_FALSE(t.view.applyButton()->isEnabled());
    EXPECT_FALSE(t.view.cancelButton()->isEnabled());
    EXPECT_EQ(t.recorder.calls, (std::vector<std::string>{"draw", "apply"}));
    t.view.setEnabledStateForButtons(true);
    EXPECT_TRUE(t.view.applyButton()->isEnabled());
}

// Collapsed, the panel keeps a strip in the window: the toggle, the effect's name and (with a
// painted mask) the mask button stay there, seen and usable; the sliders and the brush go.
TEST(FilterToolbar, CollapsedStripKeepsTheToggleTheNameAndTheMaskButton) {
    SharedMaskPutBack putBack;
    // The mask is painted before the rig is built, so the hide-mask button is in place from the
    // first layout.
    PostProcessesManager::sharedPostProcessesManager().setMask(
        coreimage::Image::imageWithColor({1, 1, 1, 1}));
    FilterToolbarRig t(true, true, false);
    const QRect strip(0, 0, FilterToolbarViewController::kCollapsedWidth, t.view.height());
    // Clicking through childAt proves the toggle is the widget on top at that point, not merely
    // that it lies there.
    ASSERT_EQ(clickAt(t.view, t.view.smallSizeButton()->geometry().center()), t.view.smallSizeButton());
    ASSERT_TRUE(t.view.smallSize());
    EXPECT_EQ(t.recorder.calls, std::vector<std::string>{"small"});
    for (QWidget* gone :
         std::initializer_list<QWidget*>{t.view.firstSlider(), t.view.secondSlider(), t.view.drawButton()})
        EXPECT_EQ(ViewAlpha::alpha(gone), 0);

    // Each kept button has to sit in the strip and be opaque and not hidden, because alpha and
    // visibility are separate properties.
    for (KXButton* kept : {t.view.smallSizeButton(), t.view.hideMaskButton()}) {
        EXPECT_TRUE(strip.contains(kept->geometry())) << kept->geometry().x();
        EXPECT_EQ(ViewAlpha::alpha(kept), 1);
        EXPECT_FALSE(kept->isHidden());
    }
    const QRect name = t.view.collapsedNameArea();
    EXPECT_TRUE(strip.contains(name));
    // Taller than 60 points and clear of both buttons, so the name gets its own space in the
    // strip.
    EXPECT_GT(name.height(), 60);
    EXPECT_FALSE(name.intersects(t.view.smallSizeButton()->geometry()));
    EXPECT_FALSE(name.intersects(t.view.hideMaskButton()->geometry()));
    EXPECT_GT(lightPixels(t.view.grab().toImage(), name), 40); // the name is written there
    t.view.setTitle("");
    // With an empty title no light pixels are left, which shows the earlier count came from the
    // name's text and not from the background.
    EXPECT_EQ(lightPixels(t.view.grab().toImage(), name), 0);

    ASSERT_EQ(clickAt(t.view, t.view.hideMaskButton()->geometry().center()), t.view.hideMaskButton());
    EXPECT_TRUE(PostProcessesManager::sharedPostProcessesManager().hideMask());
    // SharedMaskPutBack restores the mask and the recent mask but not this flag, so it is cleared
    // here.
    PostProcessesManager::sharedPostProcessesManager().setHideMask(false);
    ASSERT_EQ(clickAt(t.view, t.view.smallSizeButton()->geometry().center()), t.view.smallSizeButton());
    EXPECT_FALSE(t.view.smallSize());
    EXPECT_EQ(t.recorder.calls, (std::vector<std::string>{"small", "hide mask", "small"}));
    // Expanded again, the mask button's right edge sits 16 points in from the panel's right side.
    EXPECT_EQ(t.view.hideMaskButton()->geometry().right() + 1, t.view.width() - 16); // back in its place
}
