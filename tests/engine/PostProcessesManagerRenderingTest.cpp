// The manager's runs: thumbnail queue, renders, preset chains, frame pass, progress, mask, cancel.
#include "engine/PostProcessesManager.h"

#include "engine/CustomPreset.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessParameter.h"
#include "engine/PostProcessesManagerDelegate.h"
#include "platform/coreimage/Image.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UndoManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/PixelConversion.h"

#include "support/EffectRun.h"
#include "support/FakeManagerDelegate.h"
#include "support/ImagePixels.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedValue.h"
#include "support/StubEffects.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using foundation::RunLoop;
using foundation::Thread;

// A catalogue effect whose hooks the test sets: per-pixel unless `whole` is set. It has two
// parameters and may support a centre, as preset records need.
class TestEffect : public StubPixelEffect {
  public:
    // Each effect owns its own two parameters, so a value set on one test effect never reaches
    // another, and the preset tests can borrow and check them one effect at a time.
    TestEffect(std::string name, bool frame) : m_name(std::move(name)), m_frame(frame) {
        m_param_1 = std::make_shared<PostProcessParameter>("Amount", 0, 100, 10);
        m_param_2 = std::make_shared<PostProcessParameter>("Size", 0, 100, 20);
    }
    // When set, the effect runs as a whole-image step: has_custom_process_function turns true and
    // custom_process_function hands this the base's m_img. When empty, the base's per-pixel
    // `pixel` hook does the work. Returning a null image makes the run produce nothing, which
    // FailedRunsDoNotStallTheQueueOrTheEditor uses.
    std::function<graphics::ImagePtr(const graphics::ImagePtr& source)> whole;
    // Read through isCenterSupported; only the preset test turns it on, to see a record's centre
    // lent to E1.
    bool centerSupported = false;
    // Atomic because the test thread reads them while runs are under way on other threads.
    std::atomic<int> previewEnters{0}, previewExits{0};

    std::string get_name() override { return m_name; }
    bool isFrame() override { return m_frame; }
    bool isCenterSupported() override { return centerSupported; }
    bool has_custom_process_function() override { return bool(whole); }
    // Calls `whole` with the base's current image. It is only meant to be reached after
    // has_custom_process_function said true, since calling an empty std::function throws
    // std::bad_function_call.
    graphics::ImagePtr custom_process_function() override { return whole(m_img); }
    void on_preview_entered() override { ++previewEnters; }
    void on_preview_exit() override {
        ++previewExits;
        // The optional hook runs after the count, so a test can look at the engine's globals at
        // the moment the manager leaves this effect's preview.
        if (onPreviewExit) onPreviewExit();
    }
    std::function<void()> onPreviewExit;
    // Reports a percentage of the run, as a kernel does.
    void report(int64_t percent) {
        // The value is stored before the callback fires, so the callback reads this report and not
        // the one before it.
        m_precent.store(percent);
        call_progress_callback();
    }

  private:
    std::string m_name;
    bool m_frame;
};

// A per-pixel hook that reads the source at the same place and returns each channel as 1 minus
// itself; the third argument is not used.
pixel_t inverted(int32_t x, int32_t y, int32_t) {
    const pixel_t s = PostProcess::get_source_pixel(x, y);
    return {1.0f - s.r, 1.0f - s.g, 1.0f - s.b};
}

// The byte that `inverted` yields for a stored byte: the byte is scaled to 0..1, inverted and
// stored again through storedByte, so the expected values round the same way as the engine's
// result.
Rgb invertedByte(Rgb c) {
    constexpr float k = 1.0f / 255.0f;
    return {storedByte(1.0f - float(c.r) * k), storedByte(1.0f - float(c.g) * k),
            storedByte(1.0f - float(c.b) * k)};
}

