// The skins in the built bundle wear the program's one accent, the orange (255, 186, 31): no skin
// keeps the blue an earlier accent had, every lit skin's colour is the accent's hue, and where the
// kit lays its light titles (0.95 grey) on a lit skin, they read at 4.5:1 or better on every
// pixel under them.
#include "platform/foundation/Bundle.h"
#include "platform/imageio/ImageSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

struct SkinRgba {
    double r, g, b, a; // 0 to 255, colour not premultiplied
};

class SkinPicture {
  public:
    explicit SkinPicture(const fs::path& path) {
        auto source = imageio::ImageSource::createWithPath(path.string());
        if (source) image_ = source->createImage();
    }
    bool valid() const { return image_ != nullptr; }
    int width() const { return image_->width(); }
    int height() const { return image_->height(); }
    SkinRgba at(int x, int y) const {
        const graphics::PixelFormat& format = image_->format();
        const uint8_t* p = image_->row(y) + size_t(x) * 4;
        const int alphaIndex = format.indexOf(graphics::Channel::A);
        const double a = alphaIndex < 0 ? 255 : p[alphaIndex];
        const double scale = format.premultiplied && a > 0 ? 255 / a : 1;
        return {p[format.indexOf(graphics::Channel::R)] * scale,
                p[format.indexOf(graphics::Channel::G)] * scale,
                p[format.indexOf(graphics::Channel::B)] * scale, a};
    }

  private:
    graphics::ImagePtr image_;
};

double skinHue(const SkinRgba& c) {
    const double high = std::max({c.r, c.g, c.b}), low = std::min({c.r, c.g, c.b});
    if (high == low) return 0;
    double h = high == c.r   ? (c.g - c.b) / (high - low)
               : high == c.g ? 2 + (c.b - c.r) / (high - low)
                             : 4 + (c.r - c.g) / (high - low);
    h *= 60;
    return h < 0 ? h + 360 : h;
}

double skinSaturation(const SkinRgba& c) {
    const double high = std::max({c.r, c.g, c.b});
    return high == 0 ? 0 : (high - std::min({c.r, c.g, c.b})) / high;
}

double skinLuminance(const SkinRgba& c) {
    const auto channel = [](double v) {
        v /= 255;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double skinContrast(const SkinRgba& a, const SkinRgba& b) {
    const double la = skinLuminance(a), lb = skinLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

const SkinRgba kSkinAccent{255, 186, 31, 255};
const SkinRgba kSkinTitle{242, 242, 242, 255}; // the kit's button titles, 0.95 grey

fs::path skinFolder() {
    return fs::path(foundation::Bundle::mainBundle().bundlePath());
}

bool isSkinFile(const fs::path& path) {
    return path.extension() == ".png" && fs::is_regular_file(path);
}

} // namespace

// The old accent was a saturated mid blue (72, 148, 232): no coloured pixel of any skin has its hue.
// Each skin's 2x form is drawn by the same code as its 1x form, which stands for both. The welcome
// pages are left out: they show a sample photograph, whose dusk sky is blue of its own.
TEST(SkinColours, NoSkinKeepsTheBlueOfAnEarlierAccent) {
    int skins = 0;
    for (const auto& entry : fs::directory_iterator(skinFolder())) {
        const std::string name = entry.path().filename().string();
        if (!isSkinFile(entry.path()) || name.find("@2x") != std::string::npos ||
            name.rfind("welcome_page", 0) == 0)
            continue;
        const SkinPicture skin(entry.path());
        ASSERT_TRUE(skin.valid()) << entry.path();
        ++skins;
        int blue = 0;
        for (int y = 0; y < skin.height(); ++y)
            for (int x = 0; x < skin.width(); ++x) {
                const SkinRgba c = skin.at(x, y);
                const double h = skinHue(c);
                if (c.a >= 128 && skinSaturation(c) >= 0.45 && std::max({c.r, c.g, c.b}) >= 90 && h >= 195 &&
                    h <= 235)
                    ++blue;
            }
        EXPECT_EQ(blue, 0) << entry.path().filename();
    }
    EXPECT_GT(skins, 100);
}

// Skins lit with the accent, at both densities: their coloured pixels have the accent's hue, and
// those a light title lies on (the middle half of the width and height) read under it.
TEST(SkinColours, LitSkinsWearTheAccentAndTheirTitlesRead) {
    struct Case {
        const char* name;
        bool titled;
    };
    const Case cases[] = {
        {"effects_on", true},     {"rotate_on", true},
        {"crop_on", true},        {"adjust_on", true},
        {"btn_center", true},     {"btn_left", false},
        {"btn_center_big", true}, {"browser_tab_on", true},
        {"adjusters_on", true},   {"levels_on", true},
        {"lock_on", false},       {"jrv_adjuster_bar_color", false},
        {"check_b", false},       {"favorites_check_on", false},
    };
    const double accentHue = skinHue(kSkinAccent);
    for (const Case& c : cases) {
        for (const char* suffix : {"", "@2x"}) {
            const std::string name = std::string(c.name) + suffix;
            SCOPED_TRACE(name);
            const SkinPicture skin(skinFolder() / (name + ".png"));
            ASSERT_TRUE(skin.valid());
            int coloured = 0, offHue = 0, underTitle = 0, unreadable = 0;
            for (int y = 0; y < skin.height(); ++y)
                for (int x = 0; x < skin.width(); ++x) {
                    const SkinRgba p = skin.at(x, y);
                    if (p.a >= 200 && skinSaturation(p) >= 0.5) {
                        ++coloured;
                        offHue += std::abs(skinHue(p) - accentHue) > 6;
                    }
                    const bool middle = x >= skin.width() / 4 && x < skin.width() - skin.width() / 4 &&
                                        y >= skin.height() / 4 && y < skin.height() - skin.height() / 4;
                    if (c.titled && middle && p.a == 255) {
                        ++underTitle;
                        unreadable += skinContrast(kSkinTitle, p) < 4.5;
                    }
                }
            EXPECT_GT(coloured, 0);
            EXPECT_EQ(offHue, 0);
            if (c.titled) {
                EXPECT_GT(underTitle, 0);
                EXPECT_EQ(unreadable, 0);
            }
        }
    }
}
