// The browser's frame button on the running editor: it follows the frame on the photo and hides
// or shows that frame.
#include "controls/KXButton.h"
#include "editor/SelectPostProcessViewController.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessesManager.h"
#include "support/EditorWindow.h"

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

} // namespace
