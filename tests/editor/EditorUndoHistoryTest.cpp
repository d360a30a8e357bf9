// The undo history of the running editor: pictures given back exactly wherever they were kept,
// their files gone with the editor, and the sliders an apply was made with.
#include "controls/ImageAdditional.h"
#include "controls/KXJRVSlider.h"
#include "controls/KXSlider.h"
#include "editor/FilterToolbarViewController.h"
#include "editor/SuperFilterToolbarViewController.h"
#include "editor/browser/KXTableViewCell.h"
#include "editor/browser/SelectPostProcessViewController.h"
#include "engine/LookRegistry.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessParameter.h"
#include "engine/PostProcessesManager.h"
#include "imageview/KXImageView.h"
#include "platform/appkit/BackgroundPool.h"
#include "platform/coreimage/Image.h"
#include "support/BusyPool.h"
#include "support/EditorWindow.h"
#include "support/EventLoop.h"
#include "support/UndoPictureFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

struct UndoHistory : ::testing::Test, EditorWindow {
    UndoHistory() { openPhoto(); }

    PostProcess* chooseLook(const char* name) {
        PostProcess* effect = PostProcessesManager::sharedPostProcessesManager().postProcessWithName(name);
        EXPECT_NE(effect, nullptr) << name;
        editor.selectPostProcess(effect);
        endPass();
        EXPECT_TRUE(runEventLoopUntil([&] { return editor.imageView()->previewImage() != nullptr; }, 20));
        return effect;
    }
    // Clicks the look's column in the browser, as the user picks it.
    PostProcess* chooseInBrowser(const char* name) {
        SelectPostProcessViewController* browser = editor.selectPostProcessViewController();
        for (int64_t column = 0; column < browser->numberOfColumns(); ++column) {
            auto* cell = dynamic_cast<KXTableViewCell*>(browser->cellForColumnAtIndex(column));
            if (!cell || !cell->postProcess() || cell->postProcess()->get_name() != name) continue;
            browser->didSelectColumnAtIndex(nullptr, column);
            endPass();
            EXPECT_TRUE(runEventLoopUntil([&] { return editor.imageView()->previewImage() != nullptr; }, 20));
            return cell->postProcess();
        }
        ADD_FAILURE() << name << " is not in the browser";
        return nullptr;
    }
    void apply() {
        const graphics::ImagePtr before = editor.image();
        editor.applyButtonDidClick(editor.filterToolbarController());
        ASSERT_TRUE(runEventLoopUntil(
            [&] { return editor.image() != before && !editor.progressViewController(); }, 20));
        endPass();
    }
    std::string tmp() { return dir.file("tmp"); }
};

TEST_F(UndoHistory, UndoAndRedoGiveBackTheExactPicturesKeptInFiles) {
    editor.undoPictures().setBudget(0);
    std::vector<std::vector<uint8_t>> states{imageBytes(editor.image())};
    for (const char* name : {"Cool Blue", "Old TV", "Cool Blue"}) {
        chooseLook(name);
        apply();
        states.push_back(imageBytes(editor.image()));
    }
    editor.undoPictures().waitForWrites();
    EXPECT_GE(editor.undoPictures().picturesInFiles(), 2u);
    EXPECT_GE(openUndoFiles(tmp()), 2u);

    for (size_t back = states.size() - 1; back-- > 0;) {
        const graphics::ImagePtr shown = editor.image();
        while (editor.image() == shown && undo.canUndo())
            undo.undo();
        EXPECT_EQ(imageBytes(editor.image()), states[back]) << "undone to " << back;
        EXPECT_EQ(imageBytes(editor.imageView()->image()), states[back]) << "shown at " << back;
        editor.undoPictures().waitForWrites();
    }
    for (size_t forth = 1; forth < states.size(); ++forth) {
        const graphics::ImagePtr shown = editor.image();
        while (editor.image() == shown && undo.canRedo())
            undo.redo();
        EXPECT_EQ(imageBytes(editor.image()), states[forth]) << "redone to " << forth;
        editor.undoPictures().waitForWrites();
    }
}

