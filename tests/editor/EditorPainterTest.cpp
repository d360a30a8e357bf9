/*
 * Tests painter mode of the editor against a 96 x 64 photo. The fixture builds the editor on its
 * own undo manager and opens the photo. `chooseLook` picks the "Cool Blue" look and waits for its
 * preview. `enterPainter` clicks the paint button and waits for the canvas, since the canvas is
 * built only after the click returns. Tests then switch tools, apply, cancel, undo and redo, and
 * check the shared `PostProcessesManager` mask, the canvas state and the buttons. Most steps are
 * followed by `endPass` before anything is checked.
 */
#include "editor/RivorezIduvivViewController.h"

#include "controls/ImageAdditional.h"
#include "controls/KXButton.h"
#include "controls/KXScroller.h"
#include "controls/ViewAlpha.h"
#include "editor/EditorDeferredCalls.h"
#include "editor/FilterToolbarViewController.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessParameter.h"
#include "engine/PostProcessesManager.h"
#include "imageview/CIMicroPaintView.h"
#include "imageview/DrawingToolbarController.h"
#include "imageview/KXImageView.h"
#include "platform/appkit/DeferredCall.h"
#include "platform/appkit/MainQueuePump.h"
#include "platform/coreimage/Context.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UndoManager.h"
#include "support/EditorWindow.h"
#include "support/EventLoop.h"
#include "support/UiApplication.h"

#include <QImage>
#include <QMainWindow>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using Editor = RivorezIduvivViewController;
// Masks are made at the photo's size, so a mask pixel and a photo pixel share coordinates, e.g.
// (48, 32) in both.
constexpr int kWidth = 96, kHeight = 64;
// Used both to wrap a mask's bytes and to read one pixel back in `maskAt`, so the byte order
// written and read agree.
const graphics::PixelFormat kRGBA8{
    8, {graphics::Channel::R, graphics::Channel::G, graphics::Channel::B, graphics::Channel::A}, true};

// Red falls with x (200 to 105), green rises with y (120 to 183) and blue rises with x (60 to
// 155). No channel reaches 0 or 255, so a look that shifts colours shows in `channelDistance`.
graphics::ImagePtr painterPhoto() {
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image.setPixel(x, y, qRgb(200 - x, 120 + y, 60 + x));
    return ImageAdditional::fromQImage(image);
}

// An opaque grey mask of the photo's size: white inside the rectangle (y-up), black elsewhere.
coreimage::ImagePtr maskWithWhite(QRect whiteYUp) {
    // Qt's RGBA8888 formats store bytes R, G, B, A on any platform, matching `kRGBA8`, so the copy
    // below needs no conversion.
    QImage q(kWidth, kHeight, QImage::Format_RGBA8888_Premultiplied);
    q.fill(Qt::black);
    // `QRect::bottom` and `right` are inclusive (top + height - 1). For `kSquare` that is rows
    // 16..47 and columns 32..63. Row y-up 16 is written to Qt row 47.
    for (int y = whiteYUp.top(); y <= whiteYUp.bottom(); ++y)
        for (int x = whiteYUp.left(); x <= whiteYUp.right(); ++x)
            q.setPixelColor(x, kHeight - 1 - y, Qt::white);
    // The stride passed is Qt's `bytesPerLine`, so any row padding Qt adds is skipped rather than
    // read as pixels.
    return coreimage::Image::imageWithCGImage(
        graphics::Image::copy(q.constBits(), kWidth, kHeight, size_t(q.bytesPerLine()), kRGBA8));
}

// One grey level of a mask at (x, y), y-up.
int maskAt(const coreimage::ImagePtr& mask, int x, int y) {
    // Renders a 1 x 1 rectangle at (x, y) into one RGBA pixel. For a grey mask the red byte is the
    // grey level, e.g. 255 inside a white square and 0 outside.
    uint8_t p[4] = {};
    EXPECT_TRUE(coreimage::Context().render(mask, p, 4, graphics::Rect(x, y, 1, 1), kRGBA8));
    return p[0];
}

