// The shared working image: building it, its preview geometry, handing buffers over and reading
// images back.
#include "engine/PostProcess.h"

#include "support/ScopedBackingScale.h"
#include "support/ScopedValue.h"
#include "support/StubEffects.h"

#include "kernels/drawing/ARGBBitmapContext.h"
#include "platform/foundation/Thread.h"
#include "platform/graphics/Drawing.h"
#include "platform/graphics/ParallelRows.h"
#include "platform/services/KXServiceUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

namespace {

graphics::ImagePtr uniformImage(int width, int height, uint8_t value) {
    return makeSourceImage(width, height, [value](int, int) { return Rgb{value, value, value}; });
}

struct Geometry {
    int width, height, quality;
    int step, previewW, previewH;
    int smallStep, smallW, smallH;
};

TEST(PostProcessWorkingImage, PreviewGeometryFollowsQualityAndOrientation) {
    const Geometry cases[] = {
        {4000, 3000, 1, 5, 800, 600, 7, 572, 429},   {3000, 4000, 1, 3, 1000, 1334, 6, 500, 667},
        {4000, 3000, 0, 6, 667, 500, 7, 572, 429},   {4000, 3000, 2, 3, 1334, 1000, 7, 572, 429},
        {4896, 3264, 1, 5, 980, 653, 8, 612, 408},   {640, 480, 2, 1, 640, 480, 1, 640, 480},
        {1000, 1000, 1, 1, 1000, 1000, 2, 500, 500},
    };
    for (const Geometry& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " quality " +
                     std::to_string(c.quality));
        WorkingImageGuard guard;
        const ScopedValue<int32_t> quality(PostProcess::g_preview_quality, c.quality);
        ASSERT_TRUE(PostProcess::global_pre_init(uniformImage(c.width, c.height, 90)));
        EXPECT_EQ(PostProcess::g_width, c.width);
        EXPECT_EQ(PostProcess::g_height, c.height);
        EXPECT_EQ(PostProcess::g_bypr, 4 * c.width);
        EXPECT_EQ(PostProcess::g_preview_step_x, c.step);
        EXPECT_EQ(PostProcess::g_preview_step_y, c.step);
        EXPECT_EQ(PostProcess::g_preview_w, c.previewW);
        EXPECT_EQ(PostProcess::g_preview_h, c.previewH);
        EXPECT_EQ(PostProcess::g_small_preview_step_x, c.smallStep);
        EXPECT_EQ(PostProcess::g_small_preview_step_y, c.smallStep);
        EXPECT_EQ(PostProcess::g_small_preview_w, c.smallW);
        EXPECT_EQ(PostProcess::g_small_preview_h, c.smallH);
        EXPECT_NE(PostProcess::gp_preview_buf, nullptr);
        EXPECT_NE(PostProcess::gp_small_preview_buf, nullptr);
    }
}

TEST(PostProcessWorkingImage, DrawnPixelsAreMarkedAndReadAsFloats) {
    WorkingImageGuard guard;
    const graphics::ImagePtr image = makeSourceImage(5, 4, patternColour);
    ASSERT_TRUE(PostProcess::global_pre_init(image));
    constexpr float k = 1.0f / 255.0f;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            const uint8_t* p = PostProcess::gp_data + (y * 5 + x) * 4;
            const Rgb c = patternColour(x, y);
            EXPECT_EQ(p[0], 255);
            EXPECT_EQ(p[1], c.r);
            EXPECT_EQ(p[2], c.g);
            EXPECT_EQ(p[3], c.b);
            const pixel_t f = PostProcess::get_source_pixel(x, y);
            EXPECT_EQ(f.r, float(c.r) * k);
            EXPECT_EQ(f.g, float(c.g) * k);
            EXPECT_EQ(f.b, float(c.b) * k);
        }
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
    for (auto [x, y] :
         {std::pair{-1, 0}, {0, -1}, {5, 0}, {0, 4}, {kMin, 0}, {0, kMin}, {kMax, 0}, {0, kMax}}) {
        const pixel_t f = PostProcess::get_source_pixel(x, y);
        EXPECT_EQ(f.r + f.g + f.b, 0.0f) << x << "," << y;
    }
}

