// Everything comes out as sRGB RGB: ICC profiles converted, linear values encoded, grey and
// CMYK expanded.
#include "platform/imageio/Fixtures.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/JpegReader.h"
#include "support/AwkwardFiles.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <array>

using namespace imageio;

namespace {

// A uniform 8-bit RGB TIFF carrying a profile.
graphics::ImagePtr readProfiled(const test::TempFolder& folder, const std::vector<uint8_t>& icc,
                                const float rgb[3]) {
    OIIO::ImageSpec extra;
    // The profile travels as a UINT8 array attribute of icc.size() elements, which writeWithOIIO
    // stores in the TIFF.
    extra.attribute("ICCProfile", OIIO::TypeDesc(OIIO::TypeDesc::UINT8, int(icc.size())), icc.data());
    std::vector<float> pixels;
    // Sixteen identical pixels fill the 4 x 4 image.
    for (int i = 0; i < 16; ++i)
        pixels.insert(pixels.end(), rgb, rgb + 3);
    const std::string path = folder.file("profiled.tif");
    test::writeWithOIIO(path, pixels, 4, 4, 3, OIIO::TypeDesc::UINT8, &extra);
    auto source = ImageSource::createWithPath(path);
    // EXPECT rather than ASSERT, so the image is still returned when the profile name is missing.
    EXPECT_TRUE(source->copyProperties().count("ProfileName"));
    return source->createImage();
}

// A printer profile whose inks map to colours far from the plain ink formula: cyan reads as
// warm, black only half darkens.
cmsInt32Number inkSampler(const cmsUInt16Number in[], cmsUInt16Number out[], void*) {
    // Maps ink fractions to Lab. L drops only with magenta and black, and black takes off at most
    // 40 of the 90. Cyan raises both a and b, which pushes it towards warm. With no ink the result
    // is L = 90, a = b = 0.
    const double c = in[0] / 65535.0, m = in[1] / 65535.0, y = in[2] / 65535.0, k = in[3] / 65535.0;
    const double L = 90 - 30 * m - 40 * k, a = 40 * c - 30 * y, b = 50 * c + 20 * m;
    // L's 0 to 100 spans 0 to 65535, while a and b are offset by 128 and scaled by 257. No ink
    // therefore gives 58982, 32896, 32896.
    out[0] = cmsUInt16Number(L / 100 * 65535 + 0.5);
    out[1] = cmsUInt16Number((a + 128) * 257 + 0.5);
    out[2] = cmsUInt16Number((b + 128) * 257 + 0.5);
    // A nonzero return lets lcms2 go on sampling every grid node.
    return 1;
}

std::vector<uint8_t> cmykProfileBytes() {
    cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(p, 2.1); // a bare table is saved only as a version 2 lookup
    cmsSetDeviceClass(p, cmsSigOutputClass);
    cmsSetColorSpace(p, cmsSigCmykData);
    cmsSetPCS(p, cmsSigLabData);
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 4, 3);
    // 5 grid points on each of the 4 ink axes, with 3 outputs: 625 nodes, each filled by
    // inkSampler.
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 5, 4, 3, nullptr);
    cmsStageSampleCLut16bit(clut, inkSampler, nullptr, 0);
    cmsPipelineInsertStage(pipeline, cmsAT_BEGIN, clut);
    // AToB0 maps device inks to the Lab connection space, which is the direction a transform from
    // this CMYK profile uses.
    cmsWriteTag(p, cmsSigAToB0Tag, pipeline);
    cmsPipelineFree(pipeline);
    cmsMLU* name = cmsMLUalloc(nullptr, 1);
    // This description is the ProfileName the reading tests expect.
    cmsMLUsetASCII(name, "en", "US", "Warm inks");
    cmsWriteTag(p, cmsSigProfileDescriptionTag, name);
    cmsMLUfree(name);
    return test::savedProfile(p);
}

