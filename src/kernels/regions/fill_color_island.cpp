/*
 * Grows an island label out from a disc seeded at (x, y) and a background label in from the
 * picture's frame, keeping the labels in a file-wide table that later calls of the same size build
 * on, then overwrites the picture with a mask of the island. Each round, every cell that was free
 * when the call began may take the label of an already labelled neighbour whose strength, weakened
 * by how far apart their colours are, beats its own. Two cell buffers swap each round so a round
 * reads only the previous round's values. Rounds stop when nothing changes or after width + height
 * rounds. RGBtoHSV is a separate colour conversion.
 */
#include "kernels/regions/fill_color_island.h"
#include "platform/foundation/Diagnostics.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

namespace {

constexpr uint32_t kFree = 0;
constexpr uint32_t kBackground = 1;
constexpr uint32_t kIsland = 2;
constexpr int kIslandRadius = 10;
constexpr float kLargestDistance = 441.67294f; // sqrt(3) * 255

// strength stays within 0..1: cells start at 0 or 1, and a taken strength is a neighbour's times a
// factor between 0 and 1.
struct Cell {
    float strength;
    uint32_t label;
};

// The segmentation kept from one call to the next, with the size it was made for.
struct IslandTable {
    int width = 0;
    int height = 0;
    std::vector<Cell> cells;
};

// Shared by every call, so discs stamped by earlier calls of the same size remain and grow with
// the new one.
IslandTable g_table;

void reset_table(int width, int height) {
    g_table.width = width;
    g_table.height = height;
    g_table.cells.resize(size_t(width) * size_t(height));
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            // The first 11 rows and columns and the last 10 start as background at full strength;
            // for a width of 21 or less, every column is frame.
            const bool border = col < 11 || col >= width - 10 || row < 11 || row >= height - 10;
            g_table.cells[size_t(row) * size_t(width) + size_t(col)] =
                border ? Cell{1.0f, kBackground} : Cell{0.0f, kFree};
        }
    }
}

void stamp_island(int x, int y) {
    const int64_t r = kIslandRadius;
    // Clipped to the picture with 64-bit arithmetic so x ± 10 cannot overflow; a seed more than 10
    // pixels outside the picture gives an empty range and stamps nothing.
    const int64_t row0 = std::max<int64_t>(int64_t(y) - r, 0);
    const int64_t row1 = std::min<int64_t>(int64_t(y) + r, g_table.height - 1);
    const int64_t col0 = std::max<int64_t>(int64_t(x) - r, 0);
    const int64_t col1 = std::min<int64_t>(int64_t(x) + r, g_table.width - 1);
    for (int64_t row = row0; row <= row1; ++row) {
        for (int64_t col = col0; col <= col1; ++col) {
            const int64_t dx = col - x, dy = row - y;
            // Offsets (6, 8) reach 36 + 64 = 100 and are in the disc; (8, 8) gives 128 and is not.
            if (dx * dx + dy * dy <= r * r)
                g_table.cells[size_t(row) * size_t(g_table.width) + size_t(col)] = {1.0f, kIsland};
        }
    }
}

} // namespace

void fill_color_island(uint8_t* data, int width, int height, int row_bytes, int x, int y) {
    // The four trailing floats are unnamed in the callee and never read.
    _fill_color_island(data, width, height, row_bytes, x, y, 0, 0, 0, 0);
}