// Largest absolute difference over red, green and blue, with alpha ignored. For example (100, 50,
// 20) against (104, 50, 10) gives 10.
int channelDistance(QColor a, QColor b) {
    return std::max(
        {std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// Lies wholly inside the 96 x 64 photo. Its centre (48, 32) is inside the square, while (5, 5) and
// (20, 32) are outside it.
const QRect kSquare(32, 16, 32, 32);

// Members are built in declaration order and destroyed in reverse. `undo` therefore exists before
// `editor` is built and outlives it.
struct Painter : ::testing::Test {
    QApplication& app = uiApplication();
    appkit::MainQueuePump mainQueue;
    foundation::UndoManager undo;
    Editor editor{&undo};
    PostProcessesManager& manager = PostProcessesManager::sharedPostProcessesManager();
    // May be null if no look has that name; `chooseLook` asserts before using it.
    PostProcess* look = manager.postProcessWithName("Cool Blue");

    Painter() {
        editor.window()->resize(1200, 800);
        editor.window()->show();
        editor.openNewImage(painterPhoto(), "Photo");
        endPass();
    }
    // The manager is shared by every test, so its mask is cleared here. Otherwise one test's mask
    // would carry into the next.
    ~Painter() override { manager.setMask(nullptr); }

    void chooseLook() {
        ASSERT_NE(look, nullptr);
        editor.selectPostProcess(look);
        endPass();
        // Selecting a look does not produce its preview at once; the test waits until the image
        // view has one.
        ASSERT_TRUE(runEventLoopUntil([&] { return editor.imageView()->previewImage() != nullptr; }, 20));
    }
    // Painter mode with its canvas built.
    void enterPainter() {
        editor.buttonPaintClick();
        ASSERT_EQ(editor.tool(), Editor::kPainter);
        // The canvas appears only after the full-size render that follows the click, so the test
        // waits for it.
        ASSERT_TRUE(runEventLoopUntil([&] { return editor.painterView() != nullptr; }, 20));
        endPass();
    }
};

TEST_F(Painter, EnteringRendersTheLookAtFullSizeThenBuildsTheCanvasOverThePhoto) {
    chooseLook();
    editor.buttonPaintClick();
    EXPECT_EQ(editor.tool(), Editor::kPainter);
    // Right after the click the tool is already the painter, but the canvas is still being built.
    EXPECT_TRUE(editor.enteringPainter());
    ASSERT_NE(editor.drawingToolbar(), nullptr);
    for (KXButton* b :
         {editor.fxToolButton(), editor.cropToolButton(), editor.rotateToolButton(), editor.adjustButton()})
        EXPECT_FALSE(b->isEnabled());
    // The image view leaves room on its right for the drawing toolbar.
    EXPECT_DOUBLE_EQ(editor.imageView()->rightMargin(), DrawingToolbarController::kWidth);
    EXPECT_EQ(editor.selectedPostProcess(), look); // the choice and its preview stay

    ASSERT_TRUE(runEventLoopUntil([&] { return editor.painterView() != nullptr; }, 20));
    EXPECT_FALSE(editor.enteringPainter());
    // Once the canvas exists, looks are generated with the mask taken into account.
    EXPECT_FALSE(manager.generateWithoutMask());
    ASSERT_NE(editor.painterFrontImageForCanvas(), nullptr);
    EXPECT_EQ(editor.painterFrontImageForCanvas()->width(), kWidth);
    ASSERT_NE(editor.hScroller(), nullptr);
    ASSERT_NE(editor.vScroller(), nullptr);
    // Both scrollers are 18 pixels thick, the height of the horizontal one and the width of the
    // vertical one.
    EXPECT_EQ(editor.hScroller()->height(), 18);
    EXPECT_EQ(editor.vScroller()->width(), 18);
    EXPECT_TRUE(editor.imageView()->isDisabled());
    // The photo's view fades to fully transparent under the canvas.
    ASSERT_TRUE(runEventLoopUntil([&] { return ViewAlpha::alpha(editor.imageView()) == 0; }, 2));
    const QWidget* content = editor.contentView();
    EXPECT_TRUE(runEventLoopUntil(
        [&] { return editor.drawingToolbar()->x() == content->width() - DrawingToolbarController::kWidth; },
        2));
    // The toolbar slides in to the right edge of the content and sits 42 pixels down, filling the
    // rest of the height.
    EXPECT_EQ(editor.drawingToolbar()->y(), 42);
    EXPECT_EQ(editor.drawingToolbar()->height(), content->height() - 42);

    // A stroke across the canvas paints the mask.
    CIMicroPaintView* canvas = editor.painterView();
    const double w = canvas->width(), h = canvas->height();
    canvas->mouseDown(graphics::Point{w * 0.2, h * 0.5}, 1);
    canvas->mouseDragged(graphics::Point{w * 0.8, h * 0.5}, 1);
    canvas->mouseUp();
    EXPECT_FALSE(canvas->isMaskCleared());
    EXPECT_NE(canvas->originalSizeMask(), nullptr);
}

// The photo fades out a moment after the canvas is built; a painter left before that leaves the
// photo shown, not hidden behind nothing.
TEST_F(Painter, LeftBeforeThePhotoFadesOutThePhotoStaysShown) {
    chooseLook();
    editor.buttonPaintClick();
    ASSERT_TRUE(runEventLoopUntil([&] { return editor.painterView() != nullptr; }, 20));
    editor.setTool(Editor::kParameters);
    // Leaving the painter drops the deferred hide of the photo's view, which is keyed by the
    // painter session's address. Without this, the photo would vanish after the painter had gone.
    EXPECT_EQ(appkit::DeferredCall::pendingCount(static_cast<const void*>(&editor.painterSession()),
                                                 EditorDeferredCalls::kHideImageView),
              0);
    ASSERT_TRUE(runEventLoopUntil([&] { return editor.painterView() == nullptr; }, 10));
    endPass();
    EXPECT_EQ(ViewAlpha::alpha(editor.imageView()), 1);
}

TEST_F(Painter, ParametersToPainterAndBackKeepTheLookItsValuesAndTheMask) {
    chooseLook();
    PostProcessParameter* first = look->param_1();
    ASSERT_NE(first, nullptr);
    // A third of min plus max, e.g. 0.333 for a 0..1 range; the value is checked to survive the
    // trip through the painter.
    const double tuned = (first->min_value() + first->max_value()) / 3;
    first->setValue(tuned);
    const coreimage::ImagePtr mask = manager.mask();
    enterPainter();
    editor.setTool(Editor::kParameters);
    endPass();
    EXPECT_EQ(editor.selectedPostProcess(), look);
    EXPECT_DOUBLE_EQ(first->value(), tuned);
    ASSERT_NE(editor.filterToolbarController(), nullptr);
    EXPECT_EQ(editor.filterToolbarController()->param1(), first);
    EXPECT_EQ(manager.mask(), mask);
    for (KXButton* b :
         {editor.fxToolButton(), editor.cropToolButton(), editor.rotateToolButton(), editor.adjustButton()})
        EXPECT_TRUE(b->isEnabled());
    // The painter goes, then the photo's view fades back in.
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return editor.painterView() == nullptr && ViewAlpha::alpha(editor.imageView()) == 1; }, 10));
    EXPECT_FALSE(editor.imageView()->isDisabled());
    EXPECT_EQ(ViewAlpha::alpha(editor.imageView()), 1);
}

