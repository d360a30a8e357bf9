// "B&W Grained": the contrasty grey by known pixels, the grain's bounds with a seeded generator,
// and whole runs without grain.
#include "engine/effects/colour/PP_BWGrained.h"

#include "engine/PostProcessParameter.h"
#include "kernels/Random.h"
#include "support/EffectRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The value at (0, 0) of a one-colour picture.
float valueOf(Rgb colour, double grain, double contrast) {
    WorkingImageGuard guard;
    EXPECT_TRUE(PostProcess::global_pre_init(makeSourceImage(2, 2, [&](int, int) { return colour; })));
    PP_BWGrained effect;
    effect.param_1()->setValue(grain);
    effect.param_2()->setValue(contrast);
    effect.prepare_for_process();
    const pixel_t p = effect.process_pixel_x(0, 0, 0);
    EXPECT_EQ(p.r, p.g);
    EXPECT_EQ(p.r, p.b);
    return p.r;
}

} // namespace

TEST(PP_BWGrained, WithoutGrainContrastSpreadsAroundMidGrey) {
    struct Case {
        Rgb colour;
        double contrast;
        float expected;
    };
    const Case cases[] = {
        {{128, 128, 128}, 0.0, 0.50098039f},
        {{128, 128, 128}, 0.55, 0.50205882f},
        {{128, 128, 128}, 1.0, 0.50294118f},
        {{255, 255, 255}, 0.55, 1.0f},
        {{0, 0, 0}, 0.55, 0.0f},
        {{30, 60, 90}, 0.55, 0.22205882f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(valueOf(c.colour, 0.0, c.contrast), c.expected, 1e-6f)
            << int(c.colour.r) << "," << int(c.colour.g) << "," << int(c.colour.b) << " contrast "
            << c.contrast;
}

TEST(PP_BWGrained, GrainBrightensByUpToHalfItsValue) {
    const Rgb grey{100, 110, 120};
    const float base = valueOf(grey, 0.0, 0.3);

    // The grain is the low byte of a draw: reproduce the draws with the same seed.
    Random::seed(11);
    std::vector<int> draws(500);
    for (int& n : draws)
        n = Random::rand() & 255;
    WorkingImageGuard guard;
    ASSERT_TRUE(PostProcess::global_pre_init(makeSourceImage(2, 2, [&](int, int) { return grey; })));
    PP_BWGrained effect;
    effect.param_1()->setValue(1.0);
    effect.param_2()->setValue(0.3);
    effect.prepare_for_process();
    Random::seed(11);
    float low = 1, high = 0;
    for (int n : draws) {
        const float v = effect.process_pixel_x(1, 1, 0).r;
        EXPECT_GE(v, base);
        EXPECT_LE(v, base + 0.5f + 1e-6f);
        EXPECT_NEAR(v, base + float(n) / 255.0f * 0.5f, 1e-6f);
        low = std::min(low, v - base);
        high = std::max(high, v - base);
    }
    EXPECT_LT(low, 0.02f);
    EXPECT_GT(high, 0.48f);
}

TEST(PP_BWGrained, RunsWithoutGrainStoreThePixelsOfTheFormula) {
    {
        WorkingImageGuard guard;
        PP_BWGrained full;
        full.param_1()->setValue(0.0);
        expectRunStoresItsHookValues(full, makeSourceImage(64, 48, patternColour));
    }
    WorkingImageGuard guard;
    PP_BWGrained preview;
    preview.param_1()->setValue(0.0);
    preview.param_2()->setValue(0.9);
    expectRunStoresItsHookValues(preview, makeSourceImage(64, 48, patternColour), 3);
}

// On a flat grey picture larger than the preview, the saved picture's grain is one value per pixel:
// neighbours are uncorrelated, so it reads as film grain and not as blocks of the preview's step.
TEST(PP_BWGrained, FullSizeGrainIsOneValuePerPixel) {
    const int w = 1300, h = 980;
    const graphics::ImagePtr source = makeSourceImage(w, h, [](int, int) { return Rgb{100, 110, 120}; });
    WorkingImageGuard guard;
    PP_BWGrained effect;
    effect.param_1()->setValue(1.0);
    effect.param_2()->setValue(0.3);
    PostProcess::global_clean();
    const EffectOutput full = runEffect(effect, source);
    ASSERT_GE(PostProcess::g_preview_step_x, 2) << "the picture must be larger than the preview";

    // Pearson correlation of each pixel with its right and its lower neighbour.
    const auto correlation = [&](int dx, int dy) {
        double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0, n = 0;
        for (int y = 0; y + dy < h; ++y)
            for (int x = 0; x + dx < w; ++x) {
                const double a = full.at(x, y).r, b = full.at(x + dx, y + dy).r;
                sa += a, sb += b, saa += a * a, sbb += b * b, sab += a * b, n += 1;
            }
        const double cov = sab / n - sa / n * sb / n;
        return cov / std::sqrt((saa / n - sa / n * sa / n) * (sbb / n - sb / n * sb / n));
    };
    EXPECT_LT(std::abs(correlation(1, 0)), 0.05);
    EXPECT_LT(std::abs(correlation(0, 1)), 0.05);
}
