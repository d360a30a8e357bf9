// Colour and tone effects: the bytes each formula makes of known colours at full size and in
// preview, the hook values at the documented points, and night vision's neighbourhood threshold.
#include "engine/effects/colour/PP_Invert.h"
#include "engine/effects/colour/PP_LensFilter.h"
#include "engine/effects/colour/PP_LensFilter_Hard.h"
#include "engine/effects/colour/PP_LessColors.h"
#include "engine/effects/colour/PP_MoreColors.h"
#include "engine/effects/colour/PP_MoreContrast.h"
#include "engine/effects/colour/PP_NightVision.h"
#include "engine/effects/colour/PP_Normalize.h"
#include "engine/effects/colour/PP_Solarization.h"
#include "engine/effects/colour/PP_Tritone.h"
#include "engine/effects/colour/PP_Tritone2.h"
#include "engine/effects/colour/PP_XRay.h"
#include "engine/effects/test/PP_NV1.h"
#include "engine/effects/vintage/PP_Sepia.h"

#include "support/PixelEffectRun.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using FactoryFn = std::unique_ptr<PostProcess> (*)();

// Returning the effect through this template lets each table row hold a plain FactoryFn pointer
// and build a fresh effect of any class.
template <typename Effect> std::unique_ptr<PostProcess> newEffect() {
    return std::make_unique<Effect>();
}

