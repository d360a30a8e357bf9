// The area-averaged working image that preview runs sample.
#include "engine/PostProcess.h"

#include "platform/graphics/ParallelRows.h"
#include "platform/graphics/PixelMemory.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

struct AveragedCopy {
    uint8_t* data = nullptr;
    size_t bytes = 0;
    int32_t step = 0;
    uint64_t generation = 0;
    // An averaging cut short by a cancel (the user chose again before a thumbnail was made): the
    // bands of rows it finished, for the step and working image it was for. The next run for them
    // goes on from there, so that choices quicker than a whole average still end with one.
    std::vector<uint8_t> bandsDone;
    int32_t partialStep = 0;
    uint64_t partialGeneration = 0;
};

// One copy for the thumbnails' step and one for the previews': the browser and the editor take
// turns with them.
AveragedCopy g_copies[2];
size_t g_next_slot = 0;
std::mutex g_copies_lock;

// The rounded mean of n bytes summed: (sum + n / 2) / n, by a multiply where that is exact. With
// m = floor(2^40 / n) + 1 the product's error stays below one step for numerators under 2^24,
// which every sum of n < 2^16 bytes is (a step up to 255).
struct BlockMean {
    uint32_t n;
    uint64_t m;
    explicit BlockMean(uint32_t count)
        : n(count), m(count < (1u << 16) ? (uint64_t(1) << 40) / count + 1 : 0) {}
    uint8_t operator()(uint32_t sum) const {
        const uint32_t x = sum + n / 2;
        return uint8_t(m ? (uint64_t(x) * m) >> 40 : x / n);
    }
};

// Rows at least this many, and several blocks tall: starting a band sums a block's rows afresh.
int32_t bandRowsFor(int32_t step) {
    return std::max(128, 4 * step);
}

// Rows y0 .. y1 - 1 of the averaged copy, `column` a scratch of w x 3 sums. False when the run was
// cancelled on the way: those rows are then incomplete.
bool averageRows(const uint8_t* src, uint8_t* dst, int32_t w, int32_t h, int32_t step, int32_t y0, int32_t y1,
                 std::vector<uint32_t>& column) {
    std::fill(column.begin(), column.end(), 0u);
    // Column sums over the block's rows, slid down a row at a time rather than summed anew.
    const auto add_row = [&](int32_t row, bool subtract) {
        const uint8_t* p = src + size_t(row) * size_t(w) * 4;
        for (int32_t x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                uint32_t& s = column[size_t(x) * 3 + size_t(c)];
                const uint32_t v = p[size_t(x) * 4 + 1 + size_t(c)];
                s = subtract ? s - v : s + v;
            }
    };
    for (int32_t j = y0; j < std::min(y0 + step, h); ++j)
        add_row(j, false);
    const int32_t whole = std::max(0, w - step + 1); // columns whose block is step wide
    for (int32_t y = y0; y < y1; ++y) {
        if (graphics::workCancelled()) return false;
        const int32_t rows = std::min(step, h - y);
        if (y > y0) {
            add_row(y - 1, true);
            if (y - 1 + step < h) add_row(y - 1 + step, false);
        }
        // A running sum along the row over the column sums of the block's rows.
        uint32_t sum[3] = {0, 0, 0};
        for (int32_t x = 0; x < std::min(step, w); ++x)
            for (int c = 0; c < 3; ++c)
                sum[c] += column[size_t(x) * 3 + size_t(c)];
        uint8_t* out = dst + size_t(y) * size_t(w) * 4;
        const uint8_t* in = src + size_t(y) * size_t(w) * 4;
        const auto put = [&](int32_t x, const BlockMean& mean) {
            out[size_t(x) * 4] = in[size_t(x) * 4];
            for (int c = 0; c < 3; ++c) {
                out[size_t(x) * 4 + 1 + size_t(c)] = mean(sum[c]);
                sum[c] -= column[size_t(x) * 3 + size_t(c)];
                if (x + step < w) sum[c] += column[size_t(x + step) * 3 + size_t(c)];
            }
        };
        const BlockMean inside(uint32_t(rows) * uint32_t(step));
        int32_t x = 0;
        for (; x < whole; ++x)
            put(x, inside);
        for (; x < w; ++x)
            put(x, BlockMean(uint32_t(rows) * uint32_t(w - x)));
    }
    return true;
}

