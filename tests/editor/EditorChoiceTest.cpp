// The look the editor works with is the one the browser shows chosen: the look's tools open
// exactly while the browser holds a live choice, whichever way the user moves between tools.
#include "controls/KXButton.h"
#include "editor/FilterToolbarViewController.h"
#include "editor/browser/KXTableViewCell.h"
#include "editor/browser/SelectPostProcessViewController.h"
#include "engine/CustomPreset.h"
#include "engine/CustomPresetsManager.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessParameter.h"
#include "support/EditorWindow.h"
#include "support/EmptySharedPresets.h"
#include "support/EventLoop.h"
#include "support/PhotoFile.h"
#include "support/ShownAlert.h"

#include <QPropertyAnimation>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Editor = RivorezIduvivViewController;

struct Choice : EditorWindow {
    SelectPostProcessViewController* browser = editor.selectPostProcessViewController();

    Choice() {
        openPhoto();
        window()->activateWindow();
    }
    QMainWindow* window() const { return editor.window(); }
    void toPainter() {
        browser->selectEffectIndex(1, false);
        endPass();
        ASSERT_NE(editor.filterToolbarController(), nullptr);
        editor.filterToolbarController()->drawButton()->click();
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                return editor.tool() == Editor::kPainter && !editor.enteringPainter() && editor.painterView();
            },
            20));
    }
};

// The browser's own buttons that pick a look.
struct BrowserPick {
    const char* name;
    std::function<void(Choice&)> pick;
};
const BrowserPick kBrowserPicks[] = {
    {"random", [](Choice& w) { w.browser->randomButton()->click(); }},
    {"next", [](Choice& w) { w.browser->nextEffectButton()->click(); }},
};

