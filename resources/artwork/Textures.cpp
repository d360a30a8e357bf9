// Textures of the texture-blend effect. Each comes landscape and portrait ("_v"), each at full
// and preview ("_small") size; the effect stretches them over the picture, so features are laid
// out in proportions of the picture, not in pixels.
#include "Artwork.h"
#include "Paint.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace artwork {

namespace {

using Render = std::function<Raster(int w, int h)>;

// Textures with detail of their own (threads, specks, scratches, snow) are drawn large enough that
// a 24-megapixel photo enlarges them less than twice, whether it is 3:2, 4:3 or square (the
// landscape file serves square photos too, stretched to the square): 6:5 lies between those
// proportions, so threads and specks are stretched alike on each. Smooth casts need no more than
// the default.
constexpr int kFine = 3072, kFineHeight = 2560;

void writeTexture(const Write& write, const std::string& base, const Render& render, int w = 2048,
                  int h = 1536) {
    const Raster landscape = render(w, h);
    write(Folder::Main, base + ".jpg", landscape);
    write(Folder::Main, base + "_small.jpg", landscape.halved());
    const Raster portrait = render(h, w);
    write(Folder::Main, base + "_v.jpg", portrait);
    write(Folder::Main, base + "_small_v.jpg", portrait.halved());
}

// Broad noise whose cells are a fraction of the shorter side, so both orientations look alike.
SmoothField field(int w, int h, float cellsAcross, const Fractal& f) {
    return SmoothField(w, h, float(std::min(w, h)) / cellsAcross, f);
}

Rgb hue(float h) {
    auto channel = [h](float offset) {
        const float t = std::fabs(std::fmod(h * 6.0f + offset, 6.0f) - 3.0f) - 1.0f;
        return clamp01(t);
    };
    return {channel(0.0f), channel(4.0f), channel(2.0f)};
}

// Overlaid at ×1.44: a smooth cross-processed cast, cyan-blue in one corner, yellow-green in the
// other, all near mid-grey so nothing clips.
Raster crossProcess(int w, int h) {
    const Rgb shadow{0.42f, 0.50f, 0.58f}, highlight{0.58f, 0.60f, 0.42f};
    const SmoothField warp = field(w, h, 2.5f, {.seed = 501});
    Raster out(w, h);
    out.fill([&](int x, int y) {
        const float t = 0.5f * (float(x) / float(w) + float(y) / float(h)) + 0.25f * (warp.at(x, y) - 0.5f);
        return mix(shadow, highlight, smoothstep(0.1f, 0.9f, t));
    });
    return out;
}

// Soft diagonal rainbow bands around mid-grey (0.3 to 0.7).
Raster rainbow(int w, int h) {
    const SmoothField warp = field(w, h, 2.0f, {.seed = 511});
    Raster out(w, h);
    out.fill([&](int x, int y) {
        const float t =
            0.65f * float(x) / float(w) + 0.35f * float(y) / float(h) + 0.15f * (warp.at(x, y) - 0.5f);
        return grey(0.5f) + (hue(t * 0.95f) - grey(0.5f)) * 0.4f;
    });
    return out;
}

// Where the threads of one direction lie: each from edges[k] to edges[k + 1]. Yarn is never
// spun evenly: a thick thread lies beside a thin one, and runs of coarser or finer yarn come
// and go, so the spacing wanders enough that the weave loses its step within a few threads.
std::vector<float> threadEdges(int length, float spacing, uint64_t seed) {
    Random random(seed);
    std::vector<float> edges{-4.0f * spacing};
    float run = 1.0f;
    while (edges.back() < float(length) + 4.0f * spacing) {
        run = 0.8f * run + 0.2f * random.range(0.7f, 1.3f);
        edges.push_back(edges.back() + spacing * run * random.range(0.55f, 1.45f));
    }
    return edges;
}

// The thread holding position f, and how far across it f lies (0..1).
struct Thread {
    int index;
    float across;
};
Thread threadAt(const std::vector<float>& edges, float f) {
    const auto above = std::upper_bound(edges.begin(), edges.end(), f);
    const int k = std::clamp(int(above - edges.begin()) - 1, 0, int(edges.size()) - 2);
    return {k, clamp01((f - edges[size_t(k)]) / (edges[size_t(k) + 1] - edges[size_t(k)]))};
}

// Plain-woven beige canvas: threads over and under, each of its own width, thickness and tone,
// wandering, with slubs along them and fibres twisted into them; under the weave the uneven
// priming of a painter's canvas, blotchy at every scale; worn and stained toward the edges.
// About five pixels a thread.
Raster canvas(int w, int h) {
    const Rgb base{0.95f, 0.89f, 0.77f}, stain{0.78f, 0.66f, 0.5f};
    const float spacing = 5.0f;
    const std::vector<float> warps = threadEdges(w, spacing, 526), wefts = threadEdges(h, spacing, 527);
    const SmoothField blotches = field(w, h, 3.0f, {.seed = 525});
    // Sizing and priming lie unevenly: from a few threads to a hand's width.
    const SmoothField priming = field(w, h, 24.0f, {.seed = 533, .octaves = 6, .gain = 0.6f});
    Raster out(w, h);
    out.fill([&](int x, int y) {
        const float px = float(x), py = float(y);
        // Threads bend around each other and drift: a broad, a middle and a short wander.
        const float fx = px + 3.0f * (valueNoise(px / 97.0f, py / 97.0f, 521) - 0.5f) +
                         2.0f * (valueNoise(px / 23.0f, py / 23.0f, 534) - 0.5f) +
                         0.6f * (valueNoise(px / 7.0f, py / 7.0f, 528) - 0.5f);
        const float fy = py + 3.0f * (valueNoise(px / 97.0f, py / 97.0f, 522) - 0.5f) +
                         2.0f * (valueNoise(px / 23.0f, py / 23.0f, 535) - 0.5f) +
                         0.6f * (valueNoise(px / 7.0f, py / 7.0f, 529) - 0.5f);
        const Thread warp = threadAt(warps, fx), weft = threadAt(wefts, fy);
        const bool warpOver = ((warp.index + weft.index) & 1) == 0;
        // The thread on top at this crossing, and the one it passes over, which shows beside it
        // where the top thread is thin, low and in its shadow: it runs on to come up over the
        // next thread, so the edges between crossings are shallow steps, and dark holes open only
        // where thin threads meet.
        struct Yarn {
            float hump, fibre, tone;
        };
        const auto yarn = [&](bool isWarp) {
            const Thread& t = isWarp ? warp : weft;
            const float along = isWarp ? fy : fx;
            const float id = float(t.index) * 1.618f + (isWarp ? 0.0f : 500.0f);
            // Slubs: the yarn thickens and thins along its length, now and then in a knot of a
            // few crossings, and its tone with it.
            const float slub = valueNoise(along / 19.0f, id, 523);
            const float knot = smoothstep(0.72f, 0.95f, valueNoise(along / 31.0f, id + 0.5f, 536));
            const float thickness = 0.62f + 0.4f * slub + 0.25f * knot;
            const float a = (t.across - 0.5f) / (0.5f * thickness);
            // Fibres: streaks along the thread, thin across it.
            const float fibre =
                isWarp ? valueNoise(fx / 0.8f, fy / 6.0f, 524) : valueNoise(fx / 6.0f, fy / 0.8f, 530);
            const float tone = 0.8f + 0.36f * valueNoise(id, along / 50.0f, 531) + 0.1f * knot;
            return Yarn{std::sqrt(std::max(0.0f, 1.0f - a * a)), fibre, tone};
        };
        const Yarn top = yarn(warpOver), under = yarn(!warpOver);
        const Thread& over = warpOver ? warp : weft;
        // The top thread rises over its crossing and sinks toward the next: each crossing a
        // rounded grain, lit from the upper left.
        const float bend = warpOver ? weft.across : warp.across;
        const float rise = std::sqrt(4.0f * bend * (1.0f - bend));
        // Some crossings are pulled tight and lie flat, others stand proud.
        const float proud = 0.6f + 0.6f * whiteNoise(warp.index, weft.index, 537);
        const float topHeight = top.hump * (0.55f + 0.45f * rise) * proud;
        const float underHeight = 0.5f * under.hump;
        const bool topShows = topHeight >= underHeight;
        const Yarn& seen = topShows ? top : under;
        const float slope = topShows ? (over.across - 0.5f) + (bend - 0.5f) : 0.0f;
        const float height = std::max(topHeight, underHeight);
        const float weave =
            (0.3f + 0.7f * height) * seen.tone * (0.82f + 0.18f * seen.fibre) - 0.2f * top.hump * slope;
        // Nubs of size and fibre in the yarn, a few pixels across, and the paper-like grain of the
        // priming at every pixel.
        const float nubs = fbm(px / 6.0f, py / 6.0f, {.seed = 538, .octaves = 3});
        Rgb c = base * (0.85f + 0.16f * weave + 0.07f * (priming.at(x, y) - 0.5f) + 0.08f * (nubs - 0.5f) +
                        0.05f * grain(x, y, 532));
        const float blotch = blotches.at(x, y);
        c = mix(c, c * stain, 0.5f * smoothstep(0.58f, 0.85f, blotch));
        const float worn = smoothstep(0.6f, 1.35f, edgeDistance(px, py, w, h, 4) + 0.3f * (blotch - 0.5f));
        return mix(c, c * stain * 0.85f, worn);
    });
    return out;
}

// A CRT screen: horizontal scanlines, a dark rounded bezel, a faint green-blue cast and the
// snow of a weak signal. A scanline every four rows (640 on the landscape screen); the snow is a
// grain with clumps, so at 1:1 it reads as noise, not as a lattice of texels.
Raster oldTv(int w, int h) {
    static constexpr float kScanline[4] = {1, 0, -1, 0}; // one cosine period over four rows
    const Rgb tint{0.85f, 0.95f, 0.9f};
    Raster out(w, h);
    out.fill([&](int x, int y) {
        const float line = 0.875f + 0.125f * kScanline[y % 4];
        const float d = edgeDistance(float(x), float(y), w, h, 8);
        const float glass = 1.0f - smoothstep(0.88f, 0.92f, d);
        const float falloff =
            1.0f - 0.35f * smoothstep(0.3f, 0.95f, edgeDistance(float(x), float(y), w, h, 4));
        const float snow = 0.08f * grain(x, y, 531);
        return mix(grey(0.06f), tint * (line * falloff + snow), glass);
    });
    return out;
}

// Ignored by its blend modes: neutral grey, kept small.
Raster neutral(int w, int h) {
    return Raster(w, h, grey(0.5f));
}

// Mid-grey with soft coloured bokeh and light spots, the whole a little darker in the corners.
Raster sunlightSpots(int w, int h) {
    Raster out(w, h, grey(0.5f));
    const Rgb colours[] = {
        {0.95f, 0.86f, 0.45f}, {0.95f, 0.66f, 0.35f}, {0.93f, 0.62f, 0.76f}, {0.5f, 0.86f, 0.94f}};
    const float unit = float(std::min(w, h));
    Random random(541);
    auto spot = [&](float radius, float opacity, float inner) {
        const Rgb colour = colours[random.below(4)];
        drawDisc(w, h, random.range(0, w), random.range(0, h), radius, [&](int x, int y, float d) {
            const float rim = 0.94f + 0.06f * smoothstep(0.5f, 0.92f, d);
            Rgb& c = out.at(x, y);
            c = mix(c, colour * rim, opacity * (1.0f - smoothstep(inner, 1.0f, d)));
        });
    };
    for (int i = 0; i < 14; ++i)
        spot(unit * random.range(0.15f, 0.35f), random.range(0.3f, 0.5f), 0.0f);
    for (int i = 0; i < 60; ++i)
        spot(unit * random.range(0.02f, 0.09f), random.range(0.7f, 0.95f), 0.75f);
    Raster shaded(w, h);
    shaded.fill([&](int x, int y) {
        return out.at(x, y) * (1.0f - 0.3f * smoothstep(0.6f, 1.4f, edgeDistance(float(x), float(y), w, h)));
    });
    return shaded;
}

// Faded warm photo paper (×1.3 keeps the brightness), darker toward the edges, with the paper's
// grain, faint broken scratches and hairs, and white dust that the effect lets through untouched.
// Marks are sized in pixels, their number in proportion to the area.
Raster vintage(int w, int h) {
    const Rgb paper{0.80f, 0.72f, 0.58f};
    const float area = float(w) * float(h) / (2048.0f * 1536.0f);
    Plane dark(w, h, 0.0f), white(w, h, 0.0f);
    addWear(dark,
            {.specks = int(60 * area),
             .speckRadius = 1.5f,
             .hairs = int(25 * area),
             .hairLength = 60,
             .scratches = int(14 * area),
             .scratchWidth = 1.2f},
            551);
    addWear(white, {.specks = int(220 * area), .speckRadius = 2.2f, .hairs = int(6 * area), .hairLength = 50},
            552);
    const SmoothField mottling = field(w, h, 4.0f, {.seed = 553});
    Raster out(w, h);
    out.fill([&](int x, int y) {
        const float mottle = mottling.at(x, y);
        const float edge = smoothstep(0.45f, 1.4f, edgeDistance(float(x), float(y), w, h));
        Rgb c = paper * ((1.0f + 0.06f * (mottle - 0.5f) + 0.05f * grain(x, y, 554)) * (1.0f - 0.35f * edge));
        c = c * (1.0f - 0.3f * dark.at(x, y));
        return mix(c, grey(1.0f), smoothstep(0.0f, 0.6f, white.at(x, y)));
    });
    return out;
}

} // namespace

void writeBlendTextures(const Write& write) {
    writeTexture(write, "Crosspro-3", crossProcess);
    writeTexture(write, "pf_render_palette1", rainbow);
    writeTexture(write, "pf_ancient_canvas1", canvas, kFine, kFineHeight);
    writeTexture(write, "pf_oldtv1", oldTv, kFine, kFineHeight);
    writeTexture(write, "Crosspro-5", neutral, 64, 48);
    writeTexture(write, "pf_color_sunlight_spots", sunlightSpots);
    writeTexture(write, "pf_vintage_2", vintage, kFine, kFineHeight);
}

} // namespace artwork
