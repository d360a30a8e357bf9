/*
 * Decodes JPEG files with libjpeg into four bytes a pixel, turned to an Exif orientation as rows
 * arrive, and reads headers and single rows. readJpeg opens the file and hands it to decode, which
 * scales, decodes, inverts Adobe ink files and places rows in the result. readJpegHeader keeps the
 * application and comment segments for callers that describe the file. JpegRows keeps one
 * decompressor open and returns rows by index, starting again from the file's top when an earlier
 * row is asked for. Each function that calls libjpeg sets its own jump point and holds nothing
 * with a destructor, since the library's error exit leaves through longjmp.
 */
#include "platform/imageio/JpegReader.h"

#include "platform/graphics/PixelMemory.h"
#include "platform/imageio/ColorConversion.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace imageio {

namespace {

// The library's error manager comes first so info->err can be cast back to this struct.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool corrupt; // the library warned of damaged data and went on with made-up pixels
};

[[noreturn]] void errorExit(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    // The message is formatted before the jump so readJpeg can put it in the failure once decode
    // has returned.
    info->err->format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void noteWarning(j_common_ptr info, int level) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    // Only the first warning of damage is kept, so the message names what went wrong first.
    if (level < 0 && !errors->corrupt) {
        errors->corrupt = true;
        info->err->format_message(info, errors->message);
    }
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Where the pixel stored at (x, y) of the decoded picture lands in the turned one:
// origin + x * xStep + y * yStep, in bytes.
struct Placement {
    ptrdiff_t origin = 0, xStep = 4, yStep = 0;
    // True for orientations 1 and 4, where libjpeg can write each stored row straight into its row
    // of the result.
    bool rowsInPlace() const { return xStep == 4; } // a stored row is a row of the result, in order
};

// w x h stored, rowBytes the result's.
Placement placement(int orientation, int w, int h, size_t rowBytes) {
    // Orientation 6 with w 3, h 2: origin 4, xStep R, yStep -4, so stored (x, y) lands at x * R +
    // (1 - y) * 4, row x, column 1 - y; the first stored row becomes the right column.
    const auto R = ptrdiff_t(rowBytes), right = ptrdiff_t(w - 1) * 4, bottom = ptrdiff_t(h - 1);
    switch (orientation) {
    case 2:
        return {right, -4, R};
    case 3:
        return {bottom * R + right, -4, -R};
    case 4:
        return {bottom * R, 4, -R};
    case 5:
        return {0, R, 4};
    case 6:
        return {bottom * 4, R, -4};
    case 7:
        return {ptrdiff_t(w - 1) * R + bottom * 4, -R, -4};
    case 8:
        return {ptrdiff_t(w - 1) * R, -R, 4};
    }
    // Orientation 1, and any value outside 2 to 8, keeps the stored layout.
    return {0, 4, R};
}

// Stored rows [y0, y0 + n) of `strip` (rows of w pixels) into their places.
void place(const uint8_t* const* strip, int y0, int n, int w, const Placement& p, uint8_t* out) {
    // xStep of 4 or -4: each stored row is a row of the result, copied forward or mirrored.
    if (std::abs(p.xStep) == 4) {
        for (int j = 0; j < n; ++j) {
            uint8_t* d = out + p.origin + ptrdiff_t(y0 + j) * p.yStep;
            const uint8_t* s = strip[j];
            for (int x = 0; x < w; ++x, d += p.xStep)
                std::memcpy(d, s + size_t(x) * 4, 4);
        }
        return;
    }
    // A stored row is a column of the result: down the strip first, so writes stay in a line.
    for (int x = 0; x < w; ++x) {
        uint8_t* d = out + p.origin + ptrdiff_t(x) * p.xStep + ptrdiff_t(y0) * p.yStep;
        for (int j = 0; j < n; ++j, d += p.yStep)
            std::memcpy(d, strip[j] + size_t(x) * 4, 4);
    }
}

// Adobe's CMYK stores inks inverted; each byte is turned back.
void invert(uint8_t* row, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i)
        row[i] = uint8_t(255 - row[i]);
}

// The strip holds as many rows as a single jpeg_read_scanlines call is asked for.
constexpr int kStripRows = 16; // the tallest block row a decoder hands out at once

} // namespace

void JpegPixels::Free::operator()(uint8_t* p) const {
    std::free(p);
}

