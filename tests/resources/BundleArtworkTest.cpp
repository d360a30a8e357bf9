// The pictures the effects load, checked in the built bundle: every name they look up resolves
// (with its variants), every picture is opaque 8-bit RGB in the orientation the lookup expects,
// and each meets what its effect's formula needs of it.
#include "platform/foundation/Bundle.h"
#include "platform/imageio/ImageSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using foundation::Bundle;

namespace {

// How an effect finds a picture: by file name in the shared resources bundle (sketch papers,
// tone gradient, brushes), as a blend texture (name, "_v", "_small", "_small_v" by name and
// type) or as an overlay (name and "_small", type "jpg" or else "png").
enum class Lookup { ByFileName, BlendTexture, Overlay };

struct Resource {
    const char* name;
    Lookup lookup;
};

const Resource kResources[] = {
    {"Scpaper-crs_2x.jpg", Lookup::ByFileName},
    {"Scpaper-obl_2x.jpg", Lookup::ByFileName},
    {"Scpaper-vert2_2x.jpg", Lookup::ByFileName},
    {"Scpaper-crs1_2x.jpg", Lookup::ByFileName},
    {"Scpaper-obl1_2x.jpg", Lookup::ByFileName},
    {"Scpaper-vert21_2x.jpg", Lookup::ByFileName},
    {"gradient.png", Lookup::ByFileName},
    {"Scetch_black.jpg", Lookup::ByFileName},
    {"pf_old_paper.jpg", Lookup::ByFileName},
    {"brushStroke1.png", Lookup::ByFileName},
    {"brushStroke2.png", Lookup::ByFileName},
    {"brushStroke3.png", Lookup::ByFileName},
    {"brushStroke4.png", Lookup::ByFileName},
    {"Crosspro-3.jpg", Lookup::BlendTexture},
    {"pf_render_palette1.jpg", Lookup::BlendTexture},
    {"pf_ancient_canvas1.jpg", Lookup::BlendTexture},
    {"pf_oldtv1.jpg", Lookup::BlendTexture},
    {"Crosspro-5.jpg", Lookup::BlendTexture},
    {"pf_color_sunlight_spots.jpg", Lookup::BlendTexture},
    {"pf_vintage_2.jpg", Lookup::BlendTexture},
    {"grunge_rays", Lookup::Overlay},
    {"retro_1_overlayer", Lookup::Overlay},
    {"paloroid_overlayer", Lookup::Overlay},
    {"retro_3_overlayer", Lookup::Overlay},
    {"red_poster_paper", Lookup::Overlay},
    {"wall_texture", Lookup::Overlay},
    {"retro_2_overlayer", Lookup::Overlay},
    {"red", Lookup::Overlay},
    {"lomo_overlayer", Lookup::Overlay},
    {"horror", Lookup::Overlay},
    {"Vignette2", Lookup::Overlay},
};

enum class Shape { Any, Landscape, Portrait };

struct File {
    std::string label; // what the effect asks for
    std::string path;  // where the bundle answers; empty when it has nothing
    Shape shape;
};

std::string byNameAndType(const std::string& name) {
    for (const char* type : {"jpg", "png"})
        if (std::string path = Bundle::pathForResource(name, type); !path.empty()) return path;
    return {};
}

std::vector<File> filesOf(const Resource& r) {
    const std::string name = r.name;
    switch (r.lookup) {
    case Lookup::ByFileName:
        return {{name, Bundle::sharedBundle().pathForResourceOfType(name, ""), Shape::Any}};
    case Lookup::BlendTexture: {
        const std::string base = name.substr(0, name.find('.')), type = name.substr(name.find('.') + 1);
        std::vector<File> files;
        for (const char* suffix : {"", "_small"}) {
            const std::string n = base + suffix;
            files.push_back({n + "." + type, Bundle::pathForResource(n, type), Shape::Landscape});
            files.push_back({n + "_v." + type, Bundle::pathForResource(n + "_v", type), Shape::Portrait});
        }
        return files;
    }
    case Lookup::Overlay:
        return {{name, byNameAndType(name), Shape::Landscape},
                {name + "_small", byNameAndType(name + "_small"), Shape::Landscape}};
    }
    return {};
}

// A decoded picture with the statistics the constraints are written in (8-bit values).
class Picture {
  public:
    explicit Picture(const std::string& path) {
        auto source = imageio::ImageSource::createWithPath(path);
        if (source) image_ = source->createImage();
        if (image_) {
            for (int c = 0; c < 3; ++c)
                index_[c] = image_->format().indexOf(graphics::Channel(c));
        }
    }
    bool valid() const { return image_ != nullptr; }
    const graphics::Image& image() const { return *image_; }
    int width() const { return image_->width(); }
    int height() const { return image_->height(); }
    // Channel 0, 1, 2 (red, green, blue) or kLuma, the mean of the three.
    static constexpr int kLuma = 3;
    double at(int x, int y, int c) const {
        const uint8_t* p = image_->row(y) + size_t(x) * 4;
        if (c == kLuma) return (p[index_[0]] + p[index_[1]] + p[index_[2]]) / 3.0;
        return p[index_[c]];
    }
    // Mean over the part of the picture between fractions (x0, y0) and (x1, y1) of its size.
    double mean(int c, double x0 = 0, double y0 = 0, double x1 = 1, double y1 = 1) const {
        double sum = 0;
        size_t n = 0;
        for (int y = int(y0 * height()); y < std::max(int(y1 * height()), int(y0 * height()) + 1); ++y)
            for (int x = int(x0 * width()); x < std::max(int(x1 * width()), int(x0 * width()) + 1); ++x)
                sum += at(x, y, c), ++n;
        return sum / double(n);
    }
    // The mean of the four corner patches (each 5% of the sides).
    double corners(int c) const {
        return (mean(c, 0, 0, 0.05, 0.05) + mean(c, 0.95, 0, 1, 0.05) + mean(c, 0, 0.95, 0.05, 1) +
                mean(c, 0.95, 0.95, 1, 1)) /
               4;
    }
    double centre(int c) const { return mean(c, 0.4, 0.4, 0.6, 0.6); }
    // The value that a share of all pixels lie at or below.
    double percentile(int c, double share) const {
        std::array<size_t, 256> histogram{};
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x)
                ++histogram[size_t(std::lround(at(x, y, c)))];
        const double wanted = share * double(width()) * double(height());
        double seen = 0;
        for (int v = 0; v < 256; ++v)
            if ((seen += double(histogram[size_t(v)])) >= wanted && seen > 0) return v;
        return 255;
    }
    // Mean difference between column a and column b (wrapping).
    double columnDifference(int a, int b) const {
        double sum = 0;
        for (int y = 0; y < height(); ++y)
            sum += std::fabs(at(a % width(), y, kLuma) - at(b % width(), y, kLuma));
        return sum / height();
    }
    double rowDifference(int a, int b) const {
        double sum = 0;
        for (int x = 0; x < width(); ++x)
            sum += std::fabs(at(x, a % height(), kLuma) - at(x, b % height(), kLuma));
        return sum / width();
    }
    size_t count(const std::function<bool(int x, int y)>& test) const {
        size_t n = 0;
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x)
                n += test(x, y) ? 1 : 0;
        return n;
    }

  private:
    graphics::ImagePtr image_;
    int index_[3] = {0, 1, 2};
};

