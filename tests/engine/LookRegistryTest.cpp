// The registry of effect classes: every catalogue look comes from it, every registered class makes
// each of its looks as declared, and the declarations (names, categories, sliders, the run loop's
// questions a look answers) stay as built. The one place a look's name and sliders are pinned.
#include "engine/LookRegistry.h"

#include "engine/PostProcess.h"
#include "engine/PostProcessParameter.h"
#include "engine/PostProcessesManager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Expected slider of one look, as param_1 or param_2 should report it. An empty `{}` in the table
// value-initialises the whole Slider, so name is null and the three numbers are zero and never
// read: expectSlider then demands that the look make no slider at all.
struct Slider {
    const char* name; // null: no slider
    // Checked with exact equality, not within a tolerance, so each value must be written to every
    // digit the effect reports. Some rows therefore carry long forms such as 0.10000000149011612
    // rather than 0.1. def is checked twice: as the slider's default and as the value a fresh
    // slider starts at.
    double min, max, def;
};

// What a look answers the run loop, by the question's name in the effect.
enum Answers : unsigned {
    // Each answer is its own power of two, so any set of them packs into one unsigned with | and
    // is read back with &. A row's 0 means the look must answer false to every question, as
    // PP_ArtNoise and PP_OV_Frame do.
    Colour = 1,      // this_filter_is_simply_color_modify
    Independent = 2, // pixels_are_independent
    Centre = 4,      // isCenterSupported
    // No row in kDeclarations sets this bit, so every registered look and placeholder is expected
    // to answer false to isCanDifferResult.
    Differs = 8,     // isCanDifferResult
};

// One expected row, keyed by the pair (typeName, type) through recorded(). A class with one look
// has two rows: the look at type 0 and its placeholder at type 1. The placeholder may answer
// exactly as the look does (PP_3DEffect) or differ, like the "none" rows.
struct Declaration {
    const char* typeName;
    // For PP_Blur, the rows 0 to 2 are its looks and row 3 ("none") is its placeholder. So the
    // test passes only while the class registers three looks, and adding a look there means adding
    // a row and moving the placeholder's number.
    int32_t type; // the class's look count stands for the placeholder of a type outside its table
    // Compared in full with get_name. It may be empty (PP_OV_Frame), and several classes repeat
    // one name for every type.
    const char* name;
    // Compared with get_categorie; the value can be empty or a plain word such as "none".
    const char* category;
    // Expected answers of param_1 and param_2, in that order; a look with only one slider has {}
    // for p2.
    Slider p1, p2;
    // Compared with passes(). Most looks declare 1; several PP_Bloom1 looks and every
    // PP_GaussianBlur row declare 2.
    uint64_t passes;
    // A set of Answers bits; any bit left out means that question must be answered false.
    unsigned answers;
};

