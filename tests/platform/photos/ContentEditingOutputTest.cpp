/*
 * Checks how an edit's output picks its file names in the output directory. The rendered .jpg and
 * the .adjustment.json record share one stem. That stem is the photo's own when both files are
 * free, otherwise the first "name (n)" from 2 up for which neither exists.
 */
#include "platform/photos/ContentEditingOutput.h"

#include "support/TemporaryDirectory.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

TEST(ContentEditingOutput, TakesThePhotosNameOrTheFirstNumberWhosePhotoAndRecordAreBothFree) {
    struct Case {
        const char* what;
        std::vector<std::string> files, links; // links lead nowhere
        std::string name;
    };
    // A beach.png beside the photo does not block the stem. A link whose target is missing still
    // takes its name. In the last case (2) is blocked by its photo and (3) by its record alone, so
    // the answer is (4).
    const Case cases[] = {
        {"nothing in the way", {"other.jpg", "beach.png"}, {}, "beach"},
        {"the photo's name", {"beach.jpg"}, {}, "beach (2)"},
        {"the record's name", {"beach.adjustment.json"}, {}, "beach (2)"},
        {"a link that leads nowhere", {}, {"beach.jpg"}, "beach (2)"},
        {"two numbers", {"beach.jpg", "beach (2).jpg", "beach (3).adjustment.json"}, {}, "beach (4)"},
    };
    for (const Case& c : cases) {
        TemporaryDirectory dir;
        for (const std::string& name : c.files)
            std::ofstream(dir.file(name)) << name;
        for (const std::string& name : c.links)
            fs::create_symlink(dir.file("nowhere"), dir.file(name));
        auto input = std::make_shared<photos::ContentEditingInput>();
        input->fullSizeImageURL = "/photos/beach.png";
        input->outputDirectory = dir.path().string();
        const photos::ContentEditingOutput output(input);
        EXPECT_EQ(output.renderedContentURL(), dir.file(c.name + ".jpg")) << c.what;
        EXPECT_EQ(output.adjustmentDataURL(), dir.file(c.name + ".adjustment.json")) << c.what;
        EXPECT_EQ(output.tookFreeName(), c.name != "beach") << c.what;
        // The preferred URL ignores what the directory holds: it is the photo's stem plus .jpg in
        // every case.
        EXPECT_EQ(photos::ContentEditingOutput::preferredRenderedContentURL(*input), dir.file("beach.jpg"))
            << c.what;
    }
}

} // namespace