constexpr int R = 0, G = 1, B = 2, L = Picture::kLuma;

std::string locate(const std::string& file) {
    if (std::string path = Bundle::sharedBundle().pathForResourceOfType(file, ""); !path.empty()) return path;
    const auto dot = file.find('.');
    return dot == std::string::npos ? byNameAndType(file)
                                    : Bundle::pathForResource(file.substr(0, dot), file.substr(dot + 1));
}

} // namespace

TEST(BundleArtwork, EveryNameTheEffectsLookUpResolves) {
    std::vector<std::string> missing;
    for (const Resource& r : kResources)
        for (const File& f : filesOf(r))
            if (f.path.empty()) missing.push_back(f.label);
    EXPECT_TRUE(missing.empty()) << "missing: " << ::testing::PrintToString(missing);
}

TEST(BundleArtwork, EveryPictureIsOpaqueEightBitRgbInItsOrientation) {
    for (const Resource& r : kResources) {
        for (const File& f : filesOf(r)) {
            if (f.path.empty()) continue; // reported by the test above
            SCOPED_TRACE(f.label);
            auto source = imageio::ImageSource::createWithPath(f.path);
            ASSERT_TRUE(source);
            const foundation::Dictionary& p = source->copyProperties();
            ASSERT_TRUE(p.count("PixelWidth") && p.count("PixelHeight"));
            EXPECT_EQ(p.at("Depth").getInt64().value_or(0), 8);
            EXPECT_FALSE(p.count("HasAlpha") && p.at("HasAlpha").getBool().value_or(false));
            const int64_t w = p.at("PixelWidth").getInt64().value_or(0),
                          h = p.at("PixelHeight").getInt64().value_or(0);
            EXPECT_GE(std::min(w, h), 2); // bilinear sampling reads two texels each way
            if (f.shape == Shape::Landscape) {
                EXPECT_GT(w, h);
            } else if (f.shape == Shape::Portrait) {
                EXPECT_LT(w, h);
            }
        }
    }
}