// The bytes a run stores, at full size and in preview.
TEST(ColourTone, PixelTables) {
    // Type is always applied, but an empty p1 or p2 leaves that parameter at the effect's own
    // default; only PP_NV1 and PP_XRay rows set p2.
    struct Case {
        FactoryFn factory;
        int type;
        std::optional<double> p1, p2;
        std::vector<PixelCase> pixels;
    };
    // clang-format off
    const Case cases[] = {
        {newEffect<PP_Invert>, 0, 1.0, std::nullopt, {{{0, 0, 0}, {255, 255, 255}}, {{255, 255, 255}, {0, 0, 0}}, {{128, 128, 128}, {126, 126, 126}}, {{64, 64, 64}, {191, 191, 191}}, {{200, 120, 60}, {54, 134, 195}}, {{40, 30, 20}, {215, 225, 235}}, {{90, 160, 220}, {165, 94, 34}}, {{255, 0, 0}, {0, 255, 255}}}},
        // Twice the distance from mid grey: 64 and 191 land next to white and black.
        {newEffect<PP_Invert>, 0, 2.0, std::nullopt, {{{0, 0, 0}, {255, 255, 255}}, {{255, 255, 255}, {0, 0, 0}}, {{128, 128, 128}, {126, 126, 126}}, {{64, 64, 64}, {254, 254, 254}}, {{200, 120, 60}, {0, 142, 255}}, {{40, 30, 20}, {255, 255, 255}}, {{90, 160, 220}, {202, 62, 0}}, {{255, 0, 0}, {0, 255, 255}}}},
        {newEffect<PP_Invert>, 0, 0.5, std::nullopt, {{{0, 0, 0}, {191, 191, 191}}, {{255, 255, 255}, {63, 63, 63}}, {{128, 128, 128}, {127, 127, 127}}, {{64, 64, 64}, {159, 159, 159}}, {{200, 120, 60}, {91, 131, 161}}, {{40, 30, 20}, {171, 176, 181}}, {{90, 160, 220}, {146, 111, 81}}, {{255, 0, 0}, {63, 191, 191}}}},
        // Contrast 0 is 1.35; types outside 0..8 are turquoise.
        {newEffect<PP_LensFilter>, -1, 0.0, std::nullopt, {{{128, 128, 128}, {24, 127, 128}}, {{64, 64, 64}, {8, 41, 41}}, {{200, 120, 60}, {43, 116, 36}}}},
        {newEffect<PP_LensFilter>, 0, 0.0, std::nullopt, {{{128, 128, 128}, {128, 24, 24}}, {{64, 64, 64}, {41, 8, 8}}, {{200, 120, 60}, {225, 22, 6}}}},
        {newEffect<PP_LensFilter>, 1, 0.0, std::nullopt, {{{128, 128, 128}, {53, 128, 24}}, {{64, 64, 64}, {17, 41, 8}}, {{200, 120, 60}, {94, 117, 6}}}},
        {newEffect<PP_LensFilter>, 2, 0.0, std::nullopt, {{{128, 128, 128}, {44, 44, 128}}, {{64, 64, 64}, {14, 14, 41}}, {{200, 120, 60}, {77, 40, 36}}}},
        {newEffect<PP_LensFilter>, 3, 0.0, std::nullopt, {{{128, 128, 128}, {90, 67, 128}}, {{64, 64, 64}, {29, 22, 41}}, {{200, 120, 60}, {159, 62, 36}}}},
        {newEffect<PP_LensFilter>, 4, 0.0, std::nullopt, {{{128, 128, 128}, {128, 24, 126}}, {{64, 64, 64}, {41, 8, 41}}, {{200, 120, 60}, {225, 22, 35}}}},
        {newEffect<PP_LensFilter>, 5, 0.0, std::nullopt, {{{128, 128, 128}, {128, 70, 68}}, {{64, 64, 64}, {41, 23, 22}}, {{200, 120, 60}, {225, 64, 19}}}},
        {newEffect<PP_LensFilter>, 6, 0.0, std::nullopt, {{{128, 128, 128}, {128, 50, 24}}, {{64, 64, 64}, {41, 16, 8}}, {{200, 120, 60}, {225, 46, 6}}}},
        {newEffect<PP_LensFilter>, 7, 0.0, std::nullopt, {{{128, 128, 128}, {128, 121, 24}}, {{64, 64, 64}, {41, 39, 8}}, {{200, 120, 60}, {225, 110, 6}}}},
        {newEffect<PP_LensFilter>, 8, 0.0, std::nullopt, {{{128, 128, 128}, {98, 128, 24}}, {{64, 64, 64}, {32, 41, 8}}, {{200, 120, 60}, {173, 117, 6}}}},
        {newEffect<PP_LensFilter>, 9, 0.0, std::nullopt, {{{128, 128, 128}, {24, 127, 128}}, {{64, 64, 64}, {8, 41, 41}}, {{200, 120, 60}, {43, 116, 36}}}},
        {newEffect<PP_LensFilter>, 10, 0.0, std::nullopt, {{{128, 128, 128}, {24, 127, 128}}, {{64, 64, 64}, {8, 41, 41}}, {{200, 120, 60}, {43, 116, 36}}}},
        {newEffect<PP_LensFilter>, 3, 0.4, std::nullopt, {{{0, 0, 0}, {0, 0, 0}}, {{255, 255, 255}, {247, 185, 255}}, {{128, 128, 128}, {90, 67, 128}}, {{64, 64, 64}, {11, 8, 16}}, {{200, 120, 60}, {179, 60, 9}}, {{40, 30, 20}, {0, 0, 0}}, {{90, 160, 220}, {43, 97, 255}}, {{255, 0, 0}, {247, 0, 0}}}},
        {newEffect<PP_LensFilter>, 5, -0.4, std::nullopt, {{{0, 0, 0}, {6, 3, 3}}, {{255, 255, 255}, {248, 137, 133}}, {{128, 128, 128}, {127, 70, 68}}, {{64, 64, 64}, {67, 37, 36}}, {{200, 120, 60}, {196, 66, 34}}, {{40, 30, 20}, {44, 19, 13}}, {{90, 160, 220}, {91, 87, 115}}, {{255, 0, 0}, {248, 3, 3}}}},
        {newEffect<PP_LensFilter_Hard>, 0, 0.0, std::nullopt, {{{0, 0, 0}, {0, 0, 0}}, {{255, 255, 255}, {255, 57, 57}}, {{128, 128, 128}, {128, 24, 24}}, {{64, 64, 64}, {41, 8, 8}}, {{200, 120, 60}, {126, 24, 24}}, {{40, 30, 20}, {0, 0, 0}}, {{90, 160, 220}, {166, 32, 32}}, {{255, 0, 0}, {70, 13, 13}}}},
        {newEffect<PP_LensFilter_Hard>, 4, 0.0, std::nullopt, {{{0, 0, 0}, {0, 0, 0}}, {{255, 255, 255}, {255, 57, 255}}, {{128, 128, 128}, {128, 24, 126}}, {{64, 64, 64}, {41, 8, 41}}, {{200, 120, 60}, {126, 24, 124}}, {{40, 30, 20}, {0, 0, 0}}, {{90, 160, 220}, {166, 32, 164}}, {{255, 0, 0}, {70, 13, 69}}}},
        {newEffect<PP_LensFilter_Hard>, 9, 0.0, std::nullopt, {{{0, 0, 0}, {0, 0, 0}}, {{255, 255, 255}, {57, 255, 255}}, {{128, 128, 128}, {24, 127, 128}}, {{64, 64, 64}, {8, 41, 41}}, {{200, 120, 60}, {24, 125, 126}}, {{40, 30, 20}, {0, 0, 0}}, {{90, 160, 220}, {32, 166, 166}}, {{255, 0, 0}, {13, 69, 70}}}},
        {newEffect<PP_LensFilter_Hard>, 12, 0.0, std::nullopt, {{{0, 0, 0}, {0, 0, 0}}, {{255, 255, 255}, {57, 255, 255}}, {{128, 128, 128}, {24, 127, 128}}, {{64, 64, 64}, {8, 41, 41}}, {{200, 120, 60}, {24, 125, 126}}, {{40, 30, 20}, {0, 0, 0}}, {{90, 160, 220}, {32, 166, 166}}, {{255, 0, 0}, {13, 69, 70}}}},
        {newEffect<PP_LensFilter_Hard>, 7, 0.4, std::nullopt, {{{0, 0, 0}, {0, 0, 0}}, {{255, 255, 255}, {255, 255, 67}}, {{128, 128, 128}, {128, 121, 24}}, {{64, 64, 64}, {16, 15, 3}}, {{200, 120, 60}, {126, 119, 24}}, {{40, 30, 20}, {0, 0, 0}}, {{90, 160, 220}, {178, 168, 34}}, {{255, 0, 0}, {53, 50, 10}}}},
        // Grey weights sum to 1.03: even greys brighten.
        {newEffect<PP_LessColors>, 0, 0.5, std::nullopt, {{{0, 0, 0}, {0, 0, 0}}, {{255, 255, 255}, {255, 255, 255}}, {{128, 128, 128}, {129, 129, 129}}, {{64, 64, 64}, {64, 64, 64}}, {{200, 120, 60}, {171, 131, 101}}, {{40, 30, 20}, {36, 31, 26}}, {{90, 160, 220}, {119, 154, 184}}, {{255, 0, 0}, {169, 42, 42}}}},
        {newEffect<PP_LessColors>, 0, 0.0, std::nullopt, {{{0, 0, 0}, {0, 0, 0}}, {{255, 255, 255}, {255, 255, 255}}, {{128, 128, 128}, {131, 131, 131}}, {{64, 64, 64}, {65, 65, 65}}, {{200, 120, 60}, {143, 143, 143}}, {{40, 30, 20}, {33, 33, 33}}, {{90, 160, 220}, {148, 148, 148}}, {{255, 0, 0}, {84, 84, 84}}}},
        {newEffect<PP_MoreColors>, 0, 2.2, std::nullopt, {{{0, 0, 0}, {0, 0, 0}}, {{255, 255, 255}, {245, 245, 245}}, {{128, 128, 128}, {123, 123, 123}}, {{64, 64, 64}, {61, 61, 61}}, {{200, 120, 60}, {255, 91, 0}}, {{40, 30, 20}, {48, 26, 4}}, {{90, 160, 220}, {20, 174, 255}}, {{255, 0, 0}, {255, 0, 0}}}},
        {newEffect<PP_MoreColors>, 0, 3.0, std::nullopt, {{{0, 0, 0}, {0, 0, 0}}, {{255, 255, 255}, {239, 239, 239}}, {{128, 128, 128}, {120, 120, 120}}, {{64, 64, 64}, {60, 60, 60}}, {{200, 120, 60}, {255, 73, 0}}, {{40, 30, 20}, {53, 23, 0}}, {{90, 160, 220}, {0, 183, 255}}, {{255, 0, 0}, {255, 0, 0}}}},
        {newEffect<PP_MoreContrast>, 0, 1.5, std::nullopt, {{{0, 0, 0}, {0, 0, 0}}, {{255, 255, 255}, {255, 255, 255}}, {{128, 128, 128}, {128, 128, 128}}, {{64, 64, 64}, {32, 32, 32}}, {{200, 120, 60}, {236, 116, 26}}, {{40, 30, 20}, {0, 0, 0}}, {{90, 160, 220}, {71, 176, 255}}, {{255, 0, 0}, {255, 0, 0}}}},
        {newEffect<PP_MoreContrast>, 0, 0.4, std::nullopt, {{{0, 0, 0}, {76, 76, 76}}, {{255, 255, 255}, {178, 178, 178}}, {{128, 128, 128}, {127, 127, 127}}, {{64, 64, 64}, {102, 102, 102}}, {{200, 120, 60}, {156, 124, 100}}, {{40, 30, 20}, {92, 88, 84}}, {{90, 160, 220}, {112, 140, 164}}, {{255, 0, 0}, {178, 76, 76}}}},
        {newEffect<PP_Normalize>, 0, std::nullopt, std::nullopt, {{{0, 0, 0}, {0, 0, 0}}, {{255, 255, 255}, {255, 255, 255}}, {{128, 128, 128}, {128, 128, 128}}, {{64, 64, 64}, {64, 64, 64}}, {{200, 120, 60}, {200, 120, 60}}, {{40, 30, 20}, {40, 30, 20}}, {{90, 160, 220}, {90, 160, 220}}, {{255, 0, 0}, {255, 0, 0}}}},
        {newEffect<PP_NV1>, 0, 0.5, 2.0, {{{0, 0, 0}, {0, 0, 0}}, {{255, 255, 255}, {255, 255, 255}}, {{128, 128, 128}, {128, 128, 128}}, {{64, 64, 64}, {64, 64, 64}}, {{200, 120, 60}, {200, 120, 60}}, {{40, 30, 20}, {40, 30, 20}}, {{90, 160, 220}, {90, 160, 220}}, {{255, 0, 0}, {255, 0, 0}}}},
        // Grey 128 takes the sepia hue and saturation: (27, 96, 128).
        {newEffect<PP_Sepia>, 0, 1.0, std::nullopt, {{{0, 0, 0}, {0, 0, 0}}, {{255, 255, 255}, {254, 201, 158}}, {{128, 128, 128}, {128, 101, 80}}, {{64, 64, 64}, {64, 51, 40}}, {{200, 120, 60}, {137, 109, 85}}, {{40, 30, 20}, {31, 25, 19}}, {{90, 160, 220}, {145, 115, 89}}, {{255, 0, 0}, {75, 60, 47}}}},
        {newEffect<PP_Sepia>, 0, 0.5, std::nullopt, {{{0, 0, 0}, {0, 0, 0}}, {{255, 255, 255}, {254, 228, 206}}, {{128, 128, 128}, {128, 114, 104}}, {{64, 64, 64}, {64, 57, 52}}, {{200, 120, 60}, {168, 114, 72}}, {{40, 30, 20}, {35, 27, 19}}, {{90, 160, 220}, {117, 137, 155}}, {{255, 0, 0}, {165, 30, 23}}}},
        {newEffect<PP_Sepia>, 0, 1.1, std::nullopt, {{{0, 0, 0}, {0, 0, 0}}, {{255, 255, 255}, {253, 195, 148}}, {{128, 128, 128}, {128, 98, 75}}, {{64, 64, 64}, {64, 49, 37}}, {{200, 120, 60}, {130, 107, 87}}, {{40, 30, 20}, {30, 24, 18}}, {{90, 160, 220}, {150, 110, 76}}, {{255, 0, 0}, {58, 66, 51}}}},
        {newEffect<PP_Sepia>, 0, 0.0, std::nullopt, {{{0, 0, 0}, {0, 0, 0}}, {{255, 255, 255}, {255, 255, 255}}, {{128, 128, 128}, {128, 128, 128}}, {{64, 64, 64}, {64, 64, 64}}, {{200, 120, 60}, {200, 120, 60}}, {{40, 30, 20}, {40, 30, 20}}, {{90, 160, 220}, {90, 160, 220}}, {{255, 0, 0}, {255, 0, 0}}}},
        {newEffect<PP_Solarization>, 0, 1.0, std::nullopt, {{{0, 0, 0}, {255, 255, 255}}, {{255, 255, 255}, {255, 255, 255}}, {{128, 128, 128}, {1, 1, 1}}, {{64, 64, 64}, {126, 126, 126}}, {{200, 120, 60}, {145, 14, 134}}, {{40, 30, 20}, {175, 195, 215}}, {{90, 160, 220}, {74, 65, 185}}, {{255, 0, 0}, {255, 255, 255}}}},
        {newEffect<PP_Solarization>, 0, 2.0, std::nullopt, {{{0, 0, 0}, {255, 255, 255}}, {{255, 255, 255}, {255, 255, 255}}, {{128, 128, 128}, {0, 0, 0}}, {{64, 64, 64}, {126, 126, 126}}, {{200, 120, 60}, {162, 0, 142}}, {{40, 30, 20}, {222, 255, 255}}, {{90, 160, 220}, {22, 2, 242}}, {{255, 0, 0}, {255, 255, 255}}}},
        // Black is the shadow tone, white the highlight, grey near the mid tone.
        {newEffect<PP_Tritone>, 0, 1.0, std::nullopt, {{{0, 0, 0}, {255, 0, 0}}, {{255, 255, 255}, {0, 0, 255}}, {{128, 128, 128}, {0, 253, 1}}, {{64, 64, 64}, {126, 128, 0}}, {{200, 120, 60}, {1, 253, 0}}, {{40, 30, 20}, {195, 59, 0}}, {{90, 160, 220}, {0, 196, 58}}, {{255, 0, 0}, {84, 170, 0}}}},
        {newEffect<PP_Tritone>, 0, 3.0, std::nullopt, {{{0, 0, 0}, {255, 0, 0}}, {{255, 255, 255}, {0, 0, 255}}, {{128, 128, 128}, {0, 251, 3}}, {{64, 64, 64}, {255, 0, 0}}, {{200, 120, 60}, {4, 250, 0}}, {{40, 30, 20}, {255, 0, 0}}, {{90, 160, 220}, {0, 79, 175}}, {{255, 0, 0}, {255, 0, 0}}}},
        {newEffect<PP_Tritone2>, 0, 1.0, std::nullopt, {{{0, 0, 0}, {153, 0, 0}}, {{255, 255, 255}, {0, 0, 127}}, {{128, 128, 128}, {253, 253, 254}}, {{64, 64, 64}, {204, 128, 128}}, {{200, 120, 60}, {254, 253, 253}}, {{40, 30, 20}, {177, 59, 59}}, {{90, 160, 220}, {196, 196, 225}}, {{255, 0, 0}, {221, 170, 170}}}},
        {newEffect<PP_Tritone2>, 0, 0.1, std::nullopt, {{{0, 0, 0}, {244, 229, 229}}, {{255, 255, 255}, {229, 229, 242}}, {{128, 128, 128}, {254, 254, 254}}, {{64, 64, 64}, {249, 242, 242}}, {{200, 120, 60}, {254, 254, 254}}, {{40, 30, 20}, {247, 235, 235}}, {{90, 160, 220}, {249, 249, 252}}, {{255, 0, 0}, {251, 246, 246}}}},
        {newEffect<PP_XRay>, 0, 4.0, 1.0, {{{0, 0, 0}, {237, 255, 255}}, {{255, 255, 255}, {0, 0, 0}}, {{128, 128, 128}, {0, 0, 81}}, {{64, 64, 64}, {81, 183, 255}}, {{200, 120, 60}, {0, 0, 86}}, {{40, 30, 20}, {164, 255, 255}}, {{90, 160, 220}, {0, 0, 0}}, {{255, 0, 0}, {30, 121, 238}}}},
        {newEffect<PP_XRay>, 0, 0.5, 2.0, {{{0, 0, 0}, {218, 252, 255}}, {{255, 255, 255}, {63, 63, 63}}, {{128, 128, 128}, {140, 157, 179}}, {{64, 64, 64}, {179, 205, 238}}, {{200, 120, 60}, {141, 158, 181}}, {{40, 30, 20}, {200, 230, 255}}, {{90, 160, 220}, {123, 136, 153}}, {{255, 0, 0}, {167, 189, 219}}}},
        {newEffect<PP_XRay>, 0, 1.0, 0.3, {{{0, 0, 0}, {46, 56, 69}}, {{255, 255, 255}, {0, 0, 0}}, {{128, 128, 128}, {23, 28, 34}}, {{64, 64, 64}, {34, 42, 52}}, {{200, 120, 60}, {23, 28, 35}}, {{40, 30, 20}, {41, 50, 61}}, {{90, 160, 220}, {17, 21, 26}}, {{255, 0, 0}, {30, 37, 46}}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        // A new effect per row, so a type or slider value set by one row can never leak into the
        // next.
        const std::unique_ptr<PostProcess> effect = c.factory();
        effect->set_type(c.type);
        // value_or(0) prints an unset parameter as 0, so a row that leaves p1 alone and one that
        // sets it to 0 trace the same way; the table itself tells them apart.
        SCOPED_TRACE(effect->class_name() + " type " + std::to_string(c.type) + " p1 " +
                     std::to_string(c.p1.value_or(0)) + " p2 " + std::to_string(c.p2.value_or(0)));
        // The slider is set after set_type, so a type change cannot reset a value set here.
        if (c.p1) effect->param_1()->setValue(*c.p1);
        if (c.p2) effect->param_2()->setValue(*c.p2);
        // Each PixelCase pairs an input colour with the bytes the run must store for it.
        expectPixels(*effect, c.pixels);
    }
}

// Hook values at the documented points, before the store truncates them.
TEST(ColourTone, HookValues) {
    // out is the float the hook returns, not a byte, so it can lie outside 0..1: the PP_XRay row
    // expects 1.46 and 2.15.
    struct Case {
        FactoryFn factory;
        double p1;
        Rgb in;
        pixel_t out;
    };
    const Case cases[] = {
        // 64 and 191 are 0.251 and 0.749: at contrast 2 nearly white and nearly black.
        {newEffect<PP_Invert>, 2.0, {64, 191, 128}, {0.998039f, 0.001961f, 0.496078f}},
        {newEffect<PP_Invert>, 1.0, {0, 255, 51}, {1.0f, 0.0f, 0.8f}},
        // Solarised 64 is 2 (0.5 - 0.25098).
        {newEffect<PP_Solarization>, 1.0, {64, 255, 0}, {0.498039f, 1.0f, 1.0f}},
        {newEffect<PP_Tritone>, 1.0, {128, 128, 128}, {0.0f, 0.996078f, 0.003922f}},
        {newEffect<PP_Tritone>, 1.0, {255, 255, 255}, {0.0f, 0.0f, 1.0f}},
        {newEffect<PP_Tritone>, 1.0, {0, 0, 0}, {1.0f, 0.0f, 0.0f}},
        // Inverted grey 1 tinted (155, 189, 233) / 255, contrasted by 4.
        {newEffect<PP_XRay>, 4.0, {0, 0, 0}, {0.931373f, 1.464706f, 2.154902f}},
        {newEffect<PP_LensFilter>, 0.0, {128, 128, 128}, {0.502647f, 0.096587f, 0.096587f}},
    };
    // One guard spans every row; global_clean below clears the shared source before each row
    // installs its own 1 x 1 image.
    WorkingImageGuard guard;
    for (const Case& c : cases) {
        const std::unique_ptr<PostProcess> effect = c.factory();
        SCOPED_TRACE(effect->class_name() + " " + std::to_string(c.p1));
        PostProcess::global_clean();
        // ASSERT stops the test at once if the source cannot be set, since process_pixel_x below
        // would read from it.
        ASSERT_TRUE(PostProcess::global_pre_init(makeSourceImage(1, 1, [&](int, int) { return c.in; })));
        // No set_type here, so each effect runs at its default type; the PP_LensFilter row depends
        // on that default.
        effect->param_1()->setValue(c.p1);
        // prepare_for_process comes after the slider is set and before the first pixel is read.
        effect->prepare_for_process();
        // The 1 x 1 source has a single pixel, so coordinates 0, 0 are the only ones that hold
        // c.in.
        const pixel_t p = effect->process_pixel_x(0, 0, 0);
        // Expected values are written to six decimals, so 2e-6 allows for that rounding plus float
        // error.
        EXPECT_NEAR(p.r, c.out.r, 2e-6);
        EXPECT_NEAR(p.g, c.out.g, 2e-6);
        EXPECT_NEAR(p.b, c.out.b, 2e-6);
    }
}

// Night vision brightens a pixel by 1 + amount x 3 (L - 0.5)^2 where the integer mean of its
// 8 x 8 neighbourhood has brightness L of at most 0.4 (level 102 is just above), and otherwise
// only clamps it. A fresh effect is run, so the amount comes from a parameter made on request.
TEST(PP_NightVision, UniformImagesAroundTheThreshold) {
    // An empty amount leaves param_1 untouched, so the effect uses the value it creates on
    // request.
    struct Case {
        Rgb in;
        std::optional<double> amount;
        Rgb out;
    };
    const Case cases[] = {
        {{20, 20, 20}, std::nullopt, {73, 73, 73}},
        {{20, 20, 20}, 1.0, {30, 30, 30}},
        {{20, 20, 20}, 10.0, {126, 126, 126}},
        {{30, 60, 90}, std::nullopt, {61, 123, 184}},
        {{101, 101, 101}, std::nullopt, {117, 117, 117}},
        {{102, 102, 102}, std::nullopt, {102, 102, 102}},
        {{250, 250, 250}, 10.0, {250, 250, 250}},
        {{0, 0, 0}, 10.0, {0, 0, 0}},
    };
    // Step 0 is the full-size run and step 2 a preview; a uniform image must give the same colour
    // in both.
    for (const Case& c : cases)
        for (int step : {0, 2}) {
            SCOPED_TRACE(::testing::Message()
                         << c.in << " amount " << c.amount.value_or(-1) << " step " << step);
            // The source is cleared before the guard and the effect are made, so nothing from the
            // previous row's run is still installed.
            PostProcess::global_clean();
            WorkingImageGuard guard;
            PP_NightVision effect;
            if (c.amount) effect.param_1()->setValue(*c.amount);
            // A uniform 5 x 3 image means every 8 x 8 window, clipped or not, averages to the
            // input itself. The default rows fit an amount of 5: for 20, L = 0.0784, 3 (L - 0.5)^2
            // = 0.533, 1 + 5 x 0.533 = 3.67, and 20 x 3.67 = 73.3 is stored as 73. For 101 the
            // factor is 1.162, giving 117.
            const EffectOutput out =
                runEffect(effect, makeSourceImage(5, 3, [&](int, int) { return c.in; }), step);
            // Every output pixel is checked, not just one, so edge pixels with clipped windows are
            // covered too.
            for (int j = 0; j < out.h; ++j)
                for (int i = 0; i < out.w; ++i)
                    EXPECT_EQ(out.at(i, j), c.out) << "at " << i << ", " << j;
        }
}

// Dark left half (20), bright right half (250): the window runs from x - 4 to x + 3, so the
// dark pixels nearest the edge see enough brightness to stay as they are.
TEST(PP_NightVision, WindowAtADarkBrightEdge) {
    // With an amount of 5, x = 5 sees columns 1..8, mean (7 x 20 + 250) / 8 = 48, L = 0.188,
    // factor 2.46, output 49. x = 6 averages 77 and gives 31. x = 7 averages 106, which is above
    // 102, so it stays 20. From x = 8 on, every pixel is bright and is only clamped.
    const uint8_t expected[16] = {73, 73, 73, 73, 73, 49, 31, 20, 250, 250, 250, 250, 250, 250, 250, 250};
    // Six rows all identical, so every row must match the same 16-entry table.
    const auto source = makeSourceImage(16, 6, [](int x, int) {
        const uint8_t v = x < 8 ? 20 : 250;
        return Rgb{v, v, v};
    });
    // Steps 1 and 3 check that preview output samples the same source columns as the full-size
    // table.
    for (int step : {0, 1, 3}) {
        SCOPED_TRACE("step " + std::to_string(step));
        PostProcess::global_clean();
        WorkingImageGuard guard;
        PP_NightVision effect;
        const EffectOutput out = runEffect(effect, source, step);
        for (int j = 0; j < out.h; ++j)
            for (int i = 0; i < out.w; ++i) {
                // Output column i is compared with full-size column i x out.step, so a preview
                // pixel must equal the full-size result at the source column it stands for.
                const uint8_t v = expected[i * out.step];
                EXPECT_EQ(out.at(i, j), (Rgb{v, v, v})) << "at " << i << ", " << j;
            }
    }
}

} // namespace