// As built: every look of every registered class, then the placeholder a type just past the table
// answers (texture looks have none: they are configured, not typed). After the sliders: passes,
// then the run loop's answers.
// clang-format off
const Declaration kDeclarations[] = {
    {"PP_3DEffect", 0, "3D Effect", "SFX", {"Amount", 0.0, 1.0, 0.5}, {}, 1, Colour | Independent},
    {"PP_3DEffect", 1, "3D Effect", "SFX", {"Amount", 0.0, 1.0, 0.5}, {}, 1, Colour | Independent},
    {"PP_Aged", 0, "Aged", "Vintage", {"Contrast", -0.75, 0.5, -0.0625}, {}, 1, Colour | Independent},
    {"PP_Aged", 1, "Aged", "Vintage", {"Contrast", -0.75, 0.5, -0.0625}, {}, 1, Colour | Independent},
    {"PP_ArtFilter3", 0, "Neon Light", "Glow", {"Brightness", 1.0, 5.0, 3.4}, {"Blur", 0.5, 1.0, 0.7}, 1, Independent},
    {"PP_ArtFilter3", 1, "Neon Light", "Glow", {"Brightness", 1.0, 5.0, 3.4}, {"Blur", 0.5, 1.0, 0.7}, 1, Independent},
    {"PP_ArtFilter4", 0, "Posterize", "Art", {"Amount", 2.0, 8.0, 5.0}, {}, 1, Independent},
    {"PP_ArtFilter4", 1, "Posterize", "Art", {"Amount", 2.0, 8.0, 5.0}, {}, 1, Independent},
    {"PP_ArtNoise", 0, "Noise", "SFX", {"Amount", 1.0, 40.0, 4.8}, {"Gamma", 0.0, 0.6, 0.2}, 1, 0},
    {"PP_ArtNoise", 1, "Noise", "SFX", {"Amount", 1.0, 40.0, 4.8}, {"Gamma", 0.0, 0.6, 0.2}, 1, 0},
    {"PP_ArtQuad", 0, "Art Quad 1", "Art Quads", {"Width", 5.0, 30.0, 10.0}, {}, 1, Independent},
    {"PP_ArtQuad", 1, "Art Quad 2", "Art Quads", {"Width", 5.0, 30.0, 10.0}, {}, 1, Independent},
    {"PP_ArtQuad", 2, "Art Quad 3", "Art Quads", {"Width", 5.0, 30.0, 10.0}, {}, 1, Independent},
    {"PP_ArtQuad", 3, "Art Quad 4", "Art Quads", {"Width", 5.0, 30.0, 10.0}, {}, 1, Independent},
    {"PP_ArtQuad", 4, "Art Quad 5", "Art Quads", {"Width", 5.0, 30.0, 10.0}, {}, 1, Independent},
    {"PP_ArtQuad", 5, "Art Quad 6", "Art Quads", {"Width", 5.0, 30.0, 10.0}, {}, 1, Independent},
    {"PP_ArtQuad", 6, "Art Quad 7", "Art Quads", {"Width", 5.0, 30.0, 10.0}, {}, 1, Independent},
    {"PP_ArtQuad", 7, "Art Quad 8", "Art Quads", {"Width", 5.0, 30.0, 10.0}, {}, 1, Independent},
    {"PP_ArtQuad", 8, "Art Quad 9", "Art Quads", {"Width", 5.0, 30.0, 10.0}, {}, 1, Independent},
    {"PP_ArtQuad", 9, "Art Quad 10", "Art Quads", {"Width", 5.0, 30.0, 10.0}, {}, 1, Independent},
    {"PP_ArtQuad", 10, "none", "Art Quads", {"Width", 5.0, 30.0, 10.0}, {}, 1, Independent},
    {"PP_BW", 0, "Black and White", "Black&White", {"Contrast", 0.5, 5.0, 4.0}, {"Brightness", 1.0, 5.0, 3.0}, 1, Colour | Independent},
    {"PP_BW", 1, "Black and White", "Black&White", {"Contrast", 0.5, 5.0, 4.0}, {"Brightness", 1.0, 5.0, 3.0}, 1, Colour | Independent},
    {"PP_BWGrained", 0, "B&W Grained", "Black&White", {"Grain", 0.0, 1.0, 0.2800000011920929}, {"Contrast", 0.0, 1.0, 0.550000011920929}, 1, Colour},
    {"PP_BWGrained", 1, "B&W Grained", "Black&White", {"Grain", 0.0, 1.0, 0.2800000011920929}, {"Contrast", 0.0, 1.0, 0.550000011920929}, 1, Colour},
    {"PP_BlackAndWhite", 0, "Grayscale", "Black&White", {"Contrast", 0.4, 2.0, 1.0}, {}, 1, Colour | Independent},
    {"PP_BlackAndWhite", 1, "Grayscale", "Black&White", {"Contrast", 0.4, 2.0, 1.0}, {}, 1, Colour | Independent},
    {"PP_Bloom1", 0, "Glow Vivid Color", "Glow", {"Brightness", 0.1, 1.0, 0.6}, {"Glow Amount", 0.1, 1.0, 0.76}, 2, Independent},
    {"PP_Bloom1", 1, "Glow Grayscale", "Glow", {"Brightness", 0.1, 1.0, 0.7}, {"Glow Amount", 0.1, 1.0, 0.4}, 2, Independent},
    {"PP_Bloom1", 2, "Glowing Edges", "Glow", {"Brightness", 0.1, 1.0, 0.7}, {"Glow Amount", 0.1, 1.0, 0.6}, 1, Independent},
    {"PP_Bloom1", 3, "Sepia Glow", "Glow", {"Brightness", 0.1, 1.0, 0.784}, {"Glow Amount", 0.1, 1.0, 0.6}, 2, Independent},
    {"PP_Bloom1", 4, "Yellow Glow", "Glow", {"Brightness", 0.1, 1.0, 0.7}, {"Glow Amount", 0.1, 1.0, 0.6}, 2, Independent},
    {"PP_Bloom1", 5, "Pink Glow", "Glow", {"Brightness", 0.1, 1.0, 0.7}, {"Glow Amount", 0.1, 1.0, 0.6}, 2, Independent},
    {"PP_Bloom1", 6, "none", "Glow", {}, {}, 2, Independent},
    {"PP_Blur", 0, "Blur", "Blur", {"Amount", 0.05, 1.0, 0.5}, {}, 1, Independent},
    {"PP_Blur", 1, "Horizontal Blur", "Blur", {"Amount", 0.05, 1.0, 0.5}, {}, 1, Independent},
    {"PP_Blur", 2, "Vertical Blur", "Blur", {"Amount", 0.05, 1.0, 0.5}, {}, 1, Independent},
    {"PP_Blur", 3, "none", "Blur", {"Amount", 0.05, 1.0, 0.5}, {}, 1, Independent},
    {"PP_BrighterImage", 0, "Brightness", "Trash", {"Brightness", 0.1, 3.0, 1.4}, {}, 1, Colour | Independent},
    {"PP_BrighterImage", 1, "Brightness", "Trash", {"Brightness", 0.1, 3.0, 1.4}, {}, 1, Colour | Independent},
    {"PP_BrushStrokes", 0, "Brush Strokes", "Art", {"Scale", 0.4, 2.5, 0.421}, {"Contrast", 1.15, 3.0, 1.631}, 1, Independent},
    {"PP_BrushStrokes", 1, "Brush Strokes Vivid", "Art", {"Scale", 0.4, 2.5, 0.421}, {}, 1, Independent},
    {"PP_BrushStrokes", 2, "None", "None", {"Scale", 0.4, 2.5, 0.421}, {}, 1, Independent},
    {"PP_BurntColors", 0, "Burnt Colors", "Color Fantasy", {"Amount", 0.3, 1.5, 1.0}, {"Brightness", 0.0, 0.5, 0.0}, 1, Colour | Independent},
    {"PP_BurntColors", 1, "Burnt Colors", "Color Fantasy", {"Amount", 0.3, 1.5, 1.0}, {"Brightness", 0.0, 0.5, 0.0}, 1, Colour | Independent},
    {"PP_CS", 0, "Red Stroke", "Color Strokes", {"Saturation", 1.7, 4.0, 3.08}, {"Color Range", 0.6, 1.4, 1.16}, 1, Independent},
    {"PP_CS", 1, "Green Stroke", "Color Strokes", {"Saturation", 1.7, 4.0, 2.1}, {"Color Range", 0.6, 1.4, 1.0}, 1, Independent},
    {"PP_CS", 2, "Blue Stroke", "Color Strokes", {"Saturation", 1.7, 4.0, 2.1}, {"Color Range", 0.6, 1.4, 1.0}, 1, Independent},
    {"PP_CS", 3, "Yellow Stroke", "Color Strokes", {"Saturation", 1.7, 4.0, 2.1}, {"Color Range", 0.6, 1.4, 1.0}, 1, Independent},
    {"PP_CS", 4, "Magenta Stroke", "Color Strokes", {"Saturation", 1.7, 4.0, 2.1}, {"Color Range", 0.6, 1.4, 1.0}, 1, Independent},
    {"PP_CS", 5, "Cyan Stroke", "Color Strokes", {"Saturation", 1.7, 4.0, 2.1}, {"Color Range", 0.6, 1.4, 1.0}, 1, Independent},
    {"PP_CS", 6, "CS", "Color Strokes", {"Saturation", 1.7, 4.0, 2.1}, {"Color Range", 0.6, 1.4, 1.0}, 1, Independent},
    {"PP_ColorHalftone", 0, "Color Halftone", "Art", {"Size", 0.0, 0.3, 0.10000000149011612}, {}, 1, Colour | Independent},
    {"PP_ColorHalftone", 1, "Color Halftone", "Art", {"Size", 0.0, 0.3, 0.10000000149011612}, {}, 1, Colour | Independent},
    {"PP_ColorModify", 0, "Color Reprint", "Art", {"Amount", 0.7, 2.0, 1.0}, {}, 1, Colour | Independent},
    {"PP_ColorModify", 1, "Abstract Contours", "Art", {"Scale", 2.0, 20.0, 4.0}, {}, 1, 0},
    {"PP_ColorModify", 2, "B&W Magazine", "Black&White", {"Contrast", 1.2, 3.0, 1.7}, {}, 1, Colour | Independent},
    {"PP_ColorModify", 3, "Amsterdam", "Photo Styles", {"Contrast", 1.2, 3.0, 1.7}, {"Saturation", 0.1, 0.7, 0.5}, 1, Colour | Independent},
    {"PP_ColorModify", 4, "Hippie", "Photo Styles", {"Contrast", 1.2, 3.0, 1.506}, {"Saturation", 1.0, 3.0, 1.5}, 1, Colour | Independent},
    {"PP_ColorModify", 5, "none", "none", {"Scale", 1.5, 3.0, 2.0}, {}, 1, Colour | Independent},
    {"PP_ColorModify", 6, "none", "none", {"Scale", 1.5, 3.0, 2.0}, {}, 1, Colour | Independent},
    {"PP_ColorModify", 7, "none", "none", {"Scale", 1.5, 3.0, 2.0}, {}, 1, Colour | Independent},
    {"PP_ColorModify", 8, "none", "none", {"Scale", 1.5, 3.0, 2.0}, {}, 1, Colour | Independent},
    {"PP_ColorModify", 9, "none", "none", {}, {}, 1, Colour | Independent},
    {"PP_ColorTemperature", 0, "Cold Blue", "Color Temperature", {"Amount", 0.1, 2.0, 1.0}, {}, 1, Colour | Independent},
    {"PP_ColorTemperature", 1, "Cool Blue", "Color Temperature", {"Amount", 0.1, 2.0, 1.0}, {}, 1, Colour | Independent},
    {"PP_ColorTemperature", 2, "Cool", "Color Temperature", {"Amount", 0.1, 2.0, 1.0}, {}, 1, Colour | Independent},
    {"PP_ColorTemperature", 3, "Warm", "Color Temperature", {"Amount", 0.1, 2.0, 1.0}, {}, 1, Colour | Independent},
    {"PP_ColorTemperature", 4, "Warm Yellow", "Color Temperature", {"Amount", 0.1, 2.0, 1.0}, {}, 1, Colour | Independent},
    {"PP_ColorTemperature", 5, "Hot Yellow", "Color Temperature", {"Amount", 0.1, 2.0, 1.0}, {}, 1, Colour | Independent},
    {"PP_ColorTemperature", 6, "none", "Color Temperature", {"Amount", 0.1, 2.0, 1.0}, {}, 1, Colour | Independent},
    {"PP_ComixHalftone", 0, "Comix Halftone", "Art", {"Colors", 0.0, 1.0, 0.8100000023841858}, {"Size", 0.0, 1.0, 0.699999988079071}, 1, Colour | Independent},
    {"PP_ComixHalftone", 1, "Comix Halftone", "Art", {"Colors", 0.0, 1.0, 0.8100000023841858}, {"Size", 0.0, 1.0, 0.699999988079071}, 1, Colour | Independent},
    {"PP_Denoise", 0, "Denoise", "Denoise", {"Amount", 0.0, 10.0, 1.0}, {}, 1, Colour | Independent},
    {"PP_Denoise", 1, "Denoise", "Denoise", {"Amount", 0.0, 10.0, 1.0}, {}, 1, Colour | Independent},
    {"PP_Edges", 0, "Dark Contours on White", "Trash", {"Amount", 2.0, 8.0, 3.0}, {"Contrast", 0.2, 2.0, 1.0}, 1, Independent},
    {"PP_Edges", 1, "Color Contours on Black", "Trash", {"Amount", 2.0, 8.0, 3.0}, {"Brightness", 2.0, 20.0, 8.0}, 1, Independent},
    {"PP_Edges", 2, "Dark Engraving", "Art", {"Amount", 1.0, 5.0, 2.0}, {"Background", 0.0, 0.7, 0.5}, 1, Independent},
    {"PP_Edges", 3, "Art Contours", "Trash", {"Brightness", 3.0, 25.0, 7.0}, {}, 1, Independent},
    {"PP_Edges", 4, "Bumpmapping", "SFX", {"Amount", 1.0, 5.0, 2.0}, {"Background", 0.0, 0.7, 0.5}, 1, Independent},
    {"PP_Edges", 5, "Bumpmapping 2", "SFX", {"Amount", 1.0, 5.0, 2.0}, {"Background", 0.0, 0.7, 0.5}, 1, Independent},
    {"PP_Edges", 6, "none", "none", {}, {}, 1, Independent},
    {"PP_Eff1", 0, "Test1", "Test", {"Amount", 0.0, 1.0, 1.0}, {}, 1, Colour | Independent},
    {"PP_Eff1", 1, "Test1", "Test", {"Amount", 0.0, 1.0, 1.0}, {}, 1, Colour | Independent},
    {"PP_Effects_Bundle1", 0, "Stencil Poster Red", "Grunge", {"Contrast", 1.0, 20.0, 10.0}, {"Brightness", 0.0, 0.4, 0.0}, 1, Colour | Independent},
    {"PP_Effects_Bundle1", 1, "Stencil Poster Blue", "Grunge", {"Contrast", 1.0, 20.0, 10.0}, {"Brightness", 0.0, 0.4, 0.0}, 1, Colour | Independent},
    {"PP_Effects_Bundle1", 2, "Stencil Poster Green", "Grunge", {"Contrast", 1.0, 20.0, 10.0}, {"Brightness", 0.0, 0.4, 0.0}, 1, Colour | Independent},
    {"PP_Effects_Bundle1", 3, "Stencil Poster", "Grunge", {"Contrast", 1.0, 20.0, 10.0}, {"Brightness", 0.0, 0.4, 0.0}, 1, Colour | Independent},
    {"PP_Effects_Bundle1", 4, "Grunge Rays Sepia", "Grunge", {"Contrast", 1.0, 20.0, 10.0}, {"Brightness", 0.0, 0.4, 0.0}, 1, Colour | Independent},
    {"PP_Effects_Bundle1", 5, "Grunge Rays Blue", "Grunge", {"Contrast", 1.0, 20.0, 10.0}, {"Brightness", 0.0, 0.4, 0.0}, 1, Colour | Independent},
    {"PP_Effects_Bundle1", 6, "Grunge Rays Green", "Grunge", {"Contrast", 1.0, 20.0, 10.0}, {"Brightness", 0.0, 0.4, 0.0}, 1, Colour | Independent},
    {"PP_Effects_Bundle1", 7, "Grunge Rays", "Grunge", {"Contrast", 1.0, 20.0, 7.65}, {"Brightness", 0.0, 0.4, 0.188}, 1, Colour | Independent},
    {"PP_Effects_Bundle1", 8, "Stencil Graffiti Black", "Grunge", {"Contrast", 1.0, 20.0, 10.0}, {"Brightness", 0.0, 0.4, 0.0}, 1, Colour | Independent},
    {"PP_Effects_Bundle1", 9, "Stencil Graffiti Red", "Grunge", {"Contrast", 1.0, 20.0, 10.0}, {"Brightness", 0.0, 0.4, 0.0}, 1, Colour | Independent},
    {"PP_Effects_Bundle1", 10, "Stencil Graffiti Green", "Grunge", {"Contrast", 1.0, 20.0, 10.0}, {"Brightness", 0.0, 0.4, 0.0}, 1, Colour | Independent},
    {"PP_Effects_Bundle1", 11, "Stencil Graffiti Blue", "Grunge", {"Contrast", 1.0, 20.0, 10.0}, {"Brightness", 0.0, 0.4, 0.0}, 1, Colour | Independent},
    {"PP_Effects_Bundle1", 12, "Derby", "Groovy Lo-Fi", {"Contrast", 1.0, 3.0, 1.18}, {"Overlay", 0.5, 0.9, 0.755}, 1, Colour | Independent},
    {"PP_Effects_Bundle1", 13, "Turin", "Groovy Lo-Fi", {"Contrast", 1.0, 3.0, 2.0}, {}, 1, Colour | Independent},
    {"PP_Effects_Bundle1", 14, "Napa", "Groovy Lo-Fi", {"Contrast", 1.0, 3.0, 1.54}, {"Color", 0.2, 0.9, 0.4}, 1, Colour | Independent},
    {"PP_Effects_Bundle1", 15, "Ancona", "Groovy Lo-Fi", {"Contrast", 1.0, 3.0, 2.2}, {"Brightness", 1.0, 3.0, 2.0}, 1, Colour | Independent},
    {"PP_Effects_Bundle1", 16, "Bilbao", "Groovy Lo-Fi", {"Amount", 1.0, 3.0, 1.4}, {}, 1, Colour | Independent},
    {"PP_Effects_Bundle1", 17, "Ensley", "Groovy Lo-Fi", {"Contrast", 1.0, 8.0, 2.4}, {"Brightness", 0.2, 1.5, 0.5}, 1, Colour | Independent},
    {"PP_Effects_Bundle1", 18, "Lantana", "Groovy Lo-Fi", {"Contrast", 1.5, 4.0, 2.5}, {}, 1, Colour | Independent},
    {"PP_Effects_Bundle1", 19, "Test1", "Test", {}, {}, 1, Colour | Independent},
    {"PP_Effects_Bundle2", 0, "Night Vision Cam", "SFX", {"Brightness", 1.0, 3.0, 1.5}, {}, 1, 0},
    {"PP_Effects_Bundle2", 1, "Sanibel", "Groovy Lo-Fi", {"Contrast", 1.0, 3.0, 1.2}, {"Brightness", 0.0, 0.5, 0.3}, 1, Independent},
    {"PP_Effects_Bundle2", 2, "Mars", "Photo Styles", {"Contrast", 1.0, 10.0, 4.0}, {}, 1, Independent},
    {"PP_Effects_Bundle2", 3, "Griffin", "Groovy Lo-Fi", {"Contrast", 1.0, 3.0, 1.2}, {"Brightness", 0.0, 0.5, 0.2}, 1, Independent},
    {"PP_Effects_Bundle2", 4, "PP_NV1", "Test", {}, {}, 1, Independent},
    {"PP_Effects_Bundle3", 0, "Kenai", "Groovy Lo-Fi", {"Contrast", 0.7, 2.5, 1.3}, {"Color", 0.1, 0.9, 0.5}, 1, Colour | Independent},
    {"PP_Effects_Bundle3", 1, "Noir Blue", "Photo Styles", {"Contrast", 1.2, 2.5, 1.3}, {"Color", 0.1, 0.9, 0.5}, 1, Colour | Independent},
    {"PP_Effects_Bundle3", 2, "Conley", "Groovy Lo-Fi", {"Contrast", 0.7, 2.5, 2.25}, {"Color", 0.1, 0.9, 0.575}, 1, Colour | Independent},
    {"PP_Effects_Bundle3", 3, "Noir Red", "Photo Styles", {"Contrast", 1.2, 2.7, 2.0}, {"Color", 0.15, 0.6, 0.5}, 1, Colour | Independent},
    {"PP_Effects_Bundle3", 4, "Noir Sepia", "Photo Styles", {"Contrast", 0.7, 2.0, 1.0}, {"Color", 0.05, 0.5, 0.3}, 1, Colour | Independent},
    {"PP_Effects_Bundle3", 5, "Tokyo", "Groovy Lo-Fi", {"Contrast", 1.0, 3.0, 1.7}, {"Color", 0.6, 2.9, 1.5}, 1, Colour | Independent},
    {"PP_Effects_Bundle3", 6, "Dixon", "Groovy Lo-Fi", {"Contrast", 0.7, 2.5, 1.8}, {}, 1, Colour | Independent},
    {"PP_Effects_Bundle3", 7, "tmp", "Groovy Lo-Fi", {}, {}, 1, Colour | Independent},
    {"PP_Explosion", 0, "Explosion", "Blur", {"Amount", 2.0, 10.0, 5.0}, {"Radius", 1.0, 10.0, 5.0}, 1, Independent | Centre},
    {"PP_Explosion", 1, "Explosion", "Blur", {"Amount", 2.0, 10.0, 5.0}, {"Radius", 1.0, 10.0, 5.0}, 1, Independent | Centre},
    {"PP_FalseMirror", 0, "False Mirror 1", "Distortion", {"Distortion", 0.6, 2.0, 1.0}, {"Frequency", 0.5, 1.5, 1.0}, 1, Independent},
    {"PP_FalseMirror", 1, "False Mirror 2", "Distortion", {"Distortion", 0.5, 1.4, 1.0}, {}, 1, Independent},
    {"PP_FalseMirror", 2, "False Mirror 3", "Distortion", {"Distortion", 0.6, 2.0, 1.0}, {"Frequency", 0.5, 1.5, 1.0}, 1, Independent},
    {"PP_FalseMirror", 3, "False Mirror 4", "Distortion", {"Distortion", 0.3, 3.0, 1.0}, {}, 1, Independent},
    {"PP_FalseMirror", 4, "Rippled Glass 1", "Distortion", {"Distortion", 0.3, 4.0, 2.0}, {"Frequency", 0.2, 4.0, 2.0}, 1, Independent},
    {"PP_FalseMirror", 5, "Rippled Glass 2", "Distortion", {"Distortion", 0.3, 3.5, 2.2}, {"Frequency", 0.2, 4.0, 3.0}, 1, Independent},
    {"PP_FalseMirror", 6, "Rippled Glass Dotted", "Distortion", {"Distortion", 1.5, 4.0, 2.5}, {"Frequency", 2.0, 5.0, 3.0}, 1, Independent},
    {"PP_FalseMirror", 7, "Fish Eye", "Distortion", {}, {}, 1, Independent},
    {"PP_FalseMirror", 8, "none", "Distortion", {}, {}, 1, Independent},
    {"PP_Gamma", 0, "Gamma", "Trash", {"Gamma", 0.1, 1.9, 1.0}, {}, 1, Colour | Independent},
    {"PP_Gamma", 1, "Gamma", "Trash", {"Gamma", 0.1, 1.9, 1.0}, {}, 1, Colour | Independent},
    {"PP_GaussianBlur", 0, "Blur", "Blur", {"Amount", 1.0, 25.0, 12.0}, {}, 2, Independent},
    {"PP_GaussianBlur", 1, "Radial Blur", "Blur", {"Amount", 1.0, 25.0, 12.0}, {"Radius", 0.01, 1.0, 0.01}, 2, Independent | Centre},
    {"PP_GaussianBlur", 2, "Tilt-Shift", "Blur", {"Amount", 1.0, 25.0, 12.0}, {"Radius", 0.01, 1.0, 0.01}, 2, Independent | Centre},
    {"PP_GaussianBlur", 3, "none", "Blur", {"Amount", 1.0, 25.0, 12.0}, {"Radius", 0.01, 1.0, 0.01}, 2, Independent},
    {"PP_GrayHalftone", 0, "Gray Halftone", "Art", {"Size", 0.0, 0.3, 0.10000000149011612}, {}, 1, Colour | Independent},
    {"PP_GrayHalftone", 1, "Gray Halftone", "Art", {"Size", 0.0, 0.3, 0.10000000149011612}, {}, 1, Colour | Independent},
    {"PP_HFX_Avatar", 0, "Alien Skin", "Hollywood FX", {"Contrast", 1.1, 2.0, 1.35}, {}, 1, Independent},
    {"PP_HFX_Avatar", 1, "Alien Skin", "Hollywood FX", {"Contrast", 1.1, 2.0, 1.35}, {}, 1, Independent},
    {"PP_HFX_BWComics", 0, "B&W Comics", "Hollywood FX", {"Contrast", 1.5, 3.0, 2.5}, {}, 1, Independent},
    {"PP_HFX_BWComics", 1, "B&W Comics", "Hollywood FX", {"Contrast", 1.5, 3.0, 2.5}, {}, 1, Independent},
    {"PP_HFX_ColorComics", 0, "Color Comics", "Hollywood FX", {"Posterize", 3.0, 16.0, 12.0}, {"Contrast", 1.2, 3.0, 1.3}, 1, Independent},
    {"PP_HFX_ColorComics", 1, "Color Comics", "Hollywood FX", {"Posterize", 3.0, 16.0, 12.0}, {"Contrast", 1.2, 3.0, 1.3}, 1, Independent},
    {"PP_HFX_Predator", 0, "Predator Vision", "SFX", {}, {}, 1, Independent},
    {"PP_HFX_Predator", 1, "Predator Vision", "SFX", {}, {}, 1, Independent},
    {"PP_HFX_SinCity", 0, "B&W&Red Comics", "Hollywood FX", {"Contrast", 1.0, 3.0, 1.7}, {"Saturation", 1.0, 3.0, 2.0}, 1, Independent},
    {"PP_HFX_SinCity", 1, "B&W&Red Comics", "Hollywood FX", {"Contrast", 1.0, 3.0, 1.7}, {"Saturation", 1.0, 3.0, 2.0}, 1, Independent},
    {"PP_HFX_Sparta", 0, "Sparta", "Hollywood FX", {"Contrast", 1.2, 2.0, 1.35}, {"Brightness", 1.0, 2.0, 1.2}, 1, Independent},
    {"PP_HFX_Sparta", 1, "Sparta", "Hollywood FX", {"Contrast", 1.2, 2.0, 1.35}, {"Brightness", 1.0, 2.0, 1.2}, 1, Independent},
    {"PP_HFX_Twilight", 0, "Twilight", "Hollywood FX", {"Brightness", 1.0, 2.0, 1.15}, {}, 1, Independent},
    {"PP_HFX_Twilight", 1, "Twilight", "Hollywood FX", {"Brightness", 1.0, 2.0, 1.15}, {}, 1, Independent},
    {"PP_Hue", 0, "Hue Blue", "Hue", {"Amount", 0.1, 2.0, 1.0}, {}, 1, Colour | Independent},
    {"PP_Hue", 1, "Hue Green", "Hue", {"Amount", 0.1, 2.0, 1.0}, {}, 1, Colour | Independent},
    {"PP_Hue", 2, "Hue Pink", "Hue", {"Amount", 0.1, 2.0, 1.0}, {}, 1, Colour | Independent},
    {"PP_Hue", 3, "Hue Turquoise", "Hue", {"Amount", 0.1, 2.0, 1.0}, {}, 1, Colour | Independent},
    {"PP_Hue", 4, "Hue Purple", "Hue", {"Amount", 0.1, 2.0, 1.0}, {}, 1, Colour | Independent},
    {"PP_Hue", 5, "Hue Yellow", "Hue", {"Amount", 0.1, 2.0, 1.0}, {}, 1, Colour | Independent},
    {"PP_Hue", 6, "Hue Red", "Hue", {"Amount", 0.1, 2.0, 1.0}, {}, 1, Colour | Independent},
    {"PP_Hue", 7, "none", "Hue", {"Amount", 0.1, 2.0, 1.0}, {}, 1, Colour | Independent},
    {"PP_ImageFilter", 0, "Midway", "Cross Processed", {"Amount", 0.1, 2.0, 1.44}, {}, 1, Colour | Independent},
    {"PP_ImageFilter", 1, "Rainbow Palette 1", "Color Fantasy", {"Amount", 0.1, 2.0, 1.44}, {}, 1, Colour | Independent},
    {"PP_ImageFilter", 2, "Ancient Canvas", "Vintage", {"Amount", 0.1, 2.0, 1.0}, {}, 1, Colour | Independent},
    {"PP_ImageFilter", 3, "Old TV", "Vintage", {"Brightness", 1.0, 3.0, 1.2}, {"Amount", 1.0, 2.0, 1.0}, 1, Colour | Independent},
    {"PP_ImageFilter", 4, "Atlantic Beach", "Cross Processed", {"Amount", 0.10000000149011612, 1.0, 1.0}, {"Contrast", 0.0, 1.0, 0.5}, 1, Colour | Independent},
    {"PP_ImageFilter", 5, "Color Sunlight Spots", "Color Fantasy", {"Amount", 0.1, 2.0, 1.0}, {}, 1, Colour | Independent},
    {"PP_ImageFilter", 6, "Socorro", "Cross Processed", {"Amount", 0.10000000149011612, 1.0, 1.0}, {"Contrast", 0.0, 1.0, 0.5}, 1, Colour | Independent},
    {"PP_ImageFilter", 7, "Vintage", "Vintage", {"Brightness", 1.0, 3.0, 1.3}, {"Amount", 0.4, 1.6, 1.0}, 1, Colour | Independent},
    {"PP_Invert", 0, "Invert Image", "Color Fantasy", {"Contrast", 0.5, 2.0, 1.0}, {}, 1, Colour | Independent},
    {"PP_Invert", 1, "Invert Image", "Color Fantasy", {"Contrast", 0.5, 2.0, 1.0}, {}, 1, Colour | Independent},
    {"PP_LensFilter", 0, "Red Lense", "Color Lenses", {"Contrast", -0.4, 0.4, 0.0}, {}, 1, Independent},
    {"PP_LensFilter", 1, "Green Lense", "Color Lenses", {"Contrast", -0.4, 0.4, 0.0}, {}, 1, Independent},
    {"PP_LensFilter", 2, "Blue Lense", "Color Lenses", {"Contrast", -0.4, 0.4, 0.0}, {}, 1, Independent},
    {"PP_LensFilter", 3, "Lilac Lense", "Color Lenses", {"Contrast", -0.4, 0.4, 0.0}, {}, 1, Independent},
    {"PP_LensFilter", 4, "Violet Lense", "Color Lenses", {"Contrast", -0.4, 0.4, 0.0}, {}, 1, Independent},
    {"PP_LensFilter", 5, "Pink Lense", "Color Lenses", {"Contrast", -0.4, 0.4, 0.0}, {}, 1, Independent},
    {"PP_LensFilter", 6, "Orange Lense", "Color Lenses", {"Contrast", -0.4, 0.4, 0.0}, {}, 1, Independent},
    {"PP_LensFilter", 7, "Yellow Lense", "Color Lenses", {"Contrast", -0.4, 0.4, 0.0}, {}, 1, Independent},
    {"PP_LensFilter", 8, "Light Green Lense", "Color Lenses", {"Contrast", -0.4, 0.4, 0.0}, {}, 1, Independent},
    {"PP_LensFilter", 9, "Turquoise Lense", "Color Lenses", {"Contrast", -0.4, 0.4, 0.0}, {}, 1, Independent},
    {"PP_LensFilter", 10, "Lenses Light", "Color Lenses", {"Contrast", -0.4, 0.4, 0.0}, {}, 1, Independent},
    {"PP_LensFilter_Hard", 0, "Red Lense Mono", "Color Lenses", {"Contrast", -0.4, 0.4, 0.0}, {}, 1, Independent},
    {"PP_LensFilter_Hard", 1, "Green Lense Mono", "Color Lenses", {"Contrast", -0.4, 0.4, 0.0}, {}, 1, Independent},
    {"PP_LensFilter_Hard", 2, "Blue Lense Mono", "Color Lenses", {"Contrast", -0.4, 0.4, 0.0}, {}, 1, Independent},
    {"PP_LensFilter_Hard", 3, "Lilac Lense Mono", "Color Lenses", {"Contrast", -0.4, 0.4, 0.0}, {}, 1, Independent},
    {"PP_LensFilter_Hard", 4, "Violet Lense Mono", "Color Lenses", {"Contrast", -0.4, 0.4, 0.0}, {}, 1, Independent},
    {"PP_LensFilter_Hard", 5, "Pink Lense Mono", "Color Lenses", {"Contrast", -0.4, 0.4, 0.0}, {}, 1, Independent},
    {"PP_LensFilter_Hard", 6, "Orange Lense Mono", "Color Lenses", {"Contrast", -0.4, 0.4, 0.0}, {}, 1, Independent},
    {"PP_LensFilter_Hard", 7, "Yellow Lense Mono", "Color Lenses", {"Contrast", -0.4, 0.4, 0.0}, {}, 1, Independent},
    {"PP_LensFilter_Hard", 8, "Light Green Lense Mono", "Color Lenses", {"Contrast", -0.4, 0.4, 0.0}, {}, 1, Independent},
    {"PP_LensFilter_Hard", 9, "Turquoise Lense Mono", "Color Lenses", {"Contrast", -0.4, 0.4, 0.0}, {}, 1, Independent},
    {"PP_LensFilter_Hard", 10, "Lenses Mono", "Color Lenses", {"Contrast", -0.4, 0.4, 0.0}, {}, 1, Independent},
    {"PP_LessColors", 0, "Less Colors", "Image Correction", {"Saturation", 0.0, 2.5, 0.5}, {}, 1, Colour | Independent},
    {"PP_LessColors", 1, "Less Colors", "Image Correction", {"Saturation", 0.0, 2.5, 0.5}, {}, 1, Colour | Independent},
    {"PP_Linocut", 0, "Linocut", "Art", {"Inner Radius", 0.0, 20.0, 3.0}, {"Outer Radius", 7.0, 200.0, 10.0}, 1, Independent},
    {"PP_Linocut", 1, "Linocut 2", "Art", {"Inner Radius", 0.0, 20.0, 3.0}, {"Outer Radius", 7.0, 200.0, 10.0}, 1, Independent},
    {"PP_Linocut", 2, "Linocut 2", "Art", {"Inner Radius", 0.0, 20.0, 3.0}, {"Outer Radius", 7.0, 200.0, 10.0}, 1, Independent},
    {"PP_LinocutInv", 0, "Linocut 2", "Art", {"Inner Radius", 1.0, 3.0, 1.5}, {"Outer Radius", 3.0, 12.0, 3.2}, 1, Independent},
    {"PP_LinocutInv", 1, "Linocut 2", "Art", {"Inner Radius", 1.0, 3.0, 1.5}, {"Outer Radius", 3.0, 12.0, 3.2}, 1, Independent},
    {"PP_MoreColors", 0, "Saturation", "Trash", {"Saturation", 0.0, 3.0, 2.2}, {}, 1, Colour | Independent},
    {"PP_MoreColors", 1, "Saturation", "Trash", {"Saturation", 0.0, 3.0, 2.2}, {}, 1, Colour | Independent},
    {"PP_MoreContrast", 0, "Contrast", "Trash", {"Contrast", 0.4, 2.0, 1.5}, {}, 1, Colour | Independent},
    {"PP_MoreContrast", 1, "Contrast", "Trash", {"Contrast", 0.4, 2.0, 1.5}, {}, 1, Colour | Independent},
    {"PP_Mosaic", 0, "Mosaic 2", "SFX", {"Size", 0.0, 1.0, 0.10000000149011612}, {}, 1, Colour | Independent},
    {"PP_Mosaic", 1, "Mosaic 2", "SFX", {"Size", 0.0, 1.0, 0.10000000149011612}, {}, 1, Colour | Independent},
    {"PP_Mosaic1", 0, "Mosaic 1", "SFX", {"Pixelization", 10.0, 300.0, 182.0}, {}, 1, Independent},
    {"PP_Mosaic1", 1, "Pixelate 1", "Art", {"Pixelization", 10.0, 300.0, 130.0}, {}, 1, Independent},
    {"PP_Mosaic1", 2, "Pixelate", "SFX", {"Pixelization", 10.0, 300.0, 200.0}, {}, 1, Independent},
    {"PP_Mosaic1", 3, "Pixelate 3", "Art", {"Pixelization", 10.0, 300.0, 40.0}, {}, 1, Independent},
    {"PP_Mosaic1", 4, "Mosaic 1", "Art", {"Pixelization", 10.0, 300.0, 10.0}, {}, 1, Independent},
    {"PP_NV1", 0, "PP_NV1", "Test", {"br", 0.0, 0.5, 0.22}, {"contr", 1.0, 2.0, 1.2}, 1, Independent},
    {"PP_NV1", 1, "PP_NV1", "Test", {"br", 0.0, 0.5, 0.22}, {"contr", 1.0, 2.0, 1.2}, 1, Independent},
    {"PP_NightVision", 0, "Night Vision", "Image Correction", {"Amount", 1.0, 10.0, 5.0}, {}, 1, Independent},
    {"PP_NightVision", 1, "Night Vision", "Image Correction", {"Amount", 1.0, 10.0, 5.0}, {}, 1, Independent},
    {"PP_Normalize", 0, "Normalize", "Uncategorized", {}, {}, 1, Colour | Independent},
    {"PP_Normalize", 1, "Normalize", "Uncategorized", {}, {}, 1, Colour | Independent},
    {"PP_OV_Frame", 0, "", "", {"Width", 50.0, 200.0, 100.0}, {}, 1, 0},
    {"PP_OV_Frame", 1, "", "", {"Width", 50.0, 200.0, 100.0}, {}, 1, 0},
    {"PP_Oilify", 0, "Oilify", "_research", {"Size", 0.0, 1.0, 0.20000000298023224}, {}, 1, Colour | Independent},
    {"PP_Oilify", 1, "Oilify", "_research", {"Size", 0.0, 1.0, 0.20000000298023224}, {}, 1, Colour | Independent},
    {"PP_OldCamera", 0, "Old Photo", "Vintage", {"Contrast", 0.4, 2.0, 1.2}, {"Brightness", 0.0, 1.0, 0.5}, 1, Colour | Independent},
    {"PP_OldCamera", 1, "Old Photo", "Vintage", {"Contrast", 0.4, 2.0, 1.2}, {"Brightness", 0.0, 1.0, 0.5}, 1, Colour | Independent},
    {"PP_PencilPaint", 0, "Pencil Paint", "Art", {"Edges", 1.0, 7.0, 3.0}, {"Amount", 0.3, 1.0, 0.6}, 1, Independent},
    {"PP_PencilPaint", 1, "Pencil Paint", "Art", {"Edges", 1.0, 7.0, 3.0}, {"Amount", 0.3, 1.0, 0.6}, 1, Independent},
    {"PP_PencilPaint2", 0, "Pencil Paint 2", "Art", {"Edges", 1.0, 3.0, 1.0}, {}, 1, Independent},
    {"PP_PencilPaint2", 1, "Pencil Paint 2", "Art", {"Edges", 1.0, 3.0, 1.0}, {}, 1, Independent},
    {"PP_RadialBlur", 0, "Radial Blur", "Blur", {"Amount", 0.0, 0.5, 0.45}, {"Range", 0.005, 0.5, 0.04}, 1, Independent | Centre},
    {"PP_RadialBlur", 1, "Tilt-Shift", "Blur", {"Amount", 0.0, 0.5, 0.32}, {"Range", 0.005, 0.5, 0.04}, 1, Independent | Centre},
    {"PP_RadialBlur", 2, "Upper Tilt-Shift", "Blur", {"Amount", 0.0, 0.5, 0.32}, {"Range", 0.005, 0.5, 0.04}, 1, Independent},
    {"PP_RadialBlur", 3, "Upper Tilt-Shift", "Blur", {"Amount", 0.0, 0.5, 0.32}, {"Range", 0.005, 0.5, 0.04}, 1, Independent},
    {"PP_RadialBlur", 4, "AAAProblem!", "Blur", {"Amount", 0.0, 0.5, 0.32}, {"Range", 0.005, 0.5, 0.04}, 1, Independent},
    {"PP_Sepia", 0, "Sepia", "Vintage", {"Amount", 0.0, 1.1, 1.0}, {}, 1, Colour | Independent},
    {"PP_Sepia", 1, "Sepia", "Vintage", {"Amount", 0.0, 1.1, 1.0}, {}, 1, Colour | Independent},
    {"PP_Sharpen", 0, "Sharpen", "Sharpen", {"Radius", 1.0, 5.0, 1.0}, {"Amount", 0.0, 15.0, 1.0}, 1, Colour | Independent},
    {"PP_Sharpen", 1, "Sharpen", "Sharpen", {"Radius", 1.0, 5.0, 1.0}, {"Amount", 0.0, 15.0, 1.0}, 1, Colour | Independent},
    {"PP_SimmetryHorizontal", 0, "Symmetry Horizontal", "Symmetry", {}, {}, 1, Independent},
    {"PP_SimmetryHorizontal", 1, "Symmetry Horizontal", "Symmetry", {}, {}, 1, Independent},
    {"PP_SimmetryQuad", 0, "Symmetry Quad", "Symmetry", {}, {}, 1, Independent},
    {"PP_SimmetryQuad", 1, "Symmetry Quad", "Symmetry", {}, {}, 1, Independent},
    {"PP_SimmetryVertical", 0, "Symmetry Vertical", "Symmetry", {}, {}, 1, Independent},
    {"PP_SimmetryVertical", 1, "Symmetry Vertical", "Symmetry", {}, {}, 1, Independent},
    {"PP_SketchA", 0, "Pencil Sketch", "Sketch", {"Edges", 1.0, 20.0, 5.0}, {"Contrast", 1.0, 3.0, 2.0}, 1, Colour | Independent},
    {"PP_SketchA", 1, "Pencil Sketch", "Sketch", {"Edges", 1.0, 20.0, 5.0}, {"Contrast", 1.0, 3.0, 2.0}, 1, Colour | Independent},
    {"PP_SketchB", 0, "Color Pencil Sketch", "Sketch", {"Edges", 1.0, 10.0, 1.0}, {"Contrast", 1.0, 5.0, 2.0}, 1, Colour | Independent},
    {"PP_SketchB", 1, "Color Pencil Sketch", "Sketch", {"Edges", 1.0, 10.0, 1.0}, {"Contrast", 1.0, 5.0, 2.0}, 1, Colour | Independent},
    {"PP_SketchC", 0, "Pen Sketch", "Sketch", {"Contrast", 1.0, 8.0, 4.5}, {"Brightness", -0.30000001192092896, 0.30000001192092896, 0.0}, 1, Colour | Independent},
    {"PP_SketchC", 1, "Pen Sketch", "Sketch", {"Contrast", 1.0, 8.0, 4.5}, {"Brightness", -0.30000001192092896, 0.30000001192092896, 0.0}, 1, Colour | Independent},
    {"PP_SketchD", 0, "Charcoal Sketch", "Sketch", {"Contrast", 1.0, 8.0, 4.5}, {"Brightness", -0.30000001192092896, 0.30000001192092896, 0.0}, 1, Colour | Independent},
    {"PP_SketchD", 1, "Charcoal Sketch", "Sketch", {"Contrast", 1.0, 8.0, 4.5}, {"Brightness", -0.30000001192092896, 0.30000001192092896, 0.0}, 1, Colour | Independent},
    {"PP_SketchE", 0, "Color Charcoal Sketch", "Sketch", {"Contrast", 1.0, 8.0, 4.5}, {"Brightness", -0.30000001192092896, 0.30000001192092896, 0.0}, 1, Colour | Independent},
    {"PP_SketchE", 1, "Color Charcoal Sketch", "Sketch", {"Contrast", 1.0, 8.0, 4.5}, {"Brightness", -0.30000001192092896, 0.30000001192092896, 0.0}, 1, Colour | Independent},
    {"PP_SketchF", 0, "Old Sketch", "Sketch", {"Edges", 1.0, 20.0, 5.75}, {"Contrast", 1.0, 3.0, 2.2}, 1, Colour | Independent},
    {"PP_SketchF", 1, "Old Sketch", "Sketch", {"Edges", 1.0, 20.0, 5.75}, {"Contrast", 1.0, 3.0, 2.2}, 1, Colour | Independent},
    {"PP_SmartPosterize", 0, "Smart Posterize", "Hidden", {"Colors", 0.0, 1.0, 0.5}, {"Softness", 0.0, 1.0, 0.5}, 1, Colour | Independent},
    {"PP_SmartPosterize", 1, "Smart Posterize", "Hidden", {"Colors", 0.0, 1.0, 0.5}, {"Softness", 0.0, 1.0, 0.5}, 1, Colour | Independent},
    {"PP_Solarization", 0, "Solarize", "Color Fantasy", {"Contrast", 0.5, 2.0, 1.0}, {}, 1, Colour | Independent},
    {"PP_Solarization", 1, "Solarize", "Color Fantasy", {"Contrast", 0.5, 2.0, 1.0}, {}, 1, Colour | Independent},
    {"PP_SuperFilter", 0, "Super Filter", "Super", {"Gamma", 0.1, 1.9, 1.0}, {"Brightness", 0.3, 2.0, 1.0}, 1, Independent},
    {"PP_SuperFilter", 1, "Super Filter", "Super", {"Gamma", 0.1, 1.9, 1.0}, {"Brightness", 0.3, 2.0, 1.0}, 1, Independent},
    {"PP_TestScanner", 0, "Test Scanner", "Test Scanner", {}, {}, 1, Independent},
    {"PP_TestScanner", 1, "Test Scanner", "Test Scanner", {}, {}, 1, Independent},
    {"PP_Tritone", 0, "Tritone", "Color Fantasy", {"Depth", 0.1, 3.0, 1.0}, {}, 1, Colour | Independent},
    {"PP_Tritone", 1, "Tritone", "Color Fantasy", {"Depth", 0.1, 3.0, 1.0}, {}, 1, Colour | Independent},
    {"PP_Tritone2", 0, "Tritone 2", "Color Fantasy", {"Contrast", 0.1, 3.0, 1.0}, {}, 1, Colour | Independent},
    {"PP_Tritone2", 1, "Tritone 2", "Color Fantasy", {"Contrast", 0.1, 3.0, 1.0}, {}, 1, Colour | Independent},
    {"PP_XRay", 0, "X-ray", "SFX", {"Contrast", 0.5, 5.0, 4.0}, {"Brightness", 0.3, 2.0, 1.0}, 1, Colour | Independent},
    {"PP_XRay", 1, "X-ray", "SFX", {"Contrast", 0.5, 5.0, 4.0}, {"Brightness", 0.3, 2.0, 1.0}, 1, Colour | Independent},
};
// clang-format on