TEST(BundleArtwork, NoKernelSourceReroutesAnEffect) {
    const char* classes[] = {"PP_SketchA",          "PP_SketchB",
                             "PP_SketchC",          "PP_SketchD",
                             "PP_SketchE",          "PP_SketchF",
                             "PP_ComixHalftone",    "PP_ColorHalftone",
                             "PP_GrayHalftone",     "PP_SmartPosterize",
                             "PP_Mosaic",           "PP_GaussianBlur",
                             "PP_Sharpen",          "PP_Denoise",
                             "PP_Oilify",           "PP_3DEffect",
                             "PP_ImageFilter",      "PP_OV_Frame",
                             "PP_Bloom1",           "PP_ColorModify",
                             "PP_ColorTemperature", "PP_CS"};
    for (const char* c : classes)
        EXPECT_EQ(Bundle::pathForResource(c, "cifilter"), "") << c;
}

// What each picture's effect needs of it, in 8-bit values.
struct Constraint {
    const char* file;
    const char* need;
    std::function<void(const Picture&)> check;
};

void PrintTo(const Constraint& c, std::ostream* os) {
    *os << c.file << ": " << c.need;
}

class ArtworkConstraint : public ::testing::TestWithParam<Constraint> {};

TEST_P(ArtworkConstraint, Holds) {
    const std::string path = locate(GetParam().file);
    ASSERT_FALSE(path.empty()) << GetParam().file;
    const Picture picture(path);
    ASSERT_TRUE(picture.valid()) << path;
    GetParam().check(picture);
}

