// The browser's frame button on the running editor: it follows the frame on the photo and hides
// or shows that frame.
#include "controls/KXButton.h"
#include "editor/browser/SelectPostProcessViewController.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessParameter.h"
#include "engine/PostProcessesManager.h"
#include "imageview/KXImageView.h"
#include "support/EditorWindow.h"
#include "support/StubFrame.h"

#include <gtest/gtest.h>

namespace {

// The button follows the editor's frame fields whatever look holds them; a catalogue without its
// frame pictures (the tests' bundle) lends its first look.
PostProcess* firstFrame() {
    const auto& looks = PostProcessesManager::sharedPostProcessesManager().postProcesses();
    for (const auto& effect : looks)
        if (effect->isFrame()) return effect.get();
    return looks.empty() ? nullptr : looks.front().get();
}

TEST(BrowserFrameButton, FollowsTheFrameOnThePhotoAndTogglesIt) {
    EditorWindow window;
    window.openPhoto();
    RivorezIduvivViewController& editor = window.editor;
    KXButton* button = editor.selectPostProcessViewController()->frameButton();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled()) << "no frame on the photo";

    PostProcess* frame = firstFrame();
    ASSERT_NE(frame, nullptr);
    editor.setCurrentFrameEffect(frame);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->state(), 1) << "pushed while the frame shows";

    button->click(); // hides the frame, which can then be shown again
    EXPECT_EQ(editor.currentFrameEffect(), nullptr);
    EXPECT_EQ(editor.savedFrameEffect(), frame);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->state(), 0);

    button->click(); // shows it again
    EXPECT_EQ(editor.currentFrameEffect(), frame);
    EXPECT_EQ(editor.savedFrameEffect(), nullptr);
    EXPECT_EQ(button->state(), 1);

    editor.setCurrentFrameEffect(nullptr); // gone, with none hidden
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->state(), 0);
}

TEST(BrowserFrameButton, HidingOrShowingTheFrameRendersTheLooksPreviewAgain) {
    BorderFrame frame; // outlives the editor, which names it to the engine
    EditorWindow window;
    window.openPhoto();
    RivorezIduvivViewController& editor = window.editor;
    KXButton* button = editor.selectPostProcessViewController()->frameButton();
    PostProcess* look = PostProcessesManager::sharedPostProcessesManager().postProcessWithName("Cool Blue");
    ASSERT_NE(look, nullptr);
    editor.setCurrentFrameEffect(&frame);
    editor.selectPostProcess(look);
    KXImageView* view = editor.imageView();
    ASSERT_TRUE(runEventLoopUntil([&] { return view->previewImage() != nullptr; }, 10));

    for (const char* step : {"hide", "show"}) {
        const graphics::ImagePtr shown = view->previewImage();
        button->click();
        // The preview drawn for the frame as it was would stay on screen.
        EXPECT_TRUE(
            runEventLoopUntil([&] { return view->previewImage() && view->previewImage() != shown; }, 10))
            << step;
        EXPECT_EQ(editor.selectedPostProcess(), look) << step;
        EXPECT_EQ(editor.tool(), RivorezIduvivViewController::kParameters) << step;
    }
}

TEST(BrowserFrameButton, OnTheFramesTabAShownFrameIsChosenAgainAtItsWidth) {
    struct WideBorderFrame : BorderFrame {
        WideBorderFrame() { m_param_1 = std::make_shared<PostProcessParameter>("Width", 0, 100, 50); }
    } border;
    PostProcess* frame = &border;
    ASSERT_NE(frame->param_1(), nullptr);
    EditorWindow window;
    window.openPhoto();
    RivorezIduvivViewController& editor = window.editor;
    SelectPostProcessViewController* browser = editor.selectPostProcessViewController();
    editor.setCurrentFrameEffect(frame);
    editor.setFrameParametr(20);
    browser->framesTabButtonClick();
    ASSERT_EQ(browser->selectedTab(), 1);

    browser->frameButton()->click(); // hidden: no frame to choose
    EXPECT_EQ(browser->selectedItemsNames().count("Frames"), 0u);
    EXPECT_NE(editor.tool(), RivorezIduvivViewController::kParameters);
    frame->param_1()->setValue(80); // moved meanwhile

    browser->frameButton()->click(); // shown again
    EXPECT_EQ(editor.tool(), RivorezIduvivViewController::kParameters);
    EXPECT_EQ(editor.selectedPostProcess(), frame);
    EXPECT_EQ(browser->selectedItemsNames()["Frames"], frame->get_name());
    EXPECT_EQ(frame->param_1()->value(), 20);
}

} // namespace
