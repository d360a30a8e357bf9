/*
 * Tests for the editor's blocking apply, its window keys and its clipboard. The ApplyAndWait
 * fixture calls applyCurrentToolAndWait from a worker thread while the main thread keeps pumping
 * the event loop. GatedEffect holds each full-size run until the test opens its gate, so every
 * case can act while the caller is still blocked. Keys sends key events to the editor's window and
 * counts clicks on the compare buttons to tell real presses from held-key repeats. The clipboard
 * tests check ImagePasteboard's reading and lazy encoding, then copy and paste through the editor
 * itself.
 */
#include "editor/RivorezIduvivViewController.h"

#include "controls/ImageAdditional.h"
#include "controls/KXButton.h"
#include "controls/KXJRVSlider.h"
#include "editor/ApplySession.h"
#include "editor/FilterToolbarViewController.h"
#include "editor/ImagePasteboard.h"
#include "editor/browser/SelectPostProcessViewController.h"
#include "engine/CustomPreset.h"
#include "engine/PostProcessesManager.h"
#include "imageview/CIMicroPaintView.h"
#include "imageview/DrawingToolbarController.h"
#include "imageview/KXImageView.h"
#include "platform/appkit/MainQueuePump.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UndoManager.h"
#include "support/EditorWindow.h"
#include "support/EventLoop.h"
#include "support/SolidPicture.h"
#include "support/StubEffects.h"
#include "support/TemporaryDirectory.h"
#include "support/UiApplication.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using Result = ApplyWait::Result;

// Samples the middle pixel. The test pictures are solid, so one pixel stands for the whole colour;
// a 16×12 image is read at (8, 6).
QColor centre(const graphics::ImagePtr& image) {
    const QImage q = ImageAdditional::toQImage(image);
    return q.pixelColor(q.width() / 2, q.height() / 2);
}

// An effect whose full-size run paints the picture green once the test opens its gate; previews
// paint blue at once. A cancelled run stops waiting.
struct GatedEffect : StubWholeImageEffect {
    // These are atomics because the render thread reads them while the test thread sets them.
    // fullSizeStarted tells the test that a run has reached the gate, and fails turns the run's
    // result into nullptr.
    std::atomic<bool> open{false}, fullSizeStarted{false}, fails{false};
    std::string class_name() const override { return "GatedEffect"; }
    graphics::ImagePtr custom_process_function() override {
        // Previews return at once, so choosing the effect never blocks on the gate; only the
        // full-size run waits.
        if (m_preview_mode) return solidPicture(Qt::blue, m_img->width(), m_img->height());
        fullSizeStarted = true;
        // Polls every millisecond. The cancellation check lets a cancelled run leave the loop
        // instead of hanging until the gate opens.
        while (!open && !foundation::Thread::current().isCancelled())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Read only after the gate opens, so a case must set fails before open.
        if (fails) return nullptr;
        return solidPicture(Qt::green, m_img->width(), m_img->height());
    }
};

struct ApplyAndWait : ::testing::Test {
    QApplication& app = uiApplication();
    appkit::MainQueuePump mainQueue;
    // Members are destroyed in reverse order of declaration, so declaring this before undo and
    // editor is what makes it outlive them.
    GatedEffect effect; // outlives the editor, which may still name it to the engine
    foundation::UndoManager undo;
    RivorezIduvivViewController editor{&undo};
    graphics::ImagePtr opened = solidPicture(Qt::red);
    std::atomic<bool> returned{false};
    // Only meaningful once returned is true and the caller thread has been joined.
    Result result = Result::Failed;
    std::thread caller;

    ApplyAndWait() {
        // Replaced by a no-op, so any call the editor makes to this hook during the test has no
        // effect.
        editor.hooks().terminate = [](int) {};
        editor.openNewImage(opened, "Untitled");
    }
    // Opens the gate first. Otherwise a worker still blocked in the effect would never return, and
    // the join would block for good. It then pumps the loop until the caller returns, joins it,
    // and cancels any render still running in the shared manager.
    ~ApplyAndWait() override {
        effect.open = true;
        if (caller.joinable()) {
            runEventLoopUntil([&] { return returned.load(); }, 10.0);
            caller.join();
        }
        PostProcessesManager::sharedPostProcessesManager().cancelGeneratingImage();
    }
    void callFromWorker() {
        // result is written before returned is set. The main thread reads result only after join,
        // which orders the two threads.
        caller = std::thread([this] {
            result = editor.applyCurrentToolAndWait();
            returned = true;
        });
    }
    void chooseGatedEffect() {
        editor.selectPostProcess(&effect);
        // Waits for the immediate blue preview, so the parameters tool is open before any apply is
        // requested.
        ASSERT_TRUE(runEventLoopUntil([&] { return editor.imageView()->previewImage() != nullptr; }, 10.0));
    }
};