TEST_F(UndoHistory, ClosingTheEditorRemovesItsFiles) {
    editor.undoPictures().setBudget(0);
    for (int i = 0; i < 2; ++i) {
        chooseLook("Cool Blue");
        apply();
    }
    editor.undoPictures().waitForWrites();
    EXPECT_GE(openUndoFiles(tmp()), 1u);
    owned.reset();
    // Let go of off the main thread, so soon after rather than at once.
    EXPECT_TRUE(runEventLoopUntil([&] { return openUndoFiles(tmp()) == 0; }, 10)) << openUndoFiles(tmp());
    EXPECT_TRUE(std::filesystem::is_empty(tmp()));
}

// The painter's leaving and its canvas's masks, and the rotate tool's pending turns, are undo steps
// of objects that go with the editor; the document's undo manager outlives it, and an undo
// reaching one of those steps afterwards would call into a freed object.
TEST_F(UndoHistory, ClosingTheEditorTakesThePainterAndPendingTurnStepsWithIt) {
    chooseLook("Cool Blue");
    editor.buttonPaintClick();
    ASSERT_TRUE(runEventLoopUntil([&] { return editor.painterView() != nullptr; }, 20));
    endPass();
    QImage white(96, 64, QImage::Format_RGBA8888_Premultiplied);
    white.fill(Qt::white);
    editor.applyMask(editor.drawingToolbar(),
                     coreimage::Image::imageWithCGImage(ImageAdditional::fromQImage(white)));
    endPass();
    editor.applyButtonDidClick(editor.drawingToolbar());
    endPass();
    ASSERT_EQ(editor.tool(), RivorezIduvivViewController::kParameters);
    editor.enterRotationMode();
    editor.rotateLeftButtonClick();
    endPass();
    ASSERT_TRUE(undo.canUndo());

    owned.reset();
    // What is left is the engine's, which outlives the editor: the painted mask's steps.
    while (undo.canUndo())
        undo.undo();
    EXPECT_EQ(PostProcessesManager::sharedPostProcessesManager().mask(), nullptr);
}

// An undo that comes while the strip's thumbnails of the applied picture are being made: those
// are dropped, and the strip ends with the thumbnails of the picture given back, byte for byte
// the ones it had before the apply.
TEST_F(UndoHistory, AnUndoWhileThumbnailsAreMadeEndsWithThoseOfThePictureGivenBack) {
    auto& manager = PostProcessesManager::sharedPostProcessesManager();
    const auto thumbnailsDone = [&] {
        return manager.stackEffects().empty() && !manager.hasSupersededRun() &&
               manager.runState() != RenderRunState::State::Thumbnail;
    };
    const auto deterministic = [](PostProcess& look) {
        const LookClass* c = LookRegistry::find(look.class_name());
        return c && c->randomTypes.empty() && (c->flags & kLookDeterministic);
    };
    ASSERT_TRUE(runEventLoopUntil(thumbnailsDone, 30));
    std::map<PostProcess*, std::vector<uint8_t>> opened;
    for (const auto& look : manager.nonFrameProcesses())
        if (look->previewImage() && !look->has_custom_preview_file() && deterministic(*look))
            opened[look] = imageBytes(look->previewImage());
    ASSERT_FALSE(opened.empty());

    chooseLook("Cool Blue");
    apply();
    ASSERT_TRUE(
        runEventLoopUntil([&] { return manager.runState() == RenderRunState::State::Thumbnail; }, 20));
    editor.buttonUndoClick();
    endPass();
    ASSERT_TRUE(runEventLoopUntil(thumbnailsDone, 30));
    for (const auto& [look, bytes] : opened) {
        SCOPED_TRACE(look->get_name());
        ASSERT_NE(look->previewImage(), nullptr);
        EXPECT_EQ(imageBytes(look->previewImage()), bytes);
    }
}

namespace {

// What the photo layer paints from: its contents once drawn, as opaque pixels.
QImage shownPixels(KXImageView& view) {
    view.grab();
    const quartz::Contents shown = view.imageLayer().contents();
    return shown ? shown->convertToFormat(QImage::Format_RGB32) : QImage();
}

} // namespace

