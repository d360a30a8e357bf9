// The save panel's formats: its name filters, and the file and format a save takes from the filter
// chosen and the name typed, as both the desktop's dialog and Qt's report them.
#include "editor/SaveFormatChoice.h"

#include "platform/imageio/TypeIdentifiers.h"

#include <gtest/gtest.h>

namespace {

const std::vector<std::string> kOffered = {"public.jpeg", "public.png", "public.tiff",
                                           "org.webmproject.webp"};

TEST(SaveFormatChoice, OneNameFilterPerOfferedTypeInItsOrder) {
    const SaveFormatChoice formats({"public.png", "no.such.type", "public.jpeg", "public.tiff"},
                                   "public.png");
    const QStringList expected = {"PNG image (*.png)", "JPEG image (*.jpg *.jpeg *.jpe)",
                                  "TIFF image (*.tiff *.tif)"};
    EXPECT_EQ(formats.nameFilters(), expected);
    EXPECT_EQ(formats.types(), (std::vector<std::string>{"public.png", "public.jpeg", "public.tiff"}));
    for (size_t i = 0; i < formats.types().size(); ++i) {
        EXPECT_EQ(formats.nameFilterForType(formats.types()[i]), expected[int(i)]);
        EXPECT_EQ(formats.typeForNameFilter(expected[int(i)]), formats.types()[i]);
    }
    EXPECT_TRUE(formats.nameFilterForType("org.webmproject.webp").isEmpty());
    EXPECT_TRUE(formats.nameFilterForType("no.such.type").isEmpty());
    // A filter the panel never offered (or none at all) leaves the format the panel started on.
    EXPECT_EQ(formats.typeForNameFilter("Nonsense (*.x)"), "public.png");
    EXPECT_EQ(formats.typeForNameFilter(""), "public.png");
}

TEST(SaveFormatChoice, EveryWritableFormatWithAnExtensionHasItsFilter) {
    const auto& writable = imageio::destinationTypeIdentifiers();
    const SaveFormatChoice formats(writable, "public.jpeg");
    for (const std::string& type : writable)
        EXPECT_EQ(formats.nameFilterForType(type).isEmpty(), imageio::extensionsForType(type).empty())
            << type;
}

// Filter chosen x name typed: a typed extension of a writable format wins, whatever the filter;
// any other name gets the chosen filter's first extension added.
TEST(SaveFormatChoice, TheTypedExtensionWinsElseTheChosenFiltersIsAdded) {
    struct Case {
        const char* filterType; // the filter chosen, by its type
        const char* typed;
        const char* path;
        const char* type;
    };
    const Case cases[] = {
        {"public.png", "/p/name", "/p/name.png", "public.png"},
        {"public.jpeg", "/p/name", "/p/name.jpg", "public.jpeg"},
        {"public.tiff", "/p.d/name", "/p.d/name.tiff", "public.tiff"},
        {"org.webmproject.webp", "/p/name", "/p/name.webp", "org.webmproject.webp"},
        {"public.jpeg", "/p/name.png", "/p/name.png", "public.png"},
        {"public.png", "/p/name.JPEG", "/p/name.JPEG", "public.jpeg"},
        {"public.png", "/p/name.TIF", "/p/name.TIF", "public.tiff"},
        {"public.tiff", "/p/name.tiff", "/p/name.tiff", "public.tiff"},
        {"public.png", "/p/name.jpe", "/p/name.jpe", "public.jpeg"},
        // Writable but not offered: the name still decides.
        {"org.webmproject.webp", "/p/name.bmp", "/p/name.bmp", "com.microsoft.bmp"},
        // Extensions of no writable format are part of the name.
        {"public.jpeg", "/p/name.v2", "/p/name.v2.jpg", "public.jpeg"},
        {"public.png", "/p/notes.txt", "/p/notes.txt.png", "public.png"},
        {"public.png", "/p/name.", "/p/name.png", "public.png"},
        {"public.tiff", "/p/.hidden", "/p/.hidden.tiff", "public.tiff"},
    };
    const SaveFormatChoice formats(kOffered, "public.jpeg");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.filterType) + " x " + c.typed);
        const QString filter = formats.nameFilterForType(c.filterType);
        ASSERT_FALSE(filter.isEmpty());
        const SaveFormatChoice::Target target = formats.targetFor(c.typed, filter);
        EXPECT_EQ(target.path, c.path);
        EXPECT_EQ(target.type, c.type);
        const SaveFormatChoice::Target byType = SaveFormatChoice::targetForType(c.typed, c.filterType);
        EXPECT_EQ(byType.path, target.path);
        EXPECT_EQ(byType.type, target.type);
    }
}

TEST(SaveFormatChoice, AnUnknownFilterSavesInTheStartFormat) {
    const SaveFormatChoice formats(kOffered, "public.tiff");
    const SaveFormatChoice::Target target = formats.targetFor("/p/name", "Nonsense (*.x)");
    EXPECT_EQ(target.path, "/p/name.tiff");
    EXPECT_EQ(target.type, "public.tiff");
}

TEST(SaveFormatChoice, TheProposedNameHasTheStartFormatsExtension) {
    EXPECT_EQ(SaveFormatChoice(kOffered, "public.png").proposedName("beach"), "beach.png");
    EXPECT_EQ(SaveFormatChoice(kOffered, "public.jpeg").proposedName("IMG_0001"), "IMG_0001.jpg");
}

} // namespace
