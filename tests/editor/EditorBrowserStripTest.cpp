// The effects strip and the parameter panel around an apply, a tool switch and a tab switch, on
// the running editor: what Apply forgets and shows, the strip the user keeps collapsed (also by
// the "k_Autohide_Bottom_Pannel" choice, whose render waits for the strip) and the panel's size
// remembered per tab.
#include "controls/KXButton.h"
#include "controls/VQTextView.h"
#include "editor/FilterToolbarViewController.h"
#include "editor/ProgressViewController.h"
#include "editor/browser/SelectPostProcessViewController.h"
#include "editor/browser/StripAutohide.h"
#include "engine/CustomPreset.h"
#include "engine/CustomPresetsManager.h"
#include "engine/PostProcess.h"
#include "imageview/KXImageView.h"
#include "platform/foundation/UserDefaults.h"
#include "support/EditorWindow.h"
#include "support/EmptySharedPresets.h"
#include "support/KeyTyping.h"
#include "support/VirtualClock.h"

#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

using Editor = RivorezIduvivViewController;

struct Strip {
    EditorWindow& window;
    Editor& editor = window.editor;
    SelectPostProcessViewController* browser = editor.selectPostProcessViewController();

    explicit Strip(EditorWindow& w) : window(w) { window.openPhoto(); }

    // The first look of the strip, chosen with a click on its column.
    PostProcess* chooseFirstLook() {
        browser->didSelectColumnAtIndex(browser->postProcessesTableView(), 0);
        EXPECT_EQ(editor.tool(), Editor::kParameters);
        return browser->selectedCell() ? browser->selectedCell()->postProcess() : nullptr;
    }
    double shownMargin() const { return browser->bottomContentView()->height(); }
    // What the bottom panel covers under the image view (0 when it is out of the window).
    double margin() const {
        const KXImageView* view = editor.imageView();
        return view->parentWidget()->height() - (view->y() + view->height());
    }
    bool waitForApplied(const graphics::ImagePtr& before) {
        return runEventLoopUntil([&] { return editor.image() != before && !editor.progressViewController(); },
                                 20);
    }
};

TEST(BrowserStrip, ApplyForgetsTheChoiceClearsTheSearchAndBringsTheStripBack) {
    EditorWindow window;
    Strip strip(window);
    PostProcess* look = strip.chooseFirstLook();
    ASSERT_NE(look, nullptr);
    typeText(strip.browser->searchField(), QString::fromStdString(look->get_name()).left(2));
    ASSERT_EQ(strip.browser->selectedItemsNames().count("Effects"), 1u);
    ASSERT_FALSE(strip.browser->searchField()->text().isEmpty());
    strip.browser->hidePostProcessesButton()->click(); // the user collapses the strip meanwhile
    ASSERT_TRUE(strip.browser->bottomContentViewHidden());

    const graphics::ImagePtr before = strip.editor.image();
    strip.editor.filterToolbarController()->applyButton()->click();
    EXPECT_NE(strip.editor.progressViewController(), nullptr)
        << "without the choice the render starts at once";
    EXPECT_EQ(strip.browser->selectedItemsNames().count("Effects"), 0u);
    EXPECT_TRUE(strip.browser->searchField()->text().isEmpty());
    EXPECT_FALSE(strip.browser->bottomContentViewHidden());
    EXPECT_EQ(strip.browser->hidePostProcessesButton()->state(), 1);
    EXPECT_EQ(strip.margin(), strip.shownMargin());
    ASSERT_TRUE(strip.waitForApplied(before));
}

TEST(BrowserStrip, WithAutohideTheStripCollapsesAndTheRenderWaitsForIt) {
    VirtualClock clock; // before the window: its main queue's delays follow it
    EditorWindow window;
    foundation::UserDefaults::standardUserDefaults().setBool(true, StripAutohide::kKey);
    Strip strip(window);
    ASSERT_NE(strip.chooseFirstLook(), nullptr);
    const double shown = strip.margin();
    ASSERT_EQ(shown, strip.shownMargin());

    const graphics::ImagePtr before = strip.editor.image();
    strip.editor.filterToolbarController()->applyButton()->click();
    EXPECT_TRUE(strip.browser->bottomContentViewHidden());
    EXPECT_EQ(strip.browser->hidePostProcessesButton()->state(), 0);
    EXPECT_LT(strip.margin(), shown);
    EXPECT_EQ(strip.editor.progressViewController(), nullptr) << "the strip moves first";
    window.advance(clock, 0.25);
    EXPECT_EQ(strip.editor.progressViewController(), nullptr);
    window.advance(clock, 0.1);
    EXPECT_NE(strip.editor.progressViewController(), nullptr);
    ASSERT_TRUE(strip.waitForApplied(before));
    EXPECT_EQ(strip.editor.tool(), Editor::kBrowser);
    EXPECT_TRUE(strip.browser->bottomContentViewHidden()) << "it stays down after the apply";
}