// What the profile makes of 8-bit inks, in sRGB.
std::array<uint8_t, 3> throughProfile(const std::vector<uint8_t>& icc, const uint8_t cmyk[4]) {
    cmsHPROFILE in = cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // The reference the reader is measured against: lcms2's perceptual transform from the profile
    // to its built-in sRGB, applied to one 8-bit pixel.
    cmsHTRANSFORM t = cmsCreateTransform(in, TYPE_CMYK_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    std::array<uint8_t, 3> rgb{};
    cmsDoTransform(t, cmyk, rgb.data(), 1);
    cmsDeleteTransform(t);
    cmsCloseProfile(srgb);
    cmsCloseProfile(in);
    return rgb;
}

// A CMYK JPEG of uniform inks written as print software does: inverted, with an Adobe marker and
// the profile in its markers; stored as YCCK when asked.
void writeCmykJpeg(const std::string& path, int w, int h, const uint8_t inks[4],
                   const std::vector<uint8_t>& icc, bool ycck = false) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // ASSERT_TRUE in a void helper returns from the helper only, so callers go on with no file
    // written.
    ASSERT_TRUE(file);
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = 4;
    // libjpeg's jpeg_set_defaults picks its settings from in_color_space, so that must be set
    // first.
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    // libjpeg then converts the CMYK input to YCCK as it compresses.
    if (ycck) jpeg_set_colorspace(&info, JCS_YCCK);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    // libjpeg takes the profile only between jpeg_start_compress and the first scanline, splitting
    // it over as many markers as it needs.
    jpeg_write_icc_profile(&info, icc.data(), unsigned(icc.size()));
    std::vector<uint8_t> row;
    for (int x = 0; x < w; ++x)
        for (int c = 0; c < 4; ++c)
            row.push_back(uint8_t(255 - inks[c]));
    // The image is uniform, so one row serves for every line.
    for (int y = 0; y < h; ++y) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

// Inks far apart, a file of each.
constexpr uint8_t kStripeInks[][4] = {
    {153, 51, 102, 26}, {0, 0, 0, 0}, {255, 255, 255, 255}, {20, 200, 90, 140}, {230, 10, 40, 60}};

} // namespace

TEST(Color, WideGamutProfileIsConvertedToSRGB) {
    test::TempFolder folder;
    const float rgb[3] = {180 / 255.f, 120 / 255.f, 60 / 255.f};
    // The returned image is read through ImageSource, so it reflects whatever conversion the
    // reader applied to this profile.
    graphics::ImagePtr image = readProfiled(folder, test::profileBytes(true), rgb);
    ASSERT_TRUE(image);
    // The same numbers mean a more saturated colour in the wider space: further from grey in sRGB.
    EXPECT_GT(test::component(*image, 1, 1, 0), rgb[0] + 10 / 255.0);
    // Blue is the smallest component, so moving away from grey lowers it.
    EXPECT_LT(test::component(*image, 1, 1, 2), rgb[2]);
}

TEST(Color, SRGBProfileLeavesPixelsAlone) {
    test::TempFolder folder;
    const float rgb[3] = {180 / 255.f, 120 / 255.f, 60 / 255.f};
    graphics::ImagePtr image = readProfiled(folder, test::profileBytes(false), rgb);
    ASSERT_TRUE(image);
    // The file holds 8-bit values, so each component must come back as its rounded 8-bit level,
    // for example 180/255, within float error.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(test::component(*image, 2, 3, c), std::round(rgb[c] * 255) / 255, 1e-6);
}

TEST(Color, GreyBecomesRGB) {
    test::TempFolder folder;
    const std::string path = folder.file("grey.png");
    // Two channels, grey and alpha, at 16 bits.
    test::writeWithOIIO(path, test::pattern(8, 8, 2), 8, 8, 2, OIIO::TypeDesc::UINT16);
    auto source = ImageSource::createWithPath(path);
    EXPECT_EQ(source->copyProperties().at("ColorModel"), foundation::Value("Gray"));
    graphics::ImagePtr image = source->createImage();
    ASSERT_TRUE(image);
    // The depth and alpha survive the expansion to RGB.
    EXPECT_EQ(image->format().bitsPerComponent, 16);
    EXPECT_TRUE(image->format().hasAlpha());
    // The pattern interleaves grey and alpha in rows of 8, so 2 x (8 x 3 + 5) = 58 is the grey of
    // the pixel at x = 5, y = 3.
    const double grey = test::pattern(8, 8, 2)[2 * (8 * 3 + 5)];
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(test::component(*image, 5, 3, c), grey, 1 / 65535.0);
}

