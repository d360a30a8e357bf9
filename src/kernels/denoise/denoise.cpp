#include "kernels/denoise/denoise.h"
#include "platform/foundation/Diagnostics.h"
#include "platform/foundation/UsableProcessors.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <exception>
#include <memory>
#include <new>
#include <thread>
#include <type_traits>
#include <vector>

// The textbook form visits every centre once and weighs each pair (centre, candidate) for both
// pixels, candidates taken from the triangle dy = r..0, dx = -dy..dy below the centre. That
// scatter cannot be split across threads, so here every pixel gathers its contributions in
// exactly the order the scatter would add them: first from the earlier centres that picked it
// as a candidate (in raster order of those centres), then from its own candidates. Per tile and
// per offset the patch distances come from an image of squared differences, summed in the same
// order as a direct patch comparison, so results are the same to the bit whatever the tiling
// and the number of threads.
//
// nlmeans() works on float planes. denoise() holds no plane: per tile, it widens the part of its
// picture the tile reads into floats of its thread's own, straight from the source's bytes. Bytes
// are whole values, which floats hold exactly, so every sum is the one over float planes of those
// values. It writes each
// tile's results straight into the destination's bytes: the picture is its processed region, so
// every destination pixel belongs to exactly one tile.

namespace {

constexpr int kTileRows = 16;
constexpr int kTileCols = 256;
constexpr float kThird = 0.33333334f;

using FloatBuffer = std::unique_ptr<float[]>;

FloatBuffer alloc_floats(size_t n) {
    return FloatBuffer(new (std::nothrow) float[n > 0 ? n : 1]);
}

// Float planes, rows of a job's `width` values.
using Planes = std::array<const float*, 3>;

// The planes denoise() works on: the colour bytes of its destination-sized picture bordered by
// `border` zero positions on every side, read straight from the ARGB source (nearest pixel when
// the sizes differ), so that no plane is held.
struct Picture {
    const uint8_t* src;
    ptrdiff_t row_bytes;
    int src_height;
    int width, height; // the picture's, without the border
    int border;
    const int32_t* columns; // per picture column, the byte offset of its source pixel in a row

    // Values [x0, x1) of plane row y of channel c as floats into to.
    void widen(int c, int y, int x0, int x1, float* __restrict to) const {
        const int py = y - border;
        if (py < 0 || py >= height) {
            std::fill(to, to + (x1 - x0), 0.0f);
            return;
        }
        const uint8_t* row = src + ptrdiff_t(int64_t(py) * src_height / height) * row_bytes + 1 + c;
        for (int x = x0; x < x1; ++x) {
            const int px = x - border;
            to[x - x0] = px >= 0 && px < width ? float(row[columns[px]]) : 0.0f;
        }
    }
};

// The input is float planes (nlmeans) or the picture (denoise).
template <typename Input> struct Job {
    Input in;
    ptrdiff_t width;
    int patch_radius;
    int search_radius;
    // Processed region: centres and candidates both lie in it.
    int x0, x1, y0, y1;
    int tiles_x, tiles_y;
    float lower, upper, span; // span = upper - lower
};

// Work memory of one thread.
struct Scratch {
    float* acc[4];    // red, green, blue, weight sums of one tile
    float* sq[3];     // squared differences with a halo of patch_radius
    float* dist;      // one row of patch distances
    float* weight;    // one row of weights
    float* window[3]; // byte input widened: what one tile reads, patch_radius + search_radius around it
    int sq_stride;

    // `widened`: with room for the window.
    static size_t floats(int patch_radius, int search_radius, bool widened) {
        const size_t halo = size_t(2 * patch_radius);
        const size_t reach = size_t(2 * (patch_radius + search_radius));
        return 4 * size_t(kTileRows) * kTileCols + 3 * (kTileRows + halo) * (kTileCols + halo) +
               2 * size_t(kTileCols) + (widened ? 3 * (kTileRows + reach) * (kTileCols + reach) : 0);
    }

