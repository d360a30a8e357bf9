// Catalogue looks whose per-pixel work was made faster or leaner, pinned to the bytes their plain
// formulas stored before: a full-size run (and a preview where the look draws its own reduced
// picture) on a picture made in code, hashed, on one thread and on four. A change of any byte
// changes the hash.
#include "engine/LookRegistry.h"
#include "engine/PostProcess.h"
#include "platform/graphics/ParallelRows.h"

#include "support/Checksum.h"
#include "support/EffectRun.h"
#include "support/ScopedValue.h"
#include "support/StubEffects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Soft gradients, a disc with a hard rim, dark and bright bands and grain: every grade curve, stroke
// texture and edge term sees lows, highs and steps.
Rgb photoLike(int x, int y, int width, int height) {
    // u and v are the position as a fraction of the picture, from 0 up to just below 1, so the
    // same shapes land on the same places of the landscape, portrait and wide entries.
    const double u = double(x) / width, v = double(y) / height;
    // The disc has radius 0.25 in these fractions, centred at (0.4, 0.5), so it is an ellipse in
    // pixels on any picture that is not square.
    const bool disc = std::hypot(u - 0.4, v - 0.5) < 0.25;
    // The top four bits of the 32-bit mix of x and y give 0 to 15, and subtracting 8 leaves a
    // grain of -8 to 7 that differs from pixel to pixel.
    const int grain = int((uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) >> 28) - 8;
    // The int cast truncates toward zero before the grain is added, and the clamp keeps the sum a
    // byte, so the dark bands and the bright disc rim hit 0 and 255.
    const auto ch = [grain](double c) { return uint8_t(std::clamp(int(c) + grain, 0, 255)); };
    // Every third strip of 97 columns is darkened by 60 in red and green; for example, x = 300
    // gives 300 / 97 = 3 and 3 % 3 = 0.
    const double band = (x / 97) % 3 == 0 ? -60.0 : 0.0;
    // Green's sine wave runs only outside the disc, which gives the disc a hard rim, and blue
    // falls from top to bottom with a cosine ripple across.
    return {ch(30 + 200 * u + 40 * disc + band), ch(90 + 100 * std::sin(6 * v) * (disc ? 0 : 1) + band),
            ch(230 - 200 * v + 30 * std::cos(9 * u))};
}

struct PinnedLook {
    const char* name;
    // The class name looked up in LookRegistry, paired with the variant in type.
    const char* cls;
    int32_t type;
    // Portrait entries swap 1301 x 917 to 917 x 1301; the wide entry is 3301 x 241.
    int width, height;
    // Otherwise the step passed to runEffect for the preview run.
    int previewStep; // 0: full size
    // The checksum of every byte the run stores; both thread counts must give it.
    uint64_t hash;
};

