// The document apart from any window: picture changes and their undo, the change count and the
// frame state's undo, as the editor drives them.
#include "editor/document/EditorDocument.h"

#include "editor/UndoPictures.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UndoManager.h"
#include "support/SolidPicture.h"
#include "support/StubFrame.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <map>
#include <string>
#include <vector>

namespace {

// The editor's side of a picture change, as the controller does it: register, then store.
struct DocumentHost {
    // Both callbacks that tests read back are wired in the constructor, and every test builds the
    // document through this host so the callbacks match what the editor does.
    foundation::UndoManager undo;
    UndoPictures pictures;
    // Declared after undo and pictures so both exist when the document is built from them, since
    // members are constructed in declaration order.
    EditorDocument document{&undo, pictures};
    // Every value handed to editedDidChange, in order; tests read the last one as the document's
    // current edited state.
    std::vector<bool> editedStates;
    // Counters of frameDidChange and unframedImageReplayed calls, so a test can see that an undo
    // or redo reached the editor's side.
    int frameChanges = 0;
    int unframedReplays = 0;

    DocumentHost() {
        // Undo and redo hand the earlier picture back through restoreImage; sending it through
        // change registers the reverse step in turn, which is what lets a redo follow an undo.
        document.restoreImage = [this](graphics::ImagePtr image, const QImage&, bool animated) {
            change(image, animated);
        };
        document.editedDidChange = [this](bool edited) { editedStates.push_back(edited); };
        document.frameDidChange = [this] { ++frameChanges; };
        document.unframedImageReplayed = [this] { ++unframedReplays; };
    }
    // Registering comes first, while the document still holds the picture being replaced, so the
    // registered step can bring that picture back; setImage then stores the new one.
    void change(graphics::ImagePtr image, bool animated = true) {
        document.registerImageChange(animated);
        document.setImage(std::move(image));
    }
    // Each scripted action ends with one pass, so actions fall into separate undo steps; calls
    // made before the same pass join one step.
    static void endPass() { foundation::RunLoop::runOnce(); }
};

TEST(EditorDocument, OpeningRegistersNothingAndIsClean) {
    DocumentHost host;
    const graphics::ImagePtr photo = solidPicture(Qt::red);
    // The first picture has nothing to go back to.
    EXPECT_FALSE(host.document.registerImageChange(false));
    host.document.setImage(photo);
    host.document.setOriginalImage(photo);
    DocumentHost::endPass();
    EXPECT_FALSE(host.undo.canUndo());
    EXPECT_EQ(host.document.image(), photo);
    EXPECT_EQ(host.document.originalImage(), photo);
    EXPECT_FALSE(host.document.isEdited());
    // With no frame hidden, savedImageWithoutFrame reports the current picture itself.
    EXPECT_EQ(host.document.savedImageWithoutFrame(), photo);
}

// Each row: a script of changes (c), undos (u) and redos (r), one pass each; the picture shown
// after it (index of the pictures made, 0 the opened one) and the change count.
TEST(EditorDocument, UndoAndRedoOfPictureChangesKeepTheCount) {
    struct Case {
        const char* script;
        int shown;
        int count;
    };
    // For "cuc", picture 1 is undone back to 0 with count 0, then a new change shows picture 2
    // with count 1. "ccuuuu" and "crrr" show undo and redo past the end of the stack changing
    // nothing: the count stays at 0 and at 1.
    const Case cases[] = {
        {"c", 1, 1},     {"cc", 2, 2},     {"cu", 0, 0},  {"ccu", 1, 1},  {"cur", 1, 1},    {"ccuu", 0, 0},
        {"ccuur", 1, 1}, {"ccuurr", 2, 2}, {"cuc", 2, 1}, {"cucu", 0, 0}, {"ccuuuu", 0, 0}, {"crrr", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        DocumentHost host;
        // Picture 0 is set without registering, like an opened photo, so it is the floor that undo
        // reaches.
        std::vector<graphics::ImagePtr> made{solidPicture(Qt::black)};
        host.document.setImage(made[0]);
        for (const char* s = c.script; *s; ++s) {
            if (*s == 'c') {
                // Each new picture gets its own red level, 20 times its index, so picture 1 is red
                // 20 and picture 2 red 40.
                made.push_back(solidPicture(QColor(int(made.size()) * 20, 0, 0)));
                host.change(made.back());
            } else if (*s == 'u') {
                host.undo.undo();
            } else {
                host.undo.redo();
            }
            DocumentHost::endPass();
        }
        ASSERT_LT(size_t(c.shown), made.size());
        EXPECT_EQ(host.document.image(), made[size_t(c.shown)]);
        EXPECT_EQ(host.document.changeCount(), c.count);
        EXPECT_EQ(host.document.isEdited(), c.count != 0);
        ASSERT_FALSE(host.editedStates.empty());
        EXPECT_EQ(host.editedStates.back(), c.count != 0);
    }
}

TEST(EditorDocument, SavingCleansAndUndoPastTheSaveMarksAgain) {
    DocumentHost host;
    host.document.setImage(solidPicture(Qt::black));
    host.change(solidPicture(Qt::white));
    DocumentHost::endPass();
    // Marks the current state as saved; the count is measured from here, so undoing the one change
    // gives -1, not 0.
    host.document.setEdited(false); // saved
    EXPECT_FALSE(host.document.isEdited());
    host.undo.undo();
    DocumentHost::endPass();
    EXPECT_TRUE(host.document.isEdited());
    EXPECT_EQ(host.document.changeCount(), -1);
    host.undo.redo();
    DocumentHost::endPass();
    EXPECT_FALSE(host.document.isEdited());
    // Marked edited by hand keeps a count that already says so.
    host.undo.undo();
    DocumentHost::endPass();
    // Marking edited while the count is already -1 leaves it there; from a clean count, after
    // setEdited(false), marking edited sets it to 1.
    host.document.setEdited(true);
    EXPECT_EQ(host.document.changeCount(), -1);
    host.document.setEdited(false);
    host.document.setEdited(true);
    EXPECT_EQ(host.document.changeCount(), 1);
}

TEST(EditorDocument, RestoringPassesTheAnimationOfTheChange) {
    DocumentHost host;
    std::vector<bool> animations;
    host.document.restoreImage = [&](graphics::ImagePtr image, const QImage&, bool animated) {
        animations.push_back(animated);
        host.change(image, animated);
    };
    host.document.setImage(solidPicture(Qt::black));
    // Registered without animation; host.change re-registers with the flag it is given, so the
    // undo and its redo both pass false to restoreImage.
    host.change(solidPicture(Qt::white), false);
    DocumentHost::endPass();
    host.undo.undo();
    host.undo.redo();
    EXPECT_EQ(animations, (std::vector<bool>{false, false}));
}

// The reduced copy the screen gives of the picture a change replaces comes back with that picture,
// by undo and, for the picture the undo replaced, by redo; a picture without one comes back alone.
TEST(EditorDocument, RestoringGivesBackTheReducedCopyKeptWithThePicture) {
    DocumentHost host;
    const graphics::ImagePtr black = solidPicture(Qt::black), white = solidPicture(Qt::white);
    const auto copyOf = [](QRgb colour) {
        QImage copy(4, 2, QImage::Format_RGB32);
        copy.fill(colour);
        return copy;
    };
    // Keyed by the picture's address, as reducedCopyOf receives it; black has a copy from the
    // start.
    std::map<const graphics::Image*, QImage> shown{{black.get(), copyOf(qRgb(1, 2, 3))}};
    host.document.reducedCopyOf = [&](const graphics::ImagePtr& image) {
        const auto it = shown.find(image.get());
        return it == shown.end() ? QImage() : it->second;
    };
    std::vector<std::pair<graphics::ImagePtr, QImage>> restored;
    host.document.restoreImage = [&](graphics::ImagePtr image, const QImage& reduced, bool animated) {
        restored.emplace_back(image, reduced);
        host.change(image, animated);
    };
    host.document.setImage(black);
    host.change(white);
    DocumentHost::endPass();
    // White gets its copy only after its change, just before the undo replaces it. The redo still
    // receives this copy, so the copy is taken no earlier than the undo.
    shown[white.get()] = copyOf(qRgb(4, 5, 6));
    host.undo.undo();
    host.undo.redo();
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_EQ(restored[0].first, black);
    EXPECT_EQ(restored[0].second, copyOf(qRgb(1, 2, 3)));
    EXPECT_EQ(restored[1].first, white);
    EXPECT_EQ(restored[1].second, copyOf(qRgb(4, 5, 6)));

    // With no reducedCopyOf at all, the restored picture comes with a null QImage.
    host.document.reducedCopyOf = nullptr;
    const graphics::ImagePtr grey = solidPicture(Qt::gray);
    host.document.setImage(grey);
    host.change(black);
    DocumentHost::endPass();
    host.undo.undo();
    ASSERT_EQ(restored.size(), 3u);
    EXPECT_EQ(restored[2].first, grey);
    EXPECT_TRUE(restored[2].second.isNull());
}

// Hiding a frame as the editor does: one group of the picture and the four frame values; undo
// puts every one back and tells the editor, redo takes them again.
TEST(EditorDocument, FrameStateIsOneUndoStepWithThePicture) {
    DocumentHost host;
    BorderFrame border;
    PostProcess* const frame = &border;
    const graphics::ImagePtr unframed = solidPicture(Qt::black);
    const graphics::ImagePtr framed = solidPicture(Qt::white);
    host.document.setImage(framed);
    host.document.setSavedImageWithoutFrame(unframed);
    host.document.setCurrentFrameEffect(frame);
    host.document.setFrameParametr(0.4);
    DocumentHost::endPass();
    // Clears the setup steps, so the later canUndo check sees only the hide-frame group.
    host.undo.removeAllActions();
    ASSERT_TRUE(host.document.keepsImageWithoutFrame());
    EXPECT_EQ(host.document.savedImageWithoutFrame(), unframed);

    host.undo.setActionName("Hide frame");
    // The picture change and the five frame setters that follow run before the next pass, so they
    // form one group under the action name.
    host.change(host.document.savedImageWithoutFrame());
    host.document.setSavedImageWithoutFrame(nullptr);
    host.document.setSavedFrameEffect(frame);
    host.document.setSavedFrameParametr(0.4);
    host.document.setCurrentFrameEffect(nullptr);
    host.document.setFrameParametr(0);
    DocumentHost::endPass();
    EXPECT_EQ(host.undo.undoActionName(), "Hide frame");
    EXPECT_EQ(host.document.image(), unframed);
    EXPECT_FALSE(host.document.keepsImageWithoutFrame());
    // Nothing is kept any more, so savedImageWithoutFrame falls back to the current picture, which
    // is now the unframed one.
    EXPECT_EQ(host.document.savedImageWithoutFrame(), unframed);
    EXPECT_EQ(host.document.savedFrameEffect(), frame);

    const int framesBefore = host.frameChanges;
    host.undo.undo();
    DocumentHost::endPass();
    EXPECT_EQ(host.document.image(), framed);
    EXPECT_EQ(host.document.savedImageWithoutFrame(), unframed);
    EXPECT_EQ(host.document.currentFrameEffect(), frame);
    EXPECT_DOUBLE_EQ(host.document.frameParametr(), 0.4);
    EXPECT_EQ(host.document.savedFrameEffect(), nullptr);
    EXPECT_DOUBLE_EQ(host.document.savedFrameParametr(), 0);
    EXPECT_GT(host.frameChanges, framesBefore);
    // Fires once per replay: once for this undo and once more on the redo.
    EXPECT_EQ(host.unframedReplays, 1);
    EXPECT_FALSE(host.undo.canUndo());

    host.undo.redo();
    DocumentHost::endPass();
    EXPECT_EQ(host.document.image(), unframed);
    EXPECT_EQ(host.document.currentFrameEffect(), nullptr);
    EXPECT_EQ(host.document.savedFrameEffect(), frame);
    EXPECT_DOUBLE_EQ(host.document.savedFrameParametr(), 0.4);
    EXPECT_EQ(host.unframedReplays, 2);
}

TEST(EditorDocument, ANewPhotoForgetsTheHiddenFrameWithoutAStep) {
    DocumentHost host;
    BorderFrame border;
    PostProcess* const frame = &border;
    host.document.setSavedFrameEffect(frame);
    host.document.setSavedFrameParametr(0.3);
    host.document.setFrameParametr(0.2);
    DocumentHost::endPass();
    // Cleared first, so the canUndo check below sees only what forgetHiddenFrame registers.
    host.undo.removeAllActions();
    host.document.forgetHiddenFrame();
    DocumentHost::endPass();
    EXPECT_EQ(host.document.savedFrameEffect(), nullptr);
    EXPECT_DOUBLE_EQ(host.document.savedFrameParametr(), 0);
    EXPECT_DOUBLE_EQ(host.document.frameParametr(), 0);
    EXPECT_FALSE(host.undo.canUndo());
}

TEST(EditorDocument, WithoutAnUndoManagerChangesAreStillCounted) {
    UndoPictures pictures;
    EditorDocument document(nullptr, pictures);
    document.setImage(solidPicture(Qt::black));
    // With a null undo manager, registerImageChange still reports true and the change is counted;
    // frame setters run without a manager and nothing is replaying.
    EXPECT_TRUE(document.registerImageChange(true));
    document.setImage(solidPicture(Qt::white));
    EXPECT_EQ(document.changeCount(), 1);
    document.setCurrentFrameEffect(nullptr);
    EXPECT_FALSE(document.isReplaying());
}

TEST(EditorDocument, GoingRemovesItsUndoSteps) {
    foundation::UndoManager undo;
    UndoPictures pictures;
    {
        EditorDocument document(&undo, pictures);
        document.setImage(solidPicture(Qt::black));
        document.registerImageChange(true);
        document.setImage(solidPicture(Qt::white));
        foundation::RunLoop::runOnce();
        ASSERT_TRUE(undo.canUndo());
    }
    // The document ended with the block while the manager lives on; the manager has nothing left
    // to undo, so the document's steps went with it.
    EXPECT_FALSE(undo.canUndo());
}

} // namespace