namespace {

// Sketch tiles repeat across the picture: the last column runs on into the first, the last row
// into the first, about as smoothly as neighbouring columns and rows do (a cut stroke differs
// as much as two unrelated columns).
void seamless(const Picture& p) {
    const int w = p.width(), h = p.height();
    double neighbours = 0;
    for (int x = 8; x < w - 8; x += w / 16)
        neighbours += p.columnDifference(x, x + 1) / 16;
    EXPECT_LT(p.columnDifference(w - 1, 0), neighbours * 1.5 + 1);
    double rowNeighbours = 0;
    for (int y = 8; y < h - 8; y += h / 16)
        rowNeighbours += p.rowDifference(y, y + 1) / 16;
    EXPECT_LT(p.rowDifference(h - 1, 0), rowNeighbours * 1.5 + 1);
}

// An overlay is stretched over the whole photo: a thin line running along one of its sides reads
// as a fault of the picture's edge. Near each side (within 4% of it), no band of 8 columns (rows)
// parallel to it may hold a thin dark line for a quarter of its length: a pixel darker than both
// pixels three away across the line by more than 6 levels.
void noLineAlongASide(const Picture& p) {
    const int w = p.width(), h = p.height();
    const auto dark = [&](int x0, int y0, int dx, int dy) {
        const int xa = std::clamp(x0 - 3 * dx, 0, w - 1), ya = std::clamp(y0 - 3 * dy, 0, h - 1);
        const int xb = std::clamp(x0 + 3 * dx, 0, w - 1), yb = std::clamp(y0 + 3 * dy, 0, h - 1);
        return p.at(x0, y0, L) < std::min(p.at(xa, ya, L), p.at(xb, yb, L)) - 6;
    };
    // Rows (columns) along which some pixel of the band [across, across + 8) is dark.
    const auto covered = [&](int across, int along, int n, bool columns) {
        int count = 0;
        for (int a = 0; a < along; ++a) {
            bool any = false;
            for (int k = across; k < std::min(across + 8, n) && !any; ++k)
                any = columns ? dark(k, a, 1, 0) : dark(a, k, 0, 1);
            count += any;
        }
        return count;
    };
    for (const bool columns : {true, false}) {
        const int n = columns ? w : h, along = columns ? h : w, margin = std::max(8, n / 25);
        for (int start = 0; start + 8 <= margin; start += 4) {
            EXPECT_LT(covered(start, along, n, columns), along / 4)
                << (columns ? "column " : "row ") << start;
            EXPECT_LT(covered(n - 8 - start, along, n, columns), along / 4)
                << (columns ? "column " : "row ") << n - 8 - start;
        }
    }
}

// Graphite hatching: white paper (at least 250, or the pen effect greys it) under strokes dark
// enough to show as lines; `darkest` is how dark the darkest percent must get.
std::function<void(const Picture&)> hatching(double paperShare, double darkest) {
    return [=](const Picture& p) {
        seamless(p);
        for (int c : {R, G, B})
            EXPECT_GE(p.percentile(c, 1 - paperShare), 250) << "paper, channel " << c;
        EXPECT_LE(p.percentile(L, 0.01), darkest);
    };
}

// The dense, medium and light tone bands: each lighter than the one before.
void lighterThan(const Picture& p, const char* darker) {
    EXPECT_GT(p.mean(L), Picture(locate(darker)).mean(L) + 5);
}

const Constraint kConstraints[] = {
    {"Scpaper-crs_2x.jpg", "dense seamless graphite hatching on white", hatching(0.1, 120)},
    {"Scpaper-obl_2x.jpg", "medium seamless graphite hatching on white, lighter than the dense",
     [](const Picture& p) {
         hatching(0.3, 150)(p);
         lighterThan(p, "Scpaper-crs_2x.jpg");
     }},
    {"Scpaper-vert2_2x.jpg", "light seamless hatching, mostly white, lighter than the medium",
     [](const Picture& p) {
         hatching(0.6, 190)(p);
         lighterThan(p, "Scpaper-obl_2x.jpg");
     }},
    {"Scpaper-crs1_2x.jpg", "dense seamless colour-pencil strokes, light enough to tint",
     [](const Picture& p) {
         hatching(0.1, 200)(p);
         EXPECT_GE(p.percentile(L, 0.001), 60);
     }},
    {"Scpaper-obl1_2x.jpg", "medium seamless colour-pencil strokes",
     [](const Picture& p) {
         hatching(0.3, 230)(p);
         lighterThan(p, "Scpaper-crs1_2x.jpg");
     }},
    {"Scpaper-vert21_2x.jpg", "light seamless colour-pencil strokes",
     [](const Picture& p) {
         hatching(0.6, 240)(p);
         lighterThan(p, "Scpaper-obl1_2x.jpg");
     }},
    {"gradient.png", "a tone ramp: red of pixel n rises with n and lifts it, ending at white",
     [](const Picture& p) {
         ASSERT_GE(p.width(), 256);
         for (int n = 1; n < 256; ++n) {
             EXPECT_GE(p.at(n, 0, R), p.at(n - 1, 0, R)) << n;
             EXPECT_GE(p.at(n, 0, R), n) << n;
         }
         EXPECT_EQ(p.at(255, 0, R), 255);
     }},
    {"Scetch_black.jpg", "dark charcoal paper: near black with lighter grain and streaks below 140",
     [](const Picture& p) {
         EXPECT_LE(p.percentile(L, 0.5), 30);
         EXPECT_LE(p.percentile(L, 0.9999), 140);
         EXPECT_GE(p.percentile(L, 0.999), 50);
     }},
    {"pf_old_paper.jpg", "cream paper with darker burnt edges",
     [](const Picture& p) {
         EXPECT_GE(p.centre(R), 215);
         EXPECT_GT(p.centre(R), p.centre(G));
         EXPECT_GT(p.centre(G), p.centre(B));
         EXPECT_LT(p.corners(L), p.centre(L) - 40);
     }},
    {"Crosspro-3.jpg", "a cast kept near mid-grey (0.35 to 0.65) so that x1.44 does not clip",
     [](const Picture& p) {
         for (int c : {R, G, B}) {
             EXPECT_GE(p.percentile(c, 0), 86);
             EXPECT_LE(p.percentile(c, 1), 169);
         }
     }},
    {"pf_render_palette1.jpg", "rainbow bands around mid-grey (0.3 to 0.7), every hue present",
     [](const Picture& p) {
         for (int c : {R, G, B}) {
             EXPECT_GE(p.percentile(c, 0), 73);
             EXPECT_LE(p.percentile(c, 1), 182);
             EXPECT_GE(p.percentile(c, 0.99) - p.percentile(c, 0.01), 60) << c;
         }
     }},
    {"pf_ancient_canvas1.jpg", "warm beige canvas, mostly 0.85 to 0.95 times white, darker edges",
     [](const Picture& p) {
         EXPECT_GE(p.percentile(R, 0.5), 0.82 * 255);
         EXPECT_LE(p.percentile(R, 0.5), 0.96 * 255);
         EXPECT_GT(p.centre(R), p.centre(G));
         EXPECT_GT(p.centre(G), p.centre(B));
         EXPECT_LT(p.corners(L), p.centre(L) - 20);
     }},
    {"pf_oldtv1.jpg", "scanlines alternating about 0.75 and 1, a dark bezel, green-blue cast",
     [](const Picture& p) {
         // Lines four rows apart at full size: the brightest and darkest rows of each.
         double bright = 0, dark = 0;
         for (int y = p.height() / 2 & ~3; y < p.height() / 2 + 80; y += 4) {
             bright += p.at(p.width() / 2, y, L);
             dark += p.at(p.width() / 2, y + 2, L);
         }
         EXPECT_GT(bright, dark * 1.15);
         EXPECT_LE(p.corners(L), 30);
         EXPECT_GT(p.centre(G), p.centre(R));
     }},
    {"Crosspro-5.jpg", "neutral grey, small",
     [](const Picture& p) {
         EXPECT_LE(p.width() * p.height(), 256 * 256);
         for (int c : {R, G, B})
             EXPECT_NEAR(p.mean(c), 128, 4);
     }},
    {"pf_color_sunlight_spots.jpg", "mid-grey with coloured light spots and darker corners",
     [](const Picture& p) {
         EXPECT_NEAR(p.percentile(L, 0.5), 128, 25);
         EXPECT_GE(p.percentile(L, 0.99), 0.7 * 255);
         EXPECT_GE(p.corners(L), 0.3 * 255);
         EXPECT_LE(p.corners(L), 0.47 * 255);
     }},
    {"pf_vintage_2.jpg", "warm paper tone that x1.3 keeps, darker edges, white specks at 245 or more",
     [](const Picture& p) {
         EXPECT_NEAR(p.centre(R), 0.80 * 255, 15);
         EXPECT_NEAR(p.centre(G), 0.72 * 255, 15);
         EXPECT_NEAR(p.centre(B), 0.58 * 255, 15);
         EXPECT_LT(p.corners(L), p.centre(L) - 25);
         EXPECT_GE(p.count([&](int x, int y) {
             return p.at(x, y, R) >= 245 && p.at(x, y, G) >= 245 && p.at(x, y, B) >= 245;
         }),
                   100u);
     }},
    {"grunge_rays", "multiplied: mostly light (0.8 to 1), near neutral",
     [](const Picture& p) {
         EXPECT_GE(p.percentile(L, 0.5), 0.8 * 255);
         EXPECT_NEAR(p.mean(R), p.mean(B), 15);
     }},
    {"red_poster_paper", "multiplied: light, warm off-white paper",
     [](const Picture& p) {
         EXPECT_GE(p.percentile(L, 0.1), 0.8 * 255);
         EXPECT_NEAR(p.mean(R), p.mean(B), 25);
     }},
    {"wall_texture", "multiplied: a light wall",
     [](const Picture& p) { EXPECT_GE(p.percentile(L, 0.5), 0.8 * 255); }},
    {"horror", "multiplied with green and blue swapped: grey, light centre, dark edges",
     [](const Picture& p) {
         EXPECT_GE(p.centre(L), 0.9 * 255);
         EXPECT_LE(p.corners(L), 0.4 * 255);
         EXPECT_NEAR(p.mean(G), p.mean(B), 1.5);
     }},
    {"retro_1_overlayer", "overlaid: mid-grey base, darker corners",
     [](const Picture& p) {
         EXPECT_NEAR(p.percentile(L, 0.5), 128, 20);
         EXPECT_LT(p.corners(L), p.centre(L) - 25);
     }},
    {"retro_2_overlayer", "hard light and overlay: mid-tones (0.35 to 0.6), darker corners",
     [](const Picture& p) {
         EXPECT_GE(p.percentile(L, 0.1), 0.3 * 255);
         EXPECT_LE(p.percentile(L, 0.9), 0.62 * 255);
         EXPECT_LT(p.corners(L), p.centre(L) - 15);
     }},
    {"paloroid_overlayer", "screened: mostly dark, lifted toward the edges",
     [](const Picture& p) {
         EXPECT_LE(p.percentile(L, 0.5), 0.15 * 255);
         EXPECT_GT(p.corners(L), p.centre(L) + 20);
     }},
    {"retro_3_overlayer", "screened: mostly dark with a coloured leak",
     [](const Picture& p) {
         EXPECT_LE(p.percentile(L, 0.5), 0.15 * 255);
         EXPECT_GE(p.percentile(R, 0.99), 0.6 * 255);
     }},
    {"red", "screened: mostly dark with a red glow",
     [](const Picture& p) {
         EXPECT_LE(p.percentile(L, 0.5), 0.15 * 255);
         EXPECT_GE(p.percentile(R, 0.99), 0.6 * 255);
         EXPECT_GT(p.mean(R), 2 * p.mean(B));
     }},
    {"lomo_overlayer", "vignette: centre 0.5 to 0.8, corners 0.1 to 0.2, the same above and below",
     [](const Picture& p) {
         EXPECT_GE(p.centre(L), 0.5 * 255);
         EXPECT_LE(p.centre(L), 0.8 * 255);
         EXPECT_GE(p.corners(L), 0.08 * 255);
         EXPECT_LE(p.corners(L), 0.22 * 255);
         EXPECT_NEAR(p.mean(L, 0, 0, 1, 0.2), p.mean(L, 0, 0.8, 1, 1), 3);
     }},
    {"Vignette2", "x3 at the default: centre near two thirds, corners near 0.2",
     [](const Picture& p) {
         EXPECT_GE(p.centre(L), 0.6 * 255);
         EXPECT_LE(p.centre(L), 0.67 * 255);
         EXPECT_NEAR(p.corners(L), 0.2 * 255, 0.05 * 255);
     }},
};

// Brushes: coverage is the green byte, 0 full paint, 255 none; under 11 paints solid, over 244
// leaves the pixel alone. One stroke on white, with a solid body.
void brush(const Picture& p, bool first) {
    int left = p.width(), right = -1, top = p.height(), bottom = -1;
    size_t solid = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const double g = p.at(x, y, G);
            if (g < 11) ++solid;
            if (g < 128) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
            if (x == 0 || y == 0 || x == p.width() - 1 || y == p.height() - 1) {
                EXPECT_GT(g, 244) << "border at " << x << "," << y;
            }
        }
    EXPECT_GE(double(solid), 0.1 * p.width() * p.height());
    EXPECT_GE(p.width(), 120);
    EXPECT_LE(p.width(), 320);
    // The first brush sets the effect's grid; a flat stroke would leave gaps in the base layer.
    if (first) {
        EXPECT_GE(bottom - top + 1, (right - left + 1) / 2);
    }
}