TEST(Color, CMYKBecomesRGB) {
    test::TempFolder folder;
    const std::string path = folder.file("cmyk.tif");
    OIIO::ImageSpec extra;
    extra.attribute("tiff:ColorSpace", "CMYK");
    std::vector<float> pixels;
    for (int i = 0; i < 4; ++i)
        pixels.insert(pixels.end(), {0.2f, 0.4f, 0.6f, 0.1f});
    test::writeWithOIIO(path, pixels, 2, 2, 4, OIIO::TypeDesc::UINT8, &extra);
    auto source = ImageSource::createWithPath(path);
    EXPECT_EQ(source->copyProperties().at("ColorModel"), foundation::Value("CMYK"));
    graphics::ImagePtr image = source->createImage();
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->format().hasAlpha());
    // Without a profile, each colour is (1 - ink) x (1 - black): cyan 0.2 and black 0.1 give red
    // 0.8 x 0.9 = 0.72.
    const double expected[3] = {0.8 * 0.9, 0.6 * 0.9, 0.4 * 0.9};
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(test::component(*image, 1, 1, c), expected[c], 1.5 / 255);
}

TEST(Color, LinearOpenEXRIsEncodedToSRGB) {
    test::TempFolder folder;
    const std::string path = folder.file("linear.exr");
    std::vector<float> pixels;
    for (int i = 0; i < 4; ++i)
        pixels.insert(pixels.end(), {0.214041f, 0.0f, 1.0f});
    test::writeWithOIIO(path, pixels, 2, 2, 3, OIIO::TypeDesc::HALF);
    graphics::ImagePtr image = ImageSource::createWithPath(path)->createImage();
    ASSERT_TRUE(image);
    // Floating-point input stays 32-bit float after encoding.
    EXPECT_EQ(image->format().bitsPerComponent, 32);
    // 1e-3 covers the half-float storage.
    EXPECT_NEAR(test::component(*image, 0, 0, 0), 0.5, 1e-3);
    EXPECT_NEAR(test::component(*image, 0, 0, 1), 0.0, 1e-6);
    EXPECT_NEAR(test::component(*image, 0, 0, 2), 1.0, 1e-3);
}

// A 2 x 2 GIF with a transparent palette entry: red (transparent) and blue, diagonally.
TEST(Color, GIFTransparencyIsKept) {
    test::TempFolder folder;
    const std::vector<unsigned char> gif = {'G',  'I',  'F',  '8',  '9',  'a', 2, 0, 2, 0,
                                            0x80, 0,    0, // screen with a 2-entry palette
                                            255,  0,    0,    0,    0,    255,       // palette: red, blue
                                            0x21, 0xF9, 4,    1,    0,    0,   0, 0, // entry 0 is transparent
                                            0x2C, 0,    0,    0,    0,    2,   0, 2, 0, 0, // image descriptor
                                            2,    3,    0x44, 0x02, 0x05, 0, // LZW of indices 0 1 1 0
                                            ';'};
    const std::string path = folder.file("transparent.gif");
    test::writeBytes(path, {gif.begin(), gif.end()});
    auto source = ImageSource::createWithPath(path);
    // The transparent palette entry alone makes the source report alpha.
    EXPECT_EQ(source->copyProperties().at("HasAlpha"), foundation::Value(true));
    graphics::ImagePtr image = source->createImage();
    ASSERT_TRUE(image) << source->failureReason();
    ASSERT_TRUE(image->format().hasAlpha());
    const int a = image->format().indexOf(graphics::Channel::A);
    // Index 0 lies on the diagonal, at (0, 0) and (1, 1), so both of those pixels are fully
    // transparent.
    EXPECT_EQ(test::component(*image, 0, 0, a), 0.0);
    EXPECT_EQ(test::component(*image, 1, 1, a), 0.0);
    // p = 0 checks (0, 1) and p = 1 checks (1, 0): both are opaque blue.
    for (int p : {0, 1}) {
        EXPECT_EQ(test::component(*image, p, 1 - p, a), 1.0);
        EXPECT_EQ(test::component(*image, p, 1 - p, image->format().indexOf(graphics::Channel::B)), 1.0);
    }
}