    Scratch(float* mem, int patch_radius, int search_radius, bool widened) {
        sq_stride = kTileCols + 2 * patch_radius;
        const size_t tile = size_t(kTileRows) * kTileCols;
        const size_t sq_size = size_t(kTileRows + 2 * patch_radius) * sq_stride;
        for (float*& a : acc) {
            a = mem;
            mem += tile;
        }
        for (float*& s : sq) {
            s = mem;
            mem += sq_size;
        }
        dist = mem;
        weight = mem + kTileCols;
        mem += 2 * kTileCols;
        const size_t reach = size_t(2 * (patch_radius + search_radius));
        for (float*& w : window) {
            w = widened ? mem : nullptr;
            if (widened) mem += (kTileRows + reach) * (kTileCols + reach);
        }
    }
};

// Distances of the pairs of row i from the squared differences: per plane the patch's terms
// row by row, the centre left out, as a direct comparison of two patches adds them. R is the
// patch radius when known at compile time (the loops then unroll and vectorise), else -1.
template <int R>
void patch_distances(const Scratch& s, int i, int cols, int patch_radius, float* __restrict dist) {
    const int pr = R >= 0 ? R : patch_radius;
    const int side = 2 * pr + 1;
    const float terms = float(side * side - 1);
    const int stride = s.sq_stride;
    const float* __restrict sq[3] = {s.sq[0] + i * stride, s.sq[1] + i * stride, s.sq[2] + i * stride};
    for (int j = 0; j < cols; ++j) {
        float plane[3];
        for (int c = 0; c < 3; ++c) {
            float sum = 0.0f;
            for (int ky = 0; ky < side; ++ky)
                for (int kx = 0; kx < side; ++kx)
                    if (ky != pr || kx != pr) sum += sq[c][ky * stride + j + kx];
            plane[c] = pr > 0 ? sum / terms : 0.0f;
        }
        dist[j] = (plane[0] + plane[1] + plane[2]) * kThird;
    }
}

// Weight of each pair from its distance: 1 below `lower`, falling linearly to 0 at `upper`.
// A pair at or beyond `upper` gets 0 (possibly -0), which adds nothing: the same as leaving
// it out.
void pair_weights(const float* __restrict dist, float* __restrict weight, int n, const Job<Planes>& job) {
    const float lower = job.lower, upper = job.upper, span = job.span;
    if (span > 0.0f && std::isfinite(span)) {
        // Here the clamp gives the same values as the three cases, and vectorises.
        for (int j = 0; j < n; ++j)
            weight[j] = std::max(std::min((upper - dist[j]) / span, 1.0f), 0.0f);
    } else {
        for (int j = 0; j < n; ++j) {
            const float d = dist[j];
            weight[j] = d >= upper ? 0.0f : d < lower ? 1.0f : (upper - d) / span;
        }
    }
}

void accumulate(float* __restrict ar, float* __restrict ag, float* __restrict ab, float* __restrict aw,
                const float* __restrict vr, const float* __restrict vg, const float* __restrict vb,
                const float* __restrict weight, int n) {
    for (int j = 0; j < n; ++j) {
        ar[j] += vr[j] * weight[j];
        ag[j] += vg[j] * weight[j];
        ab[j] += vb[j] * weight[j];
        aw[j] += weight[j];
    }
}

// Adds to the tile [tx0, tx1) x [ty0, ty1) the contributions of offset (dx, dy). The pair is
// (p, p + o) for the pixel's own candidates, or (p - o, p) when the pixel was the candidate of
// an earlier centre; only pairs inside the processed region count.
void add_offset(const Job<Planes>& job, Scratch& s, int tx0, int tx1, int ty0, int ty1, int dx, int dy,
                bool as_candidate) {
    const int px_off = as_candidate ? -dx : dx; // partner of p
    const int py_off = as_candidate ? -dy : dy;
    const int xa = std::max(tx0, job.x0 - px_off), xb = std::min(tx1, job.x1 - px_off);
    const int ya = std::max(ty0, job.y0 - py_off), yb = std::min(ty1, job.y1 - py_off);
    if (xa >= xb || ya >= yb) return;
    const int cols = xb - xa;
    const int rows = yb - ya;
    const int pr = job.patch_radius;
    const ptrdiff_t w = job.width;

    // First pixel of the pair's centre for p = (xa, ya), minus the halo.
    const int cx = (as_candidate ? xa - dx : xa) - pr;
    const int cy = (as_candidate ? ya - dy : ya) - pr;
    const ptrdiff_t shift = dy * w + dx;
    const int sq_cols = cols + 2 * pr;
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < rows + 2 * pr; ++i) {
            const float* a = job.in[c] + (cy + i) * w + cx;
            const float* b = a + shift;
            float* sq = s.sq[c] + i * s.sq_stride;
            for (int j = 0; j < sq_cols; ++j) {
                const float d = a[j] - b[j];
                sq[j] = d * d;
            }
        }
    }

    const ptrdiff_t partner = py_off * w + px_off;
    for (int i = 0; i < rows; ++i) {
        if (pr == 1)
            patch_distances<1>(s, i, cols, pr, s.dist);
        else
            patch_distances<-1>(s, i, cols, pr, s.dist);
        pair_weights(s.dist, s.weight, cols, job);
        const ptrdiff_t at = (ya + i) * w + xa + partner;
        const float* vr = job.in[0] + at;
        const float* vg = job.in[1] + at;
        const float* vb = job.in[2] + at;
        const size_t row = size_t(ya - ty0 + i) * kTileCols + size_t(xa - tx0);
        // A pixel paired with itself serves as centre and as candidate: it counts twice.
        const int times = dx == 0 && dy == 0 ? 2 : 1;
        for (int t = 0; t < times; ++t)
            accumulate(s.acc[0] + row, s.acc[1] + row, s.acc[2] + row, s.acc[3] + row, vr, vg, vb, s.weight,
                       cols);
    }
}