int jpegScaleEighths(int stored, int wanted) {
    // 0 or less, or a size at least the stored one, decodes at full size.
    if (wanted <= 0 || wanted >= stored) return 8;
    // Rounded up so the scaled side is never below wanted: stored 4000, wanted 1000 gives (8000 +
    // 3999) / 4000 = 2 eighths, a 1000-pixel side; then clamped to 1 to 8.
    return std::clamp(int((int64_t(wanted) * 8 + stored - 1) / stored), 1, 8);
}

namespace {

// Changed: the stored size is not the one the caller gave, or a restart refused the file.
enum class Outcome { Decoded, Damaged, Changed, NoMemory };

// The decode itself, apart from anything with a destructor: the library's error exit jumps out of
// it. Damaged comes with errors->message.
Outcome decode(std::FILE* file, int width, int height, const JpegRequest& request, JpegPixels* out,
               ErrorManager* errors) {
    jpeg_decompress_struct info{};
    info.err = jpeg_std_error(&errors->base);
    errors->base.error_exit = errorExit;
    errors->base.emit_message = noteWarning;
    // Every library error after this returns here, and the decompressor is destroyed here because
    // nothing with a destructor holds it.
    if (setjmp(errors->jump)) {
        jpeg_destroy_decompress(&info);
        return errors->base.msg_code == JERR_OUT_OF_MEMORY ? Outcome::NoMemory : Outcome::Damaged;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // The caller's width and height come from an earlier header read; a different size means the
    // file is no longer that one.
    if (int(info.image_width) != width || int(info.image_height) != height) {
        jpeg_destroy_decompress(&info);
        return Outcome::Changed;
    }
    const bool inks = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    // Ink files keep four ink bytes, flagged by out->inks, and are not converted here.
    info.out_color_space = inks ? JCS_CMYK : JCS_EXT_RGBA; // RGBA: the fourth byte is 255
    info.scale_num = unsigned(std::clamp(request.scaleEighths, 1, 8));
    info.scale_denom = 8;
    jpeg_start_decompress(&info);
    const int w = int(info.output_width), h = int(info.output_height);
    // Orientations 5 to 8 swap width and height in the result.
    const bool turns = request.orientation >= 5 && request.orientation <= 8;
    out->width = turns ? h : w;
    out->height = turns ? w : h;
    out->rowBytes = size_t(out->width) * 4;
    out->inks = inks;
    out->data.reset(graphics::allocatePixels(out->rowBytes * size_t(out->height)));
    // A failed allocation returns NoMemory directly, without the jump.
    if (!out->data) {
        jpeg_destroy_decompress(&info);
        return Outcome::NoMemory;
    }
    const Placement p = placement(request.orientation, w, h, out->rowBytes);
    const bool inverted = inks && info.saw_Adobe_marker;
    // Rows land in the result directly when they keep their order, else in a strip first.
    JSAMPARRAY strip = p.rowsInPlace()
                           ? nullptr
                           : info.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                    JDIMENSION(size_t(w) * 4), kStripRows);
    JSAMPROW rows[kStripRows];
    while (info.output_scanline < info.output_height) {
        const int y0 = int(info.output_scanline);
        const int wanted = std::min(kStripRows, h - y0);
        for (int j = 0; j < wanted; ++j)
            rows[j] = strip ? strip[j] : out->data.get() + p.origin + ptrdiff_t(y0 + j) * p.yStep;
        const int n = int(jpeg_read_scanlines(&info, rows, JDIMENSION(wanted)));
        if (inverted)
            for (int j = 0; j < n; ++j)
                invert(rows[j], size_t(w) * 4);
        // n may be fewer than wanted; only the rows read are placed.
        if (strip) place(rows, y0, n, w, p, out->data.get());
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // Warnings of damage fail the file only after the whole decode.
    return errors->corrupt ? Outcome::Damaged : Outcome::Decoded;
}

} // namespace

bool readJpeg(const std::string& path, int width, int height, const JpegRequest& request, JpegPixels* out,
              std::string* failure) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        *failure = "The file cannot be read.";
        return false;
    }
    *out = JpegPixels{};
    ErrorManager errors{};
    const Outcome outcome = decode(file.get(), width, height, request, out, &errors);
    // Decoded returns at once, leaving the result decode filled.
    if (outcome == Outcome::Decoded) return true;
    *out = JpegPixels{};
    if (outcome == Outcome::Changed)
        *failure = "The file changed since it was opened.";
    else if (outcome == Outcome::NoMemory)
        *failure = kNotEnoughMemory;
    else
        *failure = std::string("The image data is damaged: ") + errors.message;
    return false;
}