TEST(Color, CMYKTIFFGoesThroughItsProfile) {
    test::TempFolder folder;
    const std::vector<uint8_t> icc = cmykProfileBytes();
    const uint8_t inks[4] = {153, 51, 102, 26};
    const std::array<uint8_t, 3> expected = throughProfile(icc, inks);
    // Far from the plain formula, so that a reader ignoring the profile fails.
    const double plain = (255 - inks[0]) * (255 - inks[3]) / 255.0;
    // This guards the test's own premise, that the profile moves red more than 40 levels from the
    // formula.
    ASSERT_GT(std::abs(expected[0] - plain), 40);

    OIIO::ImageSpec extra;
    extra.attribute("tiff:ColorSpace", "CMYK");
    extra.attribute("ICCProfile", OIIO::TypeDesc(OIIO::TypeDesc::UINT8, int(icc.size())), icc.data());
    std::vector<float> pixels;
    // Six pixels fill the 3 x 2 image.
    for (int i = 0; i < 6; ++i)
        for (uint8_t ink : inks)
            pixels.push_back(ink / 255.0f);
    const std::string path = folder.file("cmyk-profiled.tif");
    test::writeWithOIIO(path, pixels, 3, 2, 4, OIIO::TypeDesc::UINT8, &extra);
    auto source = ImageSource::createWithPath(path);
    EXPECT_EQ(source->copyProperties().at("ColorModel"), foundation::Value("CMYK"));
    EXPECT_EQ(source->copyProperties().at("ProfileName"), foundation::Value("Warm inks"));
    graphics::ImagePtr image = source->createImage();
    ASSERT_TRUE(image) << source->failureReason();
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(test::component(*image, 2, 1, c) * 255, expected[c], 1.0) << c;
}

TEST(Color, CMYKJPEGGoesThroughItsProfile) {
    test::TempFolder folder;
    const std::vector<uint8_t> icc = cmykProfileBytes();
    const uint8_t inks[4] = {153, 51, 102, 26};
    const std::array<uint8_t, 3> expected = throughProfile(icc, inks);
    const std::string path = folder.file("cmyk-profiled.jpg");
    writeCmykJpeg(path, 16, 8, inks, icc);
    auto source = ImageSource::createWithPath(path);
    EXPECT_EQ(source->copyProperties().at("ProfileName"), foundation::Value("Warm inks"));
    graphics::ImagePtr image = source->createImage();
    ASSERT_TRUE(image) << source->failureReason();
    EXPECT_EQ(image->width(), 16);
    // The four stored channels are inks, not alpha.
    EXPECT_FALSE(image->format().hasAlpha());
    // Quality 100 still rounds the inks by a level or so.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(test::component(*image, 9, 5, c) * 255, expected[c], 3.0) << c;
}

// A CMYK JPEG whose scan is damaged is a failure with a reason, not made-up pixels or the end of the
// program.
TEST(Color, DamagedCMYKJPEGFailsWithAReason) {
    test::TempFolder folder;
    const uint8_t inks[4] = {10, 200, 30, 0};
    const std::string path = folder.file("cmyk.jpg");
    writeCmykJpeg(path, 64, 64, inks, cmykProfileBytes());
    std::vector<char> bytes = test::readBytes(path);
    // Overwrites the last quarter of the file with 0xFF up to the final two bytes, leaving those
    // two bytes in place.
    std::fill(bytes.end() - long(bytes.size() / 4), bytes.end() - 2,
              char(0xFF)); // the scan's end, not its end marker
    test::writeBytes(path, bytes);
    JpegPixels read;
    std::string why;
    EXPECT_FALSE(readJpeg(path, 64, 64, {}, &read, &why));
    EXPECT_NE(why.find("damaged"), std::string::npos) << why;
    // A missing file must also come back as false rather than ending the program.
    EXPECT_FALSE(readJpeg(folder.file("absent.jpg"), 64, 64, {}, &read, &why));
    test::writeBytes(path, {'n', 'o'});
    EXPECT_FALSE(readJpeg(path, 64, 64, {}, &read, &why)) << "the library's error exit comes back";
    EXPECT_NE(why.find("damaged"), std::string::npos) << why;
}