const Constraint kBrushes[] = {
    {"brushStroke1.png", "one black stroke on white, at least half as high as wide",
     [](const Picture& p) { brush(p, true); }},
    {"brushStroke2.png", "one black stroke on white", [](const Picture& p) { brush(p, false); }},
    {"brushStroke3.png", "one black stroke on white", [](const Picture& p) { brush(p, false); }},
    {"brushStroke4.png", "one black stroke on white", [](const Picture& p) { brush(p, false); }},
};

std::string caseName(const ::testing::TestParamInfo<Constraint>& info) {
    std::string name = info.param.file;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

} // namespace

TEST(BundleArtwork, NoOverlayHasALineAlongASide) {
    for (const Resource& r : kResources) {
        // The wall's pores are dark specks everywhere, which this measure cannot tell from a line.
        if (r.lookup != Lookup::Overlay || std::string(r.name) == "wall_texture") continue;
        SCOPED_TRACE(r.name);
        const Picture picture(locate(r.name));
        ASSERT_TRUE(picture.valid());
        noLineAlongASide(picture);
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, ArtworkConstraint, ::testing::ValuesIn(kConstraints), caseName);
INSTANTIATE_TEST_SUITE_P(Brushes, ArtworkConstraint, ::testing::ValuesIn(kBrushes), caseName);

namespace {

// Luminance less its mean over the 9 x 9 pixels around it: the picture's fine structure (grain,
// threads, strokes, scratches) without its broad shading, row by row.
class FineStructure {
  public:
    explicit FineStructure(const Picture& p)
        : w_(p.width()), h_(p.height()), values_(size_t(w_) * size_t(h_)) {
        std::vector<double> sums(size_t(w_ + 1) * size_t(h_ + 1), 0.0);
        const auto sum = [&](int x, int y) -> double& {
            return sums[size_t(y) * size_t(w_ + 1) + size_t(x)];
        };
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                sum(x + 1, y + 1) = p.at(x, y, L) + sum(x, y + 1) + sum(x + 1, y) - sum(x, y);
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const int x0 = std::max(0, x - 4), x1 = std::min(w_, x + 5);
                const int y0 = std::max(0, y - 4), y1 = std::min(h_, y + 5);
                const double mean =
                    (sum(x1, y1) - sum(x0, y1) - sum(x1, y0) + sum(x0, y0)) / double((x1 - x0) * (y1 - y0));
                values_[size_t(y) * size_t(w_) + size_t(x)] = float(p.at(x, y, L) - mean);
            }
    }
    // The correlation of the structure with itself `lag` pixels along the rows (or down the
    // columns), over 48 lines spread across the picture: 1 for a copy, about 0 for unrelated.
    double correlation(int lag, bool alongRows) const {
        const int lines = alongRows ? h_ : w_, length = alongRows ? w_ : h_;
        double product = 0, energy = 0;
        for (int k = 0; k < 48; ++k) {
            const int line = int((int64_t(k) * 2 + 1) * lines / 96);
            for (int i = 0; i + lag < length; ++i) {
                const double a = alongRows ? at(i, line) : at(line, i);
                const double b = alongRows ? at(i + lag, line) : at(line, i + lag);
                product += a * b, energy += a * a;
            }
        }
        return energy > 0 ? product / energy : 0;
    }
    // The structure's root mean square in 8-bit levels.
    double strength() const {
        double energy = 0;
        for (const float v : values_)
            energy += double(v) * double(v);
        return std::sqrt(energy / double(values_.size()));
    }
    int width() const { return w_; }
    int height() const { return h_; }

  private:
    float at(int x, int y) const { return values_[size_t(y) * size_t(w_) + size_t(x)]; }
    int w_, h_;
    std::vector<float> values_;
};

} // namespace

