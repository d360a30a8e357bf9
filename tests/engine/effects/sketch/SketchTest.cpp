// The six sketch looks: the run's shape; each formula on known pixels over stroke, paper,
// charcoal and gradient textures made here; the blur radius rule at full size and in preview; runs
// storing the hook's values; missing and too small textures; one run on the generated artwork.
#include "engine/effects/sketch/Sketch.h"
#include "engine/effects/sketch/PP_SketchA.h"
#include "engine/effects/sketch/PP_SketchB.h"
#include "engine/effects/sketch/PP_SketchC.h"
#include "engine/effects/sketch/PP_SketchD.h"
#include "engine/effects/sketch/PP_SketchE.h"
#include "engine/effects/sketch/PP_SketchF.h"

#include "engine/ImageEditable.h"
#include "engine/PostProcessParameter.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Drawing.h"
#include "platform/graphics/ParallelRows.h"
#include "platform/imageio/NamedImage.h"
#include "support/PixelEffectRun.h"
#include "support/TestBundle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Make = std::function<std::unique_ptr<PostProcess>()>;

template <typename T> Make maker() {
    return [] { return std::make_unique<T>(); };
}

// A picture of width x height texels, row 0 on top, written losslessly whatever the file's name
// says, so that the texture holds exactly these bytes.
void writeTexture(const std::filesystem::path& file, int width, int height, const std::vector<Rgb>& texels) {
    std::vector<uint8_t> bytes;
    for (const Rgb& t : texels)
        bytes.insert(bytes.end(), {t.r, t.g, t.b, 255});
    auto destination = imageio::ImageDestination::createWithPath(file.string(), "public.png");
    ASSERT_NE(destination, nullptr) << file;
    destination->addImage(
        graphics::Image::copy(bytes.data(), width, height, size_t(width) * 4, graphics::PixelFormat{}), {});
    ASSERT_TRUE(destination->finalize()) << file;
}

void writeUniform(const std::filesystem::path& file, Rgb c, int side = 2) {
    writeTexture(file, side, side, std::vector<Rgb>(size_t(side) * side, c));
}

// Every texture the looks load, each telling apart what the formulas read of it.
struct FixtureBundle : TestBundle {
    FixtureBundle() {
        const auto dir = shared();
        // Pencil strokes: the dark one's red differs from its other channels.
        writeUniform(dir / "Scpaper-crs_2x.jpg", {120, 255, 255});
        writeUniform(dir / "Scpaper-obl_2x.jpg", {240, 240, 240});
        writeUniform(dir / "Scpaper-vert2_2x.jpg", {255, 255, 255});
        // Colour pencil strokes: the middle one has a light top row, so transposed sampling shows.
        writeUniform(dir / "Scpaper-crs1_2x.jpg", {0, 0, 0});
        writeTexture(dir / "Scpaper-obl1_2x.jpg", 2, 2,
                     {{200, 200, 200}, {200, 200, 200}, {100, 100, 100}, {100, 100, 100}});
        writeUniform(dir / "Scpaper-vert21_2x.jpg", {255, 100, 200});
        // Gradient: first byte n / 2 at pixel n, the others 255.
        std::vector<Rgb> ramp;
        for (int n = 0; n < 256; ++n)
            ramp.push_back({uint8_t(n / 2), 255, 255});
        writeTexture(dir / "gradient.png", 256, 1, ramp);
        writeUniform(dir / "Scetch_black.jpg", {40, 80, 120});
        // Paper: white, red / blue, green.
        writeTexture(dir / "pf_old_paper.jpg", 2, 2,
                     {{255, 255, 255}, {255, 0, 0}, {0, 0, 255}, {0, 255, 0}});
    }
};

// The hook's answers at the given positions, prepared as a full-size run over image.
std::vector<pixel_t> hookAt(PostProcess& fx, const graphics::ImagePtr& image,
                            const std::vector<std::pair<int, int>>& positions) {
    PostProcess::global_clean();
    fx.prepare(image);
    EXPECT_TRUE(fx.pre_init());
    fx.prepare_for_process();
    std::vector<pixel_t> out;
    for (const auto& [x, y] : positions)
        out.push_back(fx.process_pixel_x(x, y, 0));
    fx.process_ended();
    return out;
}

std::vector<pixel_t> hookRow(PostProcess& fx, const graphics::ImagePtr& image) {
    std::vector<std::pair<int, int>> positions;
    for (int x = 0; x < image->width(); ++x)
        positions.emplace_back(x, 0);
    return hookAt(fx, image, positions);
}

graphics::ImagePtr uniformImage(Rgb c, int w, int h) {
    return makeSourceImage(w, h, [c](int, int) { return c; });
}

void setParams(PostProcess& fx, const std::vector<double>& values) {
    if (values.size() > 0) fx.param_1()->setValue(values[0]);
    if (values.size() > 1) fx.param_2()->setValue(values[1]);
}