// What may happen while the caller waits, and how the wait must end.
struct WaitCase {
    const char* name;
    bool chooseEffect;
    // Called only when chooseEffect is true; for the first case it is nullptr, and calling it
    // would throw.
    std::function<void(ApplyAndWait&)> whileWaiting;
    Result expected;
    QColor finalCentre; // of the working image
    // Defaults to the browser, since a finished or cancelled apply returns there; the failed case
    // stays in the parameters tool.
    int32_t finalTool = RivorezIduvivViewController::kBrowser;
};

TEST_F(ApplyAndWait, EachEndOfTheApplyWakesTheCallerWithItsResult) {
    const WaitCase cases[] = {
        {"no tool open", false, nullptr, Result::NothingToApply, Qt::red},
        {"effect applied", true, [](ApplyAndWait& t) { t.effect.open = true; }, Result::Applied, Qt::green},
        {"a preview finishing first does not release the wait", true,
         [](ApplyAndWait& t) {
             auto& manager = PostProcessesManager::sharedPostProcessesManager();
             // A blue preview is handed to the editor while the full-size run waits at the gate.
             // The 50 ms pause then shows the caller was not woken by it.
             t.editor.finishPostProcess(manager, &t.effect, solidPicture(Qt::blue), nullptr, true);
             runEventLoopFor(0.05);
             EXPECT_FALSE(t.returned) << "woken by a preview";
             t.effect.open = true;
         },
         Result::Applied, Qt::green},
        {"sliders moved during the apply do not replace it", true,
         [](ApplyAndWait& t) {
             // Slider changes arrive mid-apply; the expected green result shows the running apply
             // was not replaced.
             t.editor.slidersDidChange(t.editor.filterToolbarController());
             t.effect.open = true;
         },
         Result::Applied, Qt::green},
        {"apply failed", true,
         [](ApplyAndWait& t) {
             // fails must be set before open. Otherwise the worker could pass the gate and paint
             // green before reading fails.
             t.effect.fails = true;
             t.effect.open = true;
         },
         Result::Failed, Qt::red, RivorezIduvivViewController::kParameters},
        {"cancelled by leaving the tool", true,
         [](ApplyAndWait& t) { t.editor.cancelButtonDidClick(t.editor.filterToolbarController()); },
         Result::Cancelled, Qt::red},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        ApplyAndWait& t = *this;
        // Each case starts with the gate closed, all flags cleared and a fresh red picture, so
        // nothing leaks from the case before.
        t.effect.open = false;
        t.effect.fails = false;
        t.effect.fullSizeStarted = false;
        t.returned = false;
        t.editor.openNewImage(t.opened, "Untitled");
        if (c.chooseEffect) t.chooseGatedEffect();
        t.callFromWorker();
        if (c.chooseEffect) {
            // With an effect chosen, the test waits until the full-size run is blocked at the
            // gate. It then allows 20 ms more to show the caller has not returned early.
            ASSERT_TRUE(runEventLoopUntil([&] { return t.effect.fullSizeStarted.load(); }, 10.0));
            runEventLoopFor(0.02);
            EXPECT_FALSE(t.returned) << "returned before the apply ended";
            c.whileWaiting(t);
        }
        ASSERT_TRUE(runEventLoopUntil([&] { return t.returned.load(); }, 10.0));
        // Joined before result is read, so the worker's write is visible here.
        t.caller.join();
        EXPECT_EQ(t.result, c.expected);
        // Red means the opened picture survived, green that the gated run was applied.
        EXPECT_EQ(centre(t.editor.image()), c.finalCentre);
        EXPECT_EQ(t.editor.tool(), c.finalTool);
    }
}