void _fill_color_island(uint8_t* data, int width, int height, int row_bytes, int x, int y, float, float,
                        float, float) {
    // Bad arguments leave both the picture and the table untouched.
    if (!data || width <= 0 || height <= 0 || int64_t(row_bytes) < int64_t(width) * 4) return;
    const size_t w = size_t(width);
    const size_t count = w * size_t(height);
    // Cells are listed by 32-bit index.
    if (count > UINT32_MAX) {
        std::fprintf(stderr, "fill_color_island: image too large: %dx%d\n", width, height);
        return;
    }
    foundation::diagnostic("%f %f", double(x), double(y));

    std::vector<Cell> next;
    std::vector<uint32_t> active, next_active;
    std::vector<int64_t> queued; // the last round that listed each cell
    std::vector<bool> relaxable; // free when the call began
    try {
        // A table kept for another size would be indexed out of bounds: start afresh.
        if (g_table.width != width || g_table.height != height || g_table.cells.size() != count)
            reset_table(width, height);
        // Each list holds a cell at most once per round, so reserving count lets the later
        // push_back calls never reallocate or throw.
        next.reserve(count);
        queued.assign(count, -1);
        // Only cells free at the start of this call may change, so labels stamped or grown in
        // earlier calls stay fixed.
        relaxable.assign(count, false);
        active.reserve(count);
        next_active.reserve(count);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "fill_color_island: out of memory for %dx%d\n", width, height);
        // Dropping the table makes the next call rebuild it, losing earlier islands.
        g_table = IslandTable{};
        return;
    }
    stamp_island(x, y);
    foundation::diagnostic("image: %dx%d", width, height);
    foundation::diagnostic("pixels: %lld", static_cast<long long>(count));

    std::vector<Cell>& cur = g_table.cells;
    // A full copy makes cells that are never active agree in both buffers.
    next = cur;
    for (size_t i = 0; i < count; ++i)
        if (cur[i].label == kFree) {
            active.push_back(uint32_t(i));
            relaxable[i] = true;
        }

    const int64_t limit = int64_t(width) + height;
    int64_t rounds = 0;
    while (rounds < limit) {
        next_active.clear();
        int changes = 0;
        for (const uint32_t p : active) {
            // With w = 100, index 250 is column 50, row 2.
            const int px = int(p % w), py = int(p / w);
            const uint8_t* cp = data + size_t(py) * size_t(row_bytes) + size_t(px) * 4;
            next[p] = cur[p];
            bool changed = false;
            for (int qy = std::max(py - 1, 0); qy <= std::min(py + 1, height - 1); ++qy) {
                for (int qx = std::max(px - 1, 0); qx <= std::min(px + 1, width - 1); ++qx) {
                    const size_t q = size_t(qy) * w + size_t(qx);
                    if (q == p || cur[q].label == kFree) continue;
                    const uint8_t* cq = data + size_t(qy) * size_t(row_bytes) + size_t(qx) * 4;
                    // Bytes 1 to 3 are compared; byte 0 is ignored.
                    const int db = cp[3] - cq[3], dg = cp[2] - cq[2], dr = cp[1] - cq[1];
                    const float d = sqrtf(float(db * db + dg * dg + dr * dr));
                    // Identical colours pass the neighbour's strength on whole; a difference of
                    // (30, 40, 0) gives d = 50 and a force of about 0.887 from strength 1.
                    const float force = (d / -kLargestDistance + 1.0f) * cur[q].strength;
                    // Judged against the strength the round started with: the last
                    // neighbour that beats it wins.
                    if (force > cur[p].strength) {
                        next[p] = {force, cur[q].label};
                        changed = true;
                    }
                }
            }
            if (!changed) continue;
            ++changes;
            // A changed cell can now beat its free neighbours: they are judged again next round,
            // so the labels spread over the whole island in one call rather than one ring.
            for (int qy = std::max(py - 1, 0); qy <= std::min(py + 1, height - 1); ++qy) {
                for (int qx = std::max(px - 1, 0); qx <= std::min(px + 1, width - 1); ++qx) {
                    const size_t q = size_t(qy) * w + size_t(qx);
                    // A changed cell is relaxable, so it lists itself too; queued keeps a cell
                    // that borders several changed cells from being listed twice in one round.
                    if (relaxable[q] && queued[q] != rounds) {
                        queued[q] = rounds;
                        next_active.push_back(uint32_t(q));
                    }
                }
            }
        }
        if (next_active.empty()) break;
        foundation::diagnostic("%d", changes);
        ++rounds;
        std::swap(cur, next);
        std::swap(active, next_active);
    }
    // Cells outside this round's active list agree in both buffers, so cur holds the result.
    foundation::diagnostic("iterations: %lld/%lld", static_cast<long long>(rounds),
                           static_cast<long long>(limit));

    for (int row = 0; row < height; ++row) {
        uint8_t* out = data + size_t(row) * size_t(row_bytes);
        for (size_t col = 0; col < w; ++col) {
            // Every byte, alpha included, becomes 255 for island and 0 otherwise, replacing the
            // input colours.
            const uint8_t mask = cur[size_t(row) * w + col].label == kIsland ? 255 : 0;
            std::fill(out + col * 4, out + col * 4 + 4, mask);
        }
    }
}

// h comes out in [0, 1); pure green (0, 1, 0) gives dr = db = 2/3, so hue = 1/3 + 0 = 1/3.
void RGBtoHSV(float r, float g, float b, float* h, float* s, float* v) {
    const float max = std::max({r, g, b});
    const float delta = max - std::min({r, g, b});
    *v = max;
    // Greys, black included, have no hue and would otherwise divide by a zero delta.
    if (std::fabs(delta) <= FLT_MIN) {
        *h = 0;
        *s = 0;
        return;
    }
    *s = delta / max;
    const float dr = ((max - r) / 6.0f + delta / 2.0f) / delta;
    const float dg = ((max - g) / 6.0f + delta / 2.0f) / delta;
    const float db = ((max - b) / 6.0f + delta / 2.0f) / delta;
    float hue = 0;
    if (max == r)
        hue = db - dg;
    else if (max == g)
        hue = 0.33333334f + dr - db;
    else if (max == b)
        hue = 0.6666667f + dg - dr;
    // For (1, 0, 0.5), db - dg = 0.583 - 0.667 = -0.083, which wraps to 0.917.
    if (hue < 0) hue += 1;
    if (hue > 1) hue -= 1;
    *h = hue;
}