// Waits (bounded) without pumping the main loop.
bool sleepUntil(const std::function<bool()>& pred) {
    // A hard deadline of ten seconds turns a run that never ends into a failed ASSERT instead of a
    // hung test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

bool pumpUntil(const std::function<bool()>& pred) {
    // Unlike sleepUntil, this runs the main loop while it waits, so notifications that the workers
    // queue there are delivered and the delegate hears of finishes and progress.
    return RunLoop::runUntil(pred, 10);
}

// Waits until a run that has reached its end hook has also left process(), so that its last
// notification is queued.
void waitUntilRunLeft(PostProcess& effect, const std::atomic<bool>& ended) {
    // Only the end hook's flag is seen first; the run may still be inside process() at that point.
    ASSERT_TRUE(sleepUntil([&] { return ended.load(); }));
    ASSERT_TRUE(sleepUntil([&] {
        // The try_lock succeeds only once the run has let go of the effect's lock, that is, once
        // it has left process() and queued its last notification. The lock is released at once so
        // the next run can take it.
        if (!effect.lock().try_lock()) return false;
        effect.lock().unlock();
        return true;
    }));
}

// A hook that holds its run until go is set or the run is cancelled.
std::function<void()> holdUntil(const std::atomic<bool>& go, std::atomic<bool>* reached = nullptr) {
    // `go` is captured by reference, so the atomic must outlive every run that can call the hook.
    // `reached` is set first, so a test knows the run is held before it acts.
    return [&go, reached] {
        if (reached) *reached = true;
        // The result of sleepUntil is ignored: after ten seconds, or on a cancel of the running
        // thread, the hook lets its run go on.
        sleepUntil([&] { return go.load() || Thread::current().isCancelled(); });
    };
}

// The left half is black and the right half white. The mask tests expect the black half to keep
// the source and the white half to show the effect's result.
coreimage::ImagePtr halvesMask(int w, int h) {
    return coreimage::Image::imageWithCGImage(makeSourceImage(w, h, [w](int x, int) {
        return x < w / 2 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
    }));
}

std::shared_ptr<CustomPreset> presetOf(const std::vector<EffectRecord>& records) {
    return std::make_shared<CustomPreset>(records, "Test preset");
}

// A step that names only its effect, so it runs with the effect's own parameter values.
EffectRecord nameOnlyRecord(const std::string& name) {
    return {{"EffectName", name}};
}

class Rendering : public ::testing::Test {
  protected:
    void SetUp() override {
        // Points the engine's config and data folders into the test's temporary directory, so
        // settings written by a test stay there.
        environment.set("OPALENE_CONFIG_DIR", dir.file("config"));
        environment.set("OPALENE_DATA_DIR", dir.file("data"));
    }

    // A manager over effects "E0" .. "E<n-1>" and a frame "Frame".
    std::unique_ptr<PostProcessesManager> makeManager(int n = 4) {
        std::vector<PostProcessesManager::CatalogueEntry> entries;
        // The loop runs n + 1 times: entries 0..n-1 are effects "E0".."E<n-1>" and entry n is the
        // frame, the only one whose isFrame is true. Each entry is a factory the manager calls
        // with the effect's index.
        for (int i = 0; i <= n; ++i)
            entries.push_back([i, n](int32_t index) -> std::unique_ptr<PostProcess> {
                auto e = std::make_unique<TestEffect>(i < n ? "E" + std::to_string(i) : "Frame", i == n);
                e->init({}, index);
                return e;
            });
        return std::make_unique<PostProcessesManager>(entries);
    }
    static TestEffect& effect(PostProcessesManager& m, const std::string& name) {
        // The static_cast holds because every entry made by makeManager builds a TestEffect. The
        // manager built from catalogueEntries() is never passed here.
        return *static_cast<TestEffect*>(m.postProcessWithName(name));
    }

    TemporaryDirectory dir;
    ScopedEnvironment environment;
    // Each test starts at preview quality 0, where a preview is reduced to fit 640 x 480; tests
    // that change it still start from there.
    ScopedValue<int32_t> quality{PostProcess::g_preview_quality, 0};
    WorkingImageGuard guard;
};

// ---- Thumbnail queue ----

// The pixels of `thumb` that are not the inverse of `colour` at their place.
template <typename Colour> int pixelsNotInverted(const ImagePixels& thumb, const Colour& colour) {
    // Counts mismatches rather than asserting per pixel, so a broken thumbnail gives one failure
    // with a count instead of one per pixel.
    int wrong = 0;
    for (int y = 0; y < thumb.h; ++y)
        for (int x = 0; x < thumb.w; ++x)
            wrong += !(thumb.at(x, y) == invertedByte(colour(x, y)));
    return wrong;
}

TEST_F(Rendering, QueueKeepsTheNewestEntriesWithinItsLimit) {
    auto m = makeManager(9);
    std::atomic<bool> go{false}, reached{false};
    // E0 is held in its prepare hook, so the eight pushes after it stay in the queue where the
    // test can read them.
    effect(*m, "E0").onPrepare = holdUntil(go, &reached);
    std::vector<std::string> thumbnails;
    // The observer matches the notification's object against each effect to learn which thumbnail
    // arrived, so `thumbnails` holds them in the order they were finished.
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, PostProcessPreviewImageDidChangeNotification, nullptr, [&](const foundation::Notification& n) {
            for (const auto& e : m->postProcesses())
                if (e.get() == n.object.identity()) thumbnails.push_back(e->get_name());
        });
    m->setOriginalImage(makeSourceImage(8, 4, patternColour));
    for (int i = 0; i < 9; ++i)
        m->pushEffectForGenerating(&effect(*m, "E" + std::to_string(i)));
    // Once E0 has reached prepare it has left the queue, so the queue holds only what is still
    // waiting.
    ASSERT_TRUE(sleepUntil([&] { return reached.load(); }));

    const auto queued = [&] {
        std::vector<std::string> names;
        for (const auto& entry : m->stackEffects())
            names.push_back(std::get<PostProcess*>(entry)->get_name());
        return names;
    };
    // Nine were pushed and E0 is running; of the eight left, E1, the oldest, was dropped, leaving
    // the newest seven.
    EXPECT_EQ(queued(), (std::vector<std::string>{"E2", "E3", "E4", "E5", "E6", "E7", "E8"}));
    // Pushing an effect that is already queued neither adds a second entry nor moves it to the
    // back.
    m->pushEffectForGenerating(&effect(*m, "E5"));
    EXPECT_EQ(queued(), (std::vector<std::string>{"E2", "E3", "E4", "E5", "E6", "E7", "E8"}));
    // Lowering the limit to 3 trims the queue from its oldest end: E2 to E5 go and E6, E7, E8
    // stay.
    m->setMaxCountEffects(3);
    EXPECT_EQ(queued(), (std::vector<std::string>{"E6", "E7", "E8"}));

    go = true;
    // Four thumbnails: the held E0, which ends once `go` is set, and the three that stayed queued.
    ASSERT_TRUE(pumpUntil([&] { return m->stackEffects().empty() && thumbnails.size() >= 4; }));
    EXPECT_EQ(thumbnails, (std::vector<std::string>{"E0", "E6", "E7", "E8"}));
    // An entry dropped from the queue is never rendered, so E1 has no thumbnail.
    EXPECT_EQ(effect(*m, "E1").previewImage(), nullptr);
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(Rendering, PushingAPresetStopsTheEffectThumbnails) {
    auto m = makeManager();
    std::atomic<bool> go{false}, reached{false};
    TestEffect& e0 = effect(*m, "E0");
    e0.onPrepare = holdUntil(go, &reached);
    effect(*m, "E3").pixel = inverted;
    const graphics::ImagePtr source = makeSourceImage(8, 4, patternColour);
    m->setOriginalImage(source);
    m->pushEffectForGenerating(&e0);
    m->pushEffectForGenerating(&effect(*m, "E1"));
    ASSERT_TRUE(sleepUntil([&] { return reached.load(); }));

    // The preset's only step is E3, which inverts, so the thumbnail can be checked against the
    // source pixel by pixel.
    const auto preset = presetOf({nameOnlyRecord("E3")});
    // Pushing a preset replaces the whole queue: E1's entry is gone at once and the held E0 run is
    // cancelled, leaving the preset as the only entry.
    m->pushPresetForGenerating(preset);
    ASSERT_EQ(m->stackEffects().size(), 1u);
    EXPECT_EQ(std::get<std::shared_ptr<CustomPreset>>(m->stackEffects()[0]), preset);
    ASSERT_TRUE(pumpUntil([&] { return preset->previewImage() != nullptr; }));
    EXPECT_EQ(e0.previewImage(), nullptr); // its run was cancelled
    EXPECT_EQ(effect(*m, "E1").previewImage(), nullptr);
    const ImagePixels thumb = pixelsOf(preset->previewImage());
    ASSERT_EQ(thumb.w, 8);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_TRUE(thumb.at(x, y) == invertedByte(patternColour(x, y))) << x << "," << y;
    // After the preset's thumbnail the queue is empty, and the working image is no longer kept.
    EXPECT_FALSE(PostProcess::g_global_pre_inited);
}

TEST_F(Rendering, ANewSourceRestartsTheQueueOverIt) {
    auto m = makeManager();
    std::atomic<bool> go{false}, reached{false};
    TestEffect& e0 = effect(*m, "E0");
    std::atomic<int> e0Runs{0};
    // Only E0's first run is held. A second run, the restart over the new photo, goes straight
    // through.
    e0.onPrepare = [&] {
        if (++e0Runs == 1) holdUntil(go, &reached)();
    };
    for (const char* name : {"E0", "E1", "E2"})
        effect(*m, name).pixel = inverted;
    // A second picture that differs from patternColour in every channel, so a thumbnail made over
    // the old photo would fail pixelsNotInverted.
    const auto other = [](int x, int y) { return Rgb{uint8_t(200 - x), uint8_t(y * 40), 17}; };
    m->setOriginalImage(makeSourceImage(8, 4, patternColour));
    for (const char* name : {"E0", "E1", "E2"})
        m->pushEffectForGenerating(&effect(*m, name));
    ASSERT_TRUE(sleepUntil([&] { return reached.load(); }));

    // A new source cancels the held run and queues the thumbnails again over the new picture.
    m->setOriginalImage(makeSourceImage(8, 4, other));
    ASSERT_TRUE(pumpUntil([&] { return m->stackEffects().empty(); }));
    // Two runs of E0: the cancelled one over the first photo and the restart over the second.
    EXPECT_EQ(e0Runs.load(), 2);
    for (const char* name : {"E0", "E1", "E2"}) {
        SCOPED_TRACE(name);
        const ImagePixels thumb = pixelsOf(effect(*m, name).previewImage());
        ASSERT_EQ(thumb.w, 8);
        EXPECT_EQ(pixelsNotInverted(thumb, other), 0);
    }
}

// A thumbnail whose photo changes (an undo, a redo, an open) is cancelled without waiting for it:
// the main thread goes on while the run still works, nothing touches the working image or starts
// until the run has ended, its thumbnail is never given, and then the queue goes on over the new
// photo. The held run does not look at its cancel, so a caller that waited would wait for `go`.
TEST_F(Rendering, ACancelledThumbnailEndsOnItsOwnAndTheQueueGoesOnAfterIt) {
    auto m = makeManager();
    TestEffect& e0 = effect(*m, "E0");
    TestEffect& e1 = effect(*m, "E1");
    std::atomic<int> e0Runs{0}, e1Runs{0};
    std::atomic<bool> go{false}, reached{false}, left{false};
    // Unlike holdUntil, this hook never looks at the cancel, so the run stays until `go` is set
    // however it was cancelled.
    e0.onPrepare = [&] {
        if (++e0Runs != 1) return;
        reached = true;
        sleepUntil([&] { return go.load(); });
        left = true;
    };
    e1.onPrepare = [&] { ++e1Runs; };
    e0.pixel = inverted;
    e1.pixel = inverted;
    const auto other = [](int x, int y) { return Rgb{uint8_t(200 - x), uint8_t(y * 40), 17}; };
    m->setOriginalImage(makeSourceImage(8, 4, patternColour));
    m->pushEffectForGenerating(&e0);
    m->pushEffectForGenerating(&e1);
    ASSERT_TRUE(sleepUntil([&] { return reached.load(); }));

    // Replacing the source while E0 is held must return without waiting, which `left` still being
    // false shows.
    m->setOriginalImage(makeSourceImage(8, 4, other));
    EXPECT_FALSE(left.load()) << "the main thread waited for the cancelled thumbnail";
    // The cancelled run is still working; the manager keeps track of it as superseded until it
    // ends.
    EXPECT_TRUE(m->hasSupersededRun());
    EXPECT_TRUE(PostProcess::g_global_pre_inited) << "the working image was freed under its run";
    // Several turns of the main loop give the manager every chance to start E1 beside the held
    // run, which must not happen.
    for (int i = 0; i < 5; ++i)
        RunLoop::runOnce();
    EXPECT_EQ(e1Runs.load(), 0) << "a thumbnail started beside the cancelled one";
    EXPECT_EQ(e0.previewImage(), nullptr);

    go = true;
    ASSERT_TRUE(pumpUntil([&] { return e0.previewImage() && e1.previewImage(); }));
    EXPECT_FALSE(m->hasSupersededRun());
    // E0 ran twice, the superseded run and the restart over the new photo; E1 ran only once, over
    // the new photo.
    EXPECT_EQ(e0Runs.load(), 2);
    EXPECT_EQ(e1Runs.load(), 1);
    for (TestEffect* e : {&e0, &e1}) {
        SCOPED_TRACE(e->get_name());
        const ImagePixels thumb = pixelsOf(e->previewImage());
        ASSERT_EQ(thumb.w, 8);
        EXPECT_EQ(pixelsNotInverted(thumb, other), 0);
    }
}

// What follows a cancelled thumbnail that has not ended yet: a render waits for it and renders
// alone; a manager that goes waits for it, and the run's end, told later on the main thread,
// reaches no one.
TEST_F(Rendering, ACancelledThumbnailStillRunningIsWaitedForByARenderAndByTheManagersEnd) {
    // The same held, cancelled thumbnail is followed either by a render or by the manager's
    // destruction; both must wait for it.
    for (const bool render : {true, false}) {
        SCOPED_TRACE(render ? "render" : "manager destroyed");
        auto m = makeManager();
        TestEffect& e0 = effect(*m, "E0");
        TestEffect& e1 = effect(*m, "E1");
        std::atomic<bool> go{false}, reached{false}, left{false};
        std::atomic<bool> e1PreparedBeforeLeft{false};
        e0.onPrepare = [&] {
            reached = true;
            sleepUntil([&] { return go.load(); });
            left = true;
        };
        e1.onPrepare = [&] { e1PreparedBeforeLeft = !left.load(); };
        e1.pixel = inverted;
        m->setOriginalImage(makeSourceImage(8, 4, patternColour));
        m->pushEffectForGenerating(&e0);
        ASSERT_TRUE(sleepUntil([&] { return reached.load(); }));
        // Cancelling the preview returns while the run is still held, as the ASSERT on `left`
        // checks.
        m->cancelGeneratingPreview();
        ASSERT_FALSE(left.load());
        // A second thread sets `go` after 20 ms. The render or the destructor below blocks until
        // the cancelled run ends, and only this thread can end it.
        Thread letGo([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            go = true;
        });
        if (render) {
            FakeManagerDelegate d;
            // The call waits for the cancelled run to leave before it starts E1, so `left` is
            // already true when it returns.
            m->generateImageForPostProcess(&e1, true, &d);
            EXPECT_TRUE(left.load());
            ASSERT_TRUE(pumpUntil([&] { return !d.finishes.empty(); }));
            // E1's prepare saw `left` already true, so the render did not run beside the cancelled
            // thumbnail.
            EXPECT_FALSE(e1PreparedBeforeLeft.load());
            EXPECT_TRUE(pixelsOf(d.finishes[0].result).at(3, 2) == invertedByte(patternColour(3, 2)));
        } else {
            // The destructor waits for the held run, so the run never outlives the manager it
            // works for.
            m.reset();
            EXPECT_TRUE(left.load());
            // The cancelled run's end notification is delivered here, after the manager is gone;
            // it must reach no one, so the test passes if nothing touches the freed manager.
            for (int i = 0; i < 5; ++i)
                RunLoop::runOnce();
        }
    }
}

// A run that cannot produce anything ends its item like any other.
TEST_F(Rendering, FailedRunsDoNotStallTheQueueOrTheEditor) {
    auto m = makeManager();
    TestEffect& broken = effect(*m, "E0");
    // A whole-image step that returns a null image, so both its thumbnail and its render produce
    // nothing.
    broken.whole = [](const graphics::ImagePtr&) { return graphics::ImagePtr(); };
    m->setOriginalImage(makeSourceImage(8, 4, patternColour));
    m->pushEffectForGenerating(&broken);
    m->pushEffectForGenerating(&effect(*m, "E1"));
    // E1's thumbnail arriving shows the failed E0 did not stall the queue behind it.
    ASSERT_TRUE(pumpUntil([&] { return effect(*m, "E1").previewImage() != nullptr; }));
    EXPECT_TRUE(m->stackEffects().empty());
    EXPECT_EQ(broken.previewImage(), nullptr);

    FakeManagerDelegate d;
    // A render of the failed effect still finishes: the delegate is told, with the effect and a
    // null result.
    m->generateImageForPostProcess(&broken, false, &d);
    ASSERT_TRUE(pumpUntil([&] { return !d.finishes.empty(); }));
    EXPECT_EQ(d.finishes[0].effect, &broken);
    EXPECT_EQ(d.finishes[0].result, nullptr);
}

// ---- Progress ----

TEST_F(Rendering, ProgressIsMappedOntoTheWholeRender) {
    struct Case {
        const char* name;
        // A step count of 0 renders E0 alone; any other count renders a preset of E0..E<steps-1>.
        int steps; // 0: a single effect
        bool frame;
        std::vector<int64_t> stepReports;
        std::vector<int64_t> frameReports;
        std::vector<int64_t> expected;
    };
    // Each expected value is a report mapped into its part's share. In the 3-step preset each step
    // owns a third, so step two's 0 and 100 become 33 and 66. With a frame the main run owns the
    // first 80 and the frame pass the last 20, so a single effect's 50 becomes 40 and the frame's
    // 50 becomes 80 + 10 = 90.
    const Case cases[] = {
        {"4-step preset", 4, false, {50}, {}, {12, 37, 62, 87}},
        {"4-step preset with a frame", 4, true, {50}, {}, {9, 29, 49, 69}},
        {"3-step preset", 3, false, {0, 100}, {}, {0, 33, 33, 66, 66, 99}},
        {"single effect with a frame", 0, true, {50}, {50}, {40, 90}},
        {"single effect", 0, false, {0, 50, 100}, {}, {0, 50, 100}},
        {"single effect with a frame, start to end",
         0,
         true,
         {0, 50, 100},
         {0, 50, 100},
         {0, 40, 80, 80, 90, 100}},
        // The preset's frame pass still counts as the chain's first share, then takes the last 20.
        {"3-step preset with a frame",
         3,
         true,
         {0, 50, 100},
         {0, 50, 100},
         {0, 12, 26, 26, 39, 52, 52, 66, 79, 80, 83, 86}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = makeManager();
        const graphics::ImagePtr source = makeSourceImage(8, 4, patternColour);
        m->setOriginalImage(source);
        // Sets a whole-image step that sends each listed percentage in order and returns its input
        // unchanged. `e` is the manager's effect, which outlives the render.
        const auto reporting = [](TestEffect& e, std::vector<int64_t> reports) {
            e.whole = [&e, reports](const graphics::ImagePtr& image) {
                for (int64_t p : reports)
                    e.report(p);
                return image;
            };
        };
        // All four effects report, even those a case does not use, so a preset of any length
        // reports in every step.
        for (int i = 0; i < 4; ++i)
            reporting(effect(*m, "E" + std::to_string(i)), c.stepReports);
        reporting(effect(*m, "Frame"), c.frameReports);
        FakeManagerDelegate d;
        // The frame effect takes part only when the delegate names it; its reports are otherwise
        // never run.
        if (c.frame) d.frame = &effect(*m, "Frame");
        if (c.steps == 0) {
            m->generateImageForPostProcess(&effect(*m, "E0"), false, &d);
        } else {
            std::vector<EffectRecord> records;
            for (int i = 0; i < c.steps; ++i)
                records.push_back(nameOnlyRecord("E" + std::to_string(i)));
            m->generateImageForPreset(presetOf(records), false, &d);
        }
        ASSERT_TRUE(pumpUntil([&] { return !d.finishes.empty(); }));
        // One more turn of the main loop delivers any progress queued after the finish, so
        // `d.progress` is complete before it is compared.
        RunLoop::runOnce();
        EXPECT_EQ(d.progress, c.expected);
        EXPECT_EQ(d.finishes.size(), 1u);
    }
}

// The progress message is optional: a delegate without it still gets its result.
TEST_F(Rendering, ADelegateWithoutProgressGetsItsResult) {
    // Overrides only what the delegate must have; didChangedProgress is left out, which is the
    // point of the test.
    struct ResultOnly : PostProcessesManagerDelegate {
        graphics::ImagePtr result;
        void finishPostProcess(PostProcessesManager&, PostProcess*, graphics::ImagePtr r, graphics::ImagePtr,
                               bool) override {
            result = std::move(r);
        }
        PostProcess* currentFrameEffect() override { return nullptr; }
        double frameParametr() override { return 0; }
        foundation::UndoManager* undoManager() override { return nullptr; }
    } d;
    auto m = makeManager();
    // The 300 x 200 source is small enough that a full-size render's width equals the source's.
    m->setOriginalImage(makeSourceImage(300, 200, patternColour));
    m->generateImageForPostProcess(&effect(*m, "E0"), false, &d);
    ASSERT_TRUE(pumpUntil([&] { return d.result != nullptr; }));
    EXPECT_EQ(d.result->width(), 300);
}

// ---- Frame pass ----

TEST_F(Rendering, FramePassFollowsTheMainRun) {
    auto m = makeManager();
    TestEffect& e0 = effect(*m, "E0");
    TestEffect& frame = effect(*m, "Frame");
    e0.pixel = inverted;
    const graphics::ImagePtr framed = makeSourceImage(10, 6, patternColour);
    std::atomic<double> seenWidth{-1};
    graphics::ImagePtr frameSource;
    // The frame records the first parameter's value while it runs and the image it was given, and
    // returns a fixed 10 x 6 picture in place of its input.
    frame.whole = [&](const graphics::ImagePtr& image) {
        seenWidth = frame.param_1()->value();
        frameSource = image;
        return framed;
    };
    // The frame's own value is 5. During the pass it must read the delegate's 42, and afterwards
    // be 5 again.
    frame.param_1()->setValue(5);
    m->setOriginalImage(makeSourceImage(8, 4, patternColour));
    FakeManagerDelegate d;
    d.frame = &frame;
    d.frameValue = 42;
    m->generateImageForPostProcess(&e0, false, &d);
    ASSERT_TRUE(pumpUntil([&] { return !d.finishes.empty(); }));

    const FakeManagerDelegate::Finish& f = d.finishes[0];
    EXPECT_EQ(f.effect, &e0);
    // The final result is the frame's image object itself, and beforeFrame is the main run's
    // inverted result that was handed to the frame.
    EXPECT_EQ(f.result, framed);
    ASSERT_NE(f.beforeFrame, nullptr);
    EXPECT_EQ(f.beforeFrame, frameSource);
    EXPECT_TRUE(pixelsOf(f.beforeFrame).at(3, 2) == invertedByte(patternColour(3, 2)));
    EXPECT_EQ(seenWidth.load(), 42);
    EXPECT_EQ(frame.param_1()->value(), 5);
    EXPECT_FALSE(f.isPreview);
}

// A frame pass stopped by a cancel or by the next render leaves nothing of its render behind: the
// next render without a frame names its own effect and has no before-frame image.
TEST_F(Rendering, AStoppedFramePassLeavesNothingBehind) {
    // The held frame pass is stopped either by an explicit cancel or only by the next render
    // starting.
    for (const bool cancelFirst : {true, false}) {
        SCOPED_TRACE(cancelFirst ? "cancelled" : "replaced");
        auto m = makeManager();
        TestEffect& e0 = effect(*m, "E0");
        TestEffect& e1 = effect(*m, "E1");
        TestEffect& frame = effect(*m, "Frame");
        e0.pixel = inverted;
        std::atomic<bool> go{false}, reached{false};
        frame.whole = [&](const graphics::ImagePtr& image) {
            // `go` is never set in this test, so the frame pass ends only when its run is
            // cancelled.
            holdUntil(go, &reached)();
            return image;
        };
        frame.param_1()->setValue(5);
        m->setOriginalImage(makeSourceImage(8, 4, patternColour));
        FakeManagerDelegate d;
        d.frame = &frame;
        d.frameValue = 42;
        m->generateImageForPostProcess(&e0, true, &d);
        ASSERT_TRUE(pumpUntil([&] { return reached.load(); }));

        if (cancelFirst) m->cancelGeneratingImage();
        // The second render has no frame, so its finish must carry no before-frame image.
        d.frame = nullptr;
        m->generateImageForPostProcess(&e1, true, &d);
        ASSERT_TRUE(pumpUntil([&] { return !d.finishes.empty(); }));
        ASSERT_EQ(d.finishes.size(), 1u);
        EXPECT_EQ(d.finishes[0].effect, &e1);
        EXPECT_EQ(d.finishes[0].beforeFrame, nullptr);
        // The frame's value is given back even though its pass never finished.
        EXPECT_EQ(frame.param_1()->value(), 5);
    }
}

// The clean-up the editor runs when it drops the working image: a queued thumbnail starts only
// over the picture made after the clean, and that picture stays while it runs.
TEST_F(Rendering, CleaningTheWorkingImageRestartsThumbnailsAfterTheClean) {
    auto m = makeManager();
    TestEffect& e0 = effect(*m, "E0");
    TestEffect& e2 = effect(*m, "E2");
    e0.pixel = inverted;
    e2.pixel = inverted;
    std::atomic<uint64_t> generationSeen{0}, generationAtEnd{0};
    std::atomic<bool> go{false}, reached{false};
    e0.onPrepare = [&] {
        // Records the working image's generation as the held thumbnail starts, to compare with the
        // value before the clean.
        generationSeen = PostProcess::g_data_generation;
        holdUntil(go, &reached)();
    };
    e0.onEnded = [&] { generationAtEnd = PostProcess::g_data_generation; };
    // The render's effect is left on the main thread just before the thumbnail's worker starts.
    std::optional<bool> pictureAtThumbnailStart;
    // The render's effect is left just before the thumbnail's worker starts; the flag at that
    // moment shows whether the old picture was already dropped.
    e2.onPreviewExit = [&] { pictureAtThumbnailStart = PostProcess::g_global_pre_inited; };
    m->setOriginalImage(makeSourceImage(40, 30, patternColour));
    FakeManagerDelegate d;
    m->generateImageForPostProcess(&e2, false, &d);
    m->pushEffectForGenerating(&e0); // queued: generation is off during a full-size render
    ASSERT_TRUE(pumpUntil([&] { return !d.finishes.empty(); }));
    // A full-size render leaves its working image in place after it finishes.
    ASSERT_TRUE(PostProcess::g_global_pre_inited);
    const uint64_t before = PostProcess::g_data_generation;

    // Dropping the working image leaves E2's preview with no picture, then starts the queued E0
    // over a picture made anew: the generation rises by exactly one.
    m->cleanWorkingImage();
    EXPECT_EQ(pictureAtThumbnailStart, std::optional<bool>(false));
    ASSERT_TRUE(sleepUntil([&] { return reached.load(); }));
    EXPECT_EQ(generationSeen.load(), before + 1);
    // The picture made for the thumbnail stays while the thumbnail runs.
    EXPECT_NE(PostProcess::gp_data, nullptr);
    go = true;
    ASSERT_TRUE(pumpUntil([&] { return e0.previewImage() != nullptr; }));
    EXPECT_EQ(generationAtEnd.load(), before + 1);
    EXPECT_TRUE(pixelsOf(e0.previewImage()).at(3, 2) == invertedByte(patternColour(3, 2)));
    // The clean turns generation back on, after the full-size render had turned it off.
    EXPECT_TRUE(m->isGeneratingOn());
}

// A batch picture: the queued thumbnail does not run while the batch goes on, each picture is
// made over itself (not over the working image of the one before), and the clean-up at the end
// resumes the thumbnails.
TEST_F(Rendering, BatchPicturesRunAloneAndThumbnailsResumeAfterwards) {
    auto m = makeManager();
    TestEffect& e0 = effect(*m, "E0");
    TestEffect& e1 = effect(*m, "E1");
    e0.pixel = inverted;
    e1.pixel = inverted;
    std::atomic<int> thumbnailRuns{0};
    e1.onPrepare = [&] { ++thumbnailRuns; };
    m->setOriginalImage(makeSourceImage(40, 30, patternColour));
    FakeManagerDelegate d;
    m->generateImageForPostProcess(&e0, false, &d);
    // Queued behind the render; it must wait through the batch pictures as well.
    m->pushEffectForGenerating(&e1);
    ASSERT_TRUE(pumpUntil([&] { return !d.finishes.empty(); }));

    const auto other = [](int x, int y) { return Rgb{uint8_t(3 * x), uint8_t(200 - y), 9}; };
    // Each result is the picture's working image itself, handed over: it stays whole after the
    // engine has gone on to the next picture.
    std::vector<graphics::ImagePtr> results;
    for (const auto& colour :
         {std::function<Rgb(int, int)>(patternColour), std::function<Rgb(int, int)>(other)}) {
        // A synchronous call: each batch picture returns its result directly, without the
        // delegate.
        const graphics::ImagePtr result =
            m->getProcessedImageForBatch(&e0, nullptr, makeSourceImage(12, 8, colour));
        ASSERT_NE(result, nullptr);
        EXPECT_TRUE(pixelsOf(result).at(5, 3) == invertedByte(colour(5, 3)));
        // Generation stays off and no working image is kept between batch pictures.
        EXPECT_FALSE(m->isGeneratingOn());
        EXPECT_FALSE(PostProcess::g_global_pre_inited);
        results.push_back(result);
    }
    // The first batch result still holds the first picture's pixels after the second picture was
    // made.
    EXPECT_TRUE(pixelsOf(results[0]).at(5, 3) == invertedByte(patternColour(5, 3)));
    // With no effect and no image there is nothing to make, so the call returns null.
    EXPECT_EQ(m->getProcessedImageForBatch(nullptr, nullptr, nullptr), nullptr);
    for (int i = 0; i < 5; ++i)
        RunLoop::runOnce();
    // Five turns of the main loop with no thumbnail run show that the batch kept the queue
    // stopped.
    EXPECT_EQ(thumbnailRuns.load(), 0);

    // The clean after the batch is what resumes thumbnails; E1 is then made over the manager's own
    // photo.
    m->cleanWorkingImage();
    ASSERT_TRUE(pumpUntil([&] { return e1.previewImage() != nullptr; }));
    EXPECT_TRUE(pixelsOf(e1.previewImage()).at(3, 2) == invertedByte(patternColour(3, 2)));
}

// ---- Mask ----

TEST_F(Rendering, ResultsAreBlendedThroughTheMask) {
    struct Case {
        const char* name;
        bool hide;
        bool withoutMask;
        bool maskShows;
    };
    // Hiding the mask, or generating without it, shows the effect's result everywhere; only a
    // shown mask keeps the source in the black half.
    const Case cases[] = {
        {"mask shown", false, false, true},
        {"mask hidden", true, false, false},
        {"generated without mask", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = makeManager();
        TestEffect& e0 = effect(*m, "E0");
        e0.pixel = inverted;
        m->setOriginalImage(makeSourceImage(8, 4, patternColour));
        m->setMask(halvesMask(8, 4));
        m->setHideMask(c.hide);
        m->setGenerateWithoutMask(c.withoutMask);
        FakeManagerDelegate d;
        m->generateImageForPostProcess(&e0, false, &d);
        ASSERT_TRUE(pumpUntil([&] { return !d.finishes.empty(); }));
        const ImagePixels out = pixelsOf(d.finishes[0].result);
        ASSERT_EQ(out.w, 8);
        ASSERT_EQ(out.h, 4);
        int wrong = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                const Rgb expected =
                    c.maskShows && x < 4 ? patternColour(x, y) : invertedByte(patternColour(x, y));
                wrong += !(out.at(x, y) == expected);
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(Rendering, MaskBackgroundFollowsTheSource) {
    auto m = makeManager();
    TestEffect& e0 = effect(*m, "E0");
    e0.pixel = inverted;
    const auto other = [](int x, int y) { return Rgb{uint8_t(90 + x), uint8_t(y), 250}; };
    m->setOriginalImage(makeSourceImage(8, 4, patternColour));
    m->setMask(halvesMask(8, 4));
    FakeManagerDelegate d;
    m->generateImageForPostProcess(&e0, false, &d);
    ASSERT_TRUE(pumpUntil([&] { return d.finishes.size() == 1; }));
    // The mask's derived data is cached under the result's size, written as "{8, 4}".
    EXPECT_EQ(m->maskCashedProperties().count("{8, 4}"), 1u);

    m->setOriginalImage(makeSourceImage(8, 4, other));
    // A new source clears that cache, so the background is made again from the new photo.
    EXPECT_TRUE(m->maskCashedProperties().empty());
    m->generateImageForPostProcess(&e0, false, &d);
    ASSERT_TRUE(pumpUntil([&] { return d.finishes.size() == 2; }));
    const ImagePixels out = pixelsOf(d.finishes[1].result);
    // The black half now shows the new photo, so the background came from it and not from the
    // cached one.
    EXPECT_TRUE(out.at(1, 2) == other(1, 2));
    EXPECT_TRUE(out.at(6, 2) == invertedByte(other(6, 2)));
}

// A thumbnail is smaller than the mask: mask and background are scaled to it.
TEST_F(Rendering, MaskIsScaledToSmallerResults) {
    auto m = makeManager();
    TestEffect& e0 = effect(*m, "E0");
    e0.pixel = inverted;
    // 2 x 2 blocks of one colour, so the halved background is exact.
    const auto blocks = [](int x, int y) { return patternColour(x / 2, y / 2); };
    // At preview quality 0 a 900 x 800 source is halved to the 450 x 400 thumbnail checked below.
    m->setOriginalImage(makeSourceImage(900, 800, blocks));
    m->setMask(halvesMask(900, 800));
    m->pushEffectForGenerating(&e0);
    ASSERT_TRUE(pumpUntil([&] { return e0.previewImage() != nullptr; }));
    const ImagePixels thumb = pixelsOf(e0.previewImage());
    ASSERT_EQ(thumb.w, 450);
    ASSERT_EQ(thumb.h, 400);
    EXPECT_EQ(m->maskCashedProperties().count("{450, 400}"), 1u);
    int wrong = 0;
    // Samples every seventh row and every third column rather than all 180,000 pixels.
    for (int y = 0; y < 400; y += 7)
        for (int x = 0; x < 450; x += 3) {
            // The halved mask's edge falls at x = 225; columns 221 to 229 are skipped because
            // resampling mixes the two halves there.
            if (x > 220 && x < 230) continue; // the mask's edge is resampled
            const Rgb source = patternColour(x, y);
            wrong += !(thumb.at(x, y) == (x < 225 ? source : invertedByte(source)));
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(Rendering, MaskChangesAreUndoable) {
    auto m = makeManager();
    foundation::UndoManager undo;
    FakeManagerDelegate d;
    d.undo = &undo;
    m->setDelegate(&d);
    m->setUndoManager(&undo);
    // Counts undo-stack changes and hide-mask changes, to check that each mask change records
    // exactly one undo step.
    int stackChanged = 0, hideChanged = 0;
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.addObserver(this, UndoManagerStackChanged, nullptr,
                       [&](const foundation::Notification&) { ++stackChanged; });
    center.addObserver(this, PostProcessesManagerHideMaskDidChange, nullptr,
                       [&](const foundation::Notification&) { ++hideChanged; });
    TestEffect& e0 = effect(*m, "E0");
    TestEffect& frame = effect(*m, "Frame");
    const graphics::ImagePtr thumbnail = makeSourceImage(2, 2, patternColour);
    // Both effects get a thumbnail, so the test can see which ones a mask change clears.
    e0.setPreviewImage(thumbnail);
    frame.setPreviewImage(thumbnail);
    const coreimage::ImagePtr a = halvesMask(8, 4), b = halvesMask(8, 4);

    m->setHideMask(true);
    RunLoop::runOnce();
    EXPECT_EQ(hideChanged, 1);
    // Setting a mask also shows it, and clears the effects' thumbnails but not the frame's.
    m->setMask(a);
    RunLoop::runOnce();
    EXPECT_FALSE(m->hideMask());
    EXPECT_EQ(e0.previewImage(), nullptr);
    EXPECT_EQ(frame.previewImage(), thumbnail);
    m->setMask(b);
    RunLoop::runOnce();
    // Replacing a with b keeps a as the recent mask.
    EXPECT_EQ(m->recentMask(), a);
    // Four stack changes: the hide, the show that setting a made, a itself, and b.
    EXPECT_EQ(stackChanged, 4); // hide, show, a, b
    m->setMask(b);
    // Setting the mask it already has records nothing.
    EXPECT_EQ(stackChanged, 4);

    undo.undo();
    EXPECT_EQ(m->mask(), a);
    // The second undo takes a away and restores the hidden state together; the redo puts both
    // back.
    undo.undo();
    EXPECT_EQ(m->mask(), nullptr);
    EXPECT_TRUE(m->hideMask());
    undo.redo();
    EXPECT_EQ(m->mask(), a);
    EXPECT_FALSE(m->hideMask());
    center.removeObserver(this);
}

// ---- Presets ----

TEST_F(Rendering, PreviewChainRunsLaterStepsOverTheFirstStepsPreview) {
    struct Case {
        const char* name;
        bool wholeFirstStep;
    };
    for (const Case c : {Case{"per-pixel steps", false}, Case{"whole-image first step", true}}) {
        SCOPED_TRACE(c.name);
        auto m = makeManager();
        TestEffect& e0 = effect(*m, "E0");
        TestEffect& e1 = effect(*m, "E1");
        // A whole-image first step that returns a picture a third of its input's size.
        if (c.wholeFirstStep)
            e0.whole = [](const graphics::ImagePtr& image) {
                return makeSourceImage(image->width() / 3, image->height() / 3, patternColour);
            };
        else
            e0.pixel = inverted;
        // Reads its right-hand neighbour, so a step run at the wrong size shows.
        e1.pixel = [](int32_t x, int32_t y, int32_t) { return PostProcess::get_source_pixel(x + 1, y); };
        // At quality 0 a 1300 x 960 source previews at half size, 650 x 480.
        m->setOriginalImage(makeSourceImage(1300, 960, patternColour));
        FakeManagerDelegate d;
        m->generateImageForPreset(presetOf({nameOnlyRecord("E0"), nameOnlyRecord("E1")}), true, &d);
        ASSERT_TRUE(pumpUntil([&] { return !d.finishes.empty(); }));
        // After a preview chain the working image is released and no pixel buffer is kept.
        EXPECT_FALSE(PostProcess::g_global_pre_inited);
        EXPECT_EQ(PostProcess::gp_data, nullptr);
        const graphics::ImagePtr chain = d.finishes[0].result;

        // The reference is E0's preview alone, and then E1 run over it.
        m->generateImageForPostProcess(&e0, true, &d);
        ASSERT_TRUE(pumpUntil([&] { return d.finishes.size() == 2; }));
        // Clearing the engine's globals makes the reference run build its working image from the
        // image it is given.
        PostProcess::global_clean();
        const graphics::ImagePtr reference = m->getProcessedImageForPostProcess(&e1, d.finishes[1].result);
        ASSERT_NE(chain, nullptr);
        ASSERT_NE(reference, nullptr);
        // 650 is 1300 halved for the per-pixel preview; 433 is 1300 / 3, so the whole-image first
        // step received the full 1300-wide source and E1 ran over its third-size result.
        EXPECT_EQ(chain->width(), c.wholeFirstStep ? 433 : 650);
        const ImagePixels a = pixelsOf(chain), b = pixelsOf(reference);
        EXPECT_EQ(a.w, b.w);
        EXPECT_EQ(a.h, b.h);
        EXPECT_TRUE(a.rgba == b.rgba);
    }
}

// Steps after the second run over the working image the step before replaced: a preview or a
// thumbnail of three per-pixel steps is each step in turn over the first step's reduced result.
TEST_F(Rendering, ChainsOfThreeOrMorePerPixelStepsPreviewAndMakeThumbnails) {
    for (const int steps : {3, 4}) {
        SCOPED_TRACE(steps);
        auto m = makeManager();
        TestEffect& e0 = effect(*m, "E0");
        TestEffect& e1 = effect(*m, "E1");
        TestEffect& e2 = effect(*m, "E2");
        TestEffect& e3 = effect(*m, "E3");
        e0.pixel = inverted;
        // Each later step reads a shifted neighbour or swaps channels, so running a step over the
        // wrong picture or the wrong size changes pixels.
        e1.pixel = [](int32_t x, int32_t y, int32_t) { return PostProcess::get_source_pixel(x + 1, y); };
        e2.pixel = [](int32_t x, int32_t y, int32_t) {
            const pixel_t s = PostProcess::get_source_pixel(x, y);
            return pixel_t{s.g, s.b, s.r};
        };
        e3.pixel = [](int32_t x, int32_t y, int32_t) { return PostProcess::get_source_pixel(x, y + 1); };
        std::vector<EffectRecord> records = {nameOnlyRecord("E0"), nameOnlyRecord("E1"),
                                             nameOnlyRecord("E2")};
        if (steps == 4) records.push_back(nameOnlyRecord("E3"));
        const auto preset = presetOf(records);
        m->setOriginalImage(makeSourceImage(1300, 960, patternColour));

        FakeManagerDelegate d;
        m->generateImageForPreset(preset, true, &d);
        ASSERT_TRUE(pumpUntil([&] { return !d.finishes.empty(); }));
        const graphics::ImagePtr chain = d.finishes[0].result;
        ASSERT_NE(chain, nullptr);
        // A preview of the preset also becomes the preset's preview image.
        EXPECT_EQ(preset->previewImage(), chain);

        // Cleared so the queued thumbnail below can be seen to arrive.
        preset->setPreviewImage(nullptr);
        m->cancelGeneratingImage();
        m->pushPresetForGenerating(preset);
        ASSERT_TRUE(pumpUntil([&] { return m->stackEffects().empty(); }));
        const graphics::ImagePtr thumbnail = preset->previewImage();
        ASSERT_NE(thumbnail, nullptr);
        m->cancelGeneratingImage();
        // E0's own thumbnail, the start of the thumbnail chain's reference.
        m->pushEffectForGenerating(&e0);
        ASSERT_TRUE(pumpUntil([&] { return m->stackEffects().empty(); }));
        const graphics::ImagePtr firstThumbnail = e0.previewImage();

        // The later steps over the first step's result, one at a time.
        m->generateImageForPostProcess(&e0, true, &d);
        ASSERT_TRUE(pumpUntil([&] { return d.finishes.size() == 2; }));
        // Two references: the preview chain rebuilt from E0's preview, and the thumbnail rebuilt
        // from E0's thumbnail.
        for (const auto& [start, expected] :
             {std::pair{d.finishes[1].result, chain}, std::pair{firstThumbnail, thumbnail}}) {
            graphics::ImagePtr reference = start;
            for (int i = 1; i < steps; ++i) {
                // Each step's reference starts from a cleared working image, so it runs over
                // `reference` alone.
                PostProcess::global_clean();
                reference =
                    m->getProcessedImageForPostProcess(&effect(*m, "E" + std::to_string(i)), reference);
            }
            ASSERT_NE(reference, nullptr);
            const ImagePixels a = pixelsOf(expected), b = pixelsOf(reference);
            EXPECT_EQ(a.w, b.w);
            EXPECT_EQ(a.h, b.h);
            EXPECT_TRUE(a.rgba == b.rgba);
        }
        PostProcess::global_clean();
    }
}

TEST_F(Rendering, PresetStepsBorrowValuesAndGiveThemBack) {
    auto m = makeManager();
    TestEffect& e0 = effect(*m, "E0");
    TestEffect& e1 = effect(*m, "E1");
    e1.centerSupported = true;
    std::map<std::string, std::vector<double>> seen;
    for (TestEffect* e : {&e0, &e1})
        e->onPrepare = [e, &seen] {
            seen[e->get_name()] = {e->param_1()->value(), e->param_2()->value(), e->effectCenter().x,
                                   e->effectCenter().y};
        };
    e0.param_1()->setValue(1);
    e0.param_2()->setValue(2);
    e1.param_1()->setValue(3);
    e1.param_2()->setValue(4);
    e1.setEffectCenter({0.25, 0.75});
    const auto preset = presetOf({
        {{"EffectName", "E0"}, {"Param1NumberValue", 30.0}},
        {{"EffectName", "E1"},
         {"Param1NumberValue", 40.0},
         {"Param2NumberValue", 50.0},
         {"CenterEffectXValueKey", 0.1},
         {"CenterEffectYValueKey", 0.2}},
    });
    const auto expectGivenBack = [&] {
        EXPECT_EQ(e0.param_1()->value(), 1);
        EXPECT_EQ(e0.param_2()->value(), 2);
        EXPECT_EQ(e1.param_1()->value(), 3);
        EXPECT_EQ(e1.param_2()->value(), 4);
        EXPECT_EQ(e1.effectCenter().x, 0.25);
        EXPECT_EQ(e1.effectCenter().y, 0.75);
    };
    // E0's record sets only its first parameter, so its second stays at 2; E0 does not support a
    // centre and runs at 0.5, 0.5. E1's record values are kept as floats, so the test expects
    // double(0.1f) and double(0.2f), not 0.1 and 0.2.
    const std::map<std::string, std::vector<double>> expected = {
        {"E0", {30, 2, 0.5, 0.5}}, {"E1", {40, 50, double(0.1f), double(0.2f)}}};

    const graphics::ImagePtr source = makeSourceImage(8, 4, patternColour);
    m->setOriginalImage(source);
    FakeManagerDelegate d;
    m->generateImageForPreset(preset, false, &d);
    ASSERT_TRUE(pumpUntil([&] { return !d.finishes.empty(); }));
    EXPECT_EQ(seen, expected);
    expectGivenBack();

    seen.clear();
    // The synchronous preset call also builds its own working image, and must lend and give back
    // values the same way.
    PostProcess::global_clean();
    EXPECT_NE(m->getProcessedImageForPreset(preset, source), nullptr);
    EXPECT_EQ(seen, expected);
    expectGivenBack();

    // Cancelled in its second step.
    std::atomic<bool> go{false}, reached{false};
    // E1, the second step, is held, so the cancel below lands while E1 still holds the borrowed
    // values.
    e1.onPrepare = holdUntil(go, &reached);
    m->generateImageForPreset(preset, false, &d);
    // The predicate turns the main loop on each poll, so what the chain posts there is delivered
    // while the test waits for the second step.
    ASSERT_TRUE(sleepUntil([&] {
        RunLoop::runOnce();
        return reached.load();
    }));
    // The cancel gives every borrowed value back, both the finished first step's and the held
    // second step's.
    m->cancelGeneratingImage();
    expectGivenBack();
}

TEST_F(Rendering, PresetStepsNamingUnknownEffectsAreSkipped) {
    auto m = makeManager();
    effect(*m, "E0").pixel = inverted;
    const graphics::ImagePtr source = makeSourceImage(8, 4, patternColour);
    m->setOriginalImage(source);
    const auto unknownOnly = presetOf({nameOnlyRecord("Imported Look")});
    const auto mixed = presetOf({nameOnlyRecord("Imported Look"), nameOnlyRecord("E0")});

    // A preset whose only step is unknown returns the source image itself.
    EXPECT_EQ(m->getProcessedImageForPreset(unknownOnly, source), source);
    FakeManagerDelegate d;
    m->generateImageForPreset(unknownOnly, false, &d);
    ASSERT_TRUE(pumpUntil([&] { return d.finishes.size() == 1; }));
    EXPECT_EQ(d.finishes[0].result, source);
    // The unknown step is skipped and E0 still runs, so the result is the inverted source.
    m->generateImageForPreset(mixed, false, &d);
    ASSERT_TRUE(pumpUntil([&] { return d.finishes.size() == 2; }));
    EXPECT_TRUE(pixelsOf(d.finishes[1].result).at(2, 1) == invertedByte(patternColour(2, 1)));

    m->cancelGeneratingImage();
    // Queued as thumbnails, both presets are made the same way: the unknown-only preset's
    // thumbnail is the source itself.
    m->pushPresetForGenerating(unknownOnly);
    m->pushPresetForGenerating(mixed);
    ASSERT_TRUE(pumpUntil([&] { return m->stackEffects().empty(); }));
    EXPECT_EQ(unknownOnly->previewImage(), source);
    EXPECT_NE(mixed->previewImage(), nullptr);
}

// ---- Races and cancel ----

// The first run's end is queued when the same effect is started again; it must not pass for the
// second run's.
TEST_F(Rendering, AnEarlierRunsEndIsIgnored) {
    auto m = makeManager();
    TestEffect& e0 = effect(*m, "E0");
    std::atomic<int> runs{0};
    std::atomic<bool> firstEnded{false}, go{false}, secondReached{false};
    e0.onPrepare = [&] {
        // Only the second run is held, so the first ends and queues its end notification before
        // the second starts.
        if (++runs == 2) holdUntil(go, &secondReached)();
    };
    e0.onEnded = [&] { firstEnded = true; };
    e0.pixel = [&](int32_t, int32_t, int32_t) {
        // The first run writes 0.2 and the second 0.8, so the result tells which run it came from:
        // 0.8 x 255 = 204.
        const float v = runs.load() == 1 ? 0.2f : 0.8f;
        return pixel_t{v, v, v};
    };
    m->setOriginalImage(makeSourceImage(40, 30, patternColour));
    FakeManagerDelegate d;
    m->generateImageForPostProcess(&e0, true, &d);
    // The first run has ended and left process(), so its end is queued but not yet delivered.
    waitUntilRunLeft(e0, firstEnded);

    m->generateImageForPostProcess(&e0, true, &d);
    ASSERT_TRUE(sleepUntil([&] { return secondReached.load(); }));
    // Delivering the first run's end now must not count as the held second run's finish.
    RunLoop::runOnce(); // the first run's end
    EXPECT_TRUE(d.finishes.empty());
    go = true;
    ASSERT_TRUE(pumpUntil([&] { return !d.finishes.empty(); }));
    // Further turns of the main loop show that no second finish follows.
    for (int i = 0; i < 5; ++i)
        RunLoop::runOnce();
    ASSERT_EQ(d.finishes.size(), 1u);
    EXPECT_EQ(runs.load(), 2);
    EXPECT_TRUE(pixelsOf(d.finishes[0].result).at(5, 5) == (Rgb{204, 204, 204}));
    // Rendering the same effect again does not enter its preview again, and does not leave it.
    EXPECT_EQ(e0.previewEnters.load(), 1); // the same effect previewed again is not re-entered
    EXPECT_EQ(e0.previewExits.load(), 0);
}

// Cancelled before its thread got into the run: the run never starts, and the next one runs alone.
TEST_F(Rendering, CancelBeforeTheWorkerStarts) {
    auto m = makeManager();
    TestEffect& e0 = effect(*m, "E0");
    std::atomic<int> prepares{0};
    e0.onPrepare = [&] { ++prepares; };
    m->setOriginalImage(makeSourceImage(40, 30, patternColour));
    RunRecorder recorder;

    // The delegate is asked for its frame after the effect was prepared and before its thread is
    // started: the run's lock is taken away from it there, so the thread waits at the run's door.
    std::atomic<bool> lockNow{false}, held{false}, letGo{false};
    // The holder thread takes the effect's lock when asked and keeps it until letGo, so the run's
    // thread cannot get into the run.
    Thread holder([&] {
        sleepUntil([&] { return lockNow.load(); });
        std::lock_guard lock(e0.lock());
        held = true;
        sleepUntil([&] { return letGo.load(); });
    });
    struct LockingDelegate : FakeManagerDelegate {
        std::function<void()> onFrameQuestion;
        PostProcess* currentFrameEffect() override {
            // std::exchange clears the hook as it calls it, so only the first render's frame
            // question takes the lock.
            if (onFrameQuestion) std::exchange(onFrameQuestion, nullptr)();
            return nullptr;
        }
    } d;
    d.onFrameQuestion = [&] {
        lockNow = true;
        sleepUntil([&] { return held.load(); });
    };
    m->generateImageForPostProcess(&e0, false, &d);
    // The frame question comes before the worker starts, so the lock is held by the time the
    // render call returns.
    ASSERT_TRUE(held.load());
    // Lets the lock go after 20 ms, so the cancel below has a worker to wait for and then sees it
    // leave.
    Thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        letGo = true;
    });
    m->cancelGeneratingImage(); // returns once the worker has left
    // The cancelled run never reached prepare, and exactly one cancel notification was posted.
    EXPECT_EQ(prepares.load(), 0);
    EXPECT_EQ(recorder.named("ProcessCancelled").size(), 1u);

    // The next render runs alone and prepares once.
    m->generateImageForPostProcess(&e0, false, &d);
    ASSERT_TRUE(pumpUntil([&] { return !d.finishes.empty(); }));
    EXPECT_EQ(prepares.load(), 1);
    EXPECT_EQ(d.finishes.size(), 1u);
}

// The editor's cancel: the notification, the manager's cancel, then the working image dropped
// at once.
TEST_F(Rendering, CancelDuringAFullSizeRender) {
    auto m = makeManager();
    TestEffect& e0 = effect(*m, "E0");
    std::atomic<bool> reached{false};
    // The pixel hook blocks at column 100 until the run's thread is cancelled, so the render is
    // mid-way when cancelled.
    e0.pixel = [&](int32_t x, int32_t, int32_t) {
        if (x == 100) {
            reached = true;
            sleepUntil([] { return Thread::current().isCancelled(); });
        }
        return pixel_t{0.5f, 0.5f, 0.5f};
    };
    m->setOriginalImage(makeSourceImage(400, 300, patternColour));
    RunRecorder recorder;
    FakeManagerDelegate d;
    m->generateImageForPostProcess(&e0, false, &d);
    ASSERT_TRUE(sleepUntil([&] { return reached.load(); }));
    foundation::NotificationCenter::defaultCenter().postNotificationName("processingAreCanceled");
    m->cancelGeneratingImage();
    // Dropping the working image right after the cancel must be allowed, because the cancel waited
    // for the run.
    PostProcess::global_clean();
    for (int i = 0; i < 5; ++i)
        RunLoop::runOnce();
    EXPECT_EQ(recorder.named("ProcessCancelled").size(), 1u);
    // A cancelled render posts no EndProcess and tells the delegate nothing.
    EXPECT_TRUE(recorder.named("EndProcess").empty());
    EXPECT_TRUE(d.finishes.empty());
    // The cancel turns generation back on.
    EXPECT_TRUE(m->isGeneratingOn());
}

// A cancel that comes after the run installed its output: later previews start from the source.
TEST_F(Rendering, CancelAfterTheOutputWasInstalled) {
    auto m = makeManager();
    TestEffect& e0 = effect(*m, "E0");
    TestEffect& e1 = effect(*m, "E1");
    std::atomic<bool> ended{false};
    e0.pixel = inverted;
    e0.onEnded = [&] { ended = true; };
    // A copy of the source, so a result equal to the source shows E1 started from the photo and
    // not from E0's installed output.
    e1.pixel = [](int32_t x, int32_t y, int32_t) { return PostProcess::get_source_pixel(x, y); };
    m->setOriginalImage(makeSourceImage(40, 30, patternColour));
    FakeManagerDelegate d;
    m->generateImageForPostProcess(&e0, false, &d);
    waitUntilRunLeft(e0, ended);
    // The cancel comes after E0 installed its output and left.
    m->cancelGeneratingImage();

    m->generateImageForPostProcess(&e1, true, &d);
    ASSERT_TRUE(pumpUntil([&] { return !d.finishes.empty(); }));
    ASSERT_EQ(d.finishes.size(), 1u);
    EXPECT_EQ(d.finishes[0].effect, &e1);
    // (7, 3) equals the source pixel, not its inverse, so E0's output was not used.
    EXPECT_TRUE(pixelsOf(d.finishes[0].result).at(7, 3) == patternColour(7, 3));
}

// ---- Run states ----

// A delegate that notes where the manager's runs stood at each finish and each progress report.
struct StateRecorder : FakeManagerDelegate {
    // `seen` holds the state at each finish and `whileReporting` the state at each progress
    // report.
    std::vector<RenderRunState::State> seen, whileReporting;
    void finishPostProcess(PostProcessesManager& m, PostProcess* effect, graphics::ImagePtr result,
                           graphics::ImagePtr beforeFrame, bool isPreview) override {
        // The state is read before the base class records the finish, so it shows where the run
        // stood when the delegate was told.
        seen.push_back(m.runState());
        FakeManagerDelegate::finishPostProcess(m, effect, std::move(result), std::move(beforeFrame),
                                               isPreview);
    }
    void finishPreset(PostProcessesManager& m, const std::shared_ptr<CustomPreset>& preset,
                      graphics::ImagePtr result, graphics::ImagePtr beforeFrame, bool isPreview) override {
        seen.push_back(m.runState());
        FakeManagerDelegate::finishPreset(m, preset, std::move(result), std::move(beforeFrame), isPreview);
    }
    void didChangedProgress(PostProcessesManager& m, int64_t value) override {
        whileReporting.push_back(m.runState());
        FakeManagerDelegate::didChangedProgress(m, value);
    }
};

// A render ends once, in the state of its outcome, settled before the delegate hears of it. Neither
// a late copy of its last notification nor a cancel after its end ends it again.
TEST_F(Rendering, ARenderEndsOnceInTheStateOfItsOutcome) {
    using State = RenderRunState::State;
    struct Case {
        const char* name;
        bool fails;
        bool cancel;
        State end;
    };
    const Case cases[] = {
        {"finished", false, false, State::Finished},
        {"failed", true, false, State::Failed},
        {"cancelled", false, true, State::Cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = makeManager();
        TestEffect& e0 = effect(*m, "E0");
        std::atomic<bool> go{false}, reached{false};
        e0.onPrepare = holdUntil(go, &reached);
        // A failed preparation makes the run end in the Failed state.
        e0.failsPreparation = c.fails;
        m->setOriginalImage(makeSourceImage(8, 4, patternColour));
        RunRecorder recorder;
        StateRecorder d;
        EXPECT_EQ(m->runState(), State::Idle);
        m->generateImageForPostProcess(&e0, false, &d);
        // The state turns to Render as soon as the render is asked for, before the worker starts.
        EXPECT_EQ(m->runState(), State::Render);
        ASSERT_TRUE(sleepUntil([&] { return reached.load(); }));
        if (c.cancel)
            m->cancelGeneratingImage();
        else
            go = true;
        // Waits for the notification that matches the case's outcome.
        ASSERT_TRUE(pumpUntil([&] {
            return !recorder.named(c.cancel  ? "ProcessCancelled"
                                   : c.fails ? "ProcessFailed"
                                             : "EndProcess")
                        .empty();
        }));
        RunLoop::runOnce();
        EXPECT_EQ(m->runState(), c.end);
        // A cancelled render tells the delegate nothing; the other outcomes tell it once, in their
        // end state.
        const std::vector<State> told = c.cancel ? std::vector<State>{} : std::vector<State>{c.end};
        EXPECT_EQ(d.seen, told);

        // Posts every recorded notification a second time, except progress, as late copies of the
        // run's own notifications.
        for (const RunRecorder::Entry& e : recorder.entries())
            if (e.name != "progressChanged")
                foundation::NotificationCenter::defaultCenter().postNotificationName(e.name, e.object,
                                                                                     e.userInfo);
        // A cancel after the run has ended must not turn its state to Cancelled.
        m->cancelGeneratingImage();
        for (int i = 0; i < 3; ++i)
            RunLoop::runOnce();
        EXPECT_EQ(m->runState(), c.end);
        EXPECT_EQ(d.seen, told);
    }
}

// Each part of a render holds its own state while it reports: a look's main run and then its frame
// pass, a preset's steps as one chain and then its frame pass; thumbnails likewise.
TEST_F(Rendering, EachPartOfARenderHasItsState) {
    using State = RenderRunState::State;
    auto m = makeManager();
    for (const char* name : {"E0", "E1", "Frame"}) {
        TestEffect& e = effect(*m, name);
        // Each effect reports 50 once, so each part of a render shows up as one progress report.
        e.whole = [&e](const graphics::ImagePtr& image) {
            e.report(50);
            return image;
        };
    }
    m->setOriginalImage(makeSourceImage(8, 4, patternColour));
    {
        StateRecorder d;
        d.frame = &effect(*m, "Frame");
        m->generateImageForPostProcess(&effect(*m, "E0"), false, &d);
        ASSERT_TRUE(pumpUntil([&] { return !d.finishes.empty(); }));
        // One report under Render from E0's main run, then one under FramePass from the frame.
        EXPECT_EQ(d.whileReporting, (std::vector<State>{State::Render, State::FramePass}));
        EXPECT_EQ(d.seen, std::vector<State>{State::Finished});
    }
    {
        StateRecorder d;
        d.frame = &effect(*m, "Frame");
        m->generateImageForPreset(presetOf({nameOnlyRecord("E0"), nameOnlyRecord("E1")}), false, &d);
        ASSERT_TRUE(pumpUntil([&] { return !d.finishes.empty(); }));
        // Both preset steps report as one chain, under PresetRender, before the frame pass.
        EXPECT_EQ(d.whileReporting,
                  (std::vector<State>{State::PresetRender, State::PresetRender, State::FramePass}));
        EXPECT_EQ(d.seen, std::vector<State>{State::Finished});
    }
    m->cancelGeneratingImage();
    TestEffect& e1 = effect(*m, "E1");
    m->pushEffectForGenerating(&e1);
    // The thumbnail state is set as the effect is pushed, before its worker starts.
    EXPECT_EQ(m->runState(), State::Thumbnail);
    ASSERT_TRUE(pumpUntil([&] { return e1.previewImage() != nullptr; }));
    EXPECT_EQ(m->runState(), State::Finished);
    const auto preset = presetOf({nameOnlyRecord("E0"), nameOnlyRecord("E1")});
    m->pushPresetForGenerating(preset);
    EXPECT_EQ(m->runState(), State::PresetThumbnail);
    ASSERT_TRUE(pumpUntil([&] { return preset->previewImage() != nullptr; }));
    EXPECT_EQ(m->runState(), State::Finished);
}

// ---- The working image between runs ----

// After a full-size render, the next run over the same photo reads the photo again, and gets its
// pixels back from the working image the render replaced rather than drawing them anew. Another
// photo, another preview quality or a working image made from another picture make it again.
TEST_F(Rendering, RunsAfterAFullSizeRenderReadTheSourceAgain) {
    auto m = makeManager();
    TestEffect& invert = effect(*m, "E0");
    TestEffect& copy = effect(*m, "E1");
    invert.pixel = inverted;
    copy.pixel = [](int32_t x, int32_t y, int32_t) { return PostProcess::get_source_pixel(x, y); };
    const auto other = [](int x, int y) { return Rgb{uint8_t(5 * x), uint8_t(250 - y), 60}; };
    const graphics::ImagePtr photo = makeSourceImage(40, 30, patternColour);
    m->setOriginalImage(photo);
    // Clears the copy effect's thumbnail, queues it again, and checks its width and two pixels
    // against `colour`. It returns false on timeout instead of failing, so the caller's EXPECT
    // names the step.
    const auto thumbnailShows = [&](const std::function<Rgb(int, int)>& colour) {
        copy.setPreviewImage(nullptr);
        m->pushEffectForGenerating(&copy);
        if (!pumpUntil([&] { return copy.previewImage() != nullptr; })) return false;
        const ImagePixels thumb = pixelsOf(copy.previewImage());
        return thumb.w == 40 && thumb.at(7, 3) == colour(7, 3) && thumb.at(31, 22) == colour(31, 22);
    };
    // Renders E0 at full size, then ends the run, so the next thumbnail can start. It returns null
    // if no finish arrives.
    const auto fullRender = [&] {
        FakeManagerDelegate d;
        m->generateImageForPostProcess(&invert, false, &d);
        const bool done = pumpUntil([&] { return !d.finishes.empty(); });
        m->cancelGeneratingImage();
        return done ? d.finishes[0].result : nullptr;
    };
    ASSERT_TRUE(thumbnailShows(patternColour));
    // The buffer address of the photo's working image, for comparison after the renders.
    const uint8_t* photoPixels = PostProcess::gp_data;

    // Twice in a row: the second render inverts the photo, not the first render's result.
    for (int i = 0; i < 2; ++i) {
        const graphics::ImagePtr result = fullRender();
        ASSERT_NE(result, nullptr);
        // The second render also inverts the photo, not the first render's already inverted
        // result.
        EXPECT_TRUE(pixelsOf(result).at(7, 3) == invertedByte(patternColour(7, 3))) << i;
    }
    EXPECT_TRUE(thumbnailShows(patternColour));
    // The thumbnail after the renders reads from the same buffer address as before them.
    EXPECT_EQ(PostProcess::gp_data, photoPixels);

    // A batch picture hands its working image over as the result: the photo's is made again.
    const graphics::ImagePtr batch = makeSourceImage(40, 30, other);
    // The batch picture's working image is handed over as its result, so the photo's own working
    // image has to be made again for the next thumbnail.
    ASSERT_NE(m->getProcessedImageForBatch(&invert, nullptr, batch), nullptr);
    m->cancelGeneratingImage();
    EXPECT_TRUE(thumbnailShows(patternColour));

    ASSERT_NE(fullRender(), nullptr);
    // A new photo makes the thumbnail follow it.
    m->setOriginalImage(makeSourceImage(40, 30, other));
    EXPECT_TRUE(thumbnailShows(other));
}

// Thumbnails made right after a full-size render are the pictures made after an open: catalogue
// looks of every kind of reading (per pixel, reduced by area, blurred), on a picture whose
// thumbnails read the source averaged over blocks of three.
TEST_F(Rendering, ThumbnailsAfterAFullSizeRenderAreThoseAfterAnOpen) {
    // Uses the real catalogue, so the looks are looked up by name and cast to nothing.
    PostProcessesManager m(PostProcessesManager::catalogueEntries());
    m.setOriginalImage(makeSourceImage(1350, 900, patternColour));
    PostProcess* render = m.postProcessWithName("Warm Yellow");
    ASSERT_NE(render, nullptr);
    const auto thumbnail = [&](PostProcess* look) -> graphics::ImagePtr {
        look->setPreviewImage(nullptr);
        m.pushEffectForGenerating(look);
        if (!pumpUntil([&] { return look->previewImage() != nullptr; })) return nullptr;
        return look->previewImage();
    };
    for (const char* name : {"Cool Blue", "Comix Halftone", "Sepia Glow"}) {
        SCOPED_TRACE(name);
        PostProcess* look = m.postProcessWithName(name);
        ASSERT_NE(look, nullptr);
        // The thumbnail after an open, made before any full-size render has run.
        const ImagePixels afterOpen = pixelsOf(thumbnail(look));
        ASSERT_GT(afterOpen.w, 0);
        FakeManagerDelegate d;
        m.generateImageForPostProcess(render, false, &d);
        ASSERT_TRUE(pumpUntil([&] { return !d.finishes.empty(); }));
        ASSERT_NE(d.finishes[0].result, nullptr);
        // Ends the render so the thumbnail below can start.
        m.cancelGeneratingImage();
        const ImagePixels afterRender = pixelsOf(thumbnail(look));
        EXPECT_EQ(afterRender.w, afterOpen.w);
        EXPECT_EQ(afterRender.h, afterOpen.h);
        // The same width, height and bytes as the thumbnail after the open.
        EXPECT_TRUE(afterRender.rgba == afterOpen.rgba);
    }
}

// Previews follow a preview quality changed after a full-size render.
TEST_F(Rendering, APreviewAfterAFullSizeRenderFollowsTheQuality) {
    auto m = makeManager();
    TestEffect& e0 = effect(*m, "E0");
    m->setOriginalImage(makeSourceImage(1600, 1200, patternColour));
    // Returns the result's width, or 0 when no result arrives.
    const auto render = [&](bool preview) {
        FakeManagerDelegate d;
        m->generateImageForPostProcess(&e0, preview, &d);
        const bool done = pumpUntil([&] { return !d.finishes.empty(); });
        m->cancelGeneratingImage();
        return done && d.finishes[0].result ? d.finishes[0].result->width() : 0;
    };
    EXPECT_EQ(render(true), 800); // 640 x 480: every second pixel
    EXPECT_EQ(render(false), 1600);
    PostProcess::g_preview_quality = 2; // 1024 x 768: every pixel
    EXPECT_EQ(render(true), 1600);
}

// ---- Preview quality ----

TEST_F(Rendering, PreviewQualityComesFromTheSetting) {
    struct Case {
        std::optional<std::string> stored;
        int32_t expected;
        bool changed;
    };
    // Quality 1 is set before each case. Low, High and an absent key change it; Normal, already 1,
    // does not; an unknown value such as Ultra leaves 1 unchanged. An absent key stores High,
    // while an unknown value stays as stored.
    const Case cases[] = {
        {"Low", 0, true},    {"Normal", 1, false},    {"High", 2, true},
        {"Ultra", 1, false}, {std::nullopt, 2, true},
    };
    foundation::UserDefaults& defaults = foundation::UserDefaults::standardUserDefaults();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("absent"));
        // Resetting to 1 first makes `changed` mean a difference from 1 for every case.
        quality.set(1);
        if (c.stored)
            defaults.setObject(*c.stored, "k_Preview_Quality");
        else
            defaults.removeObjectForKey("k_Preview_Quality");
        EXPECT_EQ(validatePreviewQualityParametr(), c.changed);
        EXPECT_EQ(PostProcess::g_preview_quality, c.expected);
        EXPECT_EQ(defaults.stringForKey("k_Preview_Quality"), c.stored.value_or("High"));
    }
    defaults.synchronize(); // while the test's folder exists
}

// The setting changes on the main thread while a preview's worker reads the quality: the run keeps
// to one quality throughout, and the thread sanitizer build sees no race between the two.
TEST_F(Rendering, APreviewQualityChangedDuringARunIsReadOnce) {
    auto m = makeManager();
    TestEffect& e0 = effect(*m, "E0");
    m->setOriginalImage(makeSourceImage(1600, 1200, patternColour));
    foundation::UserDefaults& defaults = foundation::UserDefaults::standardUserDefaults();
    // High means quality 2, while the test runs at quality 0, so the first check below reports a
    // change.
    defaults.setObject("High", "k_Preview_Quality");
    const auto preview = [&] {
        FakeManagerDelegate d;
        m->generateImageForPostProcess(&e0, true, &d);
        // The setting changes while the preview's worker may be reading the quality.
        const bool changed = validatePreviewQualityParametr(); // no wait: the worker is starting
        const bool done = pumpUntil([&] { return !d.finishes.empty(); });
        m->cancelGeneratingImage();
        return std::pair(changed, done && d.finishes[0].result ? d.finishes[0].result->width() : 0);
    };
    const auto [changed, width] = preview();
    EXPECT_TRUE(changed);
    // Whichever quality the run read, it used that one alone, so the width is one of the two and
    // never a mix.
    EXPECT_TRUE(width == 800 || width == 1600) << width; // 640 x 480 or 1024 x 768, not a mix
    m->cleanWorkingImage();                              // what the editor does after a change
    // The setting is already applied, so this check reports no change, and the preview at quality
    // 2 keeps every pixel: 1600 wide.
    EXPECT_EQ(preview(), std::pair(false, 1600));
    defaults.synchronize(); // while the test's folder exists
}

} // namespace