void expectSlider(PostProcessParameter* p, const Slider& s, const char* which) {
    // Tags any failure below with "param_1" or "param_2", so the two calls from one look can be
    // told apart in the report.
    SCOPED_TRACE(which);
    // No expected name: the look must hand back no slider, and nothing else about it can be
    // checked.
    if (!s.name) {
        EXPECT_EQ(p, nullptr);
        return;
    }
    // ASSERT here returns only from this helper, not from the calling test. That stops the
    // dereferences below on a null slider, while the caller goes on to the next checks.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->name(), s.name);
    // The range and the default must match the table exactly; 0.1 and 0.10000000149011612 count as
    // different values.
    EXPECT_EQ(p->min_value(), s.min);
    EXPECT_EQ(p->max_value(), s.max);
    EXPECT_EQ(p->default_value(), s.def);
    // A freshly made effect's slider must still sit at its default. Together with the identity
    // checks in the caller, this shows that nothing moved it between making the effect and reading
    // it.
    EXPECT_EQ(p->value(), s.def);
}

// Linear scan of the whole table, so each lookup costs one pass over every row. If two rows share
// a key, the first wins. A null result means the pair has no row, and every caller turns that into
// a fatal assertion.
const Declaration* recorded(const std::string& typeName, int32_t type) {
    for (const Declaration& d : kDeclarations)
        if (typeName == d.typeName && type == d.type) return &d;
    return nullptr;
}

