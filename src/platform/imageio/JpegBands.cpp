/*
 * Decodes a JPEG through libjpeg in bands of up to 16 RGB rows handed to a callback, refusing
 * files readJpeg would not give as these bytes (CMYK, YCCK, a profile other than sRGB's).
 * decodeJpegBands owns the file and the decompressor and destroys the decompressor after
 * decodeBands returns, whether normally or by the library's error exit through longjmp. Exceptions
 * from the callbacks and the profile check are caught inside decodeBands, kept in an
 * exception_ptr, and rethrown only after the decompressor is destroyed.
 */
#include "platform/imageio/JpegBands.h"

#include "platform/imageio/ColorConversion.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace imageio {

namespace {

// The library's error manager comes first so the pointer the library passes back can be cast to
// the whole struct.
struct BandErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool corrupt; // the library warned of damaged data: readJpeg fails such a file
};

[[noreturn]] void bandErrorExit(j_common_ptr info) {
    // Returns to the setjmp in decodeBands instead of the library's default exit.
    std::longjmp(reinterpret_cast<BandErrors*>(info->err)->jump, 1);
}

void bandWarning(j_common_ptr info, int level) {
    // Negative levels are warnings of damaged data; trace levels are dropped and nothing is
    // printed.
    if (level < 0) reinterpret_cast<BandErrors*>(info->err)->corrupt = true;
}

constexpr int kBandRows = 16; // the tallest block row the decoder hands out at once

// Apart from anything with a destructor: the library's error exit jumps out of it. What the
// callbacks throw is caught here and kept, so that no jump or throw crosses the other.
JpegBandsOutcome decodeBands(std::FILE* file, jpeg_decompress_struct* info, BandErrors* errors,
                             const std::function<bool(int, int)>* size,
                             const std::function<void(int, int, const uint8_t* const*)>* band,
                             std::exception_ptr* thrown) {
    info->err = jpeg_std_error(&errors->base);
    errors->base.error_exit = bandErrorExit;
    errors->base.emit_message = bandWarning;
    // Every library error after this point lands here; out of memory is told apart by the message
    // code the library set.
    if (setjmp(errors->jump))
        return errors->base.msg_code == JERR_OUT_OF_MEMORY ? JpegBandsOutcome::NoMemory
                                                           : JpegBandsOutcome::Damaged;
    jpeg_create_decompress(info);
    // APP2 markers are kept so jpeg_read_icc_profile can put the profile together.
    jpeg_save_markers(info, JPEG_APP0 + 2, 0xFFFF);
    jpeg_stdio_src(info, file);
    jpeg_read_header(info, TRUE);
    if (info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK)
        return JpegBandsOutcome::NotHandled;
    {
        JOCTET* icc = nullptr;
        unsigned int length = 0;
        if (jpeg_read_icc_profile(info, &icc, &length)) {
            bool foreign = true;
            try {
                foreign = !isSRGBProfile(std::vector<uint8_t>(icc, icc + length));
            } catch (...) {
                *thrown = std::current_exception();
            }
            std::free(icc);
            // A profile check that threw stops the decode too; decodeJpegBands rethrows its
            // exception.
            if (foreign || *thrown) return JpegBandsOutcome::NotHandled;
        }
    }
    // Grey files are expanded to RGB as well, so every band row is width x 3 bytes.
    info->out_color_space = JCS_RGB;
    jpeg_start_decompress(info);
    bool wanted = false;
    try {
        wanted = (*size)(int(info->output_width), int(info->output_height));
    } catch (...) {
        *thrown = std::current_exception();
    }
    // A size callback that threw leaves wanted false, so this answers NotHandled and the exception
    // is rethrown later.
    if (!wanted) return JpegBandsOutcome::NotHandled;
    // The band buffer is in the image pool, released with the decompressor: 16 rows of width x 3
    // bytes.
    JSAMPARRAY rows = info->mem->alloc_sarray(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                              JDIMENSION(size_t(info->output_width) * 3), kBandRows);
    while (info->output_scanline < info->output_height) {
        const int y = int(info->output_scanline);
        JDIMENSION left = info->output_height - info->output_scanline;
        // The last band may be shorter: a height of 40 gives bands of 16, 16 and 8 rows.
        const int n = int(jpeg_read_scanlines(info, rows, left < kBandRows ? left : kBandRows));
        try {
            (*band)(y, n, rows);
        } catch (...) {
            *thrown = std::current_exception();
            // A throwing band callback ends the decode at once; the outcome is not used, since its
            // exception is rethrown.
            return JpegBandsOutcome::Decoded;
        }
    }
    jpeg_finish_decompress(info);
    // Warnings of damage fail the file only after the whole picture is read, as readJpeg fails it.
    return errors->corrupt ? JpegBandsOutcome::Damaged : JpegBandsOutcome::Decoded;
}

} // namespace

JpegBandsOutcome decodeJpegBands(const std::string& path, const std::function<bool(int, int)>& size,
                                 const std::function<void(int, int, const uint8_t* const*)>& band) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return JpegBandsOutcome::NotHandled;
    jpeg_decompress_struct info{};
    BandErrors errors{};
    std::exception_ptr thrown;
    const JpegBandsOutcome outcome = decodeBands(file.get(), &info, &errors, &size, &band, &thrown);
    // Destroyed here, outside the function that set the jump point, so a longjmp never passes a
    // destructor; this also covers the early NotHandled returns.
    jpeg_destroy_decompress(&info);
    if (thrown) std::rethrow_exception(thrown);
    return outcome;
}

} // namespace imageio