// Pictures with detail of their own (threads, grain, strokes, scratches), and how their look lays
// them over a photo: stretched once over it (overlays, blend textures, charcoal), once and on its
// side (the old paper), or repeated: the grey hatching three times by the pen and two and a half
// by the pencil (the fewer copies, the more each is enlarged), the colour pencil's two and a half
// times on its side.
struct Detailed {
    const char* file;
    enum Laid {
        Landscape, // a blend texture's own file: stretched over landscape and square photos
        Portrait,  // its "_v": stretched over portrait photos
        Overlay,   // stretched over every photo, along a portrait photo's long side
        Upright,   // stretched over every photo as it is
        OnItsSide, // stretched over every photo, its width down the photo's height
    } laid;
    double repeats; // copies across the photo along the sides it is laid on
    bool grain;     // carries a film or paper grain
    // What repeats in it by design: the old TV's scanlines down its columns (its period is looked
    // for along the rows only); hatching's strokes, each a stroke's width from the last within
    // its group (only the groups may not repeat).
    enum Repeats { Nothing, Scanlines, Hatching } repeatsByDesign = Nothing;
};

const Detailed kDetailed[] = {
    {"Scpaper-crs_2x.jpg", Detailed::Upright, 2.5, false, Detailed::Hatching},
    {"Scpaper-obl_2x.jpg", Detailed::Upright, 2.5, false, Detailed::Hatching},
    {"Scpaper-vert2_2x.jpg", Detailed::Upright, 2.5, false, Detailed::Hatching},
    {"Scpaper-crs1_2x.jpg", Detailed::OnItsSide, 2.5, false, Detailed::Hatching},
    {"Scpaper-obl1_2x.jpg", Detailed::OnItsSide, 2.5, false, Detailed::Hatching},
    {"Scpaper-vert21_2x.jpg", Detailed::OnItsSide, 2.5, false, Detailed::Hatching},
    {"Scetch_black.jpg", Detailed::Upright, 1, true},
    {"pf_old_paper.jpg", Detailed::OnItsSide, 1, true},
    {"pf_ancient_canvas1.jpg", Detailed::Landscape, 1, true},
    {"pf_ancient_canvas1_v.jpg", Detailed::Portrait, 1, true},
    {"pf_oldtv1.jpg", Detailed::Landscape, 1, false, Detailed::Scanlines},
    {"pf_oldtv1_v.jpg", Detailed::Portrait, 1, false, Detailed::Scanlines},
    {"pf_vintage_2.jpg", Detailed::Landscape, 1, true},
    {"pf_vintage_2_v.jpg", Detailed::Portrait, 1, true},
    {"grunge_rays", Detailed::Overlay, 1, false},
    {"retro_1_overlayer", Detailed::Overlay, 1, false},
    {"paloroid_overlayer", Detailed::Overlay, 1, false},
    {"retro_3_overlayer", Detailed::Overlay, 1, false},
    {"red_poster_paper", Detailed::Overlay, 1, false},
    {"wall_texture", Detailed::Overlay, 1, false},
    {"retro_2_overlayer", Detailed::Overlay, 1, false},
    {"horror", Detailed::Overlay, 1, false},
};