// Tile `tile` of the processed region: [x0, x1) x [y0, y1).
struct TileBounds {
    int x0, x1, y0, y1;
};

template <typename Input> TileBounds tile_bounds(const Job<Input>& job, int tile) {
    const int x0 = job.x0 + (tile % job.tiles_x) * kTileCols;
    const int y0 = job.y0 + (tile / job.tiles_x) * kTileRows;
    return {x0, std::min(x0 + kTileCols, job.x1), y0, std::min(y0 + kTileRows, job.y1)};
}

// Where results go. `store(x, y, v)` receives the three values of position (x, y) of the planes.
struct FloatPlanes {
    float* out[3];
    ptrdiff_t width;
    void operator()(int x, int y, const float (&v)[3]) const {
        const ptrdiff_t at = y * width + x;
        for (int c = 0; c < 3; ++c)
            out[c][at] = v[c];
    }
};

// Colour bytes 1-3 of ARGB pixels; plane position (x0, y0) is the first pixel. Values are
// truncated to whole levels as they are stored.
struct ColourBytes {
    uint8_t* pixels;
    ptrdiff_t row_bytes;
    int x0, y0;
    void operator()(int x, int y, const float (&v)[3]) const {
        uint8_t* px = pixels + ptrdiff_t(y - y0) * row_bytes + 4 * ptrdiff_t(x - x0);
        for (int c = 0; c < 3; ++c)
            px[1 + c] = uint8_t(int(v[c]));
    }
};

// Input value of channel c at (x, y).
float input_value(const Job<Planes>& job, int c, int x, int y) {
    return job.in[size_t(c)][y * job.width + x];
}
float input_value(const Job<Picture>& job, int c, int x, int y) {
    float v;
    job.in.widen(c, y, x, x + 1, &v);
    return v;
}

