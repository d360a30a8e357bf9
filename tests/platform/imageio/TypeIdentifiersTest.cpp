/*
 * Checks the tables that map type identifiers to readers, writers, file extensions and display
 * names. The writable list must start with JPEG and then PNG. Read-only types such as camera raw
 * and Photoshop must not be writable. Extension lookups ignore letter case, and unknown
 * identifiers or extensions give an empty result, or the identifier itself for a display name. The
 * last test writes a real AVIF file with OpenImageIO and reads it back through ImageSource to
 * confirm it keeps the AVIF type.
 */
#include "platform/imageio/TypeIdentifiers.h"

#include "platform/imageio/ImageSource.h"
#include "support/TemporaryDirectory.h"

#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <algorithm>

using namespace imageio;

namespace {

// Linear search. The lists are short, so order and cost do not matter here.
bool has(const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

} // namespace

TEST(TypeIdentifiers, CommonTypesAreReadableAndWritableInOrder) {
    const auto& writable = destinationTypeIdentifiers();
    // An ASSERT, not an EXPECT, so a short list stops the test before writable[0] and writable[1]
    // are indexed.
    ASSERT_GE(writable.size(), 6u);
    EXPECT_EQ(writable[0], "public.jpeg");
    EXPECT_EQ(writable[1], "public.png");
    for (const char* id :
         {"public.tiff", "public.jpeg-2000", "com.ilm.openexr-image", "org.webmproject.webp"}) {
        EXPECT_TRUE(has(writable, id)) << id;
        EXPECT_TRUE(has(sourceTypeIdentifiers(), id)) << id;
    }
}

TEST(TypeIdentifiers, ReadOnlyTypesAreNeverWritable) {
    EXPECT_TRUE(has(sourceTypeIdentifiers(), "com.canon.cr2-raw-image"));
    EXPECT_FALSE(has(destinationTypeIdentifiers(), "com.canon.cr2-raw-image"));
    EXPECT_FALSE(has(destinationTypeIdentifiers(), "com.adobe.photoshop-image"));
}

TEST(TypeIdentifiers, ExtensionsAndNames) {
    EXPECT_EQ(extensionsForType("public.jpeg").front(), "jpg");
    // Order matters: "tiff" comes first, so front() gives "tiff" as the extension used when
    // writing.
    EXPECT_EQ(extensionsForType("public.tiff"), (std::vector<std::string>{"tiff", "tif"}));
    EXPECT_TRUE(extensionsForType("public.nothing").empty());
    EXPECT_EQ(displayName("public.jpeg"), "JPEG image");
    // An unknown identifier is shown as itself rather than as an empty name.
    EXPECT_EQ(displayName("public.nothing"), "public.nothing");
    // Upper-case "JPEG" maps the same as lower case.
    EXPECT_EQ(typeForExtension("JPEG"), "public.jpeg");
    EXPECT_EQ(typeForExtension("exr"), "com.ilm.openexr-image");
    EXPECT_EQ(typeForExtension("nef"), "com.nikon.raw-image");
    EXPECT_EQ(typeForExtension("txt"), "");
}

// What the open panels and the pasteboard accept: every extension of every readable type once,
// the formats phones and cameras write among them.
TEST(TypeIdentifiers, ReadableExtensionsCoverEveryReadableTypeOnce) {
    // Counting exactly 1 for each extension of each type catches both omissions and duplicates. An
    // extension shared by two readable types must still appear only once.
    const std::vector<std::string>& extensions = readableExtensions();
    for (const std::string& id : sourceTypeIdentifiers())
        for (const std::string& extension : extensionsForType(id))
            EXPECT_EQ(std::count(extensions.begin(), extensions.end(), extension), 1) << extension;
    for (const char* extension : {"webp", "heic", "heif", "avif", "dng", "cr2", "nef", "arw", "jpg", "tif"})
        EXPECT_TRUE(has(extensions, extension)) << extension;
    EXPECT_FALSE(has(extensions, "txt"));
}

// AVIF files come through the HEIF codec but keep their own type; nothing offers to write them.
TEST(TypeIdentifiers, AnAvifFileReadsAsAvif) {
    EXPECT_TRUE(has(sourceTypeIdentifiers(), "public.avif"));
    EXPECT_FALSE(has(destinationTypeIdentifiers(), "public.avif"));
    EXPECT_EQ(typeForExtension("AVIF"), "public.avif");
    const TemporaryDirectory dir;
    const std::string path = dir.file("phone.avif");
    auto out = OIIO::ImageOutput::create(path);
    ASSERT_TRUE(out);
    const OIIO::ImageSpec spec(16, 8, 3, OIIO::TypeDesc::UINT8);
    // Room to spare: OpenImageIO's HEIF writer reads past the rows it is given.
    std::vector<unsigned char> pixels(16 * 8 * 3 * 2, 90);
    // The && chain runs write_image only after open succeeds, and close only after the write
    // succeeds.
    ASSERT_TRUE(out->open(path, spec) && out->write_image(OIIO::TypeDesc::UINT8, pixels.data()) &&
                out->close());
    auto source = ImageSource::createWithPath(path);
    ASSERT_TRUE(source);
    // The file comes through the HEIF codec, but its type must be reported as public.avif.
    EXPECT_EQ(source->type(), "public.avif");
    const graphics::ImagePtr image = source->createImage();
    ASSERT_TRUE(image);
    // Decoding succeeds at the size written.
    EXPECT_EQ(image->width(), 16);
}
