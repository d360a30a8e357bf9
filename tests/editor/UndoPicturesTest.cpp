#include "editor/UndoPictures.h"

#include "platform/appkit/MainQueuePump.h"
#include "support/BusyPool.h"
#include "support/EventLoop.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryDirectory.h"
#include "support/UiApplication.h"
#include "support/UndoPictureFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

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

// A reduced copy as the image view gives one: opaque, 32 bits a pixel, every pixel its own.
QImage reducedCopy(int seed, int width = 9, int height = 5) {
    QImage copy(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            copy.setPixel(x, y, qRgb(seed * 40 + x, y * 30, 255 - seed));
    return copy;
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
        store.waitForWrites();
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

// Qt's pool busy with someone else's work: the picture still goes to its file.
TEST_F(UndoPicturesFiles, APictureIsWrittenWhileQtsPoolIsBusy) {
    UndoPictures store(0);
    BusyPool busy(*QThreadPool::globalInstance()); // let go of before the store, which waits for its writes
    graphics::ImagePtr picture = noisePicture(3);
    const std::vector<uint8_t> expected = imageBytes(picture);
    const auto kept = store.keep(std::move(picture));
    EXPECT_TRUE(runEventLoopUntil([&] { return store.picturesInFiles() == 1; }, 10))
        << "written behind the work on Qt's pool";
    EXPECT_EQ(imageBytes(store.picture(kept)), expected);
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

// The reduced copy kept with a picture comes back with it, in memory or from the picture's file,
// and counts in the budget; a picture kept without one has none.
TEST_F(UndoPicturesFiles, AReducedCopyComesBackWithItsPicture) {
    const size_t pictureBytes = noisePicture(0)->rowBytes() * 23;
    const size_t reducedBytes = size_t(9) * 5 * 4;
    struct Case {
        const char* name;
        size_t budget;
        size_t inFiles;
    };
    for (const Case& c : {Case{"in memory", 10 * (pictureBytes + reducedBytes), 0}, Case{"in files", 0, 3}}) {
        SCOPED_TRACE(c.name);
        UndoPictures store(c.budget);
        std::vector<std::shared_ptr<UndoPictures::Kept>> kept;
        for (int i = 0; i < 3; ++i)
            kept.push_back(store.keep(noisePicture(i), reducedCopy(i)));
        const auto without = store.keep(noisePicture(7));
        store.waitForWrites();
        EXPECT_EQ(store.picturesInFiles(), c.inFiles + (c.inFiles ? 1 : 0));
        EXPECT_EQ(store.bytesInMemory(), c.inFiles ? 0 : 3 * (pictureBytes + reducedBytes) + pictureBytes);
        for (int i = 0; i < 3; ++i) {
            const QImage back = store.reduced(kept[size_t(i)]);
            ASSERT_FALSE(back.isNull()) << i;
            EXPECT_EQ(back.format(), QImage::Format_RGB32);
            EXPECT_EQ(back, reducedCopy(i)) << i;
            EXPECT_EQ(imageBytes(store.picture(kept[size_t(i)])), imageBytes(noisePicture(i))) << i;
        }
        EXPECT_TRUE(store.reduced(without).isNull());
        EXPECT_TRUE(store.reduced(nullptr).isNull());
    }
}

// A picture kept without a reduced copy takes one later, from a step that keeps it again or from
// the view once it has made it, until its file is written: a copy that came later is not in the
// file, so it is not taken then.
TEST_F(UndoPicturesFiles, AReducedCopyJoinsAPictureKeptBeforeItsWrite) {
    using Join = std::function<void(UndoPictures&, const graphics::ImagePtr&, QImage)>;
    const std::pair<const char*, Join> joins[] = {
        {"kept again",
         [](UndoPictures& s, const graphics::ImagePtr& p, QImage c) { s.keep(p, std::move(c)); }},
        {"added",
         [](UndoPictures& s, const graphics::ImagePtr& p, QImage c) { s.addReducedCopy(p, std::move(c)); }},
    };
    for (const auto& [name, join] : joins) {
        SCOPED_TRACE(name);
        UndoPictures store(0);
        const graphics::ImagePtr picture = noisePicture(3);
        const auto kept = store.keep(picture);
        join(store, picture, reducedCopy(3));
        EXPECT_EQ(store.keep(picture), kept);
        EXPECT_EQ(store.reduced(kept), reducedCopy(3));
        store.waitForWrites();
        join(store, picture, reducedCopy(4));
        EXPECT_EQ(store.reduced(kept), reducedCopy(3));

        const graphics::ImagePtr written = noisePicture(4);
        const auto late = store.keep(written);
        store.waitForWrites();
        join(store, written, reducedCopy(5));
        EXPECT_TRUE(store.reduced(late).isNull());
    }
}

TEST_F(UndoPicturesFiles, AReducedCopyOfAPictureNoStepKeepsIsNotTaken) {
    UndoPictures store;
    const auto kept = store.keep(noisePicture(1));
    const size_t before = store.bytesInMemory();
    store.addReducedCopy(noisePicture(2), reducedCopy(2));
    store.addReducedCopy(nullptr, reducedCopy(2));
    EXPECT_EQ(store.bytesInMemory(), before);
    EXPECT_TRUE(store.reduced(kept).isNull());
}

} // namespace