// Walks each registered class over each look it declares, plus the placeholder past its table. It
// makes that look and compares every answer with its row. Failures carry the class and type
// through SCOPED_TRACE.
TEST(LookRegistry, EveryLookAnswersItsDeclarationAsBuilt) {
    // Counts the looks compared. Each visited (class, type) pair must find a row, and the final
    // comparison with the table's size then shows whether rows remain that no class reaches.
    size_t checked = 0;
    for (const LookClass& c : LookRegistry::classes()) {
        // PP_ImageFilter has no placeholder row, because its looks are configured rather than
        // typed. Only that class stops at its last look; every other class also visits type ==
        // variants.
        const bool typed = c.typeName != "PP_ImageFilter";
        // With variants 3 the loop runs types 0 to 3 for a typed class. PP_ImageFilter, with eight
        // rows, runs 0 to 7.
        for (int32_t type = 0; type < c.variants + (typed ? 1 : 0); ++type) {
            SCOPED_TRACE(c.typeName + " " + std::to_string(type));
            // The table must hold a row for every look a class makes; a class gaining a look fails
            // here until its row is added.
            const Declaration* d = recorded(c.typeName, type);
            // Fatal: the first class or type without a row ends the whole test, so classes later
            // in the registry go unchecked until it is fixed.
            ASSERT_NE(d, nullptr) << "no recorded declaration";
            // The placeholder is reached the same way the next test reaches it. The effect is made
            // as look 0, then given the outside type with set_type, so make is only ever called
            // with a type inside the table.
            std::unique_ptr<PostProcess> effect = c.make(type < c.variants ? type : 0, 0);
            // Only for the placeholder pass; real looks keep the type they were made with.
            if (type >= c.variants) effect->set_type(type);
            // Name and category come straight from the row; an empty string in the row requires an
            // empty answer.
            EXPECT_EQ(effect->get_name(), d->name);
            EXPECT_EQ(effect->get_categorie(), d->category);
            // Both sliders are checked even for one-slider looks, so a second slider that should
            // not exist is caught.
            expectSlider(effect->param_1(), d->p1, "param_1");
            expectSlider(effect->param_2(), d->p2, "param_2");
            // A slider is made on the first request, then kept: its value lives in it.
            EXPECT_EQ(effect->param_1(), effect->param_1());
            // Holds for a look without sliders too, where both calls must give null.
            EXPECT_EQ(effect->param_2(), effect->param_2());
            // passes() is compared as a whole number, so a look switching between one and two
            // passes shows up here.
            EXPECT_EQ(effect->passes(), d->passes);
            // Each question is tested against its own bit. A row without Colour requires
            // this_filter_is_simply_color_modify to be false, not merely unchecked.
            EXPECT_EQ(effect->this_filter_is_simply_color_modify(), (d->answers & Colour) != 0);
            // pixels_are_independent follows the Independent bit. The rows that clear it are
            // exactly those with answers 0 or Colour only, such as PP_BWGrained and PP_ArtNoise.
            EXPECT_EQ(effect->pixels_are_independent(), (d->answers & Independent) != 0);
            // Only the rows marked Centre expect true, among them the first two PP_RadialBlur
            // looks and PP_GaussianBlur types 1 and 2, but not their later types.
            EXPECT_EQ(effect->isCenterSupported(), (d->answers & Centre) != 0);
            // With no row carrying Differs, this line requires every look to answer false.
            EXPECT_EQ(effect->isCanDifferResult(), (d->answers & Differs) != 0);
            // Reached for each visited look whatever its EXPECT results were, since only the
            // ASSERT above leaves early.
            ++checked;
        }
    }
    // If the table has more rows than the looks visited, a row's class or type is no longer
    // registered and the row should go. The message names that case.
    EXPECT_EQ(checked, std::size(kDeclarations)) << "recorded looks no class registers";
}