// A 24-megapixel photo of the given proportions (width to height).
struct Photo {
    const char* form;
    double width, height;
};

Photo photoOf24Megapixels(const char* form, double aspect) {
    return {form, std::sqrt(24e6 * aspect), std::sqrt(24e6 / aspect)};
}

const Photo kPhotos[] = {
    photoOf24Megapixels("3:2", 3.0 / 2), photoOf24Megapixels("4:3", 4.0 / 3), photoOf24Megapixels("1:1", 1),
    photoOf24Megapixels("3:4", 3.0 / 4), photoOf24Megapixels("2:3", 2.0 / 3),
};

// How many photo pixels one copy of the picture spans along its own width and height on `photo`,
// or nothing when its look takes another file for that photo.
std::optional<std::pair<double, double>> spanOn(const Detailed& d, const Photo& photo) {
    const double w = photo.width / d.repeats, h = photo.height / d.repeats;
    switch (d.laid) {
    case Detailed::Landscape:
        if (photo.height > photo.width) return std::nullopt;
        return std::pair{w, h};
    case Detailed::Portrait:
        if (photo.height <= photo.width) return std::nullopt;
        return std::pair{w, h};
    case Detailed::Overlay:
        return std::pair{std::max(w, h), std::min(w, h)};
    case Detailed::Upright:
        return std::pair{w, h};
    case Detailed::OnItsSide:
        return std::pair{h, w};
    }
    return std::nullopt;
}

void PrintTo(const Detailed& d, std::ostream* os) {
    *os << d.file;
}

class DetailedArtwork : public ::testing::TestWithParam<Detailed> {
  protected:
    Picture picture() const {
        const std::string path = locate(GetParam().file);
        EXPECT_FALSE(path.empty()) << GetParam().file;
        return Picture(path);
    }
};

// On a 24-megapixel photo of any common proportions, landscape, square or portrait, the look's
// sampling enlarges the picture at most about twice, so its detail stays drawn instead of
// blurred into blocks.
TEST_P(DetailedArtwork, IsEnlargedAtMostTwiceOnA24MegapixelPhoto) {
    const Picture p = picture();
    ASSERT_TRUE(p.valid());
    for (const Photo& photo : kPhotos) {
        const auto span = spanOn(GetParam(), photo);
        if (!span) continue;
        SCOPED_TRACE(std::string("on a ") + photo.form + " photo, picture " + std::to_string(p.width()) +
                     " x " + std::to_string(p.height()));
        EXPECT_LE(span->first / p.width(), 2.0) << "across";
        EXPECT_LE(span->second / p.height(), 2.0) << "down";
    }
}