// Every pixel a full-size run or a preview run with step visits holds the hook's value there.
void expectRunStoresHook(PostProcess& fx, const graphics::ImagePtr& image, int step) {
    std::vector<std::pair<int, int>> positions;
    for (int y = 0; y < image->height(); y += step)
        for (int x = 0; x < image->width(); x += step)
            positions.emplace_back(x, y);
    const std::vector<pixel_t> expected = hookAt(fx, image, positions);
    PostProcess::global_clean();
    const EffectOutput run = runEffect(fx, image, step > 1 ? step : 0);
    if (step > 1) {
        EXPECT_EQ(workingImageBytes(), run.source) << "a preview run changed the working image";
    }
    ASSERT_EQ(size_t(run.w) * size_t(run.h), expected.size());
    int wrong = 0;
    for (int j = 0; j < run.h; ++j)
        for (int i = 0; i < run.w; ++i) {
            const pixel_t& e = expected[size_t(j) * size_t(run.w) + size_t(i)];
            const Rgb got = run.at(i, j);
            wrong += got.r != storedByte(e.r) || got.g != storedByte(e.g) || got.b != storedByte(e.b);
        }
    EXPECT_EQ(wrong, 0) << (step > 1 ? "preview" : "full size");
}

// Runs over a uniform image at full size and in preview; every pixel must hold expected.
void expectUniformRun(PostProcess& fx, Rgb colour, Rgb expected) {
    for (int step : {0, 2}) {
        SCOPED_TRACE(step ? "preview" : "full size");
        PostProcess::global_clean();
        WorkingImageGuard guard;
        const EffectOutput run = runEffect(fx, uniformImage(colour, 6, 4), step);
        int wrong = 0;
        for (int j = 0; j < run.h; ++j)
            for (int i = 0; i < run.w; ++i) {
                const Rgb got = run.at(i, j);
                wrong += got.r != expected.r || got.g != expected.g || got.b != expected.b;
            }
        EXPECT_EQ(wrong, 0) << "first pixel " << int(run.at(0, 0).r) << "," << int(run.at(0, 0).g) << ","
                            << int(run.at(0, 0).b);
    }
}

struct Identity {
    Make make;
    const char* cls;
};

std::vector<Identity> identities() {
    return {{maker<PP_SketchA>(), "PP_SketchA"}, {maker<PP_SketchB>(), "PP_SketchB"},
            {maker<PP_SketchC>(), "PP_SketchC"}, {maker<PP_SketchD>(), "PP_SketchD"},
            {maker<PP_SketchE>(), "PP_SketchE"}, {maker<PP_SketchF>(), "PP_SketchF"}};
}

// Dark, middle and light areas; a dark spot and a bright bar give the edge term work.
Rgb sketchScene(int x, int y) {
    if (x == 5 && y == 4) return {20, 30, 40};
    if (x > 8 && x < 11) return {250, 240, 230};
    return {uint8_t(10 + x * 19), uint8_t(200 - y * 17), uint8_t((x * y * 7) % 256)};
}

} // namespace

