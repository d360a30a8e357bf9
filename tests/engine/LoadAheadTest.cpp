// The manager's loading ahead on a catalogue of the sketch looks and a look without pictures: off
// at first; once on, every clean of the working image for a source picture has the looks' bundle
// pictures kept, the same bytes a look loads on demand, and those kept stay through later cleans;
// a damaged picture is left to the look.
#include "engine/PostProcessesManager.h"

#include "engine/PostProcess.h"
#include "engine/effects/sketch/PP_SketchE.h"
#include "engine/effects/sketch/PP_SketchF.h"
#include "engine/effects/sketch/Sketch.h"
#include "platform/foundation/Bundle.h"
#include "platform/imageio/NamedImage.h"

#include "support/StubEffects.h"
#include "support/TestBundle.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

template <typename T> PostProcessesManager::CatalogueEntry entry() {
    return [](int32_t index) -> std::unique_ptr<PostProcess> {
        auto look = std::make_unique<T>();
        look->init({}, index);
        return look;
    };
}

// A look that keeps nothing between runs.
class PlainLook : public PostProcess {
  public:
    std::string get_name() override { return "Plain"; }
};

const char* const kPictures[] = {"pf_old_paper.jpg", "Scpaper-crs_2x.jpg", "Scpaper-obl_2x.jpg",
                                 "Scpaper-vert2_2x.jpg", "Scetch_black.jpg"};

// Every picture of Old Sketch and Color Charcoal Sketch, a JPEG each, in a test bundle.
struct Pictures : TestBundle {
    Pictures() {
        int k = 0;
        for (const char* name : kPictures) {
            ++k;
            writePicture(shared() / name, 24 + k, 16 + k, [k](int x, int y) {
                const uint8_t g = uint8_t(x * 9 + y * k);
                return k == 1 ? std::array<uint8_t, 3>{g, uint8_t(255 - g), uint8_t(y * 7)}
                              : std::array<uint8_t, 3>{g, g, g};
            });
        }
    }
    // What the pictures take kept, each decoded on demand.
    static size_t bytes() {
        size_t total = 0;
        for (const char* name : kPictures) {
            const sketch::Texture t = sketch::load(name);
            total += size_t(t->width) * size_t(t->height) * size_t(t->channels);
        }
        sketch::release_cache();
        return total;
    }
};

std::unique_ptr<PostProcessesManager> sketchCatalogue() {
    return std::make_unique<PostProcessesManager>(std::vector<PostProcessesManager::CatalogueEntry>{
        entry<PlainLook>(), entry<PP_SketchE>(), entry<PP_SketchF>()});
}

graphics::ImagePtr photo(int shade) {
    return makeSourceImage(8, 6, [shade](int x, int y) { return Rgb{uint8_t(shade + x), uint8_t(y), 40}; });
}

} // namespace

TEST(LoadAhead, KeepsTheLooksPicturesAfterEachCleanOnceTurnedOn) {
    Pictures pictures;
    const size_t all = Pictures::bytes();
    ASSERT_GT(all, 0u);
    const auto manager = sketchCatalogue();

    manager->setOriginalImage(photo(10));
    manager->waitForLoadsAhead();
    EXPECT_EQ(sketch::cache_bytes(), 0u) << "off at first";

    manager->setLoadsAhead(true);
    manager->waitForLoadsAhead();
    EXPECT_EQ(sketch::cache_bytes(), all) << "turned on with a picture set";

    // Kept ahead, a picture is what a look loads on demand.
    for (const char* name : kPictures) {
        SCOPED_TRACE(name);
        const sketch::Texture ahead = sketch::load(name);
        EXPECT_EQ(sketch::cache_bytes(), all) << "loaded again instead of kept";
        sketch::release_cache();
        const sketch::Texture onDemand = sketch::load(name);
        ASSERT_NE(ahead, onDemand);
        ASSERT_EQ(ahead->channels, onDemand->channels);
        ASSERT_EQ(ahead->width, onDemand->width);
        ASSERT_EQ(ahead->height, onDemand->height);
        EXPECT_EQ(std::memcmp(ahead->data.get(), onDemand->data.get(),
                              size_t(ahead->width) * size_t(ahead->height) * size_t(ahead->channels)),
                  0);
        manager->cleanWorkingImage();
        manager->waitForLoadsAhead();
        EXPECT_EQ(sketch::cache_bytes(), all) << "after a clean of the working image";
    }

    // Through cleans and a new photo the very pictures stay: none is decoded again.
    std::vector<sketch::Texture> kept;
    for (const char* name : kPictures)
        kept.push_back(sketch::load(name));
    // Each with a working image to release, as after a render.
    ASSERT_TRUE(PostProcess::global_pre_init(photo(40)));
    manager->cleanWorkingImage();
    manager->waitForLoadsAhead();
    ASSERT_TRUE(PostProcess::global_pre_init(photo(45)));
    manager->setOriginalImage(photo(50));
    manager->waitForLoadsAhead();
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(sketch::load(kPictures[i]), kept[i]) << kPictures[i] << " decoded again after a clean";

    struct Step {
        const char* what;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"a new picture", [&] { manager->setOriginalImage(photo(90)); }},
        {"a clean of the working image", [&] { manager->cleanWorkingImage(); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        sketch::release_cache();
        step.act();
        manager->waitForLoadsAhead();
        EXPECT_EQ(sketch::cache_bytes(), all);
    }

    manager->setLoadsAhead(false);
    sketch::release_cache();
    manager->setOriginalImage(photo(150));
    manager->waitForLoadsAhead();
    EXPECT_EQ(sketch::cache_bytes(), 0u) << "turned off";
    PostProcess::global_clean();
}

// A damaged paper is not kept ahead and stops nothing: the other pictures are kept, and the look's
// own run still gets white paper for it.
TEST(LoadAhead, LeavesADamagedPictureToTheLook) {
    Pictures pictures;
    const auto paper = pictures.shared() / "pf_old_paper.jpg";
    std::filesystem::resize_file(paper, std::filesystem::file_size(paper) / 2);
    size_t others = 0;
    for (const char* name : kPictures) {
        if (std::string(name) == "pf_old_paper.jpg") continue;
        const sketch::Texture t = sketch::load(name);
        others += size_t(t->width) * size_t(t->height) * size_t(t->channels);
    }
    sketch::release_cache();

    const auto manager = sketchCatalogue();
    manager->setLoadsAhead(true);
    manager->setOriginalImage(photo(10));
    manager->waitForLoadsAhead();
    EXPECT_EQ(sketch::cache_bytes(), others);
    const sketch::Texture white = sketch::load("pf_old_paper.jpg");
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->width, 2);
    EXPECT_EQ(white->data[0], 255);
    manager->setLoadsAhead(false);
    PostProcess::global_clean();
}