// Averages the bands of bandRowsFor(step) rows not yet marked in `done`, marking each as it ends,
// taken in turn by whichever thread is free. False when a cancel left some undone.
bool averageBlocks(const uint8_t* src, uint8_t* dst, int32_t w, int32_t h, int32_t step,
                   std::vector<uint8_t>& done) {
    const int32_t bandRows = bandRowsFor(step);
    const int bands = int(done.size());
    std::atomic<int> next{0};
    graphics::parallelFor(std::min(bands, int(graphics::parallelThreads())), 1, [&](int, int) {
        std::vector<uint32_t> column(size_t(w) * 3);
        for (int b; (b = next.fetch_add(1, std::memory_order_relaxed)) < bands;) {
            if (done[size_t(b)]) continue;
            const int32_t y0 = b * bandRows;
            if (!averageRows(src, dst, w, h, step, y0, std::min(h, y0 + bandRows), column)) return;
            done[size_t(b)] = 1;
        }
    });
    return std::all_of(done.begin(), done.end(), [](uint8_t d) { return d != 0; });
}

} // namespace

uint8_t* PostProcess::preview_source_data(int32_t step) {
    uint8_t* const sharp = sharp_data();
    if (!sharp || step <= 1) return sharp;
    std::lock_guard guard(g_copies_lock);
    for (AveragedCopy& copy : g_copies)
        if (copy.data && copy.step == step && copy.generation == g_data_generation) return copy.data;
    const size_t bytes = size_t(g_width) * size_t(g_height) * 4;
    AveragedCopy* slot = nullptr;
    for (AveragedCopy& copy : g_copies)
        if (copy.data && copy.partialStep == step && copy.partialGeneration == g_data_generation)
            slot = &copy;
    if (!slot) {
        slot = &g_copies[g_next_slot];
        g_next_slot = (g_next_slot + 1) % std::size(g_copies);
        // A stale copy of the same size is overwritten: its pages are already mapped.
        uint8_t* data = slot->bytes == bytes ? slot->data : nullptr;
        if (!data) {
            std::free(slot->data);
            *slot = {};
            data = graphics::allocatePixels(bytes);
            if (!data) return nullptr;
        }
        // Held, matching no step, while it is averaged.
        *slot = {data, bytes, 0, 0, {}, step, g_data_generation};
        slot->bandsDone.assign(size_t((g_height + bandRowsFor(step) - 1) / bandRowsFor(step)), 0);
    }
    // Cut short, the copy keeps its pages and the bands it finished.
    if (!averageBlocks(sharp, slot->data, g_width, g_height, step, slot->bandsDone)) return nullptr;
    *slot = {slot->data, bytes, step, g_data_generation, {}, 0, 0};
    return slot->data;
}

void PostProcess::release_preview_sources(uint64_t keep_generation) {
    std::lock_guard guard(g_copies_lock);
    for (AveragedCopy& copy : g_copies) {
        if (keep_generation != 0 &&
            (copy.generation == keep_generation || copy.partialGeneration == keep_generation))
            continue;
        std::free(copy.data);
        copy = {};
    }
}

void PostProcess::retag_preview_sources(uint64_t from, uint64_t to) {
    std::lock_guard guard(g_copies_lock);
    for (AveragedCopy& copy : g_copies) {
        if (copy.data && copy.generation == from) copy.generation = to;
        if (copy.data && copy.partialGeneration == from) copy.partialGeneration = to;
    }
}