// A type below a class's table, as one past it, makes the placeholder look, whatever type the
// effect had before.
TEST(LookRegistry, TypesOutsideTheTableAnswerThePlaceholder) {
    // Checks the types that fall outside a class's table on either side, beyond the single type
    // just past the end that the test above covers.
    for (const LookClass& c : LookRegistry::classes()) {
        // PP_ImageFilter has no placeholder row to compare with.
        if (c.typeName == "PP_ImageFilter") continue; // configured, not typed
        // The placeholder is the row whose type equals the class's look count. Every typed class
        // must have one, and a class without one fails here by name.
        const Declaration* placeholder = recorded(c.typeName, c.variants);
        ASSERT_NE(placeholder, nullptr) << c.typeName;
        // Two types below zero, and one two places past the end. type == variants itself is left
        // to the test above.
        for (const int32_t type : {-2, -1, c.variants + 2}) {
            SCOPED_TRACE(c.typeName + " " + std::to_string(type));
            // The effect starts as look 0, so set_type must replace everything look 0 would have
            // answered, not just fill what is unset.
            std::unique_ptr<PostProcess> effect = c.make(0, 0);
            effect->set_type(type);
            // Each outside type must answer the same name and category as the placeholder row,
            // whichever side of the table it lies on.
            EXPECT_EQ(effect->get_name(), placeholder->name);
            EXPECT_EQ(effect->get_categorie(), placeholder->category);
            // The sliders are asked for only after set_type, on an effect whose sliders were never
            // requested as look 0.
            expectSlider(effect->param_1(), placeholder->p1, "param_1");
            expectSlider(effect->param_2(), placeholder->p2, "param_2");
            // The pass count of a look with two passes, like PP_Bloom1's "none" row, must carry
            // over to every outside type.
            EXPECT_EQ(effect->passes(), placeholder->passes);
            // Here only the colour-modify and centre answers are compared for the outside types;
            // pixels_are_independent and isCanDifferResult are compared only for type == variants
            // in the test above.
            EXPECT_EQ(effect->this_filter_is_simply_color_modify(), (placeholder->answers & Colour) != 0);
            EXPECT_EQ(effect->isCenterSupported(), (placeholder->answers & Centre) != 0);
        }
    }
}