// Every byte value of every colour channel reads as the byte times 1/255 in single precision, each
// channel from its own byte whatever the others hold.
TEST(PostProcessWorkingImage, EveryByteReadsAsItsFloat) {
    constexpr float k = 1.0f / 255.0f;
    int wrong = 0;
    for (int v = 0; v < 256; ++v)
        for (int c = 1; c < 4; ++c) {
            uint8_t bytes[4] = {uint8_t(255 - v), uint8_t(v / 2), uint8_t(255 - v), uint8_t(v ^ 0x5a)};
            bytes[c] = uint8_t(v);
            const pixel_t f = PostProcess::colour_of_bytes(bytes);
            wrong += f.r != float(bytes[1]) * k || f.g != float(bytes[2]) * k || f.b != float(bytes[3]) * k;
        }
    EXPECT_EQ(wrong, 0);
}

// Each pixel of the averaged copy a thumbnail reads is the rounded mean of the step x step block it
// starts, cut at the picture's edges, whatever the step and the thread count; byte 0 is the working
// image's.
TEST(PostProcessWorkingImage, AveragedCopyHoldsTheMeanOfEveryBlock) {
    // Flat pictures give the largest sums and means that sit exactly on and half a level off a
    // whole byte; the noise gives every remainder.
    const auto noise = [](int x, int y) {
        const uint32_t v = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
        return Rgb{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16)};
    };
    const auto white = [](int, int) { return Rgb{255, 255, 255}; };
    const auto halves = [](int x, int y) {
        return Rgb{uint8_t((x + y) % 2), uint8_t(254 + (x + y) % 2), 128};
    };
    struct Case {
        int step;
        unsigned threads;
        std::function<Rgb(int, int)> colour;
        int w = 61, h = 47;
    };
    const Case cases[] = {{2, 1, patternColour},  {3, 4, patternColour},   {7, 8, patternColour},
                          {70, 3, patternColour}, {5, 2, noise},           {16, 4, white},
                          {9, 3, halves},         {13, 1, noise, 300, 29}, {256, 2, white, 300, 260}};
    for (const Case& c : cases) {
        const int w = c.w, h = c.h;
        SCOPED_TRACE(testing::Message()
                     << "step " << c.step << ", " << c.threads << " threads, " << w << " x " << h);
        WorkingImageGuard guard;
        ASSERT_TRUE(PostProcess::global_pre_init(makeSourceImage(w, h, c.colour)));
        graphics::setParallelThreads(c.threads);
        const uint8_t* averaged = PostProcess::preview_source_data(c.step);
        graphics::setParallelThreads(0);
        ASSERT_NE(averaged, nullptr);
        const uint8_t* full = PostProcess::gp_data;
        int wrong = 0;
        for (int y0 = 0; y0 < h; ++y0)
            for (int x0 = 0; x0 < w; ++x0) {
                const size_t at = (size_t(y0) * size_t(w) + size_t(x0)) * 4;
                wrong += averaged[at] != full[at];
                const int x1 = std::min(w, x0 + c.step), y1 = std::min(h, y0 + c.step);
                const int n = (x1 - x0) * (y1 - y0);
                for (int k = 1; k <= 3; ++k) {
                    int sum = 0;
                    for (int y = y0; y < y1; ++y)
                        for (int x = x0; x < x1; ++x)
                            sum += full[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(k)];
                    wrong += averaged[at + size_t(k)] != (sum + n / 2) / n;
                }
            }
        EXPECT_EQ(wrong, 0);
    }
}

// A full-size result keeps the source's pixels as its spare; their averaged copy stays with them,
// so thumbnails after the render read it again instead of averaging the whole picture anew. It
// stands for no other picture: not the result, nor a source whose pixels are gone.
TEST(PostProcessWorkingImage, TheSourcesAveragedCopyOutlivesAFullSizeResult) {
    WorkingImageGuard guard;
    const int w = 61, h = 47, step = 3;
    const size_t bytes = size_t(w) * size_t(h) * 4;
    const graphics::ImagePtr photo = makeSourceImage(w, h, patternColour);
    ASSERT_TRUE(PostProcess::global_pre_init(photo));
    uint8_t* averaged = PostProcess::preview_source_data(step);
    ASSERT_NE(averaged, nullptr);
    // A mark no averaging writes: seen again only in the very copy made before.
    averaged[0] ^= 0x5a;
    const std::vector<uint8_t> marked(averaged, averaged + bytes);

    // A full-size run's output over the source, of other pixels.
    const auto installResult = [&](uint8_t fill) {
        uint8_t* output = PostProcess::take_output_buffer(bytes);
        ASSERT_NE(output, nullptr);
        std::memset(output, fill, bytes);
        ASSERT_TRUE(PostProcess::updateContextForData(output));
    };
    installResult(200);
    const uint8_t* ofResult = PostProcess::preview_source_data(step);
    ASSERT_NE(ofResult, nullptr);
    EXPECT_EQ(ofResult[1], 200); // the result's own mean, not the source's copy

    ASSERT_TRUE(PostProcess::restore_source(photo));
    averaged = PostProcess::preview_source_data(step);
    ASSERT_NE(averaged, nullptr);
    EXPECT_TRUE(std::equal(marked.begin(), marked.end(), averaged)) << "averaged again";

    // A second result written into the spare first: the source's pixels, and their copy, are gone.
    installResult(90);
    installResult(30);
    EXPECT_FALSE(PostProcess::restore_source(photo));
    PostProcess::global_clean();
    ASSERT_TRUE(PostProcess::global_pre_init(photo));
    averaged = PostProcess::preview_source_data(step);
    ASSERT_NE(averaged, nullptr);
    EXPECT_NE(averaged[0], marked[0]);
    EXPECT_TRUE(std::equal(marked.begin() + 1, marked.end(), averaged + 1));
}