// Stores the input values of the tiles from `first` on, which were not worked on.
template <typename Input, typename Store>
void keep_tiles(const Job<Input>& job, int first, const Store& store) {
    for (int tile = first; tile < job.tiles_x * job.tiles_y; ++tile) {
        const TileBounds b = tile_bounds(job, tile);
        for (int y = b.y0; y < b.y1; ++y)
            for (int x = b.x0; x < b.x1; ++x) {
                const float v[3] = {input_value(job, 0, x, y), input_value(job, 1, x, y),
                                    input_value(job, 2, x, y)};
                store(x, y, v);
            }
    }
}

// Adds to the tile [tx0, tx1) x [ty0, ty1) the contributions of every offset, in the order of
// the textbook form.
void add_offsets(const Job<Planes>& job, Scratch& s, int tx0, int tx1, int ty0, int ty1) {
    const int r = job.search_radius;
    for (int dy = r; dy >= 1; --dy)
        for (int dx = dy; dx >= -dy; --dx)
            add_offset(job, s, tx0, tx1, ty0, ty1, dx, dy, true);
    for (int dy = r; dy >= 0; --dy)
        for (int dx = -dy; dx <= dy; ++dx)
            add_offset(job, s, tx0, tx1, ty0, ty1, dx, dy, false);
}

// Denoises one tile and stores its results; answers its number of pixels.
template <typename Input, typename Store>
int64_t process_tile(const Job<Input>& job, Scratch& s, int tile, const Store& store) {
    const auto [tx0, tx1, ty0, ty1] = tile_bounds(job, tile);
    for (float* a : s.acc)
        std::fill(a, a + size_t(kTileRows) * kTileCols, 0.0f);

    if constexpr (std::is_same_v<Input, Planes>) {
        add_offsets(job, s, tx0, tx1, ty0, ty1);
    } else {
        // The same work over the window of the planes that the tile's pairs and their patches
        // read, widened once: the loops then read floats, as from float planes. The window's
        // coordinates are the planes' less (wx0, wy0), for the region and the tile alike.
        const int reach = job.patch_radius + job.search_radius;
        const int wx0 = std::max(tx0 - reach, job.x0 - job.patch_radius);
        const int wx1 = std::min(tx1 + reach, job.x1 + job.patch_radius);
        const int wy0 = std::max(ty0 - reach, job.y0 - job.patch_radius);
        const int wy1 = std::min(ty1 + reach, job.y1 + job.patch_radius);
        const int ww = wx1 - wx0;
        Job<Planes> window{};
        for (int c = 0; c < 3; ++c) {
            for (int y = wy0; y < wy1; ++y)
                job.in.widen(c, y, wx0, wx1, s.window[c] + ptrdiff_t(y - wy0) * ww);
            window.in[size_t(c)] = s.window[c];
        }
        window.width = ww;
        window.patch_radius = job.patch_radius;
        window.search_radius = job.search_radius;
        window.x0 = job.x0 - wx0, window.x1 = job.x1 - wx0;
        window.y0 = job.y0 - wy0, window.y1 = job.y1 - wy0;
        window.lower = job.lower, window.upper = job.upper, window.span = job.span;
        add_offsets(window, s, tx0 - wx0, tx1 - wx0, ty0 - wy0, ty1 - wy0);
    }

    for (int y = ty0; y < ty1; ++y) {
        const size_t row = size_t(y - ty0) * kTileCols;
        for (int x = tx0; x < tx1; ++x) {
            const size_t i = row + size_t(x - tx0);
            const float sum = s.acc[3][i];
            // A pixel that found no similar neighbour keeps its value rather than turning black.
            const bool weighed = double(sum) > 1e-10;
            float v[3];
            for (int c = 0; c < 3; ++c)
                v[c] = weighed ? s.acc[c][i] / sum : input_value(job, c, x, y);
            store(x, y, v);
        }
    }
    return int64_t(tx1 - tx0) * (ty1 - ty0);
}

