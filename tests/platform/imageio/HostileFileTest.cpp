// Files that once crashed the program, or cost gigabytes before failing: only the type table's
// formats are opened, each by the reader its content shows, and header claims are checked against
// the file and the memory budget before any reader allocates by them.
#include "platform/imageio/FileSignature.h"
#include "platform/imageio/Fixtures.h"
#include "platform/imageio/HeaderClaims.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/PixelReader.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>
#include <random>

using namespace imageio;

namespace {

// The process's peak resident memory so far, in MB.
double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

hostile::Bytes bytesOf(const std::string& path) {
    const std::vector<char> bytes = test::readBytes(path);
    return {bytes.begin(), bytes.end()};
}

// A file written by OpenImageIO in a format the program never opens (by `extension`), as bytes.
hostile::Bytes writtenAs(const test::TempFolder& folder, const std::string& extension) {
    const std::string path = folder.file("written." + extension);
    const int channels = extension == "zfile" ? 1 : 3; // depth
    test::writeWithOIIO(path, test::pattern(8, 8, channels), 8, 8, channels, OIIO::TypeDesc::UINT8);
    return bytesOf(path);
}

// Opens the bytes saved as `name`: a source with no image, whose reason contains `reason`.
void expectRefused(const test::TempFolder& folder, const std::string& name, const hostile::Bytes& bytes,
                   const std::string& reason) {
    SCOPED_TRACE(name);
    const std::string path = folder.file(name);
    hostile::writeFile(path, bytes);
    auto source = ImageSource::createWithPath(path);
    ASSERT_TRUE(source) << "an existing file gives a source";
    EXPECT_EQ(source->count(), 0u);
    EXPECT_NE(source->failureReason().find(reason), std::string::npos) << source->failureReason();
    EXPECT_FALSE(source->createImage());
    EXPECT_FALSE(source->createThumbnail(16));
}

const char* const kNotOurs = "is not a kind of image this program opens";

} // namespace

// A DPX whose user data length is ff 00 00 ff once ended the process on the DPX reader's assertion
// after seconds and gigabytes; a FITS file without BITPIX divided by zero. Neither reader is asked.
TEST(HostileFile, FormatsOutsideTheTableAreRefusedWhateverTheirName) {
    test::TempFolder folder;
    hostile::Bytes dpx = writtenAs(folder, "dpx");
    ASSERT_GE(dpx.size(), 36u);
    hostile::setBig(dpx, 32, 0xff0000ff, 4);
    expectRefused(folder, "evil.jpg", dpx, "\u201cevil.jpg\u201d " + std::string(kNotOurs));
    expectRefused(folder, "made.png", hostile::dpxClaimingUserData(), kNotOurs);
    expectRefused(folder, "empty-bitpix.jpg", hostile::fitsWithEmptyBitpix(), kNotOurs);
    for (const char* written : {"fits", "rla", "iff", "zfile", "dpx"})
        expectRefused(folder, std::string("written-") + written + ".jpg", writtenAs(folder, written),
                      kNotOurs);
    for (const auto& [format, bytes] : hostile::foreignSignatures())
        for (const char* extension : {"jpg", "tif", "exr"})
            expectRefused(folder, format + "." + extension, bytes, kNotOurs);
}

// Camera raw decoding once took any bytes: it is asked only for a raw extension of the table and
// a raw or TIFF container's first bytes.
TEST(HostileFile, CameraRawNeedsItsExtensionAndAContainer) {
    test::TempFolder folder;
    std::mt19937 random(11);
    hostile::Bytes noise(8192);
    for (uint8_t& b : noise)
        b = uint8_t(random());
    for (const char* name : {"noise.nef", "noise.cr2", "noise.dng", "noise.raf", "noise.cr3", "noise.rw2"})
        expectRefused(folder, name, noise, kNotOurs);
}

