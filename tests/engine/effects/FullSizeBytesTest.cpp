// The full-size bytes of the looks that draw a whole picture before their pixel loop, pinned as
// checksums of one picture made in code: how and where a look keeps that picture may change, its
// bytes may not. Each look runs twice in a row, so that the second run writes into the spare the
// first left behind, on one thread and on four. Those that draw into the run's output buffer leave
// the spare alone in preview.
#include "engine/LookRegistry.h"
#include "engine/PostProcessParameter.h"
#include "engine/effects/adjustments/PP_SuperFilter.h"
#include "kernels/Random.h"
#include "platform/graphics/ParallelRows.h"
#include "support/Checksum.h"
#include "support/EffectRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Soft gradients, a disc and grain, at a size no radius of these looks covers.
graphics::ImagePtr gradientPicture() {
    return makeSourceImage(181, 137, [](int x, int y) {
        const double u = x / 181.0, v = y / 137.0;
        const bool disc = std::hypot(u - 0.4, v - 0.5) < 0.25;
        const int grain = int((uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) >> 28) - 8;
        const auto ch = [grain](double c) { return uint8_t(std::clamp(int(c) + grain, 0, 255)); };
        return Rgb{ch(60 + 150 * u + (disc ? 40 : 0)), ch(90 + 100 * std::sin(6 * v) * (disc ? 0 : 1)),
                   ch(200 - 120 * v + 30 * std::cos(9 * u))};
    });
}

TEST(FullSizeBytes, LooksWithAWholePictureKeepTheirBytes) {
    struct Case {
        const char* typeName;
        int32_t type;
        uint64_t first, second; // checksums of the first run and of the run over its result
    };
    const Case cases[] = {
        {"PP_ArtFilter3", 0, 0x18c424de3665c411ull, 0x6fbb7cef83989c04ull},
        {"PP_Bloom1", 0, 0x8ae8e11e67a51729ull, 0x73bfe7c5b76c5fd6ull},
        {"PP_Bloom1", 1, 0x35830cb27b113d57ull, 0xd2d91e1455124bcdull},
        {"PP_Bloom1", 2, 0x9ebe9f2e82cb126cull, 0x2ec38cb220ab970eull},
        {"PP_Bloom1", 3, 0x7a1bac3d2e372bb6ull, 0x4c7a8b2b78816a47ull},
        {"PP_Bloom1", 4, 0x506df72a80c8574cull, 0xf0ba07212b7eadd0ull},
        {"PP_Bloom1", 5, 0x4959132f65aca140ull, 0x7b2bc93a2af1ebf3ull},
        {"PP_ColorHalftone", 0, 0xacc62c3d110ab90bull, 0x14fea6afdebe617bull},
        {"PP_GrayHalftone", 0, 0xb8ffa70baadbd47bull, 0x342a03653c1aed63ull},
        {"PP_SmartPosterize", 0, 0x591b8bfc41230672ull, 0x63d747ab19ba26fcull},
        {"PP_Oilify", 0, 0x0583bcca5a912fcfull, 0xc158e7ff7bfe13b0ull},
        {"PP_LinocutInv", 0, 0xeef67ccd06c5fc42ull, 0xb821604e1ec42d32ull},
        {"PP_Mosaic", 0, 0x392d1df1d41f55deull, 0x5d642b2ad4907c08ull},
        {"PP_BrushStrokes", 0, 0xc01de734eb125e7eull, 0xb974ae644c4a94ceull},
        {"PP_BrushStrokes", 1, 0x29459b5560e26421ull, 0xcd470dd1744ef012ull},
        {"PP_SketchF", 0, 0x6aa4ec177c9aa0e6ull, 0xa71b8b40b7e7b837ull},
        {"PP_Blur", 0, 0x782fb60387d21b73ull, 0x5e9392499426185aull},
        {"PP_Blur", 1, 0xf95a6be65ddbd62full, 0xe92aa28fc8394603ull},
        {"PP_Blur", 2, 0x9701ff84225f1b2cull, 0x548b41101bdb9e25ull},
        {"PP_GaussianBlur", 0, 0x691c7803e1369535ull, 0x743daadec4c06504ull},
        {"PP_GaussianBlur", 1, 0x53bf2dfc6cfd4326ull, 0x5454ff15360dbbf7ull},
        {"PP_GaussianBlur", 2, 0xe09415f6f2d90d55ull, 0xaa684a6a71cae489ull},
        {"PP_RadialBlur", 0, 0x98098f7ef79e5e8eull, 0x662b141c4931edcbull},
        {"PP_RadialBlur", 1, 0xe759f4af9634639aull, 0xdc2d5979bd063f66ull},
        {"PP_RadialBlur", 2, 0xc8aaa336dd666042ull, 0xe5bafe50d053ec24ull},
        {"PP_RadialBlur", 3, 0x68cc26b1e86c6632ull, 0x11e03ba00965bde7ull},
        {"PP_Sharpen", 0, 0xbc1d7d873af6e4b9ull, 0xd97776032fffaeaaull},
        {"PP_OldCamera", 0, 0x51113c706e12bab8ull, 0x53870ebc19d70142ull},
    };
    for (const Case& c : cases)
        for (unsigned threads : {1u, 4u}) {
            const std::string name = std::string(c.typeName) + "/" + std::to_string(c.type) + ", threads " +
                                     std::to_string(threads);
            SCOPED_TRACE(name);
            const LookClass* look = LookRegistry::find(c.typeName);
            ASSERT_NE(look, nullptr);
            WorkingImageGuard guard;
            graphics::setParallelThreads(threads);
            const Random::Scoped seeded(86);
            const graphics::ImagePtr image = gradientPicture();
            auto effect = look->make(c.type, 0);
            const EffectOutput first = runEffect(*effect, image);
            const EffectOutput second = runEffect(*effect, image);
            graphics::setParallelThreads(0);
            EXPECT_EQ(checksum(first.bytes), c.first) << std::hex << checksum(first.bytes);
            EXPECT_EQ(checksum(second.bytes), c.second) << std::hex << checksum(second.bytes);
        }
}