// Runs every tile on `threads` threads, the calling one included: it alone calls the callback,
// after each of its tiles, so the callback sees the thread it expects and a stop is seen within
// one tile. When memory runs out or the work stops, the tiles not reached keep their input values.
template <typename Input, typename Store>
bool run_tiles(const Job<Input>& job, const Store& store, denoise_progress_t callback, void* context,
               unsigned threads) {
    const int tiles = job.tiles_x * job.tiles_y;
    if (threads == 0) threads = foundation::usableProcessorCount();
    threads = std::min(threads, unsigned(tiles));

    constexpr bool widened = !std::is_same_v<Input, Planes>;
    const size_t per_thread = Scratch::floats(job.patch_radius, job.search_radius, widened);
    FloatBuffer memory = alloc_floats(per_thread * threads);
    if (!memory) {
        std::fprintf(stderr, "denoise: not enough memory\n");
        keep_tiles(job, 0, store);
        return false;
    }

    const double total = double(job.x1 - job.x0) * double(job.y1 - job.y0);
    std::atomic<int> next{0};
    std::atomic<int64_t> done{0};
    std::atomic<bool> stop{false};
    float reported = 0.0f;
    auto work = [&](unsigned index, bool reports) {
        Scratch scratch(memory.get() + per_thread * index, job.patch_radius, job.search_radius, widened);
        while (!stop.load(std::memory_order_relaxed)) {
            const int tile = next.fetch_add(1);
            if (tile >= tiles) return;
            const int64_t pixels = process_tile(job, scratch, tile, store);
            const int64_t now = done.fetch_add(pixels) + pixels;
            if (reports && callback) {
                reported = float(double(now) / total);
                if (callback(reported, context) == 0) {
                    foundation::diagnostic("cancelled");
                    stop = true;
                }
            }
        }
    };

    std::vector<std::thread> workers;
    for (unsigned i = 1; i < threads; ++i) {
        try {
            workers.emplace_back(work, i, false);
        } catch (const std::exception&) {
            break; // fewer threads only make it slower
        }
    }
    work(0, true);
    for (std::thread& t : workers)
        t.join();
    // Every tile claimed was finished: the ones below `next`.
    if (stop) keep_tiles(job, std::min(next.load(), tiles), store);
    if (callback && !stop && reported < 1.0f) callback(1.0f, context);
    return !stop;
}

// The job over planes of width x height whose processed region leaves `margin` positions on every
// side; the margin must take in the patches of the region's edge (margin >= patch_radius).
// Answers false when the region is empty or a radius negative.
template <typename Input>
bool make_job(Job<Input>& job, int patch_radius, int search_radius, float h, float sigma_r, float sigma_g,
              float sigma_b, const Input& in, int width, int height, int margin) {
    const int m = margin;
    if (patch_radius < 0 || search_radius < 0 || m >= height - m || m >= width - m) return false;
    const float v = (sigma_r * sigma_r + sigma_g * sigma_g + sigma_b * sigma_b) / 3.0f;
    const int side = 2 * patch_radius + 1;
    const float lower = 2.0f * v;
    const float upper = lower + h * std::sqrt(8.0f * v * v / float(3 * side * side));
    job.in = in;
    job.width = width;
    job.patch_radius = patch_radius;
    job.search_radius = search_radius;
    job.x0 = m, job.x1 = width - m, job.y0 = m, job.y1 = height - m;
    job.tiles_x = (job.x1 - job.x0 + kTileCols - 1) / kTileCols;
    job.tiles_y = (job.y1 - job.y0 + kTileRows - 1) / kTileRows;
    job.lower = lower, job.upper = upper, job.span = upper - lower;
    return true;
}

// Runs the job, storing every position of the processed region.
template <typename Input, typename Store>
bool run_job(const Job<Input>& job, const Store& store, denoise_progress_t callback, void* context,
             unsigned threads) {
    // Distances are never negative: nothing can be weighed.
    if (!(job.upper > 0.0f)) {
        keep_tiles(job, 0, store);
        if (callback) callback(1.0f, context);
        return true;
    }
    return run_tiles(job, store, callback, context, threads);
}

} // namespace

