#include "kernels/regions/average_areas.h"

#include "platform/graphics/ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <numeric>
#include <vector>

namespace {

struct AreaSum {
    uint64_t red = 0, green = 0, blue = 0, count = 0;
};

uint32_t pixel_at(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Union-find over indices whose parent is never above the index itself: every union links the
// larger root under the smaller, so a root is its area's first index.
uint32_t find_root(uint32_t* parent, uint32_t i) {
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

void unite(uint32_t* parent, uint32_t a, uint32_t b) {
    a = find_root(parent, a);
    b = find_root(parent, b);
    if (a < b)
        parent[b] = a;
    else if (b < a)
        parent[a] = b;
}

// A band's rows as they were before their labels took their place: the first (to compare across
// the seam above) and the last (across the seam below).
struct BandEdges {
    std::vector<uint8_t> first, last;
};

// Labels the areas of rows y0..y1-1 of pixels as if no other row existed, in place: each pixel
// becomes its area's number within the band, the areas numbered in the scan order of their first
// pixels; sums gets one entry per area, edges the band's first and last rows.
bool label_band(uint8_t* pixels, const uint8_t* src, const uint8_t* colour_map, int width, int y0, int y1,
                std::vector<AreaSum>& sums, BandEdges& edges) {
    const size_t w = size_t(width), row_bytes = w * 4;
    edges.last.resize(row_bytes);
    std::vector<uint8_t> above(row_bytes), here(row_bytes);
    // The band's pixels hold parent indices, counted from the band's first pixel, until numbered.
    const auto parent = [&](size_t i) { return pixels + (size_t(y0) * w + i) * 4; };
    const auto get = [&](size_t i) { return pixel_at(parent(i)); };
    const auto set = [&](size_t i, uint32_t v) { std::memcpy(parent(i), &v, 4); };
    const auto root_of = [&](uint32_t i) {
        for (uint32_t p = get(i); p != i; p = get(i)) {
            const uint32_t gp = get(p);
            set(i, gp);
            i = gp;
        }
        return i;
    };
    for (int y = y0; y < y1; ++y) {
        if (graphics::workCancelled()) return false;
        uint8_t* row = pixels + size_t(y) * row_bytes;
        if (colour_map) {
            for (size_t i = 0; i < row_bytes; i += 4) {
                here[i] = 0;
                here[i + 1] = colour_map[row[i + 1]];
                here[i + 2] = colour_map[row[i + 2]];
                here[i + 3] = colour_map[row[i + 3]];
            }
        } else {
            std::memcpy(here.data(), row, row_bytes);
        }
        if (y == y0) edges.first = here;
        const uint32_t base = uint32_t(size_t(y - y0) * w);
        size_t x = 0;
        while (x < w) {
            const uint32_t v = pixel_at(here.data() + 4 * x), root = base + uint32_t(x);
            // Above a run, only the first of each stretch of equal pixels needs joining.
            bool joined = false;
            for (; x < w && pixel_at(here.data() + 4 * x) == v; ++x) {
                std::memcpy(row + 4 * x, &root, 4);
                if (y > y0) {
                    const bool same = pixel_at(above.data() + 4 * x) == v;
                    if (same && !joined) {
                        const uint32_t a = root_of(root), b = root_of(base + uint32_t(x) - uint32_t(w));
                        if (a < b)
                            set(b, a);
                        else if (b < a)
                            set(a, b);
                    }
                    joined = same;
                }
            }
        }
        above.swap(here);
    }
    edges.last.swap(above);
    // In scan order every parent is already numbered, with its root's number. A run of one area's
    // pixels is summed before its area's totals are touched.
    const size_t n = size_t(y1 - y0) * w;
    const uint8_t* s = src + size_t(y0) * row_bytes;
    AreaSum run;
    uint32_t area = 0;
    const auto add_run = [&] {
        if (run.count == 0) return;
        AreaSum& sum = sums[area];
        sum.red += run.red;
        sum.green += run.green;
        sum.blue += run.blue;
        sum.count += run.count;
        run = AreaSum();
    };
    for (size_t i = 0; i < n; ++i, s += 4) {
        const uint32_t p = get(i);
        uint32_t id;
        if (p == i) {
            id = uint32_t(sums.size());
            sums.emplace_back();
        } else {
            id = get(p);
        }
        set(i, id);
        if (id != area) {
            add_run();
            area = id;
        }
        run.red += s[1];
        run.green += s[2];
        run.blue += s[3];
        ++run.count;
    }
    add_run();
    return true;
}

} // namespace

bool average_areas(const uint8_t* src, uint8_t* dst, int width, int height, int band_rows,
                   const uint8_t* colour_map) {
    if (!src || !dst || width <= 0 || height <= 0) return false;
    const size_t w = size_t(width), pixels = w * size_t(height);
    if (pixels > UINT32_MAX) {
        std::fprintf(stderr, "average_areas: %dx%d pixels are too many to label\n", width, height);
        return false;
    }
    if (band_rows <= 0) {
        const int threads = int(std::max(1u, graphics::parallelThreads()));
        band_rows = (height + threads - 1) / threads;
    }
    const int bands = (height + band_rows - 1) / band_rows;
    try {
        std::vector<std::vector<AreaSum>> sums(static_cast<size_t>(bands));
        std::vector<BandEdges> edges(static_cast<size_t>(bands));
        std::atomic<bool> whole{true};
        graphics::parallelFor(bands, 1, [&](int b0, int b1) {
            for (int b = b0; b < b1 && whole; ++b) {
                const int y0 = b * band_rows, y1 = std::min(height, y0 + band_rows);
                if (!label_band(dst, src, colour_map, width, y0, y1, sums[size_t(b)], edges[size_t(b)]))
                    whole = false;
            }
        });
        if (!whole) return false;

        // Areas numbered across the whole picture, band after band.
        std::vector<uint32_t> first(size_t(bands) + 1, 0);
        for (int b = 0; b < bands; ++b)
            first[size_t(b) + 1] = first[size_t(b)] + uint32_t(sums[size_t(b)].size());
        const uint32_t areas = first[size_t(bands)];
        std::vector<uint32_t> parent(areas);
        std::iota(parent.begin(), parent.end(), 0u);

        // Join the areas that meet across each seam.
        const size_t row_bytes = w * 4;
        for (int b = 1; b < bands; ++b) {
            const uint8_t* row = edges[size_t(b)].first.data();
            const uint8_t* up = edges[size_t(b) - 1].last.data();
            const uint8_t* below = dst + size_t(b) * size_t(band_rows) * row_bytes;
            const uint8_t* above = below - row_bytes;
            bool joined = false;
            for (size_t x = 0; x < w; ++x) {
                const uint32_t v = pixel_at(row + 4 * x);
                const bool same = pixel_at(up + 4 * x) == v;
                // A stretch of equal pairs belongs to one area on each side.
                if (same && !(joined && pixel_at(row + 4 * x - 4) == v))
                    unite(parent.data(), first[size_t(b) - 1] + pixel_at(above + 4 * x),
                          first[size_t(b)] + pixel_at(below + 4 * x));
                joined = same;
            }
        }

        // Each area's totals gathered in its root, then every area's colour from its root's.
        std::vector<AreaSum> total(areas);
        for (int b = 0; b < bands; ++b) {
            std::copy(sums[size_t(b)].begin(), sums[size_t(b)].end(), total.begin() + first[size_t(b)]);
            std::vector<AreaSum>().swap(sums[size_t(b)]);
        }
        for (uint32_t a = 0; a < areas; ++a) {
            const uint32_t r = find_root(parent.data(), a);
            if (r == a) continue;
            total[r].red += total[a].red;
            total[r].green += total[a].green;
            total[r].blue += total[a].blue;
            total[r].count += total[a].count;
        }
        std::vector<uint32_t> colour(areas);
        for (uint32_t a = 0; a < areas; ++a) {
            const uint32_t r = parent[a];
            if (r != a) {
                colour[a] = colour[r];
                continue;
            }
            const AreaSum& t = total[a];
            colour[a] = 2u | uint32_t(t.red / t.count) << 8 | uint32_t(t.green / t.count) << 16 |
                        uint32_t(t.blue / t.count) << 24;
        }
        graphics::parallelFor(bands, 1, [&](int b0, int b1) {
            for (int b = b0; b < b1; ++b) {
                const size_t y0 = size_t(b) * size_t(band_rows),
                             y1 = std::min(size_t(height), y0 + size_t(band_rows));
                const uint32_t base = first[size_t(b)];
                for (uint8_t* p = dst + y0 * row_bytes; p < dst + y1 * row_bytes; p += 4)
                    std::memcpy(p, &colour[base + pixel_at(p)], 4);
            }
        });
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "average_areas: out of memory for the labels of %dx%d pixels\n", width, height);
        return false;
    }
    return true;
}