// Uniform 4 x 2 pictures, so the edge term is 1; the hook at (x, y).
TEST(Sketch, FormulasOnKnownPixels) {
    FixtureBundle bundle;
    WorkingImageGuard guard;
    struct Case {
        const char* what;
        Make make;
        Rgb colour;
        std::vector<double> params;
        int x, y;
        pixel_t expected;
    };
    const Case cases[] = {
        // Pencil: the red of the stroke chosen by brightness, its contrast around 250/255 clamped.
        {"A dark, contrast 2 clamps the hatch", maker<PP_SketchA>(), {30, 30, 30}, {}, 0, 0, {0, 0, 0}},
        {"A dark", maker<PP_SketchA>(), {30, 30, 30}, {5, 1}, 0, 0, {0.262976f, 0.262976f, 0.262976f}},
        {"A middle", maker<PP_SketchA>(), {100, 120, 140}, {}, 2, 1, {0.663206f, 0.663206f, 0.663206f}},
        {"A light", maker<PP_SketchA>(), {200, 220, 255}, {}, 0, 1, {0.941176f, 0.941176f, 0.941176f}},
        // Pen: the byte sum of the stroke, the tone, the ink curve, brightness.
        {"C black", maker<PP_SketchC>(), {0, 0, 0}, {}, 0, 0, {0.142484f, 0.163399f, 0.328976f}},
        {"C grey", maker<PP_SketchC>(), {128, 128, 128}, {}, 0, 0, {0.489807f, 0.510373f, 0.673181f}},
        {"C light",
         maker<PP_SketchC>(),
         {220, 230, 240},
         {2.0, -0.1},
         0,
         0,
         {0.641285f, 0.653253f, 0.747997f}},
        {"C middle, brighter",
         maker<PP_SketchC>(),
         {100, 90, 80},
         {6.0, 0.25},
         0,
         0,
         {0.617374f, 0.640346f, 0.822204f}},
        // Charcoal: brightness bytes in blocks of 32 share a tone.
        {"D 96", maker<PP_SketchD>(), {96, 96, 96}, {}, 1, 1, {0.517892f, 0.674755f, 0.831618f}},
        {"D 97", maker<PP_SketchD>(), {97, 97, 97}, {}, 1, 1, {0.517892f, 0.674755f, 0.831618f}},
        {"D 127", maker<PP_SketchD>(), {127, 127, 127}, {}, 1, 1, {0.517892f, 0.674755f, 0.831618f}},
        {"D 140", maker<PP_SketchD>(), {140, 140, 140}, {}, 1, 1, {0.659069f, 0.815931f, 0.972794f}},
        {"D bright clamps", maker<PP_SketchD>(), {250, 250, 250}, {4.5, 0.3}, 1, 1, {1, 1, 1}},
        {"D dark clamps", maker<PP_SketchD>(), {10, 10, 10}, {8.0, -0.3}, 1, 1, {0, 0.013725f, 0.170588f}},
        {"D colour", maker<PP_SketchD>(), {200, 60, 128}, {2.0, 0.1}, 3, 0, {0.757843f, 0.914706f, 1}},
        // Colour charcoal: soft light over the source, both branches, the limits below 0 and above 1.
        {"E grey", maker<PP_SketchE>(), {97, 97, 97}, {}, 1, 1, {0.458165f, 0.622256f, 0.798120f}},
        {"E colour", maker<PP_SketchE>(), {200, 60, 128}, {}, 1, 1, {0.745933f, 0.736420f, 0.972847f}},
        {"E dark", maker<PP_SketchE>(), {10, 10, 10}, {8.0, -0.3}, 1, 1, {0, 0.001250f, 0.040197f}},
        {"E bright", maker<PP_SketchE>(), {250, 250, 250}, {4.5, 0.3}, 1, 1, {1, 1, 1}},
        // Old paper: the pencil value times the paper, the paper lying transposed.
        {"F on white", maker<PP_SketchF>(), {100, 120, 140}, {}, 0, 0, {0.657439f, 0.657439f, 0.657439f}},
        {"F on blue", maker<PP_SketchF>(), {100, 120, 140}, {}, 2, 0, {0, 0, 0.657439f}},
        {"F on red", maker<PP_SketchF>(), {100, 120, 140}, {}, 0, 1, {0.657439f, 0, 0}},
        {"F light",
         maker<PP_SketchF>(),
         {200, 220, 255},
         {5.75, 1.0},
         0,
         0,
         {0.941176f, 0.941176f, 0.941176f}},
        // Colour pencil: transposed strokes, the gradient's first byte, inverted contrast.
        {"B black keeps black", maker<PP_SketchB>(), {0, 0, 0}, {}, 0, 0, {0, 0, 0}},
        {"B middle, light row",
         maker<PP_SketchB>(),
         {100, 120, 141},
         {},
         0,
         1,
         {0.369473f, 0.400231f, 0.432526f}},
        {"B middle, both rows",
         maker<PP_SketchB>(),
         {100, 120, 141},
         {},
         2,
         0,
         {0.196078f, 0.235294f, 0.276471f}},
        {"B light", maker<PP_SketchB>(), {220, 235, 251}, {}, 0, 0, {1, 0.458824f, 0.600049f}},
        {"B light, contrast 5",
         maker<PP_SketchB>(),
         {220, 235, 251},
         {1, 5},
         0,
         0,
         {0.675619f, 0.458824f, 0.600049f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<PostProcess> fx = c.make();
        setParams(*fx, c.params);
        const pixel_t got = hookAt(*fx, uniformImage(c.colour, 4, 2), {{c.x, c.y}})[0];
        EXPECT_NEAR(got.r, c.expected.r, 2e-5f);
        EXPECT_NEAR(got.g, c.expected.g, 2e-5f);
        EXPECT_NEAR(got.b, c.expected.b, 2e-5f);
    }
}

// A pixel darker than its neighbours loses brightness by the edge term; its neighbours keep theirs.
TEST(Sketch, EdgeTermDarkensAPixelDarkerThanItsSurroundings) {
    FixtureBundle bundle;
    WorkingImageGuard guard;
    PP_SketchA fx;
    const auto image = makeSourceImage(5, 5, [](int x, int y) {
        return x == 2 && y == 2 ? Rgb{180, 180, 180} : Rgb{200, 200, 200};
    });
    const std::vector<pixel_t> got = hookAt(fx, image, {{2, 2}, {1, 1}});
    EXPECT_NEAR(got[0].r, 0.696078f, 2e-5f); // edge 1 - 60/255 x 4/3
    EXPECT_NEAR(got[1].r, 0.892157f, 2e-5f);
}

// The blur radius is the integer part of W / 1600 times Edges (5 for the pen), at least 1. A single
// bright pixel at column c of a one-row picture reaches exactly the pixels at c - r and c + r.
TEST(Sketch, BlurRadiusGrowsWithTheWorkingWidth) {
    FixtureBundle bundle;
    WorkingImageGuard guard;
    struct Case {
        const char* what;
        Make make;
        std::vector<double> params;
        int width, radius;
    };
    const Case cases[] = {
        {"C 319", maker<PP_SketchC>(), {}, 319, 1},
        {"C 320", maker<PP_SketchC>(), {}, 320, 1},
        {"C 1600", maker<PP_SketchC>(), {}, 1600, 5},
        {"C 3199", maker<PP_SketchC>(), {}, 3199, 9},
        {"A 3200", maker<PP_SketchA>(), {}, 3200, 10},
        {"A edges 1", maker<PP_SketchA>(), {1, 2}, 1600, 1},
        {"A edges 20", maker<PP_SketchA>(), {20, 2}, 320, 4},
        {"B edges 10", maker<PP_SketchB>(), {10, 2}, 800, 5},
        {"F default", maker<PP_SketchF>(), {}, 3200, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int spot = c.width / 2;
        const auto flat = makeSourceImage(c.width, 1, [](int, int) { return Rgb{130, 130, 130}; });
        const auto lit = makeSourceImage(c.width, 1, [spot](int x, int) {
            return x == spot ? Rgb{250, 250, 250} : Rgb{130, 130, 130};
        });
        const std::unique_ptr<PostProcess> fx = c.make();
        setParams(*fx, c.params);
        const std::vector<pixel_t> a = hookRow(*fx, flat), b = hookRow(*fx, lit);
        std::set<int> reached;
        for (int x = 0; x < c.width; ++x)
            if (x != spot && (a[x].r != b[x].r || a[x].g != b[x].g || a[x].b != b[x].b)) reached.insert(x);
        EXPECT_EQ(reached, (std::set<int>{spot - c.radius, spot + c.radius}));
    }
}

// A preview samples the full-size neighbourhood: the pen's radius stays 5 at W = 1600.
TEST(Sketch, PreviewKeepsTheFullSizeRadius) {
    FixtureBundle bundle;
    WorkingImageGuard guard;
    PP_SketchC fx;
    const auto flat = makeSourceImage(1600, 1, [](int, int) { return Rgb{130, 130, 130}; });
    const auto lit = makeSourceImage(1600, 1, [](int x, int) {
        return x == 800 ? Rgb{250, 250, 250} : Rgb{130, 130, 130};
    });
    const EffectOutput a = runEffect(fx, flat, 5);
    PostProcess::global_clean();
    const EffectOutput b = runEffect(fx, lit, 5);
    ASSERT_EQ(a.w, 320);
    std::set<int> changed;
    for (int i = 0; i < a.w; ++i)
        if (!(a.at(i, 0) == b.at(i, 0))) changed.insert(i);
    EXPECT_EQ(changed, (std::set<int>{159, 160, 161}));
}

TEST(Sketch, RunsStoreTheHookValuesAtFullSizeAndInPreview) {
    FixtureBundle bundle;
    WorkingImageGuard guard;
    const auto image = makeSourceImage(13, 9, sketchScene);
    for (const Identity& e : identities()) {
        SCOPED_TRACE(e.cls);
        const std::unique_ptr<PostProcess> fx = e.make();
        for (int step : {1, 2})
            expectRunStoresHook(*fx, image, step);
    }
}

// Every texture of the six looks at a size of its own, no two neighbouring texels alike; the pencil
// strokes grey (one byte a texel) or in colour.
struct VariedBundle : TestBundle {
    explicit VariedBundle(bool colourStrokes) {
        const auto dir = shared();
        const auto varied = [&](const char* name, int w, int h, bool colour, int seed) {
            std::vector<Rgb> texels;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const auto v = [&](int k) {
                        return uint8_t((x * 37 + y * 91 + x * y * 13 + seed * k) % 256);
                    };
                    texels.push_back(colour ? Rgb{v(1), v(7), v(29)} : Rgb{v(1), v(1), v(1)});
                }
            writeTexture(dir / name, w, h, texels);
        };
        varied("Scpaper-crs_2x.jpg", 7, 5, colourStrokes, 1);
        varied("Scpaper-obl_2x.jpg", 11, 13, colourStrokes, 2);
        varied("Scpaper-vert2_2x.jpg", 5, 9, colourStrokes, 3);
        varied("Scpaper-crs1_2x.jpg", 6, 7, true, 4);
        varied("Scpaper-obl1_2x.jpg", 9, 4, true, 5);
        varied("Scpaper-vert21_2x.jpg", 3, 8, true, 6);
        varied("Scetch_black.jpg", 17, 12, true, 7);
        varied("pf_old_paper.jpg", 19, 14, true, 8);
        std::vector<Rgb> ramp;
        for (int n = 0; n < 256; ++n)
            ramp.push_back({uint8_t(255 - n / 3), 255, 255});
        writeTexture(dir / "gradient.png", 256, 1, ramp);
    }
};

// Grain over a dark, a middle and a light band, with a bright and a dark bar: every stroke texture,
// every charcoal level and the edge term's both sides.
Rgb grainyScene(int x, int y) {
    if (x % 97 == 40) return {250, 250, 250};
    if (y % 11 == 5) return {5, 10, 15};
    const int band = (x / 61) % 3 * 90;
    const auto grain = [&](int k) {
        return uint8_t(std::min(255, band + (x * 31 + y * 17 + x * y * k) % 70));
    };
    return {grain(3), grain(5), grain(7)};
}

// Runs write their rows a chunk at a time: over pictures wide enough for an edge radius of several
// pixels, and textures whose every texel differs, each stored pixel is still the hook's.
TEST(Sketch, RowRunsStoreTheHookValuesOverVariedTexturesAndPictures) {
    struct Case {
        const char* what;
        bool colourStrokes;
        int width, height, step;
    };
    const Case cases[] = {
        {"grey strokes, radius 5 to 6", false, 1700, 19, 1},
        {"colour strokes, radius 5 to 6", true, 1700, 19, 1},
        {"radius 10 to 12, odd width", true, 3333, 27, 1},
        {"preview", false, 1701, 19, 3},
        {"preview at step 7, radius 10 to 12, odd width", true, 3333, 61, 7},
        {"shorter than twice the radius", true, 3333, 15, 1},
        {"radius 1", false, 300, 9, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VariedBundle bundle(c.colourStrokes);
        WorkingImageGuard guard;
        sketch::release_cache();
        const auto image = makeSourceImage(c.width, c.height, grainyScene);
        for (const Identity& e : identities()) {
            SCOPED_TRACE(e.cls);
            const std::unique_ptr<PostProcess> fx = e.make();
            expectRunStoresHook(*fx, image, c.step);
        }
        sketch::release_cache();
    }
}

// The pen on white paper: mid grey is s = 0.751103, black s = 0.5.
TEST(Sketch, PenOnWhitePaperStoresKnownBytes) {
    TestBundle bundle;
    for (const char* name : {"Scpaper-crs_2x.jpg", "Scpaper-obl_2x.jpg", "Scpaper-vert2_2x.jpg"})
        writeUniform(bundle.shared() / name, {255, 255, 255});
    PP_SketchC fx;
    expectUniformRun(fx, {128, 128, 128}, {150, 155, 190});
    expectUniformRun(fx, {0, 0, 0}, {72, 78, 126});
}

// With no texture at all every look ends normally over white paper and an unchanged colour ramp.
TEST(Sketch, MissingTexturesActAsWhitePaper) {
    TestBundle bundle;
    WorkingImageGuard guard;
    for (const Identity& e : identities()) {
        SCOPED_TRACE(e.cls);
        const std::unique_ptr<PostProcess> fx = e.make();
        expectRunStoresHook(*fx, makeSourceImage(13, 9, sketchScene), 1);
    }
    PP_SketchC pen;
    expectUniformRun(pen, {128, 128, 128}, {150, 155, 190});
    // White strokes with inverted contrast 1 give H = 0.568627; the colour stays the source's.
    PP_SketchB colour;
    colour.param_2()->setValue(5.0);
    expectUniformRun(colour, {128, 128, 128}, {182, 182, 182});
    // Pencil and paper (lum + 1) / 2; charcoal white plus tone, clamped.
    const auto grey = uniformImage({128, 128, 128}, 4, 2);
    struct Case {
        Make make;
        float expected;
    };
    const Case cases[] = {{maker<PP_SketchA>(), 0.750980f},
                          {maker<PP_SketchF>(), 0.750980f},
                          {maker<PP_SketchD>(), 1.0f},
                          {maker<PP_SketchE>(), 1.0f}};
    for (const Case& c : cases) {
        const std::unique_ptr<PostProcess> fx = c.make();
        SCOPED_TRACE(fx->class_name());
        const pixel_t p = hookAt(*fx, grey, {{1, 1}})[0];
        EXPECT_NEAR(p.r, c.expected, 2e-5f);
        EXPECT_NEAR(p.g, c.expected, 2e-5f);
        EXPECT_NEAR(p.b, c.expected, 2e-5f);
    }
}

// A picture decoded once serves later runs until it changes on disk or the cache is released.
TEST(Sketch, DecodedTexturesAreKeptUntilChangedOrReleased) {
    TestBundle bundle;
    sketch::release_cache();
    EXPECT_EQ(sketch::cache_bytes(), 0u);
    const auto file = bundle.shared() / "Scpaper-crs_2x.jpg";
    writeUniform(file, {10, 20, 30}, 4);
    const sketch::Texture first = sketch::load("Scpaper-crs_2x.jpg");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(sketch::cache_bytes(), 4u * 4u * 3u) << "a colour picture keeps three bytes a texel";
    EXPECT_EQ(sketch::load("Scpaper-crs_2x.jpg"), first);

    writeUniform(file, {200, 20, 30}, 8);
    const sketch::Texture changed = sketch::load("Scpaper-crs_2x.jpg");
    ASSERT_NE(changed, nullptr);
    EXPECT_NE(changed, first);
    EXPECT_EQ(changed->width, 8);
    EXPECT_EQ(changed->data[0], 200);
    // The texture a run still holds survives the release; the next load decodes again.
    sketch::release_cache();
    EXPECT_EQ(sketch::cache_bytes(), 0u);
    EXPECT_EQ(changed->data[0], 200);
    const sketch::Texture again = sketch::load("Scpaper-crs_2x.jpg");
    EXPECT_NE(again, changed);
    EXPECT_EQ(again->data[0], 200);
    // A missing picture is white and not kept.
    sketch::release_cache();
    EXPECT_EQ(sketch::load("no-such-paper.jpg")->data[0], 255);
    EXPECT_EQ(sketch::cache_bytes(), 0u);
}

// The decoded pictures live as long as the working image: cleaning it empties the cache too.
TEST(Sketch, CleaningTheWorkingImageReleasesTheDecodedTextures) {
    TestBundle bundle;
    writeUniform(bundle.shared() / "Scpaper-crs_2x.jpg", {10, 20, 30}, 4);
    PostProcess::global_clean();
    ASSERT_TRUE(PostProcess::global_pre_init(makeSourceImage(4, 4, patternColour)));
    ASSERT_NE(sketch::load("Scpaper-crs_2x.jpg"), nullptr);
    ASSERT_GT(sketch::cache_bytes(), 0u);
    PostProcess::global_clean();
    EXPECT_EQ(sketch::cache_bytes(), 0u);
}

// The texels kept sample as the picture's four-byte texture did, on any thread count: a colour
// picture, a grey one kept at one byte a texel, and a grey one but for a texel in its last band of
// rows, which must keep its colour.
TEST(Sketch, KeptTexelsSampleAsTheFourByteTexture) {
    TestBundle bundle;
    constexpr int w = 512, h = 400; // three bands of rows at three threads
    const auto grey = [](int x, int y) { return uint8_t(x * 5 + y * 11); };
    struct Case {
        const char* what;
        std::function<Rgb(int, int)> texel;
        int channels;
    };
    const Case cases[] = {
        {"colour",
         [](int x, int y) {
             return Rgb{uint8_t(x * 7 + y), uint8_t(x ^ y), uint8_t(y * 3)};
         },
         3},
        {"grey",
         [&](int x, int y) {
             return Rgb{grey(x, y), grey(x, y), grey(x, y)};
         },
         1},
        {"grey but one",
         [&](int x, int y) {
             const uint8_t g = grey(x, y);
             return x == 300 && y == 390 ? Rgb{g, uint8_t(g + 1), g} : Rgb{g, g, g};
         },
         3},
    };
    const char* name = "pf_old_paper.jpg";
    for (unsigned threads : {1u, 3u})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", threads " + std::to_string(threads));
            std::vector<Rgb> texels;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    texels.push_back(c.texel(x, y));
            writeTexture(bundle.shared() / name, w, h, texels);
            sketch::release_cache();
            graphics::setParallelThreads(threads);
            const sketch::Texture kept = sketch::load(name);
            graphics::setParallelThreads(0);
            texture_t* four = tex_create_from_file(name);
            ASSERT_NE(kept, nullptr);
            ASSERT_NE(four, nullptr);
            EXPECT_EQ(kept->channels, c.channels);
            int wrong = 0, wrongRed = 0;
            // Below 0, across the picture repeated up to 3, and at the far edges.
            for (int i = 0; i < 131; ++i)
                for (int j = 0; j < 97; ++j) {
                    const float u = float(i) * 0.0231f - 0.02f, v = float(j) * 0.0311f - 0.01f;
                    const uint32_t expected = tex_get_pixel_bilinear_rgba(four, u, v);
                    wrong += sketch::sample(*kept, u, v) != expected;
                    wrongRed += sketch::red(*kept, u, v) != (expected & 0xFF);
                }
            const float odd[] = {300.25f / float(w), 390.5f / float(h)}; // the one coloured texel
            wrong +=
                sketch::sample(*kept, odd[0], odd[1]) != tex_get_pixel_bilinear_rgba(four, odd[0], odd[1]);
            for (const float edge : {0.0f, 0.999f, 0.9999999f, 1.0f, 2.9999f}) {
                wrong += sketch::sample(*kept, edge, edge) != tex_get_pixel_bilinear_rgba(four, edge, edge);
                wrongRed +=
                    sketch::red(*kept, edge, 0.5f) != (tex_get_pixel_bilinear_rgba(four, edge, 0.5f) & 0xFF);
            }
            EXPECT_EQ(wrong, 0);
            EXPECT_EQ(wrongRed, 0);
            tex_free(four);
        }
    sketch::release_cache();
}

namespace {

// Width, height, channels and every byte of two textures the same.
void expectSameTexels(const sketch::Texture& got, const sketch::Texture& expected) {
    ASSERT_NE(got, nullptr);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(got->width, expected->width);
    EXPECT_EQ(got->height, expected->height);
    ASSERT_EQ(got->channels, expected->channels);
    const size_t bytes = size_t(expected->width) * size_t(expected->height) * size_t(expected->channels);
    if (got->width == expected->width && got->height == expected->height)
        EXPECT_EQ(std::memcmp(got->data.get(), expected->data.get(), bytes), 0);
}

// What the general way makes of the file: decoded whole, then made texels.
sketch::Texture wholeDecodeTexels(const std::filesystem::path& file) {
    graphics::ImagePtr image = imageio::imageWithContentsOfFile(file.string());
    return image ? sketch::texels(std::move(image)) : nullptr;
}

} // namespace

// JPEGs decoded straight into texels a band of rows at a time hold what the whole decode made into
// texels holds: colour, grey at one byte a texel, grey rows widened when colour starts late, odd
// sizes and the smallest texture. Files that way does not take are left to the general decode: a
// PNG under a JPEG's name, a cut-off JPEG (which stays white paper, as before), a missing one.
TEST(Sketch, JpegTexturesDecodedInBandsHoldTheWholeDecodesTexels) {
    TestBundle bundle;
    using Colour = std::array<uint8_t, 3>;
    const auto grey = [](int x, int y) {
        const uint8_t g = uint8_t(x * 5 + y * 11);
        return Colour{g, g, g};
    };
    struct Case {
        const char* what;
        int w, h;
        std::function<Colour(int, int)> colour;
        int channels;
    };
    const Case cases[] = {
        {"colour", 301, 67,
         [](int x, int y) {
             return Colour{uint8_t(x * 7 + y), uint8_t(x ^ y), uint8_t(y * 3)};
         },
         3},
        {"grey", 64, 48, grey, 1},
        {"grey, then colour from row 50", 40, 70,
         [&](int x, int y) {
             return y < 50 ? grey(x, y) : Colour{200, 30, uint8_t(x * 6)};
         },
         3},
        {"odd size", 37, 21, grey, 1},
        {"smallest", 2, 2,
         [](int, int) {
             return Colour{255, 255, 255};
         },
         1},
    };
    const auto file = bundle.shared() / "Scpaper-crs_2x.jpg";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestBundle::writePicture(file, c.w, c.h, c.colour);
        const sketch::Texture banded = sketch::jpeg_texels(file.string());
        ASSERT_NE(banded, nullptr) << "decoded the general way";
        EXPECT_EQ(banded->channels, c.channels);
        expectSameTexels(banded, wholeDecodeTexels(file));
        sketch::release_cache();
        expectSameTexels(sketch::load("Scpaper-crs_2x.jpg"), banded);
    }

    // Left to the general decode.
    writeTexture(file, 5, 4, std::vector<Rgb>(20, Rgb{10, 20, 30}));
    EXPECT_EQ(sketch::jpeg_texels(file.string()), nullptr) << "a PNG";
    TestBundle::writePicture(file, 64, 48, grey);
    std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
    EXPECT_EQ(sketch::jpeg_texels(file.string()), nullptr) << "a cut-off JPEG";
    sketch::release_cache();
    const sketch::Texture cut = sketch::load("Scpaper-crs_2x.jpg");
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->width, 2);
    EXPECT_EQ(cut->data[0], 255) << "a damaged picture is white paper";
    EXPECT_EQ(sketch::cache_bytes(), 0u);
    EXPECT_EQ(sketch::jpeg_texels((bundle.shared() / "no-such-paper.jpg").string()), nullptr);
    sketch::release_cache();
}

