/*
 * Draws an overlay picture stretched to a set size over the working image, either one line at a
 * time or one pixel at a time; the picture is either held decoded or read from a JPEG file row by
 * row. begin_run() must come before line_for_row(), alpha() and the per-pixel calls. It decides
 * whether overlay lines follow the image's rows or its columns, maps each image column to a
 * position along a line, and makes one Line per thread. Each thread then redraws only its own
 * Line, and only when the requested overlay line changes.
 */
#include "engine/effects/StretchedOverlay.h"

#include "engine/ImageEditable.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ParallelRows.h"
#include "platform/graphics/PixelFormat.h"
#include "platform/imageio/NamedImage.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace {

// Every run of every overlay has its own number, so that a thread never takes a line of another run.
std::atomic<uint64_t> g_runs{0};

// The byte order ImageEditable holds: R, G, B, skipped.
const graphics::PixelFormat& overlay_format() {
    static const graphics::PixelFormat format =
        *graphics::pixelFormatForBitmapInfo(graphics::kBitmapInfoBigEndianSkipLast);
    return format;
}

// The pixels imageio::JpegRows gives, as the decoded picture would hold them.
graphics::PixelFormat jpeg_format() {
    // A default format with its fourth channel marked unused, so that the decoder's fourth byte is
    // skipped.
    graphics::PixelFormat format;
    format.order[3] = graphics::Channel::X;
    return format;
}

// What ImageEditable clears its buffer to before drawing the picture over it.
constexpr uint8_t kUnder = 1;

// ImageEditable's samplers' scale.
float unit_alpha(const uint8_t* p) {
    // Multiplies by about 1/255, so byte 255 gives 1.0 and byte 128 gives about 0.502.
    return float(p[3]) * 0.003921569f;
}

} // namespace

// One thread's drawn overlay line: its own file reader and sampler scratch, the line's pixel
// bytes, and the index of the line they hold, which is -1 until a line is drawn.
struct StretchedOverlay::Line {
    std::unique_ptr<imageio::JpegRows> rows;
    graphics::ScaledImage::Scratch scratch;
    std::vector<uint8_t> bytes;
    int32_t index = -1;
};

StretchedOverlay::StretchedOverlay(const graphics::ImagePtr& picture, int32_t width, int32_t height)
    : m_scaled(picture, graphics::Rect(0, 0, width, height), width, height, overlay_format()), m_width(width),
      m_height(height) {}

// Sizes the scaler from the file's own dimensions without decoding it; the reader opened by
// of_file is kept so that the first Line reuses it instead of opening the file again.
StretchedOverlay::StretchedOverlay(std::unique_ptr<imageio::JpegRows> rows, const std::string& path,
                                   int32_t width, int32_t height)
    : m_scaled(rows->width(), rows->height(), jpeg_format(), graphics::Rect(0, 0, width, height), width,
               height, overlay_format()),
      m_width(width), m_height(height), m_path(path), m_first_rows(std::move(rows)) {}

std::unique_ptr<StretchedOverlay> StretchedOverlay::of_overlay(const std::string& name, int32_t w, int32_t h,
                                                               bool from_file) {
    // Falls back to the decoded picture when reading from a file is off or when of_file gives
    // null.
    if (from_file)
        if (std::unique_ptr<StretchedOverlay> read =
                of_file(foundation::Bundle::pathForImageResource(name), w, h,
                        [w, h](int32_t fw, int32_t fh) { return ImageEditable::overlay_size(fw, fh, w, h); }))
            return read;
    const graphics::ImagePtr picture = ImageEditable::overlay_picture(name);
    const auto [width, height] = ImageEditable::overlay_size(picture, w, h);
    return std::make_unique<StretchedOverlay>(picture, width, height);
}

std::unique_ptr<StretchedOverlay>
StretchedOverlay::of_file(const std::string& path, int32_t w, int32_t h,
                          const std::function<std::pair<int32_t, int32_t>(int32_t, int32_t)>& size) {
    // Null when the path is empty or no row reader opens, so that of_overlay uses the decoded
    // picture instead.
    std::unique_ptr<imageio::JpegRows> rows = path.empty() ? nullptr : imageio::JpegRows::open(path, true);
    if (!rows) return nullptr;
    // size turns the file's dimensions into the stretched size; of_overlay passes
    // ImageEditable::overlay_size against the run's w and h.
    const auto [width, height] = size(rows->width(), rows->height());
    // Laid across, every line would read every row of the file.
    if (ImageEditable::lays_across(w, h, width, height)) return nullptr;
    return std::unique_ptr<StretchedOverlay>(new StretchedOverlay(std::move(rows), path, width, height));
}

StretchedOverlay::~StretchedOverlay() = default;

std::unique_ptr<StretchedOverlay::Line> StretchedOverlay::make_line() {
    auto line = std::make_unique<Line>();
    line->scratch = m_scaled.scratch();
    if (!m_path.empty()) {
        // The first Line takes the reader already opened; each later Line opens its own, since a
        // reader gives its rows only in order.
        line->rows = m_first_rows ? std::move(m_first_rows) : imageio::JpegRows::open(m_path, false);
        // Gone since it was checked.
        if (!line->rows) throw std::bad_alloc();
        // Points this Line's scratch at its own reader, so drawing into this Line decodes only
        // from that reader.
        line->scratch.sourceRows = [rows = line->rows.get()](int y) { return rows->row(y); };
    }
    // When transposed, a line is an overlay column m_height pixels long; otherwise it is a row
    // m_width pixels long. Each pixel takes four bytes.
    line->bytes.resize(size_t(m_transposed ? m_height : m_width) * 4);
    return line;
}

