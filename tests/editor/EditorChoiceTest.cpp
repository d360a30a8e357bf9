// The look the editor works with is the one the browser shows chosen: the look's tools open
// exactly while the browser holds a live choice, whichever way the user moves between tools.
#include "controls/KXButton.h"
#include "editor/FilterToolbarViewController.h"
#include "editor/KXTableViewCell.h"
#include "editor/SelectPostProcessViewController.h"
#include "support/EditorWindow.h"
#include "support/EventLoop.h"
#include "support/PhotoFile.h"
#include "support/ShownAlert.h"

#include <functional>
#include <gtest/gtest.h>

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

} // namespace