namespace {

// Apart from anything with a destructor, as decode.
bool readHeaderInto(std::FILE* file, jpeg_decompress_struct* info, ErrorManager* errors) {
    info->err = jpeg_std_error(&errors->base);
    errors->base.error_exit = errorExit;
    errors->base.emit_message = noteWarning;
    // A failed header read leaves the decompressor to readJpegHeader, which destroys it.
    if (setjmp(errors->jump)) return false;
    jpeg_create_decompress(info);
    jpeg_stdio_src(info, file);
    // All APP markers and COM are kept whole, so segments carries Exif, XMP, IPTC and ICC parts.
    for (int marker = JPEG_APP0; marker <= JPEG_APP0 + 15; ++marker)
        jpeg_save_markers(info, marker, 0xFFFF);
    jpeg_save_markers(info, JPEG_COM, 0xFFFF);
    return jpeg_read_header(info, TRUE) == JPEG_HEADER_OK;
}

} // namespace

bool readJpegHeader(const std::string& path, JpegHeader* out) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    const bool read = readHeaderInto(file.get(), &info, &errors);
    // Copying the segments may throw; the decompressor is destroyed before the exception goes on.
    if (read) try {
            *out = JpegHeader{};
            out->width = int(info.image_width);
            out->height = int(info.image_height);
            out->components = info.num_components;
            out->inks = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
            // Sampling factors are kept for at most three components.
            for (int c = 0; c < std::min(info.num_components, 3); ++c) {
                out->horizontalSampling[c] = info.comp_info[c].h_samp_factor;
                out->verticalSampling[c] = info.comp_info[c].v_samp_factor;
            }
            out->densityUnit = info.density_unit;
            out->xDensity = info.X_density;
            out->yDensity = info.Y_density;
            for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
                out->segments.push_back({int(m->marker), {m->data, m->data + m->data_length}});
        } catch (...) {
            jpeg_destroy_decompress(&info);
            throw;
        }
    // Destroyed also when the header could not be read.
    jpeg_destroy_decompress(&info);
    return read;
}

namespace {

// A profile other than sRGB's: readJpeg's bytes are converted then. Files this program writes
// carry sRGB's.
bool hasForeignProfile(jpeg_decompress_struct* info) {
    JOCTET* data = nullptr;
    unsigned int length = 0;
    if (!jpeg_read_icc_profile(info, &data, &length)) return false;
    // Freed also when the copy runs out of memory.
    const std::unique_ptr<JOCTET, decltype(&std::free)> owned(data, &std::free);
    const std::vector<uint8_t> icc(data, data + length);
    return !isSRGBProfile(icc);
}

// Out of memory is told apart by the library's message code; every other error counts as damage.
Outcome failed(const ErrorManager& errors) {
    return errors.base.msg_code == JERR_OUT_OF_MEMORY ? Outcome::NoMemory : Outcome::Damaged;
}

// Decoding started again at the file's top, as readJpeg starts it; Changed for a file it refuses.
// Like decode, apart from anything with a destructor.
Outcome startRows(jpeg_decompress_struct* info, ErrorManager* errors, std::FILE* file) {
    // A jump from any library call below lands here.
    if (setjmp(errors->jump)) return failed(*errors);
    // No memory manager means the decompressor was never created: the first start creates it,
    // later ones abort the current decode and reuse it.
    if (!info->mem) {
        info->err = jpeg_std_error(&errors->base);
        errors->base.error_exit = errorExit;
        errors->base.emit_message = noteWarning;
        jpeg_create_decompress(info);
        jpeg_save_markers(info, JPEG_APP0 + 2, 0xFFFF);
    } else {
        jpeg_abort_decompress(info);
    }
    // The file is rewound on every start; a failed seek is answered like a changed file.
    if (std::fseek(file, 0, SEEK_SET) != 0) return Outcome::Changed;
    jpeg_stdio_src(info, file);
    jpeg_read_header(info, TRUE);
    // Refuses ink files, files with several scans and profiles other than sRGB's, answering
    // Changed.
    if (info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK ||
        jpeg_has_multiple_scans(info) || hasForeignProfile(info))
        return Outcome::Changed;
    info->out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(info);
    return Outcome::Decoded;
}

// Rows skipped up to y, then row y read into out.
Outcome readRow(jpeg_decompress_struct* info, ErrorManager* errors, int y, uint8_t* out) {
    if (setjmp(errors->jump)) return failed(*errors);
    // Skips only forward: row starts again before asking for an earlier y.
    if (JDIMENSION(y) > info->output_scanline)
        jpeg_skip_scanlines(info, JDIMENSION(y) - info->output_scanline);
    JSAMPROW rows[1] = {out};
    jpeg_read_scanlines(info, rows, 1);
    // Any damage warned of so far fails the row.
    return errors->corrupt ? Outcome::Damaged : Outcome::Decoded;
}

// Read through to the end, as readJpeg reads, to find damage before any row is used.
Outcome finishRows(jpeg_decompress_struct* info, ErrorManager* errors) {
    if (setjmp(errors->jump)) return failed(*errors);
    // Finishing reads the rest of the data, which may bring warnings of damage.
    jpeg_finish_decompress(info);
    return errors->corrupt ? Outcome::Damaged : Outcome::Decoded;
}

} // namespace