// Every row of the program's catalogue is a look of a registered class, made as the registry
// makes that look.
TEST(LookRegistry, EveryCatalogueRowIsALookOfARegisteredClass) {
    // One factory per catalogue row, indexed from 0; each is called with its own row number.
    const auto& entries = PostProcessesManager::catalogueEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        // Fatal on a null effect, so a row making nothing stops the test at that row.
        const std::unique_ptr<PostProcess> effect = entries[i](int32_t(i));
        ASSERT_NE(effect, nullptr) << "row " << i;
        SCOPED_TRACE(effect->class_name() + " " + effect->get_name());
        // The row number passed in must come back from get_index unchanged.
        EXPECT_EQ(effect->get_index(), int32_t(i));
        // The class is found by the name the effect reports; a catalogue effect of an unregistered
        // class fails the next assertion.
        const LookClass* look = LookRegistry::find(effect->class_name());
        ASSERT_NE(look, nullptr);
        // A catalogue row may not belong to a class flagged as a frame or as adjustments.
        EXPECT_FALSE(look->flags & (kLookFrame | kLookAdjustments));
        // The catalogue effect is matched to a look by name only, against the class's real looks 0
        // to variants - 1 and never its placeholder. The search stops at the first look with the
        // same name.
        bool found = false;
        // Each probe makes a temporary effect and drops it at the end of the full expression, so
        // only one probe effect lives at a time.
        for (int32_t type = 0; type < look->variants && !found; ++type)
            found = look->make(type, 0)->get_name() == effect->get_name();
        EXPECT_TRUE(found) << "no registered look of that name";
    }
}