TEST_F(ApplyAndWait, TwoCallersWaitingForOneApplyAreBothWoken) {
    chooseGatedEffect();
    std::atomic<int> woken{0};
    std::thread first([&] {
        if (editor.applyCurrentToolAndWait() == Result::Applied) ++woken;
    });
    // The second caller starts only once the full-size run is under way, so both wait on the same
    // apply.
    ASSERT_TRUE(runEventLoopUntil([&] { return effect.fullSizeStarted.load(); }, 10.0));
    std::thread second([&] {
        if (editor.applyCurrentToolAndWait() == Result::Applied) ++woken;
    });
    // Opened before the second request reached the main thread, it would find nothing to wait for.
    ASSERT_TRUE(runEventLoopUntil([&] { return editor.applySession().waitingCallers() == 2; }, 10.0));
    // Both callers are registered; the extra 50 ms with the gate closed shows neither is woken
    // before the apply ends.
    runEventLoopFor(0.05);
    EXPECT_EQ(woken, 0);
    effect.open = true;
    // Only Applied results are counted, so 2 means both callers saw the one apply succeed.
    EXPECT_TRUE(runEventLoopUntil([&] { return woken == 2; }, 10.0));
    first.join();
    second.join();
}

TEST_F(ApplyAndWait, OnTheMainThreadItAppliesWithoutDeadlock) {
    chooseGatedEffect();
    // Opened before the call: on the main thread no one else could open the gate while the call
    // blocks.
    effect.open = true;
    EXPECT_EQ(editor.applyCurrentToolAndWait(), Result::Applied);
    EXPECT_EQ(centre(editor.image()), QColor(Qt::green));
    // After the apply the editor is back in the browser, so a second call has nothing left to
    // apply.
    EXPECT_EQ(editor.applyCurrentToolAndWait(), Result::NothingToApply);
}

TEST_F(ApplyAndWait, APresetAppliedWakesTheCaller) {
    EffectRecord record;
    record[CustomPresetEffectNameKey] = foundation::Value(std::string("Cool Blue"));
    auto preset = std::make_shared<CustomPreset>(std::vector<EffectRecord>{record}, "Cool");
    // Selecting the preset opens the filter toolbar, which the next assertion requires before the
    // worker asks to apply.
    editor.selectPreset(preset);
    ASSERT_NE(editor.filterToolbarController(), nullptr);
    callFromWorker();
    ASSERT_TRUE(runEventLoopUntil([&] { return returned.load(); }, 20.0));
    caller.join();
    EXPECT_EQ(result, Result::Applied);
    // Only inequality with the opened picture is checked, since the preset's colour is not fixed
    // here.
    EXPECT_NE(editor.image(), opened);
}

TEST(ApplyWaitTest, AnEditorClosedWhileACallerWaitsWakesItAsCancelled) {
    QApplication& app = uiApplication();
    (void)app;
    appkit::MainQueuePump mainQueue;
    GatedEffect effect;
    foundation::UndoManager undo;
    auto editor = std::make_unique<RivorezIduvivViewController>(&undo);
    editor->hooks().terminate = [](int) {};
    editor->openNewImage(solidPicture(Qt::red), "Untitled");
    editor->selectPostProcess(&effect);
    std::atomic<bool> returned{false};
    // Starts as Applied, so the Cancelled expectation cannot pass by default.
    Result result = Result::Applied;
    std::thread caller([&] {
        result = editor->applyCurrentToolAndWait();
        returned = true;
    });
    ASSERT_TRUE(runEventLoopUntil([&] { return effect.fullSizeStarted.load(); }, 10.0));
    // Destroying the editor on the main thread must wake the blocked caller within 5 s.
    editor.reset();
    EXPECT_TRUE(runEventLoopUntil([&] { return returned.load(); }, 5.0));
    // Opened afterwards, so a render still held at the gate can finish before the caller is
    // joined.
    effect.open = true;
    caller.join();
    EXPECT_EQ(result, Result::Cancelled);
}

TEST(ApplyWaitTest, OnlyTheFirstSignalCounts) {
    ApplyWait wait;
    EXPECT_FALSE(wait.isSignalled());
    // The second signal is ignored. wait returns the first result even though it is asked for
    // after both signals.
    wait.signal(Result::Cancelled);
    wait.signal(Result::Applied);
    EXPECT_EQ(wait.wait(), Result::Cancelled);
}

// ---- Keys

QKeyEvent key(QEvent::Type type, int code, const QString& text,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool repeat = false) {
    return QKeyEvent(type, code, modifiers, text, repeat);
}

