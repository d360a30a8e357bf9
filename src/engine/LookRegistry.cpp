/*
 * Builds the catalogue of look classes once and keeps it for the program's life. Each entry
 * records a class name, how many looks the class offers, behaviour flags, the types whose output
 * is random, and a factory that returns an initialised effect for a given (type, index). look<>
 * learns the name and the count from a default-constructed probe. textureLooks takes its count
 * from a static function and initialises through its own entry point. The list is sorted by name
 * and held in a function-local static. find scans it, and flagsOf removes the determinism and
 * independent-pixel flags for the random types.
 */
#include "engine/LookRegistry.h"

#include "engine/PostProcess.h"
#include "engine/effects/adjustments/PP_SuperFilter.h"
#include "engine/effects/blur/PP_Blur.h"
#include "engine/effects/blur/PP_Denoise.h"
#include "engine/effects/blur/PP_Explosion.h"
#include "engine/effects/blur/PP_GaussianBlur.h"
#include "engine/effects/blur/PP_RadialBlur.h"
#include "engine/effects/blur/PP_Sharpen.h"
#include "engine/effects/blur/PP_TestScanner.h"
#include "engine/effects/bundles/PP_Effects_Bundle1.h"
#include "engine/effects/bundles/PP_Effects_Bundle2.h"
#include "engine/effects/bundles/PP_ImageFilter.h"
#include "engine/effects/colour/PP_BW.h"
#include "engine/effects/colour/PP_BWGrained.h"
#include "engine/effects/colour/PP_BlackAndWhite.h"
#include "engine/effects/colour/PP_BrighterImage.h"
#include "engine/effects/colour/PP_BurntColors.h"
#include "engine/effects/colour/PP_CS.h"
#include "engine/effects/colour/PP_ColorModify.h"
#include "engine/effects/colour/PP_ColorTemperature.h"
#include "engine/effects/colour/PP_Gamma.h"
#include "engine/effects/colour/PP_Hue.h"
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
#include "engine/effects/distortion/PP_3DEffect.h"
#include "engine/effects/distortion/PP_ArtNoise.h"
#include "engine/effects/distortion/PP_FalseMirror.h"
#include "engine/effects/distortion/PP_SimmetryHorizontal.h"
#include "engine/effects/distortion/PP_SimmetryQuad.h"
#include "engine/effects/distortion/PP_SimmetryVertical.h"
#include "engine/effects/glow/PP_ArtFilter3.h"
#include "engine/effects/glow/PP_Bloom1.h"
#include "engine/effects/halftone/PP_ColorHalftone.h"
#include "engine/effects/halftone/PP_ComixHalftone.h"
#include "engine/effects/halftone/PP_GrayHalftone.h"
#include "engine/effects/hollywood/PP_HFX_Avatar.h"
#include "engine/effects/hollywood/PP_HFX_BWComics.h"
#include "engine/effects/hollywood/PP_HFX_ColorComics.h"
#include "engine/effects/hollywood/PP_HFX_Predator.h"
#include "engine/effects/hollywood/PP_HFX_SinCity.h"
#include "engine/effects/hollywood/PP_HFX_Sparta.h"
#include "engine/effects/hollywood/PP_HFX_Twilight.h"
#include "engine/effects/painterly/PP_ArtFilter4.h"
#include "engine/effects/painterly/PP_ArtQuad.h"
#include "engine/effects/painterly/PP_BrushStrokes.h"
#include "engine/effects/painterly/PP_Mosaic.h"
#include "engine/effects/painterly/PP_Mosaic1.h"
#include "engine/effects/painterly/PP_Oilify.h"
#include "engine/effects/painterly/PP_SmartPosterize.h"
#include "engine/effects/sketch/PP_Edges.h"
#include "engine/effects/sketch/PP_Linocut.h"
#include "engine/effects/sketch/PP_LinocutInv.h"
#include "engine/effects/sketch/PP_PencilPaint.h"
#include "engine/effects/sketch/PP_PencilPaint2.h"
#include "engine/effects/sketch/PP_SketchA.h"
#include "engine/effects/sketch/PP_SketchB.h"
#include "engine/effects/sketch/PP_SketchC.h"
#include "engine/effects/sketch/PP_SketchD.h"
#include "engine/effects/sketch/PP_SketchE.h"
#include "engine/effects/sketch/PP_SketchF.h"
#include "engine/effects/test/PP_Eff1.h"
#include "engine/effects/test/PP_NV1.h"
#include "engine/effects/texture/PP_OV_Frame.h"
#include "engine/effects/vintage/PP_Aged.h"
#include "engine/effects/vintage/PP_Effects_Bundle3.h"
#include "engine/effects/vintage/PP_OldCamera.h"
#include "engine/effects/vintage/PP_Sepia.h"