// Each class once, under the name its effects answer, each of its looks answering that name and
// the frame and adjustments flags as registered.
TEST(LookRegistry, EveryClassMakesEachOfItsLooksUnderItsTypeName) {
    // Collects each class name seen so far; std::set::insert reports through .second whether the
    // name was new.
    std::set<std::string> names;
    for (const LookClass& c : LookRegistry::classes()) {
        SCOPED_TRACE(c.typeName);
        // false from insert means an earlier entry already used this name.
        EXPECT_TRUE(names.insert(c.typeName).second) << "registered twice";
        // find must return this very entry's address, not a copy or another entry of the same
        // name. With a duplicate, the second entry fails this too, since find cannot return both.
        EXPECT_EQ(LookRegistry::find(c.typeName), &c);
        // A class with no looks would skip the loop below and still pass it, so at least one look
        // is required.
        EXPECT_GE(c.variants, 1);
        for (int32_t type = 0; type < c.variants; ++type) {
            // 7 is an arbitrary index, and every look must report exactly the index it was made
            // with, whatever its type.
            const std::unique_ptr<PostProcess> effect = c.make(type, 7);
            // class_name must equal the registry's typeName for every look, which is what lets the
            // catalogue test find a class from an effect.
            EXPECT_EQ(effect->class_name(), c.typeName);
            EXPECT_EQ(effect->get_index(), 7);
            // isFrame must agree with the kLookFrame flag for each look, not just for the class as
            // a whole.
            EXPECT_EQ(effect->isFrame(), (c.flags & kLookFrame) != 0);
        }
    }
    // An unregistered name finds nothing rather than a default class.
    EXPECT_EQ(LookRegistry::find("PP_NoSuchLook"), nullptr);
    // Asserted before the dereference below, so a renamed or removed class fails cleanly here.
    ASSERT_NE(LookRegistry::find("PP_SuperFilter"), nullptr);
    // PP_SuperFilter is the one class whose kLookAdjustments flag this file checks directly.
    EXPECT_TRUE(LookRegistry::find("PP_SuperFilter")->flags & kLookAdjustments);
}