TEST_F(Painter, ApplyingAPaintedSquareKeepsTheLookInsideItOnly) {
    chooseLook();
    enterPainter();
    editor.applyMask(maskWithWhite(kSquare));
    endPass();
    editor.applyButtonDidClick(editor.drawingToolbar());
    endPass();
    EXPECT_EQ(editor.tool(), Editor::kParameters);
    EXPECT_EQ(editor.selectedPostProcess(), look);
    ASSERT_NE(manager.mask(), nullptr);
    // The applied mask is white at the square's centre and black in a corner outside it.
    EXPECT_EQ(maskAt(manager.mask(), 48, 32), 255);
    EXPECT_EQ(maskAt(manager.mask(), 5, 5), 0);
    EXPECT_TRUE(editor.showingMask());
    ASSERT_TRUE(runEventLoopUntil([&] { return editor.painterView() == nullptr; }, 2));
    ASSERT_TRUE(runEventLoopUntil([&] { return editor.imageView()->previewImage() != nullptr; }, 20));

    const graphics::ImagePtr before = editor.image();
    ASSERT_NE(editor.filterToolbarController(), nullptr);
    editor.applyButtonDidClick(editor.filterToolbarController());
    ASSERT_TRUE(runEventLoopUntil([&] { return editor.image() != before; }, 20));
    const QImage plain = ImageAdditional::toQImage(before),
                 looked = ImageAdditional::toQImage(editor.image());
    ASSERT_EQ(looked.size(), plain.size());
    // Qt rows run down: the square's rows 16-47 are the same either way up.
    EXPECT_GT(channelDistance(looked.pixelColor(48, 32), plain.pixelColor(48, 32)), 8);
    // Points left of the square, right of it at column 90, and in its middle row just left of
    // column 32. They may move by at most 2, while the inside must move by more than 8.
    for (QPoint outside : {QPoint(5, 5), QPoint(90, 60), QPoint(20, 32)})
        EXPECT_LE(channelDistance(looked.pixelColor(outside), plain.pixelColor(outside)), 2) << outside.x();
    endPass();

    const graphics::ImagePtr masked = editor.image();
    // Undo returns the image from before the masked apply, and redo brings back the exact same
    // image object.
    undo.undo();
    endPass();
    EXPECT_EQ(editor.image(), before);
    undo.redo();
    endPass();
    EXPECT_EQ(editor.image(), masked);
}