#include <algorithm>

namespace {

// This combination is the flag set that most classes below carry.
constexpr uint32_t kPerPixel = kLookDeterministic | kLookIndependentPixels;

// A class whose looks are made with init and, where it declares several, set_type.
template <class Effect> LookClass look(uint32_t flags, std::vector<int32_t> randomTypes = {}) {
    // The probe exists only to read class_name and look_count. It is destroyed when this function
    // returns, so building the catalogue constructs one instance of each class.
    Effect probe;
    const int32_t variants = probe.look_count();
    return {probe.class_name(), variants, flags, std::move(randomTypes),
            [variants](int32_t type, int32_t index) -> std::unique_ptr<PostProcess> {
                auto effect = std::make_unique<Effect>();
                // Each effect is initialised with an empty object and the catalogue index.
                effect->init({}, index);
                // set_type is called only when the class declares more than one look. A
                // single-look class keeps whatever type init leaves.
                if (variants > 1) effect->set_type(type);
                return effect;
            }};
}

// The texture-blend looks are configured through their own initialiser.
LookClass textureLooks() {
    // The type goes to init_texture_look instead of set_type. The count comes from a static
    // function, so no probe instance is made for this class.
    return {"PP_ImageFilter",
            PP_ImageFilter::texture_look_count(),
            kPerPixel,
            {},
            [](int32_t type, int32_t index) -> std::unique_ptr<PostProcess> {
                auto effect = std::make_unique<PP_ImageFilter>();
                effect->init_texture_look(type, index);
                return effect;
            }};
}

std::vector<LookClass> makeClasses() {
    // The order of this list does not matter, because the sort below fixes the catalogue order.
    // PP_BWGrained and PP_ArtNoise carry flags 0, so none of their types is deterministic or has
    // independent pixels. PP_ColorModify type 1 and PP_Effects_Bundle2 type 0 are the only types
    // listed as random.
    std::vector<LookClass> classes = {
        look<PP_BWGrained>(0),
        look<PP_3DEffect>(kPerPixel),
        look<PP_Aged>(kPerPixel),
        look<PP_ArtFilter3>(kPerPixel),
        look<PP_ArtFilter4>(kPerPixel),
        look<PP_ArtNoise>(0),
        look<PP_ArtQuad>(kPerPixel),
        look<PP_BW>(kPerPixel),
        look<PP_BlackAndWhite>(kPerPixel),
        look<PP_Bloom1>(kPerPixel),
        look<PP_Blur>(kPerPixel),
        look<PP_BrighterImage>(kPerPixel),
        look<PP_BrushStrokes>(kPerPixel),
        look<PP_BurntColors>(kPerPixel),
        look<PP_CS>(kPerPixel),
        look<PP_ColorHalftone>(kPerPixel),
        look<PP_ColorModify>(kPerPixel, {1}),
        look<PP_ColorTemperature>(kPerPixel),
        look<PP_ComixHalftone>(kPerPixel),
        look<PP_Denoise>(kPerPixel),
        look<PP_Edges>(kPerPixel),
        look<PP_Eff1>(kPerPixel),
        look<PP_Effects_Bundle1>(kPerPixel),
        look<PP_Effects_Bundle2>(kPerPixel, {0}),
        look<PP_Effects_Bundle3>(kPerPixel),
        look<PP_Explosion>(kPerPixel),
        look<PP_FalseMirror>(kPerPixel),
        look<PP_Gamma>(kPerPixel),
        look<PP_GaussianBlur>(kPerPixel),
        look<PP_GrayHalftone>(kPerPixel),
        look<PP_HFX_Avatar>(kPerPixel),
        look<PP_HFX_BWComics>(kPerPixel),
        look<PP_HFX_ColorComics>(kPerPixel),
        look<PP_HFX_Predator>(kPerPixel),
        look<PP_HFX_SinCity>(kPerPixel),
        look<PP_HFX_Sparta>(kPerPixel),
        look<PP_HFX_Twilight>(kPerPixel),
        look<PP_Hue>(kPerPixel),
        textureLooks(),
        look<PP_Invert>(kPerPixel),
        look<PP_LensFilter>(kPerPixel),
        look<PP_LensFilter_Hard>(kPerPixel),
        look<PP_LessColors>(kPerPixel),
        look<PP_Linocut>(kPerPixel),
        look<PP_LinocutInv>(kPerPixel),
        look<PP_MoreColors>(kPerPixel),
        look<PP_MoreContrast>(kPerPixel),
        // Draws its cells' jitter once per run, then reads it alone per pixel.
        look<PP_Mosaic>(kLookIndependentPixels),
        look<PP_Mosaic1>(kPerPixel),
        look<PP_NV1>(kPerPixel),
        look<PP_NightVision>(kPerPixel),
        look<PP_Normalize>(kPerPixel),
        look<PP_OV_Frame>(kLookDeterministic | kLookFrame),
        look<PP_Oilify>(kPerPixel),
        look<PP_OldCamera>(kPerPixel),
        look<PP_PencilPaint>(kPerPixel),
        look<PP_PencilPaint2>(kPerPixel),
        look<PP_RadialBlur>(kPerPixel),
        look<PP_Sepia>(kPerPixel),
        look<PP_Sharpen>(kPerPixel),
        look<PP_SimmetryHorizontal>(kPerPixel),
        look<PP_SimmetryQuad>(kPerPixel),
        look<PP_SimmetryVertical>(kPerPixel),
        look<PP_SketchA>(kPerPixel),
        look<PP_SketchB>(kPerPixel),
        look<PP_SketchC>(kPerPixel),
        look<PP_SketchD>(kPerPixel),
        look<PP_SketchE>(kPerPixel),
        look<PP_SketchF>(kPerPixel),
        look<PP_SmartPosterize>(kPerPixel),
        look<PP_Solarization>(kPerPixel),
        look<PP_SuperFilter>(kPerPixel | kLookAdjustments),
        look<PP_TestScanner>(kPerPixel),
        look<PP_Tritone>(kPerPixel),
        look<PP_Tritone2>(kPerPixel),
        look<PP_XRay>(kPerPixel),
    };
    // Entries are ordered by typeName. If two entries ever shared a name, find would return
    // whichever one sorted first.
    std::sort(classes.begin(), classes.end(),
              [](const LookClass& a, const LookClass& b) { return a.typeName < b.typeName; });
    return classes;
}

} // namespace

uint32_t LookClass::flagsOf(int32_t type) const {
    // Example: for PP_ColorModify, flagsOf(1) gives kPerPixel & ~kPerPixel = 0, while flagsOf(0)
    // keeps kPerPixel. Flags such as kLookAdjustments or kLookFrame survive the mask.
    if (std::find(randomTypes.begin(), randomTypes.end(), type) != randomTypes.end())
        return flags & ~(kLookDeterministic | kLookIndependentPixels);
    return flags;
}

const std::vector<LookClass>& LookRegistry::classes() {
    // The vector is built on the first call with thread-safe static initialisation, and every
    // probe is constructed at that moment.
    static const std::vector<LookClass> classes = makeClasses();
    return classes;
}

const LookClass* LookRegistry::find(const std::string& typeName) {
    // This is a linear scan. The returned pointer points into the static vector, so it stays valid
    // for the program's life; the function returns null when no class has the name.
    for (const LookClass& c : classes())
        if (c.typeName == typeName) return &c;
    return nullptr;
}