// Types drawing random numbers lose both promises; the others keep the class's flags.
TEST(LookRegistry, RandomTypesAreNeitherDeterministicNorIndependent) {
    // Type 0 of this class is "Night Vision Cam", whose row above has answers 0: it is neither a
    // colour-only modification nor pixel-independent.
    const LookClass* c = LookRegistry::find("PP_Effects_Bundle2");
    ASSERT_NE(c, nullptr);
    // flagsOf(0) must clear both the deterministic and the independent-pixels bit, whatever other
    // bits it keeps.
    EXPECT_EQ(c->flagsOf(0) & (kLookDeterministic | kLookIndependentPixels), 0u);
    // Any type that draws no random numbers returns the class's flags unchanged.
    EXPECT_EQ(c->flagsOf(1), c->flags);
    // The class itself carries both bits, so the clearing for type 0 is per type, not class-wide.
    EXPECT_EQ(c->flags & (kLookDeterministic | kLookIndependentPixels),
              kLookDeterministic | kLookIndependentPixels);
}

// A slider's name is the localised text of its key unless it is literal; a class without a
// declaration answers the base's placeholders.
TEST(LookRegistry, SlidersAreNamedAsDeclared) {
    // parameterFromSlider fills an empty slot from a spec and returns the slot's raw pointer; the
    // slot keeps ownership.
    std::shared_ptr<PostProcessParameter> slot;
    // The key is taken as a string key, so the name is its looked-up text rather than the key
    // itself.
    const SliderSpec localized = localizedSlider("kStringAddPresetDialogTitle", 0.0, 2.0, 1.0);
    // Fatal on null, since the slot is dereferenced below.
    ASSERT_NE(parameterFromSlider(slot, &localized), nullptr);
    // Checked through the slot rather than the returned pointer, which also shows that the slot
    // now holds the parameter.
    EXPECT_EQ(slot->name(), "Save the applied effects as a preset");
    EXPECT_EQ(slot->min_value(), 0.0);
    // Range and default pass through the spec unchanged, with exact equality as in the table
    // checks.
    EXPECT_EQ(slot->max_value(), 2.0);
    EXPECT_EQ(slot->default_value(), 1.0);
    std::shared_ptr<PostProcessParameter> literal;
    // Same key and numbers, but literal, so the key string itself becomes the name.
    const SliderSpec literalSpec = literalSlider("kStringAddPresetDialogTitle", 0.0, 2.0, 1.0);
    // The returned pointer is used directly, relying on the literal slot being filled.
    EXPECT_EQ(parameterFromSlider(literal, &literalSpec)->name(), "kStringAddPresetDialogTitle");
    // A filled slot is kept; no slider makes nothing.
    EXPECT_EQ(parameterFromSlider(slot, &literalSpec), slot.get());
    std::shared_ptr<PostProcessParameter> empty;
    // A value-initialised spec has no name, and parameterFromSlider answers it as no slider.
    const SliderSpec none{};
    EXPECT_EQ(parameterFromSlider(empty, &none), nullptr);
    // A null spec answers the same as a spec with no name.
    EXPECT_EQ(parameterFromSlider(empty, nullptr), nullptr);

    // A plain PostProcess gives the defaults a class without its own declaration falls back on:
    // placeholder name and category, and no sliders.
    PostProcess base;
    EXPECT_EQ(base.get_name(), "Noname");
    EXPECT_EQ(base.get_categorie(), "Uncategorized");
    // Both slider requests on the base answer null rather than making an empty parameter.
    EXPECT_EQ(base.param_1(), nullptr);
    EXPECT_EQ(base.param_2(), nullptr);
}

} // namespace