TEST(Choice, LeavingThePainterForTheBrowserLetsTheLookGo) {
    struct Case {
        const char* name;
        std::function<void(Choice&)> leave;
    };
    const Case cases[] = {
        {"the Presets tab",
         [](Choice& w) {
             w.browser->tabButtonPresets()->click();
             endPass();
         }},
        {"a photo handed over",
         [](Choice& w) {
             w.editor.openWithSavingCurrentImageURL(writePhoto(w.dir.file("second.png"), 40, 30, 120));
             // The untitled photo's question comes first: the user lets it go.
             answer(shownAlert(w.window()), 0);
             ASSERT_TRUE(waitForOpen(w.editor));
             endPass();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Choice w;
        w.toPainter();
        c.leave(w);
        ASSERT_TRUE(runEventLoopUntil([&] { return !w.editor.painterView(); }, 5));
        EXPECT_EQ(w.editor.tool(), Editor::kBrowser);
        EXPECT_EQ(w.browser->selectedCell(), nullptr);
        EXPECT_EQ(w.editor.selectedPostProcess(), nullptr);
        EXPECT_EQ(w.editor.selectedPreset(), nullptr);
    }
}

// A look picked in the browser while the adjustments are open is the one the look's panel shows.
TEST(Choice, ALookPickedFromTheAdjustmentsIsTheOneShown) {
    for (const BrowserPick& c : kBrowserPicks) {
        SCOPED_TRACE(c.name);
        Choice w;
        w.editor.adjustButton()->click();
        endPass();
        ASSERT_EQ(w.editor.tool(), Editor::kAdjust);
        c.pick(w);
        endPass();
        EXPECT_EQ(w.editor.tool(), Editor::kParameters);
        ASSERT_NE(w.browser->selectedCell(), nullptr);
        EXPECT_NE(w.editor.selectedPostProcess(), nullptr);
        EXPECT_EQ(w.browser->selectedCell()->postProcess(), w.editor.selectedPostProcess());
        EXPECT_NE(w.editor.filterToolbarController(), nullptr);
    }
}

// A look picked from the rotate tool makes the pending turn the photo's, and Undo takes it back.
TEST(Choice, ALookPickedFromTheRotateToolLeavesTheTurnUndoable) {
    for (const BrowserPick& c : kBrowserPicks) {
        SCOPED_TRACE(c.name);
        Choice w;
        const graphics::ImagePtr photo = w.editor.image();
        w.editor.rotateToolButton()->click();
        endPass();
        w.editor.rotateRightButtonClick();
        endPass();
        c.pick(w);
        endPass();
        ASSERT_TRUE(runEventLoopUntil([&] { return w.editor.image() != photo; }, 5)) << "the turn was kept";
        EXPECT_EQ(w.editor.image()->width(), photo->height());
        for (int guard = 0; guard < 20 && w.undo.canUndo(); ++guard) {
            w.editor.buttonUndoClick();
            endPass();
        }
        EXPECT_EQ(w.editor.image()->width(), photo->width()) << "Undo brings the photo back unturned";
        EXPECT_EQ(w.editor.image()->height(), photo->height());
    }
}

// The tool buttons that leave the look's tool, letting its look go.
struct ToolLeave {
    const char* name;
    std::function<KXButton*(Choice&)> button;
    int32_t tool;
};
const ToolLeave kToolLeaves[] = {
    {"crop", [](Choice& w) { return w.editor.cropToolButton(); }, Editor::kCrop},
    {"rotate", [](Choice& w) { return w.editor.rotateToolButton(); }, Editor::kRotate},
    {"adjust", [](Choice& w) { return w.editor.adjustButton(); }, Editor::kAdjust},
};

// The look's tool is open over exactly the given look, which the browser highlights.
void expectLookShown(Choice& w, PostProcess* effect, const std::shared_ptr<CustomPreset>& preset) {
    EXPECT_EQ(w.editor.tool(), Editor::kParameters);
    EXPECT_EQ(w.editor.selectedPostProcess(), effect);
    EXPECT_EQ(w.editor.selectedPreset(), preset);
    EXPECT_NE(w.editor.filterToolbarController(), nullptr) << "the look without its panel";
    ASSERT_NE(w.browser->selectedCell(), nullptr);
    EXPECT_EQ(w.browser->selectedCell()->postProcess(), effect);
    EXPECT_EQ(w.browser->selectedCell()->customPreset(), preset);
}

void expectNoLook(Choice& w) {
    EXPECT_EQ(w.editor.selectedPostProcess(), nullptr);
    EXPECT_EQ(w.editor.selectedPreset(), nullptr);
    EXPECT_EQ(w.browser->selectedCell(), nullptr);
}

// Undo of a switch out of the look's tool brings back the look that switch let go, with the values
// it had then, not the look's tool over nothing; redo lets it go again.
TEST(Choice, UndoingASwitchOutOfTheLooksToolBringsBackItsLookAndValues) {
    for (const ToolLeave& leave : kToolLeaves)
        for (const bool preset : {false, true}) {
            SCOPED_TRACE(std::string(leave.name) + (preset ? ", a preset" : ", a look"));
            EmptySharedPresets emptyPresets;
            Choice w;
            if (preset) {
                CustomPresetsManager::sharedCustomPresetsManager().addPreset(std::make_shared<CustomPreset>(
                    std::vector<EffectRecord>{{{CustomPresetEffectNameKey, foundation::Value("Cool Blue")}}},
                    "Blue"));
                w.browser->presetsTabButtonClick();
                endPass();
            }
            w.browser->selectEffectIndex(preset ? 0 : 1, false);
            endPass();
            PostProcess* effect = w.editor.selectedPostProcess();
            const std::shared_ptr<CustomPreset> chosen = w.editor.selectedPreset();
            ASSERT_TRUE(effect || chosen);
            PostProcessParameter* first = effect ? effect->param_1() : nullptr;
            ASSERT_TRUE(preset || first);
            const double tuned =
                first ? first->min_value() + (first->max_value() - first->min_value()) * 0.3 : 0;
            if (first) first->setValue(tuned);

            leave.button(w)->click();
            endPass();
            ASSERT_EQ(w.editor.tool(), leave.tool);
            expectNoLook(w);
            // Whatever the look's values became since, the way back has the ones it was left with.
            if (first) first->setValue(first->max_value());

            w.editor.buttonUndoClick();
            endPass();
            expectLookShown(w, effect, chosen);
            if (first) EXPECT_DOUBLE_EQ(first->value(), tuned);

            w.editor.buttonRedoClick();
            endPass();
            EXPECT_EQ(w.editor.tool(), leave.tool);
            expectNoLook(w);
            w.editor.buttonUndoClick();
            endPass();
            expectLookShown(w, effect, chosen);
        }
}

// A look chosen in the browser, undone and redone, is chosen again: its tool never opens empty.
TEST(Choice, RedoingALooksChoiceBringsTheLookBack) {
    Choice w;
    w.browser->selectEffectIndex(1, false);
    endPass();
    PostProcess* effect = w.editor.selectedPostProcess();
    ASSERT_NE(effect, nullptr);
    w.editor.buttonUndoClick();
    endPass();
    EXPECT_EQ(w.editor.tool(), Editor::kBrowser);
    expectNoLook(w);
    w.editor.buttonRedoClick();
    endPass();
    expectLookShown(w, effect, nullptr);
}

// A look's panel that its tab collapsed before it was shown (the look's tool open over nothing when
// the tab came back) slides in collapsed, its toggle in the window.
TEST(Choice, APanelCollapsedBeforeItShowsKeepsItsToggleInTheWindow) {
    Choice w;
    w.browser->selectEffectIndex(1, false);
    endPass();
    ASSERT_NE(w.editor.filterToolbarController(), nullptr);
    w.editor.filterToolbarController()->smallSizeButton()->click();
    endPass();
    ASSERT_TRUE(w.editor.filterToolbarController()->smallSize());
    w.editor.setTool(Editor::kBrowser);
    endPass();
    w.editor.setTool(Editor::kParameters);
    endPass();
    ASSERT_EQ(w.editor.selectedPostProcess(), nullptr);
    w.editor.newTabSelected(SelectPostProcessListModel::kTabEffects);
    w.browser->selectEffectIndex(2, false);
    endPass();
    FilterToolbarViewController* panel = w.editor.filterToolbarController();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->smallSize());
    ASSERT_TRUE(runEventLoopUntil([&] { return panel->findChildren<QPropertyAnimation*>().isEmpty(); }, 5));
    const QRect toggle(panel->smallSizeButton()->mapTo(panel->parentWidget(), QPoint(0, 0)),
                       panel->smallSizeButton()->size());
    EXPECT_TRUE(panel->parentWidget()->rect().contains(toggle))
        << "the toggle at " << toggle.x() << " in a window " << panel->parentWidget()->width() << " wide";
}

} // namespace