struct Keys : ::testing::Test {
    QApplication& app = uiApplication();
    appkit::MainQueuePump mainQueue;
    foundation::UndoManager undo;
    RivorezIduvivViewController editor{&undo};
    // Incremented through the buttons' clicked signals, so each test can count how many real
    // presses a key made.
    int compareClicks = 0, quickClicks = 0;

    Keys() {
        editor.hooks().terminate = [](int) {};
        QObject::connect(editor.compareButton(), &QAbstractButton::clicked, [this] { ++compareClicks; });
        QObject::connect(editor.quickCompareButton(), &QAbstractButton::clicked, [this] { ++quickClicks; });
    }
    void press(int code, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               bool repeat = false) {
        QKeyEvent event = key(QEvent::KeyPress, code, text, modifiers, repeat);
        QApplication::sendEvent(editor.window(), &event);
    }
    // Releases carry no modifiers; only press passes them on.
    void release(int code, const QString& text, bool repeat = false) {
        QKeyEvent event = key(QEvent::KeyRelease, code, text, Qt::NoModifier, repeat);
        QApplication::sendEvent(editor.window(), &event);
    }
    // A look previewed in the parameters tool: the state in which comparing is possible.
    void previewALook() {
        editor.window()->show();
        editor.openNewImage(solidPicture(Qt::red), "Untitled");
        editor.selectPostProcessViewController()->selectEffectIndex(1, false);
        // Compare becomes enabled only once the look's preview is ready, which may take up to 20
        // s.
        ASSERT_TRUE(runEventLoopUntil([&] { return editor.compareButton()->isEnabled(); }, 20.0));
    }
};