// Targa has no signature: it is opened only by its extension and a sound header.
TEST(HostileFile, TargaGoesByExtensionAndASoundHeader) {
    test::TempFolder folder;
    const std::string tga = folder.file("image.tga");
    test::writeWithOIIO(tga, test::pattern(8, 6, 3), 8, 6, 3, OIIO::TypeDesc::UINT8);
    auto source = ImageSource::createWithPath(tga);
    ASSERT_TRUE(source->createImage()) << source->failureReason();
    EXPECT_EQ(source->type(), "com.truevision.tga-image");
    expectRefused(folder, "targa.jpg", bytesOf(tga), kNotOurs);
    hostile::Bytes unsound = bytesOf(tga);
    unsound[2] = 7; // no such image type
    expectRefused(folder, "unsound.tga", unsound, kNotOurs);
}

// A few hundred bytes of GIF whose logical screen claims 19275 x 19275 pixels: the reader lays its
// frames on a canvas of that size, for many seconds.
TEST(HostileFile, AGifsScreenIsCheckedAgainstTheFile) {
    test::TempFolder folder;
    hostile::Bytes gif = {'G', 'I', 'F', '8', '9', 'a'};
    gif.resize(444, 0x4b);
    const double before = peakMegabytes();
    expectRefused(folder, "screen.gif", gif, "the file is too small for its size");
    EXPECT_LT(peakMegabytes() - before, 300);
}

// The icon reader corrupts its heap on pictures of three pixels or fewer a side: such icons are
// neither opened nor written; a four-pixel one is.
TEST(HostileFile, IconsOfFewerThanFourPixelsASideAreRefused) {
    test::TempFolder folder;
    const std::string icon = folder.file("four.ico");
    test::writeWithOIIO(icon, test::pattern(4, 4, 3), 4, 4, 3, OIIO::TypeDesc::UINT8);
    auto source = ImageSource::createWithPath(icon);
    ASSERT_TRUE(source->createImage()) << source->failureReason();
    for (const int side : {6, 7}) {
        hostile::Bytes small = bytesOf(icon);
        small[size_t(side)] = 2; // the directory's width, then its height
        expectRefused(folder, "small" + std::to_string(side) + ".ico", small, "too small");
    }
    auto destination = ImageDestination::createWithPath(folder.file("out.ico"), "com.microsoft.ico");
    ASSERT_TRUE(destination);
    destination->addImage(test::patternImage(2, 1, 8, false), {});
    EXPECT_FALSE(destination->finalize());
    EXPECT_EQ(destination->failureReason(), "An icon must be at least 4 pixels wide and high.");
    EXPECT_FALSE(std::filesystem::exists(folder.file("out.ico")));
}