// The working image holds the photo as drawImage draws it over a cleared picture, whether the
// photo is opaque or has see-through pixels.
TEST(PostProcessWorkingImage, HoldsThePhotoAsDrawnOverAClearedPicture) {
    const int w = 29, h = 17;
    std::vector<uint8_t> argb(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < argb.size(); i += 4) {
        const uint8_t a = uint8_t((i / 4) % 3 == 0 ? 0 : (i / 4) % 3 == 1 ? 128 : 255);
        argb[i] = a;
        for (size_t c = 1; c < 4; ++c)
            argb[i + c] = uint8_t(std::min<size_t>(a, (i * 7 + c * 31) % 256));
    }
    const graphics::PixelFormat premultipliedArgb{
        8, {graphics::Channel::A, graphics::Channel::R, graphics::Channel::G, graphics::Channel::B}, true};
    const graphics::ImagePtr sources[] = {
        makeSourceImage(w, h, patternColour),
        graphics::Image::copy(argb.data(), w, h, size_t(w) * 4, premultipliedArgb)};
    for (const graphics::ImagePtr& source : sources) {
        ASSERT_NE(source, nullptr);
        std::unique_ptr<graphics::BitmapContext> reference = CreateARGBBitmapContext(size_t(w), size_t(h));
        ASSERT_NE(reference, nullptr);
        ASSERT_TRUE(graphics::drawImage(*reference, graphics::Rect(0, 0, w, h), source));
        const std::vector<uint8_t> expected(reference->data(), reference->data() + size_t(w) * size_t(h) * 4);
        std::free(reference->data());
        WorkingImageGuard guard;
        ASSERT_TRUE(PostProcess::global_pre_init(source));
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), PostProcess::gp_data));
    }
}

// A thumbnail cancelled because its photo changed must let the main thread's cancel go at once:
// building the working image and averaging it stop at the cancel, leave nothing that passes for
// whole, and a later run builds them in full.
TEST(PostProcessWorkingImage, BuildingAndAveragingStopAtACancel) {
    WorkingImageGuard guard;
    const int w = 61, h = 47, step = 3;
    const graphics::ImagePtr photo = makeSourceImage(w, h, patternColour);
    // Runs `work` on a worker thread that is cancelled before it starts.
    const auto onCancelledThread = [](const std::function<void()>& work) {
        foundation::Thread worker([&] {
            foundation::Thread::current().cancel();
            work();
        });
        worker.join();
    };
    bool built = true;
    onCancelledThread([&] { built = PostProcess::global_pre_init(photo); });
    EXPECT_FALSE(built);
    EXPECT_FALSE(PostProcess::g_global_pre_inited);
    EXPECT_EQ(PostProcess::gp_data, nullptr);

    ASSERT_TRUE(PostProcess::global_pre_init(photo));
    const std::vector<uint8_t> drawn(PostProcess::gp_data, PostProcess::gp_data + size_t(w) * size_t(h) * 4);
    const uint8_t* cut = reinterpret_cast<const uint8_t*>(1);
    onCancelledThread([&] { cut = PostProcess::preview_source_data(step); });
    EXPECT_EQ(cut, nullptr);
    const uint8_t* averaged = PostProcess::preview_source_data(step);
    ASSERT_NE(averaged, nullptr);
    ASSERT_NE(averaged, PostProcess::gp_data);
    // Whole: the mean of the first block's reds, and the last pixel's own value (a block of one).
    int sum = 0;
    for (int y = 0; y < step; ++y)
        for (int x = 0; x < step; ++x)
            sum += drawn[(size_t(y) * size_t(w) + size_t(x)) * 4 + 1];
    EXPECT_EQ(averaged[1], (sum + step * step / 2) / (step * step));
    const size_t last = (size_t(w) * size_t(h) - 1) * 4;
    EXPECT_EQ(averaged[last + 1], drawn[last + 1]);
    EXPECT_EQ(averaged[last + 3], drawn[last + 3]);
}

