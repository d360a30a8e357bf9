// The per-pixel colour looks: "Gamma", the fixed hue shifts of PP_Hue and the "Test1" identity.
// The formulas by known pixels, and runs at full size and in preview.
#include "engine/effects/colour/PP_Gamma.h"
#include "engine/effects/colour/PP_Hue.h"
#include "engine/effects/test/PP_Eff1.h"

#include "engine/PostProcessParameter.h"
#include "support/PixelEffectRun.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A row of every kind of colour: black, white, grey, saturated and muted hues.
const std::vector<Rgb> kPalette = {{0, 0, 0},     {255, 255, 255}, {128, 128, 128}, {255, 0, 0},
                                   {30, 180, 90}, {200, 60, 10},   {77, 140, 250},  {240, 230, 20},
                                   {20, 40, 60},  {1, 2, 3}};

// Twenty pixels over a ten-colour palette: index x + 5y wraps, so the bottom two rows repeat the
// top two.
graphics::ImagePtr colourGrid() {
    return makeSourceImage(5, 4, [](int x, int y) { return kPalette[size_t(x + 5 * y) % kPalette.size()]; });
}

// Builds a 1 x 1 source of c, runs pre_init and prepare_for_process, and returns the raw hook
// value for that one pixel. EXPECT_TRUE is used because gtest's ASSERT macros cannot return a
// value from a non-void function.
pixel_t hookOn(PostProcess& effect, Rgb c) {
    WorkingImageGuard guard;
    EXPECT_TRUE(PostProcess::global_pre_init(makeSourceImage(1, 1, [&](int, int) { return c; })));
    effect.pre_init();
    effect.prepare_for_process();
    return effect.process_pixel_x(0, 0, 0);
}

} // namespace

// Its name and slider are pinned in LookRegistryTest.
TEST(PP_Gamma, IsAColourChange) {
    // Being flagged as a plain colour change matters to callers that may treat it as a per-pixel
    // map.
    PP_Gamma effect;
    EXPECT_TRUE(effect.this_filter_is_simply_color_modify());
}

// powf(c, 1 / gamma) capped at 1: every byte here is clear of a rounding edge.
TEST(PP_Gamma, RaisesEachChannelToOneOverGamma) {
    // Each table holds one gamma and the byte pairs expected at that gamma.
    struct Table {
        double gamma;
        std::vector<PixelCase> cases;
    };
    // Traces: at 0.5, 64 becomes (64 / 255)^2 x 255 = 16.06, stored as 16, and 200 becomes 156.9,
    // stored as 156. At 1.9, 1 becomes 13.8, stored as 13. Gamma 1 must return every byte
    // unchanged.
    const Table tables[] = {
        {0.5, {{{64, 128, 200}, {16, 64, 156}}, {{0, 1, 255}, {0, 0, 255}}}},
        {1.9, {{{64, 128, 200}, {123, 177, 224}}, {{0, 1, 255}, {0, 13, 255}}}},
        {0.1, {{{64, 128, 200}, {0, 0, 22}}, {{0, 1, 255}, {0, 0, 255}}}},
        {1.0, {{{64, 128, 200}, {64, 128, 200}}, {{0, 1, 255}, {0, 1, 255}}, {{17, 99, 254}, {17, 99, 254}}}},
    };
    for (const Table& t : tables) {
        SCOPED_TRACE(t.gamma);
        PP_Gamma effect;
        effect.param_1()->setValue(t.gamma);
        expectPixels(effect, t.cases);
    }
}

// The first read, before any setValue, returns c itself, so the default slider acts as gamma 1.
// The second read happens without another prepare_for_process and still changes to c squared, so
// the slider is read at each pixel and not cached in prepare.
TEST(PP_Gamma, ReadsTheSliderAtEveryPixel) {
    WorkingImageGuard guard;
    ASSERT_TRUE(PostProcess::global_pre_init(makeSourceImage(1, 1, [](int, int) {
        return Rgb{64, 64, 64};
    })));
    PP_Gamma effect;
    effect.prepare_for_process();
    const float c = 64.0f / 255.0f;
    EXPECT_NEAR(effect.process_pixel_x(0, 0, 0).r, c, 1e-6f);
    effect.param_1()->setValue(0.5);
    EXPECT_NEAR(effect.process_pixel_x(0, 0, 0).r, c * c, 1e-6f);
}