void StretchedOverlay::begin_run(int32_t width, int32_t height) {
    // Drops the previous run's Lines and column table first, so calling begin_run without end_run
    // still starts clean.
    end_run();
    m_run_width = width;
    m_run_height = height;
    m_transposed = ImageEditable::lays_across(width, height, m_width, m_height);
    // max keeps a negative width from wrapping into a huge size; such a width leaves the table
    // empty.
    m_columns.resize(size_t(std::max(width, 0)));
    for (int32_t x = 0; x < width; ++x) {
        int32_t i = 0;
        // -1 marks an image column that falls outside the overlay; alpha() returns 0 there.
        m_columns[size_t(x)] = along(x, i) ? i : -1;
    }
    // Made here, where running out of memory can fail the run before its passes.
    for (unsigned i = 0; i < std::max(graphics::parallelThreads(), 1u); ++i)
        m_lines.push_back(make_line());
    // A fresh number makes every thread's held Line from an earlier run stale.
    m_run = ++g_runs;
}

void StretchedOverlay::end_run() {
    std::lock_guard lock(m_lines_lock);
    m_lines.clear();
    m_lines_taken = 0;
    m_run = 0;
    m_columns.clear();
}

StretchedOverlay::Line& StretchedOverlay::thread_line() {
    struct Held {
        uint64_t run = 0;
        Line* line = nullptr;
    };
    thread_local Held held;
    // held is per thread and shared by every overlay; g_runs only grows, so a match means this
    // thread already took a Line in this very run. m_lines holds unique_ptrs, so growing it never
    // moves a Line that another thread holds.
    if (held.run != m_run) {
        std::lock_guard lock(m_lines_lock);
        // More threads than prepared for: only when a pass runs on more than parallelThreads().
        if (m_lines_taken == m_lines.size()) m_lines.push_back(make_line());
        held = {m_run, m_lines[m_lines_taken++].get()};
    }
    return *held.line;
}

const uint8_t* StretchedOverlay::line_for_row(int32_t y) {
    int32_t index = 0;
    // Null when y falls outside the overlay; alpha() treats a null line as transparent.
    if (!ImageEditable::relative(y, m_run_height, m_transposed ? m_width : m_height, index)) return nullptr;
    Line& line = thread_line();
    // Consecutive rows that map to the same overlay line reuse the bytes already drawn.
    if (line.index != index) {
        // Fills with kUnder first, so bytes the scaler leaves unwritten, such as those before
        // firstColumn or firstRow, read like ImageEditable's cleared buffer.
        std::fill(line.bytes.begin(), line.bytes.end(), kUnder);
        if (m_transposed)
            m_scaled.drawColumn(index, line.scratch, line.bytes.data() + size_t(m_scaled.firstRow()) * 4, 4);
        else
            m_scaled.drawRow(index, line.scratch, line.bytes.data() + size_t(m_scaled.firstColumn()) * 4);
        line.index = index;
    }
    return line.bytes.data();
}

bool StretchedOverlay::along(int32_t x, int32_t& out) const {
    return ImageEditable::relative(x, m_run_width, m_transposed ? m_height : m_width, out);
}

float StretchedOverlay::alpha(const uint8_t* line, int32_t x) const {
    const int32_t i = column_along(x);
    if (!line || i < 0) return 0.0f;
    return unit_alpha(line + size_t(i) * 4);
}

const graphics::ScaledImage& StretchedOverlay::decoded_whole() {
    // Shares the Lines' lock so that two threads never decode the file at the same time; the whole
    // picture then stays until the overlay is destroyed, across runs.
    std::lock_guard lock(m_lines_lock);
    if (!m_whole) {
        const graphics::ImagePtr picture = ImageEditable::checked(imageio::imageWithContentsOfFile(m_path));
        m_whole = std::make_unique<graphics::ScaledImage>(picture, graphics::Rect(0, 0, m_width, m_height),
                                                          m_width, m_height, overlay_format());
    }
    return *m_whole;
}

bool StretchedOverlay::draw_alone(int32_t x, int32_t y, uint8_t out[4]) {
    int32_t column = 0, row = 0;
    const auto relative = &ImageEditable::relative;
    // When transposed, the image's y runs along the overlay's width and x along its height,
    // matching the mapping line_for_row uses.
    const bool inside =
        m_transposed ? relative(y, m_run_height, m_width, column) && relative(x, m_run_width, m_height, row)
                     : relative(x, m_run_width, m_width, column) && relative(y, m_run_height, m_height, row);
    if (!inside) return false;
    std::fill(out, out + 4, kUnder);
    // A file's rows come in order only along lines, which a pixel asked for out of order would
    // decode again from the top: such pixels are drawn from the picture decoded whole, once.
    if (!m_path.empty()) {
        const graphics::ScaledImage& whole = decoded_whole();
        graphics::ScaledImage::Scratch scratch = whole.scratch();
        whole.drawPixel(column, row, scratch, out);
        return true;
    }
    // A held picture is sampled directly, using this thread's Line scratch.
    m_scaled.drawPixel(column, row, thread_line().scratch, out);
    return true;
}

pixel_t StretchedOverlay::texel_at(int32_t x, int32_t y) {
    uint8_t bytes[4];
    // Outside the overlay the texel is black, and alpha_at gives 0.
    return draw_alone(x, y, bytes) ? unit_texel(bytes) : pixel_t{0.0f, 0.0f, 0.0f};
}

float StretchedOverlay::alpha_at(int32_t x, int32_t y) {
    uint8_t bytes[4];
    return draw_alone(x, y, bytes) ? unit_alpha(bytes) : 0.0f;
}