TEST_F(Keys, ArrowsStepLooksOnlyInTheParametersToolWithoutCommandKeys) {
    editor.window()->show();
    editor.openNewImage(solidPicture(Qt::red), "Untitled");
    auto* browser = editor.selectPostProcessViewController();
    browser->selectEffectIndex(1, false);
    ASSERT_EQ(editor.tool(), RivorezIduvivViewController::kParameters);
    ASSERT_EQ(browser->currentEffectIndex(), 1);
    // Steps run in order from index 1. Right gives 2, left gives 1, and Control, Alt and Meta
    // variants leave it at 1. Shift still steps, giving 2.
    struct Step {
        const char* name;
        int code;
        Qt::KeyboardModifiers modifiers;
        int64_t expectedIndex;
    } steps[] = {
        {"right", Qt::Key_Right, Qt::NoModifier, 2},
        {"left", Qt::Key_Left, Qt::NoModifier, 1},
        {"right with command", Qt::Key_Right, Qt::ControlModifier, 1},
        {"right with option", Qt::Key_Right, Qt::AltModifier, 1},
        {"left with control", Qt::Key_Left, Qt::MetaModifier, 1},
        {"right with shift", Qt::Key_Right, Qt::ShiftModifier, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        press(s.code, "", s.modifiers);
        EXPECT_EQ(browser->currentEffectIndex(), s.expectedIndex);
    }
    // Outside the parameters tool the same Right key leaves the index unchanged.
    editor.setTool(RivorezIduvivViewController::kBrowser);
    const int64_t before = browser->currentEffectIndex();
    press(Qt::Key_Right, "");
    EXPECT_EQ(browser->currentEffectIndex(), before);
}

TEST_F(Keys, CompareAndQuickCompareKeys) {
    // Compare disabled: neither key does anything.
    press(Qt::Key_Semicolon, ";");
    press(Qt::Key_Backslash, "\\");
    EXPECT_EQ(compareClicks + quickClicks, 0);
    EXPECT_EQ(editor.compareButton()->state(), 0);

    // Quick compare works from the first preview on, before compare mode was ever entered, and
    // lasts while the key is held, through autorepeat pairs: the photo shows over the preview.
    previewALook();
    // A zPosition above zero puts the photo's layer over the preview while the key is held.
    press(Qt::Key_Backslash, "\\");
    EXPECT_EQ(editor.quickCompareButton()->state(), 1);
    EXPECT_GT(editor.imageView()->imageLayer().zPosition(), 0);
    // Autorepeat sends release and press pairs, both flagged repeat. None of them counts as a
    // click, so quickClicks stays at 1.
    for (int i = 0; i < 5; ++i) {
        release(Qt::Key_Backslash, "\\", true);
        press(Qt::Key_Backslash, "\\", Qt::NoModifier, true);
    }
    EXPECT_EQ(editor.quickCompareButton()->state(), 1);
    EXPECT_EQ(quickClicks, 1);
    // Only the real release ends quick compare, adding the second click.
    release(Qt::Key_Backslash, "\\");
    EXPECT_EQ(editor.quickCompareButton()->state(), 0);
    EXPECT_EQ(quickClicks, 2);
    EXPECT_EQ(editor.imageView()->imageLayer().zPosition(), 0);

    // ";" toggles compare mode.
    press(Qt::Key_Semicolon, ";");
    EXPECT_EQ(editor.compareButton()->state(), 1);
    // The repeat-flagged press is ignored, so compareClicks stays at 1.
    press(Qt::Key_Semicolon, ";", Qt::NoModifier, true); // a held key does not flicker
    EXPECT_EQ(editor.compareButton()->state(), 1);
    EXPECT_EQ(compareClicks, 1);
    // A release must come between presses; the next real press then toggles compare off.
    release(Qt::Key_Semicolon, ";");
    press(Qt::Key_Semicolon, ";");
    EXPECT_EQ(editor.compareButton()->state(), 0);
    EXPECT_EQ(compareClicks, 2);

    // In compare mode "\\" leaves it.
    press(Qt::Key_Semicolon, ";");
    ASSERT_EQ(editor.compareButton()->state(), 1);
    // Backslash in compare mode turns both compare buttons off rather than starting a quick
    // compare.
    press(Qt::Key_Backslash, "\\");
    EXPECT_EQ(editor.compareButton()->state(), 0);
    EXPECT_EQ(editor.quickCompareButton()->state(), 0);
}

TEST_F(Keys, DisabledInteractionIgnoresEveryKey) {
    previewALook();
    editor.setDisabledInteraction(true);
    // keyDown reports the key as unhandled while interaction is disabled, and returns true again
    // once it is re-enabled.
    EXPECT_FALSE(editor.keyDown(key(QEvent::KeyPress, Qt::Key_Semicolon, ";")));
    press(Qt::Key_Backslash, "\\");
    EXPECT_EQ(compareClicks + quickClicks, 0);
    EXPECT_EQ(editor.compareButton()->state(), 0);
    editor.setDisabledInteraction(false);
    EXPECT_TRUE(editor.keyDown(key(QEvent::KeyPress, Qt::Key_Semicolon, ";")));
    EXPECT_EQ(editor.compareButton()->state(), 1);
}

TEST_F(Keys, SpaceWithoutAPainterCanvasIsHarmless) {
    editor.setTool(RivorezIduvivViewController::kPainter);
    // The painter tool is set without any painter canvas; Space and Shift must leave the tool as
    // it was.
    press(Qt::Key_Space, " ");
    release(Qt::Key_Space, " ");
    press(Qt::Key_Shift, "");
    EXPECT_EQ(editor.tool(), RivorezIduvivViewController::kPainter);
}

TEST_F(Keys, SpaceMovesThePaintersImageWhileHeldAndKeysReachTheBrushToolbar) {
    const graphics::ImagePtr photo = solidPicture(Qt::gray);
    // Canvas and toolbar are made children of the editor's window; processEvents lets them settle
    // before keys arrive.
    auto* canvas = new CIMicroPaintView(graphics::Rect{{0, 0}, {40, 30}}, photo, photo, editor.window());
    auto* toolbar = new DrawingToolbarController(editor.window());
    QApplication::processEvents();
    editor.closeSplashClick(); // no photo here, and the splash screen holds the keys back
    const double size = toolbar->brushSizeSlider()->doubleValue();

    press(Qt::Key_Space, " "); // not the painter tool yet
    EXPECT_FALSE(canvas->isMoveImageUsingSpace());
    editor.setTool(RivorezIduvivViewController::kPainter);
    press(Qt::Key_Space, " ");
    EXPECT_TRUE(canvas->isMoveImageUsingSpace());
    // A release flagged repeat means the key is still down, so image moving continues.
    release(Qt::Key_Space, " ", true); // autorepeat: still held
    EXPECT_TRUE(canvas->isMoveImageUsingSpace());
    release(Qt::Key_Space, " ");
    EXPECT_FALSE(canvas->isMoveImageUsingSpace());

    press(Qt::Key_Shift, ""); // modifiers go to the canvas, which leaves them
    press(Qt::Key_A, "a");    // a key the toolbar leaves comes back to the window once
    // "]" raises the brush size slider above the value read before any key.
    press(Qt::Key_BracketRight, "]");
    EXPECT_GT(toolbar->brushSizeSlider()->doubleValue(), size);
    const double grown = toolbar->brushSizeSlider()->doubleValue();
    editor.setDisabledInteraction(true);
    // With interaction disabled, "]" leaves the brush size alone and Space no longer starts image
    // moving.
    press(Qt::Key_BracketRight, "]");
    press(Qt::Key_Space, " ");
    EXPECT_EQ(toolbar->brushSizeSlider()->doubleValue(), grown);
    EXPECT_FALSE(canvas->isMoveImageUsingSpace());
}

// ---- Clipboard

QMimeData* mime(std::initializer_list<std::pair<const char*, QByteArray>> formats, QList<QUrl> urls = {},
                QString text = {}) {
    // Returns a new object owned by the caller; the tests wrap it in unique_ptr. URLs are set only
    // when some are given, and text only when the QString is not null.
    auto* data = new QMimeData;
    for (const auto& [type, bytes] : formats)
        data->setData(type, bytes);
    if (!urls.isEmpty()) data->setUrls(urls);
    if (!text.isNull()) data->setText(text);
    return data;
}

// Encodes a solid image to PNG bytes in memory through a QBuffer. A 0×0 size makes a null QImage.
QByteArray pngOf(QColor colour, int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(ImagePasteboardTest, WhatCanBeRead) {
    // The extensions canRead accepts. The cases show it matches them ignoring case and looks only
    // at the first URL.
    const std::vector<std::string> types{"tiff", "tif", "jpg", "jpeg", "png", "bmp", "jp2", "exr"};
    struct Case {
        const char* name;
        std::unique_ptr<QMimeData> data;
        bool readable;
    };
    Case cases[] = {
        {"TIFF data", std::unique_ptr<QMimeData>(mime({{"image/tiff", "II*"}})), true},
        {"PNG data", std::unique_ptr<QMimeData>(mime({{"image/png", pngOf(Qt::red, 2, 2)}})), true},
        {"upper-case extension", std::unique_ptr<QMimeData>(mime({}, {QUrl::fromLocalFile("/a/IMG.JPG")})),
         true},
        {"unreadable extension", std::unique_ptr<QMimeData>(mime({}, {QUrl::fromLocalFile("/a/x.gif")})),
         false},
        {"no extension", std::unique_ptr<QMimeData>(mime({}, {QUrl::fromLocalFile("/a/noext")})), false},
        {"only the first file counts",
         std::unique_ptr<QMimeData>(
             mime({}, {QUrl::fromLocalFile("/a/x.gif"), QUrl::fromLocalFile("/a/y.png")})),
         false},
        {"remote URL", std::unique_ptr<QMimeData>(mime({}, {QUrl("https://example.org/a.png")})), false},
        {"only text", std::unique_ptr<QMimeData>(mime({}, {}, "hello.png")), false},
        {"nothing", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The "nothing" case passes nullptr, which must read as not readable.
        EXPECT_EQ(ImagePasteboard::canRead(c.data.get(), types), c.readable);
    }
}

TEST(ImagePasteboardTest, CopiedImageIsOfferedAsPngAndTiffEncodedOnlyWhenAsked) {
    QApplication& app = uiApplication();
    (void)app;
    ImagePasteboard::ImageMimeData data(solidPicture(QColor(200, 40, 10), 9, 7));
    // Both formats are listed up front, yet nothing is encoded until one is asked for.
    EXPECT_EQ(data.formats(), QStringList({"image/png", "image/tiff"}));
    EXPECT_EQ(data.encodings(), 0);
    for (const char* type : {"image/png", "image/tiff"}) {
        SCOPED_TRACE(type);
        QMimeData copy;
        copy.setData(type, data.data(type));
        graphics::ImagePtr back = ImagePasteboard::imageFromPasteboard(&copy);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->width(), 9);
        EXPECT_EQ(back->height(), 7);
        EXPECT_EQ(centre(back), QColor(200, 40, 10));
    }
    // Two encodings after asking for each format once; asking again for PNG reuses the stored
    // bytes.
    EXPECT_EQ(data.encodings(), 2);
    (void)data.data("image/png");
    EXPECT_EQ(data.encodings(), 2); // kept, not encoded again
    // A format it does not offer gives empty data.
    EXPECT_TRUE(data.data("text/plain").isEmpty());
}

TEST(ImagePasteboardTest, EmptyOrBrokenImageDataGivesNoPicture) {
    std::unique_ptr<QMimeData> broken(mime({{"image/png", "not a png"}, {"image/tiff", "nor a tiff"}}));
    // Unparsable bytes in both formats, and an empty PNG, give no picture rather than an empty
    // one.
    EXPECT_EQ(ImagePasteboard::imageFromPasteboard(broken.get()), nullptr);
    std::unique_ptr<QMimeData> empty(mime({{"image/png", QByteArray()}}));
    EXPECT_EQ(ImagePasteboard::imageFromPasteboard(empty.get()), nullptr);
}

struct Clipboard : ::testing::Test {
    QApplication& app = uiApplication();
    appkit::MainQueuePump mainQueue;
    TemporaryDirectory dir;
    foundation::UndoManager undo;
    RivorezIduvivViewController editor{&undo};
    Clipboard() {
        editor.hooks().terminate = [](int) {};
    }
    std::string writePng(const char* name, QColor colour) {
        const std::string path = dir.path().string() + "/" + name;
        QImage image(12, 10, QImage::Format_RGB32);
        image.fill(colour);
        // The save is checked with EXPECT, since ASSERT cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
        return path;
    }
};

TEST_F(Clipboard, CopyOffersTheWorkingImage) {
    // With no image, copy offers nothing; writeDataToPasteboard returns nullptr.
    editor.copy(); // no image: nothing is put on the clipboard
    EXPECT_EQ(editor.writeDataToPasteboard(), nullptr);
    editor.openNewImage(solidPicture(QColor(10, 200, 30), 16, 12), "Untitled");
    editor.copy();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat("image/png"));
    EXPECT_TRUE(data->hasFormat("image/tiff"));
    // The PNG is decoded back to check its size and the centre pixel, (8, 6) of the 16×12 picture.
    const QImage png = QImage::fromData(data->data("image/png"), "PNG");
    EXPECT_EQ(png.size(), QSize(16, 12));
    EXPECT_EQ(png.pixelColor(8, 6), QColor(10, 200, 30));
}

TEST_F(Clipboard, PasteOpensImageDataOrTheFirstFileAndIgnoresText) {
    // The first file's extension is upper-case, and it must still be the one opened, ahead of the
    // second file.
    const std::string first = writePng("first.PNG", Qt::red), second = writePng("second.png", Qt::blue);
    std::unique_ptr<QMimeData> files(mime({}, {QUrl::fromLocalFile(QString::fromStdString(first)),
                                               QUrl::fromLocalFile(QString::fromStdString(second))}));
    ASSERT_TRUE(editor.canReadDataFromPasteboard(files.get()));
    editor.readDataFromPasteboard(files.get());
    waitForOpen(editor); // a file opens on a worker
    ASSERT_NE(editor.image(), nullptr);
    EXPECT_EQ(editor.representedFilename(), first);
    EXPECT_EQ(centre(editor.image()), QColor(Qt::red));

    // Unsaved work: the save question comes first, so nothing is replaced yet.
    editor.setDocumentEdited(true);
    const graphics::ImagePtr before = editor.image();
    std::unique_ptr<QMimeData> image(mime({{"image/png", pngOf(Qt::green, 6, 4)}}));
    // With the document edited, the save question comes first, so the image stays the same one.
    editor.readDataFromPasteboard(image.get());
    waitForOpen(editor); // pasted data is read on a worker too
    EXPECT_EQ(editor.image(), before);
    editor.setDocumentEdited(false);

    editor.readDataFromPasteboard(image.get());
    waitForOpen(editor);
    ASSERT_NE(editor.image(), before);
    EXPECT_EQ(editor.image()->width(), 6);
    // Pasted data has no file behind it, so the document takes the "Untitled" name.
    EXPECT_EQ(editor.representedFilename(), "Untitled");

    const graphics::ImagePtr pasted = editor.image();
    QApplication::clipboard()->setText("just words");
    // The clipboard holds only text, so paste leaves the pasted picture in place.
    editor.paste();
    // A 0×0 PNG must also leave the current picture unchanged.
    std::unique_ptr<QMimeData> zero(mime({{"image/png", pngOf(Qt::red, 0, 0)}}));
    editor.readDataFromPasteboard(zero.get());
    waitForOpen(editor);
    EXPECT_EQ(editor.image(), pasted);
}

} // namespace