// Thumbnails cancelled again and again (a user choosing looks or moving a slider faster than a
// whole picture is averaged) still end with the averaged copy: each goes on where the last one
// stopped, and the copy is the same as one averaged in a single run.
TEST(PostProcessWorkingImage, AnAveragingCutShortGoesOnWhereItStopped) {
    WorkingImageGuard guard;
    const int w = 900, h = 1100, step = 3;
    const graphics::ImagePtr photo = makeSourceImage(w, h, patternColour);
    const size_t bytes = size_t(w) * size_t(h) * 4;
    graphics::setParallelThreads(1);
    ASSERT_TRUE(PostProcess::global_pre_init(photo));
    const auto start = std::chrono::steady_clock::now();
    const uint8_t* whole = PostProcess::preview_source_data(step);
    const auto oneRun = std::chrono::steady_clock::now() - start;
    ASSERT_NE(whole, nullptr);
    const std::vector<uint8_t> expected(whole, whole + bytes);
    PostProcess::global_clean();
    ASSERT_TRUE(PostProcess::global_pre_init(photo));

    // Each run is cancelled an eighth of a whole average after it began.
    const uint8_t* averaged = nullptr;
    int runs = 0;
    for (; runs < 200 && !averaged; ++runs) {
        std::atomic<bool> began{false};
        foundation::Thread worker([&] {
            began = true;
            averaged = PostProcess::preview_source_data(step);
        });
        while (!began)
            std::this_thread::yield();
        std::this_thread::sleep_for(oneRun / 8);
        worker.cancel();
        worker.join();
    }
    graphics::setParallelThreads(0);
    ASSERT_NE(averaged, nullptr) << "never ended in " << runs << " runs cut short";
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), averaged));
    EXPECT_EQ(PostProcess::preview_source_data(step), averaged); // kept whole
}

TEST(PostProcessWorkingImage, BaseHookDoublesTheSource) {
    WorkingImageGuard guard;
    ASSERT_TRUE(PostProcess::global_pre_init(makeSourceImage(2, 1, [](int, int) {
        return Rgb{100, 0, 255};
    })));
    StubPixelEffect effect;
    const pixel_t p = effect.process_pixel_x(1, 0, 0);
    EXPECT_EQ(p.r, 200.0f * (1.0f / 255.0f));
    EXPECT_EQ(p.g, 0.0f);
    EXPECT_EQ(p.b, 2.0f * 255.0f * (1.0f / 255.0f));
    const pixel_t outside = effect.process_pixel_x(-1, 0, 0);
    EXPECT_EQ(outside.r + outside.g + outside.b, 0.0f);
}

TEST(PostProcessWorkingImage, KeepsItsImageUntilCleaned) {
    WorkingImageGuard guard;
    ASSERT_TRUE(PostProcess::global_pre_init(uniformImage(3, 3, 10)));
    EXPECT_TRUE(PostProcess::global_pre_init(uniformImage(4, 2, 20)));
    EXPECT_EQ(PostProcess::g_width, 3);
    EXPECT_EQ(PostProcess::gp_data[1], 10);

    PostProcess::global_clean();
    EXPECT_EQ(PostProcess::gp_data, nullptr);
    EXPECT_FALSE(PostProcess::g_global_pre_inited);
    PostProcess::global_clean();
    EXPECT_EQ(PostProcess::resultImageFromCurrentDataType(0), nullptr);

    ASSERT_TRUE(PostProcess::global_pre_init(uniformImage(4, 2, 20)));
    EXPECT_EQ(PostProcess::g_width, 4);
    EXPECT_EQ(PostProcess::gp_data[1], 20);
}

TEST(PostProcessWorkingImage, RefusesMissingImage) {
    EXPECT_FALSE(PostProcess::global_pre_init(nullptr));
    EXPECT_FALSE(PostProcess::g_global_pre_inited);
    EXPECT_EQ(PostProcess::gp_data, nullptr);
}

