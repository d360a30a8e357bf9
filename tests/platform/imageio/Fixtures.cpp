/*
 * Builds the inputs of the image I/O tests. pattern yields float ramps in 0-1 that feed both
 * writeWithOIIO, which writes them to a file through OpenImageIO, and patternImage, which
 * quantizes them into an RGBA graphics::Image that component reads back on the same 0-1 scale.
 * TempFolder makes a unique folder under the system temporary directory and removes it with its
 * contents on destruction. Little CMS builds the ICC profile bytes, and readBytes and writeBytes
 * move whole files.
 */
#include "platform/imageio/Fixtures.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace imageio::test {

TempFolder::TempFolder() {
    // mkdtemp puts a unique suffix in place of XXXXXX in the buffer itself; on failure the test is
    // marked failed and path_ keeps the template.
    std::string name = (std::filesystem::temp_directory_path() / "opalene-imageio-XXXXXX").string();
    if (!mkdtemp(name.data())) ADD_FAILURE() << "no temporary folder";
    path_ = name;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // Owner rights are added to the top folder so remove_all can enter it; errors go to ec rather
    // than being thrown from the destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
    std::filesystem::remove_all(path_, ec);
}

std::vector<float> pattern(int w, int h, int channels) {
    std::vector<float> p(size_t(w) * h * channels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Pixels are packed channel by channel, row by row: with w = 4 and 4 channels, pixel
            // (1, 2) starts at (2 * 4 + 1) * 4 = 36.
            float* px = &p[(size_t(y) * w + x) * channels];
            // Red ramps along x, green along y, blue along the diagonal, and alpha from 0.25 at x
            // = 0 to 1 at x = w - 1, so no pixel is fully transparent.
            const float v[4] = {float(x) / (w - 1), float(y) / (h - 1), float(x + y) / (w + h - 2),
                                0.25f + 0.75f * float(x) / (w - 1)};
            if (channels <= 2) {
                px[0] = v[0];
                if (channels == 2) px[1] = v[3];
            } else {
                for (int c = 0; c < channels; ++c)
                    px[c] = v[c];
            }
        }
    return p;
}

void writeWithOIIO(const std::string& path, const std::vector<float>& pixels, int w, int h, int channels,
                   OIIO::TypeDesc type, const OIIO::ImageSpec* extra, int originY) {
    OIIO::ImageSpec spec(w, h, channels, type);
    // Shifts the first row's number, so readers are tested on images that do not start at row 0.
    spec.y = originY;
    if (extra) spec.extra_attribs = extra->extra_attribs;
    // Alpha as given: otherwise the writer takes the colour as premultiplied and divides it.
    if (channels == 2 || channels == 4) spec.attribute("oiio:UnassociatedAlpha", 1);
    auto out = OIIO::ImageOutput::create(path);
    ASSERT_TRUE(out) << OIIO::geterror();
    ASSERT_TRUE(out->open(path, spec)) << out->geterror();
    ASSERT_TRUE(out->write_image(OIIO::TypeDesc::FLOAT, pixels.data())) << out->geterror();
    ASSERT_TRUE(out->close());
}

std::vector<uint8_t> profileBytes(bool wide) {
    cmsHPROFILE p;
    if (wide) {
        cmsCIExyY white;
        cmsWhitePointFromTemp(&white, 5003);
        const cmsCIExyYTRIPLE primaries = {{0.7347, 0.2653, 1}, {0.1596, 0.8404, 1}, {0.0366, 0.0001, 1}};
        // One curve serves all three channels; the profile keeps its own copy, so it is freed
        // here.
        cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.8);
        cmsToneCurve* curves[3] = {gamma, gamma, gamma};
        p = cmsCreateRGBProfile(&white, &primaries, curves);
        cmsFreeToneCurve(gamma);
    } else {
        p = cmsCreate_sRGBProfile();
    }
    return savedProfile(p);
}

std::vector<uint8_t> savedProfile(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    // The first call, with no buffer, only reports the size; the second fills a buffer of that
    // size, and the profile is then closed.
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

graphics::ImagePtr patternImage(int w, int h, int bits, bool alpha) {
    const std::vector<float> p = pattern(w, h, 4);
    graphics::PixelFormat format;
    format.bitsPerComponent = bits;
    if (!alpha) format.order[3] = graphics::Channel::X;
    // Bits / 8 gives 1, 2 or 4 bytes a component: a 300-pixel 8-bit row is 300 * 4 * 1 = 1200
    // bytes.
    const size_t bytes = size_t(bits / 8), rowBytes = size_t(w) * 4 * bytes;
    std::vector<uint8_t> buffer(rowBytes * h);
    for (size_t i = 0; i < p.size(); ++i) {
        // Without alpha the fourth component is 1 and marked X; values round to nearest, so 0.5
        // becomes 127.5 + 0.5 = 128.
        const float v = (!alpha && i % 4 == 3) ? 1.0f : p[i];
        if (bits == 8)
            buffer[i] = uint8_t(v * 255 + 0.5f);
        else if (bits == 16)
            reinterpret_cast<uint16_t*>(buffer.data())[i] = uint16_t(v * 65535 + 0.5f);
        else
            reinterpret_cast<float*>(buffer.data())[i] = v;
    }
    return graphics::Image::copy(buffer.data(), w, h, rowBytes, format);
}

double component(const graphics::Image& image, int x, int y, int c) {
    const int bits = image.format().bitsPerComponent;
    const uint8_t* row = image.row(y);
    const size_t i = size_t(x) * 4 + c;
    if (bits == 8) return row[i] / 255.0;
    if (bits == 16) return reinterpret_cast<const uint16_t*>(row)[i] / 65535.0;
    return reinterpret_cast<const float*>(row)[i];
}

std::vector<char> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Bytes are read raw, whitespace included; a file that cannot be opened gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

} // namespace imageio::test

// Allocations the libraries keep: the HEIF encoder's for the life of the process, and the error
// text OpenImageIO 2.4 copies into its per-thread table for an input that failed to decode.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer takes this newline-separated list and stays silent about leaks whose stacks
    // match a pattern.
    return "leak:libx265.so\nleak:OpenImageIO_v2_4::ImageInput::geterror\n";
}