struct JpegRows::State {
    std::unique_ptr<std::FILE, FileCloser> file;
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    std::vector<uint8_t> row;
    // The index of the row held in row; -1 when none is held.
    int rowIndex = -1;
    bool ready = false; // started, and no read failed since
    ~State() { jpeg_destroy_decompress(&info); }

    Outcome start() {
        // Cleared first so a jump out of startRows leaves it false.
        ready = false;
        const Outcome started = startRows(&info, &errors, file.get());
        ready = started == Outcome::Decoded;
        // A restart leaves no row held.
        rowIndex = -1;
        return started;
    }
};

JpegRows::JpegRows(std::unique_ptr<State> state) : state_(std::move(state)) {
    width_ = int(state_->info.output_width);
    // Sizes are taken after open's restart, from the started decompressor.
    height_ = int(state_->info.output_height);
}

JpegRows::~JpegRows() = default;

std::unique_ptr<JpegRows> JpegRows::open(const std::string& path, bool readThrough) {
    auto state = std::make_unique<State>();
    state->file.reset(std::fopen(path.c_str(), "rb"));
    if (!state->file) return nullptr;
    Outcome outcome = state->start();
    // Sized even when the start failed, from whatever width the decompressor holds.
    state->row.resize(size_t(state->info.output_width) * 4);
    // readThrough decodes to the last row and finishes, to find damage before any row is used,
    // then starts again from the top.
    if (outcome == Outcome::Decoded && readThrough) {
        const int h = int(state->info.output_height);
        outcome = readRow(&state->info, &state->errors, h - 1, state->row.data());
        if (outcome == Outcome::Decoded) outcome = finishRows(&state->info, &state->errors);
        if (outcome == Outcome::Decoded) outcome = state->start();
    }
    // Running out of memory is thrown; every other failure gives null.
    if (outcome == Outcome::NoMemory) throw std::bad_alloc();
    if (outcome != Outcome::Decoded) return nullptr;
    return std::unique_ptr<JpegRows>(new JpegRows(std::move(state)));
}

const uint8_t* JpegRows::row(int y) {
    State& s = *state_;
    // Asking again for the held row returns it without decoding.
    if (y == s.rowIndex) return s.row.data();
    // Forward from the current line the decode goes on; an earlier row, or a decompressor after a
    // failed read, starts again. After row 10 the line is 11: asking row 5 restarts and skips 5
    // lines.
    const bool going = s.ready && JDIMENSION(y) >= s.info.output_scanline;
    if ((!going && s.start() != Outcome::Decoded) ||
        readRow(&s.info, &s.errors, y, s.row.data()) != Outcome::Decoded) {
        // Any failure throws bad_alloc, whatever its cause, after a note on stderr; ready false
        // makes the next call start again.
        s.ready = false;
        std::fprintf(stderr, "JPEG rows: memory ran out or the file changed while being read\n");
        throw std::bad_alloc();
    }
    s.rowIndex = y;
    return s.row.data();
}

} // namespace imageio
