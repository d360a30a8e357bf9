// One run of an effect: the whole-image paths and the per-pixel loop over the working image.
#include "engine/PostProcess.h"

#include "platform/foundation/MainQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Thread.h"
#include "platform/graphics/ParallelRows.h"
#include "platform/graphics/WideVectors.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <utility>

namespace {

const char* const kEndProcess = "EndProcess";
const char* const kProcessCancelled = "ProcessCancelled";
const char* const kProcessFailed = "ProcessFailed";
const char* const kProgressChanged = "progressChanged";

// Rows of one work item: enough items to share out among threads even in a preview, few enough
// that handing them out costs nothing, and full-size progress still moves every few rows.
constexpr int32_t kBandsWanted = 64;
constexpr int32_t kMaxBandRows = 16;

void postHere(const char* name) {
    foundation::NotificationCenter::defaultCenter().postNotificationName(name);
}

// The byte of each channel in v: 0 below 0 and for NaN, 255 above 1, else trunc(v x 255) in single
// precision. Written with selects, which stay selects in vectors; as a plain loop the clamping
// stays branches and nothing is vectorised.
// Always inlined, so that each clone of its callers has it in its own instructions.
template <class Floats, class Ints>
[[gnu::always_inline]] inline void channel_bytes(const Floats& v, Ints& bytes) {
    const Floats zero = {}, one = zero + 1.0f;
    const Floats low = zero < v ? v : zero; // NaN fails the test
    const Floats clamped = low < one ? low : one;
    bytes = __builtin_convertvector(clamped * 255.0f, Ints);
}

} // namespace

void PostProcess::post_on_main_thread(const char* name, foundation::Value userInfo) {
    if (m_run_id != 0) {
        if (userInfo.isNull()) userInfo = foundation::Dictionary{};
        userInfo.getDictionary()->emplace("RunID", m_run_id);
    }
    if (foundation::MainQueue::isMainThread()) {
        foundation::NotificationCenter::defaultCenter().postNotificationName(name, self_reference(),
                                                                             std::move(userInfo));
        return;
    }
    foundation::Dictionary info{{"name", name}, {"object", self_reference()}};
    if (!userInfo.isNull()) info.emplace("userInfo", std::move(userInfo));
    foundation::MainQueue::async([info = std::move(info)] { _postNotificationName(info); });
}

void PostProcess::call_progress_callback() {
    if (m_silent_mode) return;
    foundation::Value userInfo;
    if (m_run_id != 0) userInfo = foundation::Dictionary{{"RunID", m_run_id}};
    if (foundation::MainQueue::isMainThread()) {
        foundation::NotificationCenter::defaultCenter().postNotificationName(kProgressChanged, int64_t(0),
                                                                             std::move(userInfo));
        return;
    }
    foundation::Dictionary info{{"name", kProgressChanged}, {"object", get_complete_precent()}};
    if (!userInfo.isNull()) info.emplace("userInfo", std::move(userInfo));
    foundation::MainQueue::async([info = std::move(info)] { _postNotificationName(info); });
}

graphics::ImagePtr PostProcess::process(const foundation::Value& object) {
    std::lock_guard guard(m_pp_lock);
    m_run_id = object.getInt64().value_or(0);
    const foundation::Thread& thread = foundation::Thread::current();
    // A run cancelled before it got here must not touch the working image: the next run may
    // already own it.
    if (thread.isCancelled()) {
        m_img.reset();
        postHere(kProcessCancelled);
        return nullptr;
    }
    try {
        if (has_custom_process_function() || has_ci_process_function()) return process_whole_image(thread);
        process_pixels(thread);
    } catch (const std::bad_alloc&) {
        // Memory ran out where the paths below cannot tell: making the working image or
        // reporting the end. Nothing the run made was installed.
        m_img.reset();
        post_on_main_thread(kProcessFailed);
    }
    return nullptr;
}

graphics::ImagePtr PostProcess::process_whole_image(const foundation::Thread& thread) {
    if (!m_img) m_img = resultImageFromCurrentDataType(0);
    if (!m_img) {
        post_on_main_thread(kProcessFailed);
        return nullptr;
    }
    graphics::ImagePtr result;
    try {
        result = has_ci_process_function() ? ci_process_function() : custom_process_function();
    } catch (const std::bad_alloc&) {
        // Whatever the look made was freed on the way out; no result is no picture.
    }
    if (thread.isCancelled())
        postHere(kProcessCancelled);
    else if (!result)
        post_on_main_thread(kProcessFailed);
    else
        post_on_main_thread(
            kEndProcess, foundation::Dictionary{{"ResultImage", foundation::Value::object(result, "Image")}});
    m_img.reset();
    return result;
}