TEST_F(Painter, UndoOfApplyReturnsToThePainterAndRedoRestoresThePaintedMask) {
    chooseLook();
    enterPainter();
    editor.applyMask(maskWithWhite(kSquare));
    endPass();
    editor.applyButtonDidClick(editor.drawingToolbar());
    endPass();
    const coreimage::ImagePtr painted = manager.mask();
    ASSERT_NE(painted, nullptr);

    // Redo before the canvas is back: the painted mask returns, never nothing.
    undo.undo();
    // Undoing the apply re-enters the painter; the mask is null until the canvas is rebuilt.
    EXPECT_EQ(editor.tool(), Editor::kPainter);
    EXPECT_TRUE(editor.enteringPainter());
    EXPECT_EQ(manager.mask(), nullptr);
    endPass();
    undo.redo();
    endPass();
    EXPECT_EQ(editor.tool(), Editor::kParameters);
    EXPECT_EQ(manager.mask(), painted);

    // Redo after the canvas was built from the older mask: still the painted one.
    undo.undo();
    endPass();
    ASSERT_TRUE(runEventLoopUntil([&] { return editor.painterView() != nullptr; }, 20));
    endPass();
    undo.redo();
    endPass();
    EXPECT_EQ(editor.tool(), Editor::kParameters);
    EXPECT_EQ(manager.mask(), painted);
}

TEST_F(Painter, APainterLeftAndEnteredAgainInOnePassStillBuildsItsCanvas) {
    chooseLook();
    enterPainter();
    editor.applyButtonDidClick(editor.drawingToolbar());
    endPass();
    undo.undo(); // back into the painter before the loop has cleared up the one just left
    endPass();
    ASSERT_EQ(editor.tool(), Editor::kPainter);
    ASSERT_TRUE(runEventLoopUntil([&] { return editor.painterView() != nullptr; }, 20));
    runEventLoopFor(0.1);
    EXPECT_NE(editor.painterView(), nullptr);
    EXPECT_EQ(editor.painterView()->parentWidget(), editor.contentView());
}