float l2_distance(const float* plane, int x1, int y1, int x2, int y2, int patch_radius, int width) {
    if (patch_radius <= 0) return 0.0f;
    const int side = 2 * patch_radius + 1;
    float sum = 0.0f;
    for (int ky = -patch_radius; ky <= patch_radius; ++ky) {
        for (int kx = -patch_radius; kx <= patch_radius; ++kx) {
            if (ky == 0 && kx == 0) continue;
            const float d =
                plane[ptrdiff_t(y1 + ky) * width + (x1 + kx)] - plane[ptrdiff_t(y2 + ky) * width + (x2 + kx)];
            sum += d * d;
        }
    }
    return sum / float(side * side - 1);
}

bool nlmeans(int patch_radius, int search_radius, float h, float sigma_r, float sigma_g, float sigma_b,
             const float* in_r, const float* in_g, const float* in_b, float* out_r, float* out_g,
             float* out_b, int width, int height, denoise_progress_t callback, void* context,
             unsigned threads) {
    if (width <= 0 || height <= 0) return true;
    const size_t n = size_t(width) * size_t(height);
    std::copy(in_r, in_r + n, out_r);
    std::copy(in_g, in_g + n, out_g);
    std::copy(in_b, in_b + n, out_b);

    Job<Planes> job{};
    if (!make_job(job, patch_radius, search_radius, h, sigma_r, sigma_g, sigma_b, Planes{in_r, in_g, in_b},
                  width, height, patch_radius + search_radius))
        return true;
    return run_job(job, FloatPlanes{{out_r, out_g, out_b}, width}, callback, context, threads);
}

bool denoise(const uint8_t* src, int src_width, int src_height, int src_row_bytes, uint8_t* dst,
             int dst_width, int dst_height, int dst_row_bytes, denoise_progress_t callback, void* context,
             float h, float amount, unsigned threads) {
    foundation::diagnostic("Noise reduction image: %ux%u", unsigned(dst_width), unsigned(dst_height));
    if (!src || !dst || src_width <= 0 || src_height <= 0 || dst_width <= 0 || dst_height <= 0) return false;

    // The picture is the processed region. Its edge patches take in a zero border one patch
    // radius wide, as nlmeans() does with planes bordered by its whole margin (the positions
    // beyond the patches of the region are never read).
    constexpr int kPatchRadius = 1, kSearchRadius = 7;
    constexpr int kBorder = kPatchRadius;
    const int64_t pw = int64_t(dst_width) + 2 * kBorder;
    const int64_t ph = int64_t(dst_height) + 2 * kBorder;
    if (pw > INT32_MAX || ph > INT32_MAX || int64_t(src_width) * 4 > INT32_MAX) {
        std::fprintf(stderr, "denoise: image too large\n");
        return false;
    }
    const std::unique_ptr<int32_t[]> columns(new (std::nothrow) int32_t[size_t(dst_width)]);
    if (!columns) {
        std::fprintf(stderr, "denoise: not enough memory\n");
        return false;
    }
    // Column x * src_width / dst_width, stepped without a division per pixel.
    const int step = src_width / dst_width, rest = src_width % dst_width;
    for (int x = 0, sx = 0, part = 0; x < dst_width; ++x) {
        columns[size_t(x)] = 4 * sx;
        sx += step;
        part += rest;
        if (part >= dst_width) part -= dst_width, ++sx;
    }
    const Picture picture{src, src_row_bytes, src_height, dst_width, dst_height, kBorder, columns.get()};

    const std::clock_t start = std::clock();
    const float sigma = 10.0f * amount;
    Job<Picture> job{};
    // Never empty: the region is the picture.
    (void)make_job(job, kPatchRadius, kSearchRadius, h, sigma, sigma, sigma, picture, int(pw), int(ph),
                   kBorder);
    const bool done =
        run_job(job, ColourBytes{dst, dst_row_bytes, kBorder, kBorder}, callback, context, threads);
    foundation::diagnostic("time: %f", double(std::clock() - start) / 1000000.0);
    return done;
}