// The bundle's own sketch pictures, as the looks of the catalogue load them: the band decode's
// texels are the whole decode's, byte for byte.
TEST(Sketch, BundlePicturesDecodedInBandsHoldTheWholeDecodesTexels) {
    for (const char* name : {"Scpaper-crs_2x.jpg", "Scpaper-obl_2x.jpg", "Scpaper-vert2_2x.jpg",
                             "pf_old_paper.jpg", "Scetch_black.jpg"}) {
        SCOPED_TRACE(name);
        const std::string path = foundation::Bundle::sharedBundle().pathForResourceOfType(name, "");
        ASSERT_FALSE(path.empty());
        const sketch::Texture banded = sketch::jpeg_texels(path);
        ASSERT_NE(banded, nullptr);
        expectSameTexels(banded, wholeDecodeTexels(path));
    }
}

// The texels of a picture are what drawing it over black at its own size stores: opaque and
// translucent pixels, straight and premultiplied alpha, a layout without alpha, grey and colour,
// 8 and 16 bits a component, on one thread and on three.
TEST(Sketch, TexelsAreThePictureDrawnOverBlack) {
    using graphics::Channel;
    struct Case {
        const char* what;
        graphics::PixelFormat format;
        bool grey;
        bool translucent;
    };
    const graphics::PixelFormat straight{},
        premultiplied{8, {Channel::A, Channel::R, Channel::G, Channel::B}, true};
    const graphics::PixelFormat noAlpha{8, {Channel::B, Channel::G, Channel::R, Channel::X}, false};
    const graphics::PixelFormat wide{16, {Channel::R, Channel::G, Channel::B, Channel::A}, false};
    const Case cases[] = {
        {"opaque colour", straight, false, false},
        {"opaque grey", straight, true, false},
        {"translucent colour", straight, false, true},
        {"translucent grey", straight, true, true},
        {"premultiplied", premultiplied, false, true},
        {"premultiplied grey", premultiplied, true, true},
        {"without alpha", noAlpha, false, false},
        {"grey without alpha", noAlpha, true, false},
        {"16 bits", wide, false, true},
    };
    constexpr int w = 301, h = 97;
    for (const Case& c : cases)
        for (unsigned threads : {1u, 3u}) {
            SCOPED_TRACE(std::string(c.what) + ", threads " + std::to_string(threads));
            const int bytes = c.format.bytesPerPixel();
            std::vector<uint8_t> pixels(size_t(w) * h * size_t(bytes));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const uint8_t alpha = c.translucent && (x + y) % 3 ? uint8_t(x * 7 + y) : 255;
                    const uint8_t r = uint8_t(x * 5 + y * 11);
                    uint8_t rgb[3] = {r, c.grey ? r : uint8_t(x ^ y), c.grey ? r : uint8_t(y * 3)};
                    if (c.format.premultiplied)
                        for (uint8_t& v : rgb)
                            v = uint8_t(v * alpha / 255);
                    const uint8_t values[4] = {rgb[0], rgb[1], rgb[2], alpha};
                    for (int k = 0; k < 4; ++k) {
                        const Channel ch = c.format.order[size_t(k)];
                        const uint8_t v = ch == Channel::X ? 0 : values[ch == Channel::A ? 3 : int(ch)];
                        uint8_t* at = pixels.data() + (size_t(y) * w + size_t(x)) * size_t(bytes) +
                                      size_t(k) * size_t(bytes / 4);
                        if (bytes == 8) {
                            const uint16_t wideValue = uint16_t(v * 257 + (x % 7 ? 0 : 100) * (v < 255));
                            std::memcpy(at, &wideValue, 2);
                        } else {
                            *at = v;
                        }
                    }
                }
            const graphics::ImagePtr image =
                graphics::Image::copy(pixels.data(), w, h, size_t(w) * size_t(bytes), c.format);
            ASSERT_NE(image, nullptr);
            std::vector<uint8_t> drawn(size_t(w) * h * 4, 0);
            {
                auto ctx = graphics::BitmapContext::create(drawn.data(), w, h, 8, size_t(w) * 4,
                                                           graphics::kBitmapInfoBigEndianSkipLast);
                ASSERT_NE(ctx, nullptr);
                ASSERT_TRUE(graphics::drawImage(*ctx, graphics::Rect(0, 0, w, h), image));
            }
            graphics::setParallelThreads(threads);
            const sketch::Texture kept = sketch::texels(image);
            graphics::setParallelThreads(0);
            ASSERT_NE(kept, nullptr);
            bool greyDrawn = true;
            int wrong = 0;
            for (size_t i = 0; i < size_t(w) * h; ++i) {
                const uint8_t* d = &drawn[i * 4];
                greyDrawn &= d[0] == d[1] && d[1] == d[2];
                for (int k = 0; k < 3; ++k)
                    wrong +=
                        kept->data[i * size_t(kept->channels) + size_t(kept->channels == 1 ? 0 : k)] != d[k];
            }
            EXPECT_EQ(kept->channels, greyDrawn ? 1 : 3);
            EXPECT_EQ(kept->width, w);
            EXPECT_EQ(kept->height, h);
            EXPECT_EQ(wrong, 0);
        }
}