void PostProcess::process_pixels(const foundation::Thread& thread) {
    pre_init();
    // The working image holds the source from here on. A batch photo's decoded picture has no
    // other owner: freed now, its memory serves the output instead of growing the process.
    m_img.reset();
    // Building the working image stops at a cancel and leaves none.
    if (thread.isCancelled()) {
        post_clean();
        postHere(kProcessCancelled);
        return;
    }
    if (!gp_data || (m_preview_mode && !p_preview_buf)) {
        post_clean();
        post_on_main_thread(kProcessFailed);
        return;
    }
    m_precent.store(0, std::memory_order_relaxed);
    m_prev_precent = -1;
    m_preparation_failed = false;
    // A thumbnail reads the working image averaged over its step, as a reduced copy of the picture
    // would hold it: sampled, a large photo's fine detail would show as stripes. The run's own
    // hooks read it through gp_data like any working image.
    struct SourceSwap {
        uint8_t* kept = nullptr;
        explicit SourceSwap(uint8_t* averaged) {
            if (averaged && averaged != gp_data) gp_sharp_data = kept = std::exchange(gp_data, averaged);
        }
        void restore() {
            if (kept) gp_data = std::exchange(kept, nullptr);
            gp_sharp_data = nullptr;
        }
        ~SourceSwap() { restore(); }
    } source(m_preview_mode && m_small_preview ? preview_source_data(step_x) : nullptr);
    // An averaging cut short by a cancel is no source to run on.
    if (thread.isCancelled()) {
        source.restore();
        m_preview_mode = false;
        post_clean();
        postHere(kProcessCancelled);
        return;
    }
    try {
        prepare_for_process();
    } catch (const std::bad_alloc&) {
        m_preparation_failed = true;
    }
    // A preparation cut short by a cancel is a cancelled run, not a failed one.
    if (m_preparation_failed && !thread.isCancelled()) {
        process_ended();
        m_preview_mode = false;
        post_clean();
        post_on_main_thread(kProcessFailed);
        return;
    }
    call_progress_callback();

    const uint64_t workload = passes() * (uint64_t(g_height) + uint64_t(g_width) * uint64_t(g_width));
    const float denominator = float(workload);
    uint8_t* output = nullptr;
    const size_t outputBytes = size_t(g_width) * size_t(g_height) * 4;
    if (!m_preview_mode) {
        output = take_output_buffer(outputBytes);
        if (!output) {
            process_ended();
            m_preview_mode = false;
            m_precent.store(0, std::memory_order_relaxed);
            post_clean();
            post_on_main_thread(kProcessFailed);
            return;
        }
    }

    // Out of memory in a pass (its own buffers, or a hook's) leaves an output not to be used.
    bool failed = false;
    try {
        for (int32_t pass = 0; uint64_t(pass) < passes(); ++pass) {
            if (thread.isCancelled()) break;
            before_pass(pass);
            run_pass(thread, pass, output, denominator);
        }
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    process_ended();
    source.restore();

    bool installed = false;
    if (!failed && !thread.isCancelled() && !m_preview_mode) {
        installed = updateContextForData(output);
        failed = !installed;
        if (installed) {
            m_precent.store(100, std::memory_order_relaxed);
            call_progress_callback();
        }
    }
    m_preview_mode = false;
    m_precent.store(0, std::memory_order_relaxed);

    // A cancel that comes after the output was installed is too late: the run reports its result.
    if (failed) {
        std::free(output);
        post_on_main_thread(kProcessFailed);
    } else if (thread.isCancelled() && !installed) {
        if (output) keep_spare(output, outputBytes);
        postHere(kProcessCancelled);
    } else {
        post_on_main_thread(kEndProcess);
    }
    post_clean();
}

// A pass visits bands of rows in order, each row left to right, so that reads and writes run along
// memory: to several threads when the effect's pixels are independent. The working image is only
// read here; the output (or preview buffer) is only written, so every pass sees the untouched
// source. Progress is what a column-by-column visit reports, in the same sequence: once the bands
// up to a row are done, the run's own thread posts what that visit reports up to the column that
// stands for the same share of the pass.
void PostProcess::run_pass(const foundation::Thread& thread, int32_t pass, uint8_t* output,
                           float denominator) {
    ChannelLevels levelTable;
    const ChannelLevels* const levels = channel_levels(levelTable) ? &levelTable : nullptr;
    const int32_t rows = (g_height + step_y - 1) / step_y;
    const int32_t bandRows = std::clamp(rows / kBandsWanted, 1, kMaxBandRows);
    const int32_t bands = (rows + bandRows - 1) / bandRows;
    const std::unique_ptr<std::atomic<bool>[]> done(new std::atomic<bool>[size_t(bands)]());
    std::atomic<int32_t> next{0};
    int32_t reportedBands = 0;
    int32_t reportedX = 0;
    const auto reportUpTo = [&](int32_t x) {
        if (!m_preview_mode && x > reportedX) report_columns(pass, reportedX, x, denominator);
        reportedX = std::max(reportedX, x);
    };
    const std::thread::id runThread = std::this_thread::get_id();
    const auto report = [&] {
        const int32_t before = reportedBands;
        while (reportedBands < bands && done[size_t(reportedBands)].load(std::memory_order_acquire))
            ++reportedBands;
        if (reportedBands == before) return;
        const int64_t rowsDone = std::min<int64_t>(int64_t(reportedBands) * bandRows, rows);
        reportUpTo(int32_t(int64_t(g_width) * rowsDone / rows));
    };
    const auto work = [&](int, int) {
        const bool reporter = std::this_thread::get_id() == runThread;
        for (int32_t b; (b = next.fetch_add(1, std::memory_order_relaxed)) < bands;) {
            const int32_t first = b * bandRows;
            if (!run_rows(thread, pass, output, levels, first, std::min(first + bandRows, rows))) return;
            done[size_t(b)].store(true, std::memory_order_release);
            if (reporter) report();
        }
    };
    const int32_t threads =
        pixels_are_independent() ? std::min(bands, int32_t(graphics::parallelThreads())) : 1;
    graphics::parallelFor(threads, 1, work);
    if (!thread.isCancelled()) {
        report();
        reportUpTo(g_width);
    }
    after_pass(pass);
}

// Visited rows first .. end - 1 of the pass (row i is y = i x step_y), through the levels where the
// effect gave them. False when the run was cancelled.
bool PostProcess::run_rows(const foundation::Thread& thread, int32_t pass, uint8_t* output,
                           const ChannelLevels* levels, int32_t first, int32_t end) {
    const size_t bpp = size_t(g_bpp_dv);
    for (int32_t row = first; row < end; ++row) {
        const int32_t y = row * step_y;
        uint8_t* dst = m_preview_mode ? p_preview_buf + size_t(row) * size_t(preview_w) * bpp
                                      : output + size_t(y) * size_t(g_width) * bpp;
        if (!(levels ? write_level_row(thread, y, dst, *levels) : process_row(thread, y, pass, dst)))
            return false;
    }
    return true;
}

// process_row's bytes for an effect that gave its levels, without a float per channel or a branch
// per pixel: the alpha byte copied, the colour looked up and kept where that byte is not 0.
bool PostProcess::write_level_row(const foundation::Thread& thread, int32_t y, uint8_t* dst,
                                  const ChannelLevels& levels) {
    static_assert(std::endian::native == std::endian::little, "pixels are stored as little-endian words");
    const uint8_t* src = gp_data + size_t(y) * size_t(g_width) * 4;
    const size_t stride = size_t(step_x) * 4;
    const int32_t n = (g_width + step_x - 1) / step_x;
    for (int32_t first = 0; first < n; first += kRowChunk) {
        const int32_t end = std::min(n, first + kRowChunk);
        for (int32_t i = first; i < end; ++i) {
            uint32_t s;
            std::memcpy(&s, src + size_t(i) * stride, 4);
            const uint32_t alpha = s & 0xffu;
            const uint32_t keep = 0u - uint32_t(alpha != 0);
            const uint32_t colour = levels.word[0][(s >> 8) & 0xffu] | levels.word[1][(s >> 16) & 0xffu] |
                                    levels.word[2][s >> 24];
            const uint32_t word = alpha | (colour & keep);
            std::memcpy(dst + size_t(i) * 4, &word, 4);
        }
        if (thread.isCancelled()) return false;
    }
    return true;
}

bool PostProcess::process_row(const foundation::Thread& thread, int32_t y, int32_t pass, uint8_t* dst) {
    return write_row(thread, y, pass, dst,
                     [this](int32_t x, int32_t y, int32_t pass) { return process_pixel_x(x, y, pass); });
}

// Sixteen pixels at a time in compiler vector types, built for the processor's widest registers.
OPALENE_WIDE_VECTORS void PostProcess::store_pixels(float* r, float* g, float* b, int32_t n,
                                                    const uint8_t* alpha, size_t alpha_stride, uint8_t* dst) {
    constexpr int lanes = 16;
    typedef float floatv __attribute__((vector_size(4 * lanes)));
    typedef int32_t intv __attribute__((vector_size(4 * lanes)));
    typedef uint32_t wordv __attribute__((vector_size(4 * lanes)));
    static_assert(kRowChunk % lanes == 0);
    static_assert(std::endian::native == std::endian::little, "pixels are stored as little-endian words");
    const int32_t padded = (n + lanes - 1) / lanes * lanes;
    uint32_t words[kRowChunk];
    if (alpha_stride == 4) {
        // Next to each other: whole words, masked, which the compiler vectorises.
        for (int32_t i = 0; i < n; ++i) {
            uint32_t word;
            std::memcpy(&word, alpha + size_t(i) * 4, 4);
            words[i] = word & 0xffu;
        }
    } else {
        for (int32_t i = 0; i < n; ++i)
            words[i] = alpha[size_t(i) * alpha_stride];
    }
    // A whole chunk has no tail; filling nothing would still cost a library call per channel.
    if (padded != n) {
        std::fill(words + n, words + padded, 0u);
        std::fill(r + n, r + padded, 0.0f);
        std::fill(g + n, g + padded, 0.0f);
        std::fill(b + n, b + padded, 0.0f);
    }
    for (int32_t i = 0; i < padded; i += lanes) {
        wordv pixel;
        std::memcpy(&pixel, words + i, sizeof pixel);
        const wordv none = {};
        const wordv keep = pixel != none ? ~none : none;
        const float* const channels[3] = {r + i, g + i, b + i};
        for (int c = 0; c < 3; ++c) {
            floatv v;
            std::memcpy(&v, channels[c], sizeof v);
            intv level;
            channel_bytes(v, level);
            const wordv byte = __builtin_convertvector(level, wordv);
            pixel |= (byte & keep) << (8 * (c + 1));
        }
        // Whole vectors go straight out; only the tail of a short chunk goes through words.
        if (i + lanes <= n)
            std::memcpy(dst + size_t(i) * 4, &pixel, sizeof pixel);
        else
            std::memcpy(words + i, &pixel, sizeof pixel);
    }
    const int32_t whole = n / lanes * lanes;
    if (whole != n) std::memcpy(dst + size_t(whole) * 4, words + whole, size_t(n - whole) * 4);
}

// Four pixels at a time: their sixteen lanes are made bytes together, which then lie in the order
// of the pixels' own bytes, and byte 0 of each is put back from the source. Nothing passes through
// memory between the two steps, so no load waits for narrower stores just made.
OPALENE_WIDE_VECTORS void PostProcess::store_colours(const ChannelQuad* colours, int32_t n,
                                                     const uint8_t* alpha, size_t alpha_stride,
                                                     uint8_t* dst) {
    typedef float floatv __attribute__((vector_size(64)));
    typedef int32_t intv __attribute__((vector_size(64)));
    typedef uint8_t bytev __attribute__((vector_size(16)));
    typedef uint32_t wordv __attribute__((vector_size(16)));
    static_assert(std::endian::native == std::endian::little, "pixels are stored as little-endian words");
    constexpr uint32_t kColour = 0xffffff00u;
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        floatv v;
        std::memcpy(&v, colours + i, sizeof v);
        intv level;
        channel_bytes(v, level);
        const bytev bytes = __builtin_convertvector(level, bytev);
        wordv colour;
        std::memcpy(&colour, &bytes, sizeof colour);
        wordv a;
        if (alpha_stride == 4) {
            std::memcpy(&a, alpha + size_t(i) * 4, sizeof a);
            a &= 0xffu;
        } else {
            for (int k = 0; k < 4; ++k)
                a[k] = alpha[size_t(i + k) * alpha_stride];
        }
        const wordv none = {};
        const wordv keep = a != none ? ~none : none;
        const wordv pixel = a | (colour & keep & kColour);
        std::memcpy(dst + size_t(i) * 4, &pixel, sizeof pixel);
    }
    // A short chunk's last pixels, one at a time: nothing past them is read or written.
    for (; i < n; ++i) {
        typedef int32_t int4 __attribute__((vector_size(16)));
        int4 b;
        channel_bytes(colours[i], b);
        const uint32_t a = alpha[size_t(i) * alpha_stride];
        const uint32_t colour = uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        const uint32_t pixel = a | (a != 0 ? colour : 0u);
        std::memcpy(dst + size_t(i) * 4, &pixel, 4);
    }
}

// What a full-size pass visiting column by column reports at the pixels (x, y) of columns x0 .. x1
// with x % 10 == 0 and y % 100 == 0, in its order.
void PostProcess::report_columns(int32_t pass, int32_t x0, int32_t x1, float denominator) {
    const int64_t width = g_width;
    const int64_t passFactor = int64_t(pass) + 1;
    for (int32_t x = (x0 + 9) / 10 * 10; x < x1; x += 10)
        for (int32_t y = 0; y < g_height; y += 100) {
            const float done = float((width * x + y) * passFactor);
            const int64_t percent = int64_t(done / denominator * 100.0f);
            m_precent.store(percent, std::memory_order_relaxed);
            if (percent > m_prev_precent) {
                m_prev_precent = percent;
                call_progress_callback();
            }
        }
}