TEST_F(Painter, CancelRestoresTheMaskThePainterStartedWith) {
    // White over x 0..47 and black from column 48 on.
    const coreimage::ImagePtr start = maskWithWhite(QRect(0, 0, kWidth / 2, kHeight));
    manager.setMask(start);
    chooseLook();
    enterPainter();
    // The painter paints the opposite half, x 48..95.
    editor.applyMask(maskWithWhite(QRect(kWidth / 2, 0, kWidth / 2, kHeight)));
    endPass();
    editor.cancelButtonDidClick(editor.drawingToolbar());
    endPass();
    EXPECT_EQ(editor.tool(), Editor::kParameters);
    ASSERT_NE(manager.mask(), nullptr);
    // Column 10 is white again and column 80 is black again, so cancel restored the starting mask,
    // not the painted one.
    EXPECT_EQ(maskAt(manager.mask(), 10, 30), 255);
    EXPECT_EQ(maskAt(manager.mask(), 80, 30), 0);

    // The cancel is undone back into the painter.
    undo.undo();
    endPass();
    EXPECT_EQ(editor.tool(), Editor::kPainter);
}

TEST_F(Painter, UndoingTheDrawButtonLeavesTheMaskAsItWas) {
    const coreimage::ImagePtr start = maskWithWhite(QRect(0, 0, kWidth / 2, kHeight));
    manager.setMask(start);
    chooseLook();
    ASSERT_NE(editor.filterToolbarController(), nullptr);
    // The draw button on the filter toolbar is a second way into the painter, and it can be
    // undone.
    editor.drawButtonDidClick(editor.filterToolbarController());
    EXPECT_EQ(editor.tool(), Editor::kPainter);
    endPass();
    ASSERT_TRUE(runEventLoopUntil([&] { return editor.painterView() != nullptr; }, 20));
    endPass();

    undo.undo();
    endPass();
    EXPECT_EQ(editor.tool(), Editor::kParameters);
    ASSERT_NE(manager.mask(), nullptr);
    // After undo the starting left-half mask is unchanged.
    EXPECT_EQ(maskAt(manager.mask(), 10, 30), 255);
    EXPECT_EQ(maskAt(manager.mask(), 80, 30), 0);
}

TEST_F(Painter, AnotherBrushToolbarReachesNothing) {
    chooseLook();
    enterPainter();
    editor.applyMask(maskWithWhite(kSquare));
    endPass();
    CIMicroPaintView* canvas = editor.painterView();
    // A toolbar the editor did not create. Every call below must be ignored because the sender is
    // not the editor's own toolbar.
    DrawingToolbarController foreign;
    editor.clearMaskForDrawingToolbarController(&foreign);
    editor.invertMaskForDrawingToolbarController(&foreign);
    editor.showMask(&foreign, true);
    editor.eraseMask(&foreign, true);
    editor.moveImage(&foreign, true);
    editor.brushSizeDidChange(&foreign, 3);
    editor.applyMask(&foreign, nullptr);
    editor.applyButtonDidClick(&foreign);
    editor.cancelButtonDidClick(&foreign);
    EXPECT_EQ(editor.tool(), Editor::kPainter);
    EXPECT_FALSE(canvas->isMaskCleared());
    EXPECT_FALSE(canvas->isShowMask());
    EXPECT_FALSE(canvas->isEraseMask());
    EXPECT_FALSE(canvas->isMoveImage());
    EXPECT_NE(canvas->brushSize(), 3);
    // (10, 10) lies outside the square starting at column 32. It is still black, so the foreign
    // invert did not reach the canvas.
    EXPECT_EQ(maskAt(canvas->undoMask(), 10, 10), 0);
    // Only the editor's own toolbar gets a preview image; a foreign one gets null.
    EXPECT_EQ(editor.previewImageForDrawingToolbarController(&foreign, QSize(40, 40), 20, 50, 1), nullptr);
    EXPECT_NE(
        editor.previewImageForDrawingToolbarController(editor.drawingToolbar(), QSize(40, 40), 20, 50, 1),
        nullptr);

    // The editor's own toolbar does reach the canvas.
    editor.eraseMask(editor.drawingToolbar(), true);
    EXPECT_TRUE(canvas->isEraseMask());
    editor.clearMaskForDrawingToolbarController(editor.drawingToolbar());
    EXPECT_TRUE(canvas->isMaskCleared());
}