// One-texel strokes would be read as black ink and a 128-pixel gradient would be read past its end.
TEST(Sketch, TooSmallTexturesActAsWhitePaperAndShortGradientKeepsColours) {
    TestBundle bundle;
    for (const char* name : {"Scpaper-crs_2x.jpg", "Scpaper-obl_2x.jpg", "Scpaper-vert2_2x.jpg",
                             "Scpaper-crs1_2x.jpg", "Scpaper-obl1_2x.jpg", "Scpaper-vert21_2x.jpg"})
        writeUniform(bundle.shared() / name, {0, 0, 0}, 1);
    writeTexture(bundle.shared() / "gradient.png", 16, 8, std::vector<Rgb>(128, Rgb{0, 0, 0}));
    PP_SketchC pen;
    expectUniformRun(pen, {128, 128, 128}, {150, 155, 190});
    PP_SketchB colour;
    colour.param_2()->setValue(5.0);
    expectUniformRun(colour, {128, 128, 128}, {182, 182, 182});
}

// The bundle the build generated: each look's texture shows through a flat grey picture.
TEST(Sketch, GeneratedArtworkShowsThrough) {
    WorkingImageGuard guard;
    const auto image = uniformImage({128, 128, 128}, 64, 48);
    for (const Identity& e : identities()) {
        SCOPED_TRACE(e.cls);
        const std::unique_ptr<PostProcess> fx = e.make();
        PostProcess::global_clean();
        const EffectOutput run = runEffect(*fx, image);
        std::set<uint32_t> colours;
        for (int j = 0; j < run.h; ++j)
            for (int i = 0; i < run.w; ++i) {
                const Rgb c = run.at(i, j);
                colours.insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
            }
        EXPECT_GE(colours.size(), 10u);
    }
}
