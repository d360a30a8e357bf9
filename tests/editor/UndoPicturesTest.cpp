#include "editor/UndoPictures.h"

#include "platform/appkit/MainQueuePump.h"
#include "support/EventLoop.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryDirectory.h"
#include "support/UiApplication.h"
#include "support/UndoPictureFiles.h"

#include <gtest/gtest.h>

namespace {

// A picture whose every byte depends on its seed and place; rows padded past the pixels.
graphics::ImagePtr noisePicture(int seed, int width = 37, int height = 23) {
    const size_t rowBytes = size_t(width) * 4 + 12;
    std::vector<uint8_t> bytes(rowBytes * size_t(height));
    uint32_t state = uint32_t(seed) * 2654435761u + 1;
    for (uint8_t& b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = uint8_t(state >> 24);
    }
    return graphics::Image::copy(bytes.data(), width, height, rowBytes, graphics::PixelFormat{});
}

struct UndoPicturesFiles : ::testing::Test {
    QApplication& app = uiApplication();
    appkit::MainQueuePump mainQueue;
    TemporaryDirectory dir;
    ScopedEnvironment environment;
    UndoPicturesFiles() { environment.set("TMPDIR", dir.path().string()); }
};

TEST_F(UndoPicturesFiles, PicturesPastTheBudgetGoToFilesAndComeBackByteForByte) {
    const size_t pictureBytes = noisePicture(0)->rowBytes() * 23;
    struct Case {
        const char* name;
        size_t budget;
        size_t inMemory; // pictures the budget holds
    };
    for (const Case& c : {Case{"no budget", 0, 0}, Case{"two pictures", 2 * pictureBytes, 2},
                          Case{"all", 10 * pictureBytes, 6}}) {
        UndoPictures store(c.budget);
        std::vector<std::shared_ptr<UndoPictures::Kept>> kept;
        std::vector<std::vector<uint8_t>> expected;
        for (int i = 0; i < 6; ++i) {
            graphics::ImagePtr picture = noisePicture(i);
            expected.push_back(imageBytes(picture));
            kept.push_back(store.keep(picture)); // the store alone holds it from here on
        }
        store.waitForWrites();
        EXPECT_EQ(store.bytesInMemory(), c.inMemory * pictureBytes) << c.name;
        EXPECT_EQ(store.picturesInFiles(), 6 - c.inMemory) << c.name;
        EXPECT_EQ(openUndoFiles(dir.path().string()), 6 - c.inMemory) << c.name;
        // Oldest first, so that each read-back pushes another picture out.
        for (int i = 0; i < 6; ++i) {
            graphics::ImagePtr back = store.picture(kept[size_t(i)]);
            ASSERT_NE(back, nullptr) << c.name << " " << i;
            EXPECT_EQ(back->width(), 37);
            EXPECT_EQ(back->rowBytes(), pictureBytes / 23);
            EXPECT_EQ(imageBytes(back), expected[size_t(i)]) << c.name << " " << i;
            store.waitForWrites();
        }
        kept.clear();
        EXPECT_EQ(openUndoFiles(dir.path().string()), 0u) << c.name << ": a dropped step leaves no file";
    }
}

TEST_F(UndoPicturesFiles, APictureHeldElsewhereComesBackAsTheSameObject) {
    UndoPictures store(0);
    graphics::ImagePtr shown = noisePicture(1);
    const auto kept = store.keep(shown);
    EXPECT_EQ(store.keep(shown), kept);
    store.waitForWrites();
    EXPECT_EQ(store.bytesInMemory(), 0u);
    EXPECT_EQ(store.picture(kept), shown);
    EXPECT_EQ(store.keep(nullptr), nullptr);
    EXPECT_EQ(store.picture(nullptr), nullptr);
}

TEST_F(UndoPicturesFiles, AFolderThatCannotTakeFilesKeepsThePicturesInMemory) {
    environment.set("TMPDIR", dir.file("missing"));
    UndoPictures store(0);
    graphics::ImagePtr picture = noisePicture(2);
    const std::vector<uint8_t> expected = imageBytes(picture);
    const auto kept = store.keep(std::move(picture));
    store.waitForWrites();
    EXPECT_EQ(store.picturesInFiles(), 0u);
    EXPECT_GT(store.bytesInMemory(), 0u);
    EXPECT_EQ(imageBytes(store.picture(kept)), expected);
}

} // namespace