// clang-format off
const PinnedLook kPinned[] = {
    {"Midway",            "PP_ImageFilter",   0, 1301, 917, 0, 0x76d345595cb62202ull},
    {"Ancient Canvas, portrait", "PP_ImageFilter", 2, 917, 1301, 0, 0x3a843c2166c403c6ull},
    {"Old TV",            "PP_ImageFilter",   3, 1301, 917, 0, 0xb10ded22fde857eaull},
    {"Color Sunlight Spots", "PP_ImageFilter", 5, 1301, 917, 0, 0x5b32cebedce3e730ull},
    {"Vintage preview",   "PP_ImageFilter",   7, 1301, 917, 3, 0xa608edd3d480e37cull},
    {"Grunge Rays",       "PP_Effects_Bundle1", 7, 1301, 917, 0, 0x1e2b3ab750c5950dull},
    {"Napa, portrait",    "PP_Effects_Bundle1", 14, 917, 1301, 0, 0xe5404d84b21604f5ull},
    {"Derby",             "PP_Effects_Bundle1", 12, 1301, 917, 0, 0xd627b2cde634479eull},
    {"Turin",             "PP_Effects_Bundle1", 13, 1301, 917, 0, 0x8065349d22fb35ffull},
    {"Rainbow Palette 1, portrait", "PP_ImageFilter", 1, 917, 1301, 0, 0x8e92794d8d42029full},
    {"Vintage",           "PP_ImageFilter",   7, 1301, 917, 0, 0x5c58ab2c0cc06a0bull},
    {"Atlantic Beach",    "PP_ImageFilter",   4, 1301, 917, 0, 0x69e8f306840ac24bull},
    {"Alien Skin",        "PP_HFX_Avatar",    0, 1301, 917, 0, 0x4176665b923c0ef5ull},
    {"Alien Skin preview", "PP_HFX_Avatar",   0, 1301, 917, 3, 0x75d86ccfe9022f2aull},
    {"Socorro",           "PP_ImageFilter",   6, 1301, 917, 0, 0x80ab92a0a1aaf5dfull},
    {"Pen Sketch",        "PP_SketchC",       0, 1301, 917, 0, 0xabb423bc4ecaff58ull},
    {"Pen Sketch, wide",  "PP_SketchC",       0, 3301, 241, 0, 0xed55ae076d07a96aull},
    {"Comix Halftone",    "PP_ComixHalftone", 0, 1301, 917, 0, 0x84dff7c403cad42full},
    {"Comix preview",     "PP_ComixHalftone", 0, 1301, 917, 3, 0xbb6a30f6f7079c60ull},
    {"Blur",              "PP_Blur",          0, 1301, 917, 0, 0x6a73023606253e76ull},
    {"Vertical Blur",     "PP_Blur",          2, 1301, 917, 0, 0xc4f73bb122c337fdull},
    {"Gaussian Blur",     "PP_GaussianBlur",  0, 1301, 917, 0, 0xb556d74a606491aeull},
    {"Gaussian Radial Blur", "PP_GaussianBlur", 1, 1301, 917, 0, 0x807a487ae0ba6c72ull},
    {"Gaussian Radial Blur preview", "PP_GaussianBlur", 1, 1301, 917, 3, 0x11593fc6f4894dc3ull},
    {"Gaussian Tilt-Shift, portrait", "PP_GaussianBlur", 2, 917, 1301, 0, 0xaa597a6733ce386eull},
    {"Gaussian Tilt-Shift preview", "PP_GaussianBlur", 2, 1301, 917, 4, 0xde9ec01b0cae605eull},
    {"Radial Blur",       "PP_RadialBlur",    0, 1301, 917, 0, 0xa88faee6e7d29671ull},
    {"Sharpen",           "PP_Sharpen",       0, 1301, 917, 0, 0x47d9e75498b65052ull},
    {"Old Photo",         "PP_OldCamera",     0, 1301, 917, 0, 0xab41a8ca37769d40ull},
    {"Old Photo, portrait", "PP_OldCamera",   0, 917, 1301, 0, 0x49f5061d5194a14dull},
    {"Old Photo preview", "PP_OldCamera",     0, 1301, 917, 3, 0xf49f9a8bba8f013dull},
    {"Kenai",             "PP_Effects_Bundle3", 0, 1301, 917, 0, 0x69cfc67a1adb6991ull},
    {"Noir Blue",         "PP_Effects_Bundle3", 1, 1301, 917, 0, 0x5436bb080de48ca8ull},
    {"Conley, portrait",  "PP_Effects_Bundle3", 2, 917, 1301, 0, 0x6ff2875dc496e8d2ull},
    {"Noir Red",          "PP_Effects_Bundle3", 3, 1301, 917, 0, 0xe64ac01af4a24377ull},
    {"Noir Sepia, portrait", "PP_Effects_Bundle3", 4, 917, 1301, 0, 0xde2e3ea3652eaa34ull},
    {"Tokyo",             "PP_Effects_Bundle3", 5, 1301, 917, 0, 0xac9499e83e29244bull},
    {"Dixon",             "PP_Effects_Bundle3", 6, 1301, 917, 0, 0x8cb5723394946eb6ull},
    {"Dixon, portrait",   "PP_Effects_Bundle3", 6, 917, 1301, 0, 0x28196a284c22243full},
    {"Kenai preview",     "PP_Effects_Bundle3", 0, 1301, 917, 3, 0x575782f93da64b52ull},
};
// clang-format on

TEST(LookBytes, FasterLooksStoreThePinnedBytesOnAnyThreadCount) {
    WorkingImageGuard guard;
    // The preview entries are hashed with g_preview_quality held at 1 for the whole loop.
    const ScopedValue<int32_t> quality(PostProcess::g_preview_quality, 1);
    for (const PinnedLook& look : kPinned) {
        SCOPED_TRACE(look.name);
        const LookClass* c = LookRegistry::find(look.cls);
        // ASSERT stops the whole test, so a missing class also skips the looks after it.
        ASSERT_NE(c, nullptr);
        const int w = look.width, h = look.height;
        // Made once for each look and shared by its one-thread and four-thread runs.
        const graphics::ImagePtr image =
            makeSourceImage(w, h, [w, h](int x, int y) { return photoLike(x, y, w, h); });
        for (unsigned threads : {1u, 4u}) {
            graphics::setParallelThreads(threads);
            // A fresh effect for each thread count, so the four-thread run starts from no state
            // left by the one-thread run.
            const std::unique_ptr<PostProcess> effect = c->make(look.type, 0);
            // Cleared before each run so the second run does not start from globals the first one
            // set.
            PostProcess::global_clean();
            const uint64_t hash = checksum(runEffect(*effect, image, look.previewStep).bytes);
            // Set back to 0 straight after the run, before the check, so the next look starts its
            // setup from the same setting.
            graphics::setParallelThreads(0);
            // On a mismatch the hash is printed in hex, the form the table uses.
            EXPECT_EQ(hash, look.hash) << threads << " threads: 0x" << std::hex << hash;
        }
    }
}

} // namespace