// An undo or a redo shows at once the reduced copy the screen showed of its picture (kept in
// memory or in its file), then the picture itself once it is ready for the screen. An undo that
// comes before the applied picture is ready for the screen leaves its redo the reduced copy made
// for it all the same.
TEST_F(UndoHistory, AStepShowsItsReducedCopyAtOnceThenItsPicture) {
    struct Case {
        const char* name;
        size_t budget;
        bool redo;
        bool undoBeforeReady = false;
    };
    const Case cases[] = {
        {"undo, in memory", UndoPictures::kDefaultBudget, false},
        {"redo, in memory", UndoPictures::kDefaultBudget, true},
        {"undo, in files", 0, false},
        {"redo, in files", 0, true},
        {"redo, the undo before the picture was ready", UndoPictures::kDefaultBudget, true, true},
    };
    const auto settled = [&] {
        return runEventLoopUntil([&] { return !editor.imageView()->isPreparingImage(); }, 20);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        undo.removeAllActions();
        editor.undoPictures().setBudget(c.budget);
        // Shown at less than half its size, so that the screen draws it from a halved copy.
        openPhoto(gradientPhoto(2400, 1600));
        KXImageView& view = *editor.imageView();
        ASSERT_TRUE(settled()); // a photo of the last one's size is prepared apart too
        shownPixels(view);
        QImage reduced = view.reducedCopy();
        ASSERT_FALSE(reduced.isNull());
        const graphics::ImagePtr opened = editor.image();
        chooseLook("Cool Blue");
        // Held until after the undo, the applied picture's preparation ends after it.
        std::optional<BusyPool> busy;
        if (c.undoBeforeReady) busy.emplace(appkit::backgroundPool());
        apply();
        if (!c.undoBeforeReady) {
            ASSERT_TRUE(settled());
            shownPixels(view);
            if (c.redo) {
                reduced = view.reducedCopy();
                ASSERT_FALSE(reduced.isNull());
            }
        }
        const graphics::ImagePtr applied = editor.image();
        if (!busy) editor.undoPictures().waitForWrites();
        if (c.budget == 0) EXPECT_GE(editor.undoPictures().picturesInFiles(), 1u);
        editor.buttonUndoClick();
        busy.reset();
        if (c.redo) {
            ASSERT_TRUE(settled());
            endPass();
            editor.undoPictures().waitForWrites();
            editor.buttonRedoClick();
        }
        const graphics::ImagePtr expected = c.redo ? applied : opened;
        EXPECT_EQ(imageBytes(editor.image()), imageBytes(expected));
        EXPECT_EQ(imageBytes(view.image()), imageBytes(expected));
        EXPECT_TRUE(view.isPreparingImage());
        const QImage shownAtOnce = shownPixels(view);
        ASSERT_TRUE(settled());
        // What the screen draws the applied picture from, now that it is shown.
        if (c.undoBeforeReady) reduced = view.reducedCopy();
        EXPECT_EQ(shownAtOnce, reduced.convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(shownPixels(view),
                  ImageAdditional::toQImage(expected).convertToFormat(QImage::Format_RGB32));
        endPass();
    }
}

// Undos and redos in quick succession, each before the last one's picture is ready: the view ends
// on the last one's picture, and the strip on its thumbnails, the same as before the run.
TEST_F(UndoHistory, AQuickRunOfUndosAndRedosEndsOnTheRightPictureAndThumbnails) {
    auto& manager = PostProcessesManager::sharedPostProcessesManager();
    const auto thumbnailsDone = [&] {
        return manager.stackEffects().empty() && !manager.hasSupersededRun() &&
               manager.runState() != RenderRunState::State::Thumbnail &&
               !editor.imageView()->isPreparingImage();
    };
    const auto deterministic = [](PostProcess& look) {
        const LookClass* c = LookRegistry::find(look.class_name());
        return c && c->randomTypes.empty() && (c->flags & kLookDeterministic);
    };
    openPhoto(gradientPhoto(2400, 1600));
    for (const char* name : {"Cool Blue", "Old TV", "Cool Blue"}) {
        chooseLook(name);
        apply();
    }
    ASSERT_TRUE(runEventLoopUntil(thumbnailsDone, 60));
    const std::vector<uint8_t> last = imageBytes(editor.image());
    std::map<PostProcess*, std::vector<uint8_t>> thumbnails;
    for (const auto& look : manager.nonFrameProcesses())
        if (look->previewImage() && !look->has_custom_preview_file() && deterministic(*look))
            thumbnails[look] = imageBytes(look->previewImage());
    ASSERT_FALSE(thumbnails.empty());

    for (int i = 0; i < 3; ++i) {
        editor.buttonUndoClick();
        endPass();
    }
    for (int i = 0; i < 3; ++i) {
        editor.buttonRedoClick();
        endPass();
    }
    ASSERT_TRUE(runEventLoopUntil(thumbnailsDone, 60));
    EXPECT_FALSE(manager.thumbnailsHeld());
    EXPECT_EQ(imageBytes(editor.image()), last);
    EXPECT_EQ(editor.imageView()->image(), editor.image());
    EXPECT_EQ(shownPixels(*editor.imageView()),
              ImageAdditional::toQImage(editor.image()).convertToFormat(QImage::Format_RGB32));
    for (const auto& [look, bytes] : thumbnails) {
        SCOPED_TRACE(look->get_name());
        ASSERT_NE(look->previewImage(), nullptr);
        EXPECT_EQ(imageBytes(look->previewImage()), bytes);
    }
}

// The adjustments' apply leaves the way back to the values it was made with, a step that writes
// into the adjustments tool's own effect: that step goes with the editor as well.
TEST_F(UndoHistory, ClosingTheEditorTakesTheAppliedAdjustmentsStepWithIt) {
    editor.buttonAdjustClick();
    endPass();
    SuperFilterToolbarViewController* panel = editor.superFilterToolbarController();
    ASSERT_NE(panel, nullptr);
    KXSlider* exposure = panel->slider(SuperFilterToolbarViewController::kExposureSlider);
    exposure->setDoubleValue(exposure->maxValue());
    panel->sliderValueChanged(SuperFilterToolbarViewController::kExposureSlider);
    const graphics::ImagePtr before = editor.image();
    editor.applyButtonDidClick(panel);
    ASSERT_TRUE(
        runEventLoopUntil([&] { return editor.image() != before && !editor.progressViewController(); }, 20));
    endPass();
    ASSERT_TRUE(undo.canUndo());

    owned.reset();
    EXPECT_FALSE(undo.canUndo());
    while (undo.canUndo())
        undo.undo();
}

TEST_F(UndoHistory, UndoingAnApplyGivesBackTheSlidersItWasAppliedWith) {
    PostProcess* oldTv = chooseInBrowser("Old TV");
    ASSERT_NE(oldTv, nullptr);
    PostProcessParameter* amount = oldTv->param_1();
    ASSERT_NE(amount, nullptr);
    FilterToolbarViewController* toolbar = editor.filterToolbarController();
    ASSERT_NE(toolbar, nullptr);
    const double chosen =
        amount->max_value() != amount->default_value() ? amount->max_value() : amount->min_value();
    toolbar->firstSlider()->setDoubleValue(chosen);
    toolbar->firstSliderValueChanged();
    ASSERT_EQ(amount->value(), chosen);
    const graphics::ImagePtr opened = editor.image();
    apply();
    EXPECT_EQ(amount->value(), amount->default_value()); // an apply starts the look afresh

    editor.buttonUndoClick();
    endPass();
    EXPECT_EQ(editor.image(), opened);
    EXPECT_EQ(amount->value(), chosen);
    // The look is chosen again, its slider where the user left it.
    EXPECT_EQ(editor.tool(), RivorezIduvivViewController::kParameters);
    ASSERT_NE(editor.filterToolbarController(), nullptr);
    EXPECT_EQ(editor.filterToolbarController()->param1(), amount);
    EXPECT_EQ(editor.filterToolbarController()->firstSlider()->doubleValue(), chosen);
}

} // namespace