// A file of the table named for another format opens by its content.
TEST(HostileFile, ContentDecidesAmongTheTablesFormats) {
    test::TempFolder folder;
    const struct {
        const char* written;
        const char* savedAs;
        const char* type;
    } cases[] = {
        {"a.png", "png.jpg", "public.png"},        {"a.tif", "tiff.png", "public.tiff"},
        {"a.jpg", "jpeg.tga", "public.jpeg"},      {"a.exr", "exr.tif", "com.ilm.openexr-image"},
        {"a.bmp", "bmp.nef", "com.microsoft.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.savedAs);
        const std::string written = folder.file(c.written);
        test::writeWithOIIO(written, test::pattern(8, 6, 3), 8, 6, 3,
                            std::string(c.written) == "a.exr" ? OIIO::TypeDesc::HALF : OIIO::TypeDesc::UINT8);
        const std::string path = folder.file(c.savedAs);
        hostile::writeFile(path, bytesOf(written));
        auto source = ImageSource::createWithPath(path);
        graphics::ImagePtr image = source->createImage();
        ASSERT_TRUE(image) << source->failureReason();
        EXPECT_EQ(image->width(), 8);
        EXPECT_EQ(source->type(), c.type);
    }
}

TEST(FileSignature, NamesTheTablesReaderByTheFirstBytes) {
    auto bytes = [](std::initializer_list<int> list) {
        hostile::Bytes b;
        for (int v : list)
            b.push_back(uint8_t(v));
        b.resize(64, 0);
        return b;
    };
    hostile::Bytes heic =
        bytes({0, 0, 0, 24, 'f', 't', 'y', 'p', 'm', 'i', 'f', '1', 0, 0, 0, 0, 'h', 'e', 'i', 'c'});
    hostile::Bytes cr3 =
        bytes({0, 0, 0, 24, 'f', 't', 'y', 'p', 'c', 'r', 'x', ' ', 0, 0, 0, 1, 'c', 'r', 'x', ' '});
    hostile::Bytes bmp = bytes({'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0});
    const struct {
        hostile::Bytes head;
        const char* name;
        const char* format;
    } cases[] = {
        {bytes({0xFF, 0xD8, 0xFF, 0xE0}), "a.png", "jpeg"},
        {bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}), "a.jpg", "png"},
        {bytes({'G', 'I', 'F', '8', '9', 'a'}), "a", "gif"},
        {bytes({'I', 'I', 42, 0}), "a.jpg", "tiff"},
        {bytes({'M', 'M', 0, 42}), "a.tif", "tiff"},
        {bytes({'M', 'M', 0, 42}), "a.NEF", "raw"},
        {bytes({'I', 'I', 'R', 'O'}), "a.orf", "raw"},
        {bytes({'I', 'I', 'R', 'O'}), "a.jpg", ""},
        {bytes({0, 0, 0, 12, 'j', 'P', ' ', ' ', '\r', '\n', 0x87, '\n'}), "a.jpg", "jpeg2000"},
        {bytes({0x76, 0x2F, 0x31, 0x01}), "a.jpg", "openexr"},
        {heic, "a.jpg", "heif"},
        {cr3, "a.heic", ""},
        {cr3, "a.cr3", "raw"},
        {bytes({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}), "a", "webp"},
        {bytes({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}), "a.webp", ""},
        {bytes({'8', 'B', 'P', 'S', 0, 1}), "a", "psd"},
        {bytes({'8', 'B', 'P', 'S', 0, 3}), "a.psd", ""},
        {bmp, "a", "bmp"},
        {bytes({0, 0, 1, 0, 1, 0}), "a", "ico"},
        {bytes({0, 0, 1, 0, 0, 0}), "a.ico", ""},
        {bytes({0x01, 0xDA, 1, 1}), "a", "sgi"},
        {bytes({'P', '6', '\n'}), "a", "pnm"},
        {bytes({'P', '9', '\n'}), "a.ppm", ""},
        {bytes({'#', '?', 'R', 'A', 'D', 'I', 'A', 'N', 'C', 'E'}), "a", "hdr"},
        {bytes({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 6, 0, 24, 0}), "a.TGA", "targa"},
        {bytes({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 6, 0, 24, 0}), "a.jpg", ""},
        {bytes({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0, 24, 0}), "a.tga", ""},
        {bytes({'S', 'D', 'P', 'X'}), "a.dpx", ""},
        {bytes({'S', 'I', 'M', 'P', 'L', 'E'}), "a.fits", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatOfContent(c.head.data(), c.head.size(), 4096, c.name), c.format) << c.name;
    const hostile::Bytes jpeg = bytes({0xFF, 0xD8, 0xFF});
    EXPECT_EQ(formatOfContent(jpeg.data(), 2, 2, "short.jpg"), "") << "only the bytes the file holds";
}

// Headers claiming far more than their files hold once cost gigabytes before the reader failed:
// a 5 KB Photoshop file's layer, a 576-byte OpenEXR file's comment, a 58 KB PNG of 480 megapixels.
TEST(HostileFile, HeaderClaimsAreCheckedBeforeAnyReaderAllocates) {
    test::TempFolder folder;
    const hostile::Bytes png = hostile::pngOfZeros(30000, 16000, 1, 0);
    ASSERT_LT(png.size(), 60000u);
    const struct {
        const char* name;
        hostile::Bytes bytes;
        const char* reason;
    } cases[] = {
        {"layer.psd", hostile::psdClaimingLayer(1u << 30), "too large"},
        {"layer-rows.psd", hostile::psdClaimingLayer(20000), "claims more data"},
        {"comment.exr", hostile::exrClaimingComment(0x70000000), "claims more data"},
        {"comment-past-end.exr", hostile::exrClaimingComment(600), "claims more data"},
        {"one-bit.png", png, "too large"},
        {"rgba16.png", hostile::pngOfZeros(20000, 20000, 16, 6), "too large"},
        {"float.tif", hostile::tiffClaiming(20000, 20000, 32, 4), "too small"},
        {"grey.tif", hostile::tiffClaiming(30000, 16000, 8, 1), "too small"},
        {"truncated.psd", hostile::truncated(hostile::psdClaimingLayer(8), 60), "claims more data"},
        {"truncated.exr", hostile::truncated(hostile::exrClaimingComment(2), 100), "claims more data"},
        {"truncated.png", hostile::truncated(hostile::pngOfZeros(300, 200, 8, 2), 20), "damaged"},
        {"truncated.tif", hostile::truncated(hostile::tiffClaiming(64, 64, 8), 12), "damaged"},
    };
    const double before = peakMegabytes();
    for (const auto& c : cases)
        expectRefused(folder, c.name, c.bytes, c.reason);
    EXPECT_LT(peakMegabytes() - before, 300) << "no file here may cost more than a few hundred MB";
}

// The makers' files are sound where their claims are small: the refusals above are the claims'.
TEST(HostileFile, SmallClaimsOfTheMakersRead) {
    test::TempFolder folder;
    const struct {
        const char* name;
        hostile::Bytes bytes;
    } cases[] = {
        {"zeros.png", hostile::pngOfZeros(300, 200, 1, 0)},
        {"zeros16.png", hostile::pngOfZeros(70, 50, 16, 6)},
        {"layer.psd", hostile::psdClaimingLayer(8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file(c.name);
        hostile::writeFile(path, c.bytes);
        auto source = ImageSource::createWithPath(path);
        ASSERT_EQ(source->count(), 1u) << source->failureReason();
    }
    auto source = ImageSource::createWithPath(folder.file("zeros.png"));
    graphics::ImagePtr image = source->createImage();
    ASSERT_TRUE(image) << source->failureReason();
    EXPECT_EQ(image->width(), 300);
    EXPECT_EQ(test::component(*image, 299, 199, 1), 0.0);
}

// The budget: a few hundred MB for any file; beyond that, in proportion to the file's size.
TEST(HeaderClaims, BudgetGrowsWithTheFile) {
    EXPECT_EQ(sizeProblem(4000, 4000, 3, 1, 100), "") << "256 MB for any file";
    EXPECT_NE(sizeProblem(4000, 4000, 4, 4, 100).find("too large"), std::string::npos);
    EXPECT_EQ(sizeProblem(4000, 4000, 4, 4, 40'000), "");
    EXPECT_EQ(sizeProblem(20000, 15000, 3, 1, 200'000), "") << "2 GB from a 200 KB file";
    EXPECT_NE(sizeProblem(20000, 15000, 4, 2, 100'000'000).find("too large"), std::string::npos)
        << "never above 4 GB";
    EXPECT_NE(sizeProblem(30001, 10, 3, 1, 100'000'000).find("too large"), std::string::npos);
    EXPECT_NE(sizeProblem(0, 10, 3, 1, 1000).find("no pixels"), std::string::npos);
    EXPECT_NE(sizeProblem(10, 10, 0, 1, 1000).find("channels"), std::string::npos);
    // A TIFF's sizes multiplied out past any integer: refused, and said as they stand.
    EXPECT_EQ(sizeProblem(1.6e19, 16, 1, 1, 100),
              "The image is too large (16000000000000000000 x 16 pixels).");
}

// Pixel types of no known size are refused before any read divides by them.
TEST(HeaderClaims, UnknownPixelTypesAreRefused) {
    OIIO::ImageSpec spec(8, 8, 3, OIIO::TypeDesc::UINT8);
    EXPECT_EQ(headerProblem(spec, 1000), "");
    OIIO::ImageSpec unknown(8, 8, 3, OIIO::TypeDesc::UNKNOWN);
    EXPECT_NE(headerProblem(unknown, 1000), "");
    OIIO::ImageSpec mixed = spec;
    mixed.channelformats = {OIIO::TypeDesc::UINT8, OIIO::TypeDesc::UNKNOWN, OIIO::TypeDesc::UINT8};
    EXPECT_NE(headerProblem(mixed, 1000), "");
    OIIO::ImageSpec none = spec;
    none.nchannels = 0;
    EXPECT_NE(headerProblem(none, 1000), "");
}