TEST_F(Painter, AMaskChosenBeforeTheCanvasExistsIsAppliedWhenItIsBuilt) {
    chooseLook();
    endPass();
    // A mask applied before a canvas exists is kept for later and adds no undo step, so `canUndo`
    // must be unchanged.
    const bool couldUndo = undo.canUndo();
    const coreimage::ImagePtr recent = maskWithWhite(kSquare);
    editor.applyMask(recent);
    endPass();
    EXPECT_EQ(editor.laterMaskApplying(), recent);
    EXPECT_EQ(undo.canUndo(), couldUndo);
    enterPainter();
    EXPECT_EQ(editor.laterMaskApplying(), nullptr);
    EXPECT_FALSE(editor.painterView()->isMaskCleared());
    // The canvas image may differ in size from the photo, so the square's centre is scaled by the
    // width ratio. For example, a 192-wide canvas image gives fx = 2 and the point (96, 64).
    const double fx = editor.painterView()->imageA()->extent().width() / kWidth;
    EXPECT_EQ(maskAt(editor.painterView()->undoMask(), int(48 * fx), int(32 * fx)), 255);
}

TEST_F(Painter, PaintButtonWithAPaintedCanvasAppliesTheDrawingAsOneStep) {
    chooseLook();
    enterPainter();
    editor.applyMask(maskWithWhite(kSquare));
    endPass();
    const graphics::ImagePtr before = editor.image();
    // With a painted canvas, the paint button leaves straight to the browser and applies the
    // drawing as a single undo step named "Apply Drawing".
    editor.buttonPaintClick();
    EXPECT_EQ(editor.tool(), Editor::kBrowser);
    ASSERT_NE(editor.image(), before);
    EXPECT_EQ(undo.undoActionName(), "Apply Drawing");
    endPass();
    undo.undo();
    endPass();
    EXPECT_EQ(editor.image(), before);
}

TEST_F(Painter, LeavingBeforeTheRenderEndsBuildsNoCanvasAndFreesTheApply) {
    chooseLook();
    editor.buttonPaintClick();
    ASSERT_TRUE(editor.enteringPainter());
    // Leaving while the full-size render is still running clears `enteringPainter` at once. No
    // canvas is built afterwards.
    editor.setTool(Editor::kParameters);
    EXPECT_FALSE(editor.enteringPainter());
    runEventLoopFor(0.3);
    EXPECT_EQ(editor.painterView(), nullptr);
    // The apply is not blocked by the dropped render.
    const graphics::ImagePtr before = editor.image();
    ASSERT_NE(editor.filterToolbarController(), nullptr);
    editor.applyButtonDidClick(editor.filterToolbarController());
    EXPECT_TRUE(runEventLoopUntil([&] { return editor.image() != before; }, 20));
}

TEST_F(Painter, HidingOrShowingTheMaskDropsThumbnailsAndPreviewsTheLookAgain) {
    chooseLook();
    PostProcess* other = manager.postProcessWithName("Aged");
    ASSERT_NE(other, nullptr);
    other->setPreviewImage(painterPhoto());
    editor.imageView()->setPreviewImage(nullptr, false);
    // The hide-mask setting is flipped and then put back at the end, since the manager is shared
    // with later tests.
    const bool hidden = manager.hideMask();
    manager.setHideMask(!hidden);
    EXPECT_EQ(other->previewImage(), nullptr);
    EXPECT_TRUE(runEventLoopUntil([&] { return editor.imageView()->previewImage() != nullptr; }, 20));
    manager.setHideMask(hidden);
}

TEST_F(Painter, TheMaskButtonFlipsWhetherPreviewsShowTheMask) {
    // Two clicks must return to the starting state whatever it was, so the test does not depend on
    // the default.
    const bool showing = editor.showingMask();
    editor.hideMaskButtonDidClick();
    EXPECT_NE(editor.showingMask(), showing);
    editor.hideMaskButtonDidClick();
    EXPECT_EQ(editor.showingMask(), showing);
}

} // namespace