TEST(PostProcessWorkingImage, PreviewBuffersHandOverAndFallBack) {
    WorkingImageGuard guard;
    const ScopedValue<int32_t> quality(PostProcess::g_preview_quality, 1);
    ASSERT_TRUE(PostProcess::global_pre_init(uniformImage(2400, 1200, 40)));
    const int previewW = PostProcess::g_preview_w, previewH = PostProcess::g_preview_h;
    const int smallW = PostProcess::g_small_preview_w, smallH = PostProcess::g_small_preview_h;
    ASSERT_NE(previewW, 2400);
    ASSERT_NE(smallW, previewW);

    // Before any hand-over each kind reads its own buffer.
    std::memset(PostProcess::gp_small_preview_buf, 7, size_t(smallW) * smallH * 4);
    graphics::ImagePtr small = PostProcess::resultImageFromCurrentDataType(2);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->width(), smallW);
    EXPECT_EQ(small->data()[5], 7);

    std::memset(PostProcess::gp_preview_buf, 9, size_t(previewW) * previewH * 4);
    uint8_t* preview = PostProcess::gp_preview_buf;
    ASSERT_TRUE(PostProcess::updateContextForPreviewData());
    EXPECT_EQ(PostProcess::gp_data, preview);
    EXPECT_EQ(PostProcess::gp_preview_buf, nullptr);
    EXPECT_EQ(PostProcess::g_width, previewW);
    EXPECT_EQ(PostProcess::g_height, previewH);
    EXPECT_EQ(PostProcess::g_bypr, 4 * previewW);

    // The consumed preview falls back to the working image, which now is that preview.
    const graphics::ImagePtr kind1 = PostProcess::resultImageFromCurrentDataType(1);
    ASSERT_NE(kind1, nullptr);
    EXPECT_EQ(kind1->width(), previewW);
    EXPECT_EQ(kind1->data()[5], 9);
    EXPECT_FALSE(PostProcess::updateContextForPreviewData());

    ASSERT_TRUE(PostProcess::updateContextForSmallPreviewData());
    EXPECT_EQ(PostProcess::g_width, smallW);
    const graphics::ImagePtr kind2 = PostProcess::resultImageFromCurrentDataType(2);
    ASSERT_NE(kind2, nullptr);
    EXPECT_EQ(kind2->width(), smallW);
    EXPECT_EQ(kind2->height(), smallH);

    // Handing over the working image itself keeps it.
    EXPECT_TRUE(PostProcess::updateContextForData(PostProcess::gp_data));
    EXPECT_EQ(PostProcess::resultImageFromCurrentDataType(0)->data()[5], 7);
}

TEST(PostProcessWorkingImage, FailedHandOverLeavesBufferWithCaller) {
    uint8_t* buffer = static_cast<uint8_t*>(std::malloc(16));
    EXPECT_FALSE(PostProcess::updateContextForData(buffer)); // no working image to take the layout from
    EXPECT_EQ(PostProcess::gp_data, nullptr);
    std::free(buffer);
    EXPECT_FALSE(PostProcess::updateContextForData(nullptr));
}

TEST(PostProcessWorkingImage, HighDensityScreensHalveThePointSize) {
    WorkingImageGuard guard;
    ScopedBackingScale screen(2.0);
    ASSERT_TRUE(PostProcess::global_pre_init(uniformImage(801, 601, 1)));
    const graphics::ImagePtr working = PostProcess::resultImageFromCurrentDataType(0);
    ASSERT_NE(working, nullptr);
    EXPECT_EQ(working->width(), 801);
    EXPECT_EQ(working->pointSize(), (graphics::Size{400, 300}));

    auto* bytes = static_cast<uint8_t*>(std::calloc(801 * 601, 4));
    const graphics::ImagePtr made =
        PostProcess::create_nsimage_from_data(bytes, 801, 601, graphics::kBitmapInfoNoneSkipFirst, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->height(), 601);
    EXPECT_EQ(made->pointSize(), (graphics::Size{400, 300}));

    screen.set(1.0);
    EXPECT_EQ(PostProcess::resultImageFromCurrentDataType(0)->pointSize(), (graphics::Size{801, 601}));
}

TEST(PostProcessWorkingImage, EffectCentreInPixelsTruncates) {
    WorkingImageGuard guard;
    ASSERT_TRUE(PostProcess::global_pre_init(uniformImage(801, 601, 1)));
    StubPixelEffect effect;
    effect.setEffectCenter({0.3, 0.9999});
    effect.init({}, 4);
    EXPECT_EQ(effect.get_index(), 4);
    EXPECT_EQ(effect.effectCenter(), (graphics::Point{0.5, 0.5}));
    EXPECT_EQ(effect.newEffectCenter(), (graphics::Point{400, 300}));
    effect.setEffectCenter({0.3, 0.9999});
    EXPECT_EQ(effect.newEffectCenter(), (graphics::Point{240, 600}));
}

} // namespace