// CMYK files, JPEGs stored as YCCK among them and Photoshop files, go through their profile as lcms2's
// perceptual transform takes the inks stored, to 2/255.
TEST(Color, ProfiledInksOfEveryFormatMatchTheProfile) {
    test::TempFolder folder;
    const std::vector<uint8_t> icc = cmykProfileBytes();
    // Photoshop files come from awkward::detail::cmykPsd, whose last argument is true for the
    // packed kind.
    for (const char* kind : {"cmyk.jpg", "ycck.jpg", "cmyk.tif", "cmyk.psd", "packed.psd"}) {
        SCOPED_TRACE(kind);
        for (size_t i = 0; i < std::size(kStripeInks); ++i) {
            const uint8_t* inks = kStripeInks[i];
            const std::string path = folder.file(std::to_string(i) + "-" + kind);
            const std::string k = kind;
            if (k == "cmyk.jpg" || k == "ycck.jpg") {
                writeCmykJpeg(path, 16, 16, inks, icc, k == "ycck.jpg");
            } else if (k == "cmyk.psd" || k == "packed.psd") {
                const std::vector<unsigned char> bytes =
                    awkward::detail::cmykPsd(16, 16, inks, icc, k == "packed.psd");
                test::writeBytes(path, std::vector<char>(bytes.begin(), bytes.end()));
            } else {
                OIIO::ImageSpec extra;
                extra.attribute("tiff:ColorSpace", "CMYK");
                extra.attribute("ICCProfile", OIIO::TypeDesc(OIIO::TypeDesc::UINT8, int(icc.size())),
                                icc.data());
                std::vector<float> pixels;
                for (int i = 0; i < 16 * 16; ++i)
                    for (int c = 0; c < 4; ++c)
                        pixels.push_back(inks[c] / 255.0f);
                test::writeWithOIIO(path, pixels, 16, 16, 4, OIIO::TypeDesc::UINT8, &extra);
            }
            // The inks as stored: a JPEG's are those its decoder gives, a level or so off.
            std::array<uint8_t, 4> stored;
            std::copy(inks, inks + 4, stored.begin());
            if (k == "cmyk.jpg" || k == "ycck.jpg") {
                JpegPixels read;
                std::string why;
                ASSERT_TRUE(readJpeg(path, 16, 16, {}, &read, &why)) << why;
                ASSERT_TRUE(read.inks);
                // 4 x (16 x 7 + 9) = 484 is the first ink byte of the pixel at x = 9, y = 7, the
                // same pixel checked below.
                std::copy(read.data.get() + 4 * (16 * 7 + 9), read.data.get() + 4 * (16 * 7 + 9) + 4,
                          stored.begin());
                for (int c = 0; c < 4; ++c)
                    EXPECT_NEAR(stored[c], inks[c], 3) << c;
            }
            // JPEGs use the decoded inks here, other kinds the inks as written.
            const std::array<uint8_t, 3> expected = throughProfile(icc, stored.data());
            auto source = ImageSource::createWithPath(path);
            EXPECT_EQ(source->copyProperties().at("ProfileName"), foundation::Value("Warm inks"));
            graphics::ImagePtr image = source->createImage();
            ASSERT_TRUE(image) << source->failureReason();
            // CMYK from every one of these kinds comes out as 8-bit RGB.
            ASSERT_EQ(image->format().bitsPerComponent, 8);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(test::component(*image, 9, 7, c) * 255, expected[c], 2.0)
                    << "inks " << int(inks[0]) << "," << int(inks[1]) << "," << int(inks[2]) << ","
                    << int(inks[3]) << " component " << c;
        }
    }
}

// A profiled CMYK Photoshop file cut short, or whose runs overflow their rows, is a failure with a
// reason, never made-up inks.
TEST(Color, DamagedCMYKPhotoshopFileFailsWithAReason) {
    test::TempFolder folder;
    const std::vector<uint8_t> icc = cmykProfileBytes();
    const uint8_t inks[4] = {153, 51, 102, 26};
    std::vector<unsigned char> overflowing = awkward::detail::cmykPsd(16, 16, inks, icc, true);
    // As a PackBits header, the byte 1 - 100 = -99 repeats the next byte 100 times, more than a
    // 16-pixel row holds.
    overflowing[overflowing.size() - 2] = (unsigned char)(1 - 100); // the last run claims 100 bytes
    const std::pair<const char*, std::vector<unsigned char>> cases[] = {
        {"cut short", awkward::detail::cmykPsd(16, 16, inks, icc)},
        {"cut short, packed", awkward::detail::cmykPsd(16, 16, inks, icc, true)},
        {"a run past its row", overflowing},
    };
    for (const auto& [name, whole] : cases) {
        SCOPED_TRACE(name);
        std::vector<char> bytes(whole.begin(), whole.end());
        // Both cut-short cases lose their last 40 bytes; the overflowing file stays whole.
        if (std::string(name).find("cut short") == 0) bytes.resize(bytes.size() - 40);
        const std::string path = folder.file("damaged.psd");
        test::writeBytes(path, bytes);
        auto source = ImageSource::createWithPath(path);
        ASSERT_TRUE(source);
        // Damaged inks give no image at all, rather than a partly filled one.
        EXPECT_EQ(source->createImage(), nullptr);
        EXPECT_NE(source->failureReason().find("damaged"), std::string::npos) << source->failureReason();
    }
}