TEST(BrowserStrip, AStripTheUserCollapsedStaysCollapsedWhenTheBrowserComesBack) {
    EditorWindow window;
    Strip strip(window);
    strip.browser->hidePostProcessesButton()->click();
    ASSERT_TRUE(strip.browser->bottomContentViewHidden());
    const double collapsed = strip.margin();
    ASSERT_LT(collapsed, strip.shownMargin());

    strip.editor.setTool(Editor::kCrop);
    strip.editor.fxToolButtonClick();
    ASSERT_EQ(strip.editor.tool(), Editor::kBrowser);
    EXPECT_TRUE(strip.browser->bottomContentViewHidden());
    EXPECT_EQ(strip.margin(), collapsed);

    strip.browser->hidePostProcessesButton()->click(); // its own button brings it back
    EXPECT_FALSE(strip.browser->bottomContentViewHidden());
    EXPECT_EQ(strip.margin(), strip.shownMargin());
}

TEST(BrowserStrip, AfterAnApplyAnotherToolAndBackShowTheStripAgain) {
    EditorWindow window;
    Strip strip(window);
    ASSERT_NE(strip.chooseFirstLook(), nullptr);
    const graphics::ImagePtr before = strip.editor.image();
    strip.editor.filterToolbarController()->applyButton()->click();
    ASSERT_TRUE(strip.waitForApplied(before));
    ASSERT_EQ(strip.editor.tool(), Editor::kBrowser);
    EXPECT_EQ(strip.margin(), strip.shownMargin());

    // Slides the whole panel away: the photo takes the window down to its bottom edge, not past
    // it, where the crop's lower handles would be cut off.
    strip.editor.setTool(Editor::kCrop);
    EXPECT_EQ(strip.margin(), 0);
    strip.editor.fxToolButtonClick();
    EXPECT_EQ(strip.margin(), strip.shownMargin());
}

TEST(BrowserStrip, EachTabKeepsTheParameterPanelAtTheSizeLastChosenOnIt) {
    EditorWindow window;
    EmptySharedPresets emptyPresets; // in the window's own settings folders
    Strip strip(window);
    CustomPresetsManager::sharedCustomPresetsManager().addPreset(std::make_shared<CustomPreset>(
        std::vector<EffectRecord>{{{CustomPresetEffectNameKey, foundation::Value("Cool Blue")}}}, "Blue"));
    strip.browser->presetsTabButtonClick();
    strip.browser->didSelectColumnAtIndex(strip.browser->postProcessesTableView(), 0); // remembered there
    strip.browser->effectsTabButtonClick();
    ASSERT_NE(strip.chooseFirstLook(), nullptr);
    FilterToolbarViewController* panel = strip.editor.filterToolbarController();
    ASSERT_NE(panel, nullptr);
    const double fullMargin = strip.editor.imageView()->rightMargin();
    panel->smallSizeButton()->click(); // collapsed on the Effects tab
    ASSERT_TRUE(panel->smallSize());
    const double smallMargin = strip.editor.imageView()->rightMargin();
    ASSERT_LT(smallMargin, fullMargin);

    strip.browser->presetsTabButtonClick(); // never collapsed there; its preset is chosen again
    ASSERT_NE(strip.editor.selectedPreset(), nullptr);
    ASSERT_EQ(strip.editor.filterToolbarController(), panel) << "the same panel shows the preset";
    EXPECT_FALSE(panel->smallSize());
    EXPECT_EQ(panel->smallSizeButton()->state(), 0);
    EXPECT_EQ(strip.editor.imageView()->rightMargin(), fullMargin);

    strip.browser->effectsTabButtonClick();
    ASSERT_NE(strip.editor.filterToolbarController(), nullptr);
    EXPECT_TRUE(strip.editor.filterToolbarController()->smallSize());
    EXPECT_EQ(strip.editor.imageView()->rightMargin(), smallMargin);
}

} // namespace