// After a full-size run the spare holds the photo, which the next run over it takes back; a
// preview, which has no output buffer of its own, must not draw into the spare.
TEST(FullSizeBytes, PreviewsLeaveTheSpareAlone) {
    const char* looks[] = {"PP_ArtFilter3",   "PP_Bloom1",     "PP_ColorHalftone",  "PP_GrayHalftone",
                           "PP_Oilify",       "PP_Mosaic",     "PP_SmartPosterize", "PP_Blur",
                           "PP_GaussianBlur", "PP_RadialBlur", "PP_Sharpen"};
    for (const char* typeName : looks) {
        SCOPED_TRACE(typeName);
        WorkingImageGuard guard;
        const graphics::ImagePtr image = gradientPicture();
        auto effect = LookRegistry::find(typeName)->make(0, 0);
        const EffectOutput full = runEffect(*effect, image);
        runEffect(*effect, image, 1);
        effect->set_preview_mode(false);
        ASSERT_TRUE(PostProcess::restore_source(image));
        EXPECT_TRUE(workingImageBytes() == full.source);
    }
}

// The adjustments at settings whose stages read the masks, the noise reduction and the levels:
// a full-size run of a fresh effect, a preview, and the full-size run after that preview (the
// editor's apply), which may take what the preview left and must give the same bytes, and a
// preview after it.
TEST(FullSizeBytes, AdjustmentsKeepTheirBytes) {
    using SF = PP_SuperFilter;
    struct Case {
        const char* what;
        std::vector<std::pair<int, double>> values;
        uint64_t full, preview; // checksums of the full-size run and of the preview
    };
    const Case cases[] = {
        {"defaults", {}, 0x73e77a3ce07cb8caull, 0x40732596c5b7c85dull},
        {"sharpen",
         {{SF::kSharpenAmount, 3.0}, {SF::kSharpenRadius, 2.0}},
         0x4392f15ae17b9d20ull,
         0x911479275efa491eull},
        {"sharpen at the default radius",
         {{SF::kSharpenAmount, 5.0}},
         0x25ab756503b10fb4ull,
         0xf9f10f5ca0967b67ull},
        {"shadows", {{SF::kShadowAmount, 0.6}}, 0x53179d08b50dbd30ull, 0x9c3594ada3ce7ffeull},
        {"shadow width", {{SF::kShadowTonalWidth, 100.0}}, 0x2c7d1c31efbd1593ull, 0x0517669fc25b5990ull},
        {"highlights",
         {{SF::kHighlightAmount, 0.5}, {SF::kHighlightTonalWidth, 80.0}},
         0xcf285db3cfd3ad06ull,
         0xa1cc31f0b6be9e3aull},
        {"noise reduction", {{SF::kDenoiseAmount, 0.6}}, 0x5cfd08ca61b64caeull, 0x65e5d09b822dc40eull},
        {"levels",
         {{SF::kLevelsLow, 20.0}, {SF::kLevelsHigh, 230.0}, {SF::kLevelsGamma, 0.4}},
         0xae11656f1efa4404ull,
         0xee09a9aba7efcd1bull},
        {"all of them",
         {{SF::kSharpenAmount, 2.0},
          {SF::kShadowAmount, 0.4},
          {SF::kHighlightAmount, 0.7},
          {SF::kDenoiseAmount, 0.9},
          {SF::kLevelsLow, 10.0},
          {SF::kLevelsHigh, 245.0},
          {SF::kSaturation, 1.3},
          {SF::kTemperature, 7.5}},
         0x5ea0120c077c674cull,
         0xa2d1c57d5af6d8c6ull},
    };
    for (const Case& c : cases)
        for (unsigned threads : {1u, 4u}) {
            SCOPED_TRACE(std::string(c.what) + ", threads " + std::to_string(threads));
            WorkingImageGuard guard;
            graphics::setParallelThreads(threads);
            const graphics::ImagePtr image = gradientPicture();
            const auto made = [&c] {
                auto effect = std::make_unique<SF>();
                effect->init({}, 0);
                for (const auto& [index, value] : c.values)
                    effect->params()[size_t(index)]->setValue(value);
                return effect;
            };
            const EffectOutput full = runEffect(*made(), image);
            // The preview starts again from the photo, not from the result just installed.
            PostProcess::global_clean();
            auto previewed = made();
            const EffectOutput preview = runEffect(*previewed, image, 3);
            const EffectOutput applied = runEffect(*previewed, image);
            // The spare holds the photo after the apply; a preview must leave it so.
            runEffect(*previewed, image, 3);
            previewed->set_preview_mode(false);
            graphics::setParallelThreads(0);
            ASSERT_TRUE(PostProcess::restore_source(image));
            EXPECT_TRUE(workingImageBytes() == applied.source) << "a preview drew into the spare";
            EXPECT_EQ(checksum(full.bytes), c.full) << std::hex << checksum(full.bytes);
            EXPECT_EQ(checksum(preview.bytes), c.preview) << std::hex << checksum(preview.bytes);
            EXPECT_EQ(checksum(applied.bytes), c.full) << std::hex << checksum(applied.bytes);
        }
}

} // namespace