// Expected values from the textbook HSL rotation in double precision: the hue turned by the
// type's offset, then mixed with the source by Amount (past it above 1).
TEST(PP_Hue, TurnsTheHueByTheTypesOffsetAndMixesByAmount) {
    // want is the raw hook value; with amount above 1 the mix overshoots, so channels can be
    // negative, as in the type 2 and type 5 rows.
    struct Case {
        int type;
        double amount;
        Rgb in;
        pixel_t want;
    };
    const Case cases[] = {
        {3, 1.0, {255, 0, 0}, {0.0f, 1.0f, 1.0f}},
        {0, 1.0, {255, 0, 0}, {0.0f, 0.4f, 1.0f}},
        {1, 1.0, {30, 180, 90}, {0.235294118f, 0.117647059f, 0.705882353f}},
        {2, 1.0, {200, 60, 10}, {0.784313725f, 0.0392156863f, 0.290196078f}},
        {4, 1.0, {77, 140, 250}, {0.301960784f, 0.980392157f, 0.394117647f}},
        {5, 1.0, {200, 60, 10}, {0.662745098f, 0.784313725f, 0.0392156863f}},
        {6, 1.0, {30, 180, 90}, {0.117647059f, 0.705882353f, 0.176470588f}},
        {6, 1.0, {255, 0, 0}, {1.0f, 0.0f, 0.3f}},
        {0, 0.5, {77, 140, 250}, {0.561176471f, 0.764705882f, 0.641176471f}},
        {2, 2.0, {30, 180, 90}, {0.352941176f, 0.705882353f, -0.117647059f}},
        {4, 0.1, {200, 60, 10}, {0.766666667f, 0.215686275f, 0.11372549f}},
        {1, 1.0, {128, 128, 128}, {0.501960784f, 0.501960784f, 0.501960784f}},
        {5, 1.5, {240, 230, 20}, {-0.164705882f, 0.960784314f, 0.0784313725f}},
        {3, 1.0, {20, 40, 60}, {0.235294118f, 0.156862745f, 0.0784313725f}},
        {7, 1.0, {200, 60, 10}, {0.784313725f, 0.235294118f, 0.0392156863f}},
    };
    // A fresh PP_Hue per case, so type and amount from one row cannot carry over.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << c.amount << " from " << c.in);
        PP_Hue effect;
        effect.set_type(c.type);
        effect.param_1()->setValue(c.amount);
        // hookOn reads the unclamped float, so values outside 0..1 can be compared directly.
        const pixel_t got = hookOn(effect, c.in);
        EXPECT_NEAR(got.r, c.want.r, 1e-5f);
        EXPECT_NEAR(got.g, c.want.g, 1e-5f);
        EXPECT_NEAR(got.b, c.want.b, 1e-5f);
    }
}

// Type 3 turns pure red to cyan; the checks allow one byte either way for rounding in the store.
TEST(PP_Hue, TurquoiseMakesPureRedCyanAtFullSizeAndInPreview) {
    PP_Hue effect;
    effect.set_type(3);
    for (bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "preview" : "full size");
        // Two identical pixels, so the preview run still has a pixel to store.
        const std::vector<Rgb> out = runOverRow(effect, {{255, 0, 0}, {255, 0, 0}}, preview);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_LE(out[0].r, 1);
        EXPECT_GE(out[0].g, 254);
        EXPECT_GE(out[0].b, 254);
    }
}

// Types 0..6 at amount 1.3, where the mix overshoots, so the run must store whatever the hook
// gives, including values it has to clamp.
TEST(PP_Hue, RunsStoreTheHookAtFullSizeAndInPreview) {
    for (int type = 0; type <= 6; ++type) {
        SCOPED_TRACE(type);
        PP_Hue effect;
        effect.set_type(type);
        effect.param_1()->setValue(1.3);
        for (int step : {0, 2}) {
            // A new guard for each step, so the full-size run and the preview run each start from
            // their own working image.
            WorkingImageGuard guard;
            expectRunStoresItsHookValues(effect, colourGrid(), step);
        }
    }
}

// One effect is reused across the three amounts; each input pixel must come back as the same
// bytes.
TEST(PP_Eff1, ReturnsEveryPixelUnchangedWhateverItsAmount) {
    PP_Eff1 effect;
    std::vector<PixelCase> same;
    for (const Rgb& c : kPalette)
        same.push_back({c, c});
    for (double amount : {0.0, 0.4, 1.0}) {
        SCOPED_TRACE(amount);
        effect.param_1()->setValue(amount);
        expectPixels(effect, same);
    }
}