// The looks stretch the picture evenly, so a period at 1:1 is a period of the picture's own pixels
// times the enlargement. Along rows and down columns, from 64 pixels to 512, no lag may correlate
// the fine structure with itself by 0.15 more than the lags do on average: a woven grid or a
// repeated stamp comes back at every multiple of its step, far above the rest, while a thread
// running the whole way lifts every lag alike.
TEST_P(DetailedArtwork, HasNoPeriodShorterThanItself) {
    const Picture p = picture();
    ASSERT_TRUE(p.valid());
    const FineStructure structure(p);
    for (const bool rows : {true, false}) {
        if (!rows && GetParam().repeatsByDesign == Detailed::Scanlines) continue;
        double peak = -1, total = 0;
        int at = 0, lags = 0;
        for (int lag = 64; lag < std::min(512, (rows ? p.width() : p.height()) / 2); ++lag, ++lags) {
            const double r = structure.correlation(lag, rows);
            total += r;
            if (r > peak) peak = r, at = lag;
        }
        ASSERT_GT(lags, 0);
        EXPECT_LT(peak - total / lags, 0.15)
            << (rows ? "along rows" : "down columns") << ", at a lag of " << at << " (" << peak << ")";
    }
}

// Nor a short one: a weave of even threads, or a grain drawn on a lattice, shows at 1:1 as a fine
// grid. Along rows and down columns, past the trough that follows the first lags, no lag below 64
// pixels may correlate the fine structure with itself by 0.2 more than those lags do on average.
// A weave of even square cells reaches 0.27; threads of uneven width, spacing and height lose
// their step within a few threads and stay near 0.15, grain and scratches below 0.1.
TEST_P(DetailedArtwork, HasNoShortPeriod) {
    if (GetParam().repeatsByDesign == Detailed::Hatching)
        GTEST_SKIP() << "strokes lie a stroke apart by design";
    const Picture p = picture();
    ASSERT_TRUE(p.valid());
    const FineStructure structure(p);
    for (const bool rows : {true, false}) {
        if (!rows && GetParam().repeatsByDesign == Detailed::Scanlines) continue;
        std::vector<double> r;
        for (int lag = 0; lag < 64; ++lag)
            r.push_back(structure.correlation(lag, rows));
        long trough = 1;
        while (trough + 1 < long(r.size()) && r[size_t(trough) + 1] < r[size_t(trough)])
            ++trough;
        const auto peak = std::max_element(r.begin() + trough, r.end());
        const double mean =
            std::accumulate(r.begin() + trough, r.end(), 0.0) / double(long(r.size()) - trough);
        EXPECT_LT(*peak - mean, 0.2) << (rows ? "along rows" : "down columns") << ": " << *peak
                                     << " at a lag of " << peak - r.begin() << ", " << mean
                                     << " on average from a lag of " << trough;
    }
}

TEST(BundleArtwork, GrainHasNoBlocks) {
    for (const Detailed& d : kDetailed) {
        if (!d.grain) continue;
        SCOPED_TRACE(d.file);
        const Picture p(locate(d.file));
        ASSERT_TRUE(p.valid());
        const FineStructure structure(p);
        EXPECT_LT(structure.correlation(1, true), 0.6);
        EXPECT_LT(structure.correlation(1, false), 0.6);
    }
}

// Every other picture a look stretches over the photo is smooth (casts, glows, vignettes, soft
// light spots): enlarged three times it looks the same, so it may be drawn smaller. Its fine
// structure stays under 0.6 of a level (root mean square), where the detailed pictures' lies
// between 0.8 (a scratched black) and 35 (dense hatching).
TEST(BundleArtwork, PicturesDrawnSmallAreSmooth) {
    for (const char* file :
         {"Crosspro-3.jpg", "Crosspro-3_v.jpg", "pf_render_palette1.jpg", "pf_render_palette1_v.jpg",
          "pf_color_sunlight_spots.jpg", "pf_color_sunlight_spots_v.jpg", "Crosspro-5.jpg", "red",
          "lomo_overlayer", "Vignette2"}) {
        SCOPED_TRACE(file);
        const Picture p(locate(file));
        ASSERT_TRUE(p.valid());
        EXPECT_LT(FineStructure(p).strength(), 0.6);
    }
}

std::string detailedName(const ::testing::TestParamInfo<Detailed>& info) {
    std::string name = info.param.file;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Pictures, DetailedArtwork, ::testing::ValuesIn(kDetailed), detailedName);
