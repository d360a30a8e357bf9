// Overlay textures over pictures made in code: byte order, the fourth byte, stretching and every
// sampler at the edges and on empty and one-texel textures.
#include "engine/ImageEditable.h"

#include "FailingAllocator.h"
#include "engine/effects/sketch/Sketch.h"
#include "platform/foundation/HappensBefore.h"
#include "platform/imageio/NamedImage.h"

#include "support/TestBundle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Four one-byte channels in R, G, B, A order; picture() reads a vector of these as packed bytes,
// four per texel.
struct Texel {
    uint8_t r, g, b, a;
};

// An R,G,B,A picture, row 0 on top.
graphics::ImagePtr picture(int width, int height, const std::vector<Texel>& texels) {
    // The row stride is width times 4, so rows are packed with no padding, and the vector must
    // hold width times height texels in row order.
    return graphics::Image::copy(texels.data(), width, height, size_t(width) * 4, graphics::PixelFormat{});
}

// Only the three colour channels are compared; alpha is checked separately where it matters.
// Callers pass a tolerance of 0 to demand an exact zero.
void expectPixel(pixel_t got, float r, float g, float b, float tolerance = 1e-6f) {
    EXPECT_NEAR(got.r, r, tolerance);
    EXPECT_NEAR(got.g, g, tolerance);
    EXPECT_NEAR(got.b, b, tolerance);
}

// One row 10, 20, 100, 200 (red), above a row of 0s, at its own size: a 4 x 2 texture.
ImageEditable rampTexture() {
    // The red ramp along row 0 makes horizontal interpolation visible, and the zero row below lets
    // vertical blending be traced; green and blue differ per texel so that misplaced channels
    // show.
    return ImageEditable(picture(4, 2,
                                 {{10, 1, 2, 255},
                                  {20, 3, 4, 255},
                                  {100, 5, 6, 255},
                                  {200, 7, 8, 255},
                                  {0, 0, 0, 255},
                                  {0, 0, 0, 255},
                                  {0, 0, 0, 255},
                                  {0, 0, 0, 255}}));
}

} // namespace

TEST(ImageEditable, OwnSizeKeepsTheBytesInRedGreenBlueOrderWithTheFourthAt255) {
    const ImageEditable tex(picture(3, 2,
                                    {{1, 2, 3, 255},
                                     {4, 5, 6, 255},
                                     {7, 8, 9, 255},
                                     {10, 11, 12, 255},
                                     {13, 14, 15, 255},
                                     {250, 100, 50, 0}}));
    ASSERT_EQ(tex.width(), 3);
    ASSERT_EQ(tex.height(), 2);
    // 3 texels of 4 bytes give 12 bytes a row, so the 24 bytes read next cover both rows exactly.
    EXPECT_EQ(tex.bytesPerRow(), 12u);
    const std::vector<uint8_t> bytes(tex.img_data(), tex.img_data() + 24);
    // The transparent texel composites over black.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1,  2,  3,  255, 4,  5,  6,  255, 7, 8, 9, 255,
                                           10, 11, 12, 255, 13, 14, 15, 255, 0, 0, 0, 255}));
    // Texel (1, 1) is index 1 * 3 + 1 = 4, the bytes 13, 14, 15, and each float is the byte
    // divided by 255.
    expectPixel(tex.get_pixel_x(1, 1), 13 / 255.0f, 14 / 255.0f, 15 / 255.0f);
    EXPECT_FLOAT_EQ(tex.get_alpha_x(0, 0), 1.0f);
}

// Brushes are loaded over white, which paints nothing: their transparent parts stay unpainted.
TEST(ImageEditable, OwnSizeCompositesOverTheGivenBackground) {
    // The second argument is the background byte: the fully transparent first texel becomes 255,
    // 255, 255, 255, while the opaque one keeps its bytes.
    const ImageEditable tex(picture(2, 1, {{0, 0, 0, 0}, {7, 8, 9, 255}}), 255);
    ASSERT_EQ(tex.width(), 2);
    const std::vector<uint8_t> bytes(tex.img_data(), tex.img_data() + 8);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{255, 255, 255, 255, 7, 8, 9, 255}));
}

TEST(ImageEditable, StretchesToTheAskedSizeOverBytesOfOne) {
    // Red | blue stretched to 4 x 3: aspect ignored, edge columns take the edge colours.
    const ImageEditable tex(picture(2, 1, {{255, 0, 0, 255}, {0, 0, 255, 255}}), 4, 3);
    ASSERT_EQ(tex.width(), 4);
    ASSERT_EQ(tex.height(), 3);
    // The source has one row, so each of the three stretched rows must repeat it; the alpha loop
    // shows stretching leaves every texel opaque.
    for (int y = 0; y < 3; ++y) {
        expectPixel(tex.get_pixel_x(0, y), 1, 0, 0);
        expectPixel(tex.get_pixel_x(3, y), 0, 0, 1);
        for (int x = 0; x < 4; ++x)
            EXPECT_FLOAT_EQ(tex.get_alpha_x(x, y), 1.0f) << x << "," << y;
    }

    // A null picture with a size still gives a 5 x 3 texture, 5 * 3 * 4 = 60 bytes, every byte 1,
    // alpha bytes included.
    const ImageEditable blank(nullptr, 5, 3);
    ASSERT_EQ(blank.width(), 5);
    ASSERT_EQ(blank.height(), 3);
    const std::vector<uint8_t> bytes(blank.img_data(), blank.img_data() + 60);
    EXPECT_EQ(bytes, std::vector<uint8_t>(60, 1));
    // With every texel equal, a bilinear sample anywhere returns 1 / 255 in each channel.
    expectPixel(blank.get_pixel_u(0.3f, 0.7f), 1 / 255.0f, 1 / 255.0f, 1 / 255.0f);

    // Empty means zero width, zero height and null data: no picture and no size, a zero width, or
    // a negative width even with a real picture.
    const auto expectEmpty = [](const ImageEditable& empty) {
        EXPECT_EQ(empty.width(), 0);
        EXPECT_EQ(empty.height(), 0);
        EXPECT_EQ(empty.img_data(), nullptr);
    };
    expectEmpty(ImageEditable(nullptr));
    expectEmpty(ImageEditable(nullptr, 0, 4));
    expectEmpty(ImageEditable(picture(1, 1, {{9, 9, 9, 255}}), -3, 2));
}

TEST(ImageEditable, BilinearSamplesInterpolateAndExtrapolateAtTheFarEdge) {
    const ImageEditable tex = rampTexture();
    struct Case {
        float u, v;
        float red;
    };
    // u and v scale by the texture size: u = 0.375 gives x = 1.5, between texel 1 (20) and texel 2
    // (100), so 60. u = 7 gives the same 300 as u = 1, so u is clamped to 1 before the far-edge
    // extrapolation, while u = -4 clamps to texel 0.
    const Case cases[] = {
        {0.0f, 0.0f, 10},   {0.375f, 0.0f, 60}, // halfway between 20 and 100
        {0.5f, 0.0f, 100},  {1.0f, 0.0f, 300},  // 2 x 200 - 100, past 1
        {-4.0f, -1.0f, 10},                     // clamped
        {7.0f, 0.0f, 300},  {0.5f, 0.25f, 50},  // halfway down to the zero row
        {0.5f, 1.0f, -100},                     // extrapolated below the last row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "u " << c.u << " v " << c.v);
        // The expected reds of 300 and -100 lie outside 0 to 1, so the sampler's result is not
        // clamped.
        EXPECT_NEAR(tex.get_pixel_u(c.u, c.v).r, c.red / 255.0f, 1e-5f);
    }

    // Rows are (0, 40, 0), (100, 0, 0) on top and (20, 0, 8), (40, 0, 0) below; the mean of all
    // four is red (0 + 100 + 20 + 40) / 4 = 40, green 40 / 4 = 10, blue 8 / 4 = 2.
    const ImageEditable square(
        picture(2, 2, {{0, 40, 0, 255}, {100, 0, 0, 255}, {20, 0, 8, 255}, {40, 0, 0, 255}}));
    // Texel x sits at u = x / width (no half-texel offset): the mean of four lies at 0.25.
    expectPixel(square.get_pixel_u(0.25f, 0.25f), 40 / 255.0f, 10 / 255.0f, 2 / 255.0f);
    // Position 25 of 100 is 0.25, so the relative bilinear sampler lands on the same point as
    // get_pixel_u(0.25, 0.25).
    expectPixel(square.get_pixel_relative_e_x(25, 25, 100, 100), 40 / 255.0f, 10 / 255.0f, 2 / 255.0f);
    expectPixel(square.get_pixel_u(0.0f, 0.0f), 0, 40 / 255.0f, 0);
    // u = v = 0.5 hits texel (1, 1) exactly, giving its bytes with no blending.
    expectPixel(square.get_pixel_u(0.5f, 0.5f), 40 / 255.0f, 0, 0);
}

// The picture kept at three bytes a texel, or one when grey, samples the very floats of its
// four-byte texture, extrapolated edges and half-transparent texels included.
TEST(ImageEditable, BilinearSamplesOfKeptTexelsAreThoseOfTheTexture) {
    // Column 3 gets alpha 128, so half-transparent texels are compared too.
    const int w = 7, h = 5;
    for (const bool grey : {false, true}) {
        SCOPED_TRACE(grey ? "grey" : "colour");
        std::vector<Texel> texels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The sum wraps in a byte: x = 6, y = 4 gives 266, stored as 10.
                const uint8_t r = uint8_t(x * 37 + y * 11), a = uint8_t(x == 3 ? 128 : 255);
                texels.push_back(grey ? Texel{r, r, r, a}
                                      : Texel{r, uint8_t(y * 50 + x), uint8_t(255 - r), a});
            }
        const ImageEditable texture(picture(w, h, texels));
        // The same texels are loaded a second time through the sketch loader, which must keep one
        // channel for the grey picture and three for the colour one.
        const sketch::Texture kept = sketch::texels(picture(w, h, texels));
        ASSERT_EQ(kept->channels, grey ? 1 : 3);
        // The u and v values include negatives, exact 0 and 1, and values past 1, so clamping and
        // extrapolation are compared as well as the interior.
        for (const float u : {-0.5f, 0.0f, 0.13f, 0.5f, 0.77f, 0.99f, 1.0f, 3.0f})
            for (const float v : {-1.0f, 0.0f, 0.21f, 0.6f, 0.9f, 1.0f, 2.0f}) {
                SCOPED_TRACE(testing::Message() << "u " << u << " v " << v);
                const pixel_t want = texture.get_pixel_u(u, v);
                const pixel_t got =
                    grey ? ImageEditable::bilinear_u<1>(kept->data.get(), kept->width, kept->height, u, v)
                         : ImageEditable::bilinear_u<3>(kept->data.get(), kept->width, kept->height, u, v);
                // Exact equality, not a tolerance: the kept bytes must give the very floats of the
                // four-byte texture.
                EXPECT_EQ(got.r, want.r);
                EXPECT_EQ(got.g, want.g);
                EXPECT_EQ(got.b, want.b);
            }
    }
}

TEST(ImageEditable, RelativeSamplesMapPositionsOfAnotherSize) {
    const ImageEditable tex = rampTexture();
    struct Case {
        int x, y, w, h;
        float red; // -1: outside, (0, 0, 0) and alpha 0
    };
    // A position maps to texel x * 4 / w and y * 2 / h, truncated: 199 * 4 / 400 = 1.99 gives
    // texel 1 (20), 200 gives texel 2 (100), and y = 19 of 20 gives 1.9, the zero row. A position
    // at or past w or h, a -1 that stays -1 after scaling, or a zero w or h counts as outside.
    const Case cases[] = {
        {0, 0, 400, 20, 10},    {199, 0, 400, 20, 20}, {200, 9, 400, 20, 100},
        {399, 9, 400, 20, 200}, {399, 19, 400, 20, 0}, {400, 0, 400, 20, -1},
        {0, 20, 400, 20, -1},   {-1, 0, 4, 2, -1},     {-1, 0, 400, 20, 10}, // -0.01 truncates toward zero
        {0, 0, 0, 20, -1},      {1, 0, 0, 20, -1},     {0, 1, 4, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " of " << c.w << "x" << c.h);
        const pixel_t p = tex.get_pixel_relative_x(c.x, c.y, c.w, c.h);
        const float alpha = tex.get_alpha_relative_x(c.x, c.y, c.w, c.h);
        if (c.red < 0) {
            expectPixel(p, 0, 0, 0, 0);
            EXPECT_EQ(alpha, 0.0f);
        } else {
            EXPECT_FLOAT_EQ(p.r, c.red / 255.0f);
            EXPECT_FLOAT_EQ(alpha, 1.0f);
        }
    }
    // Whole-texel reads outside the 4 x 2 texture return exact black, and an outside alpha is 0.
    expectPixel(tex.get_pixel_x(-1, 0), 0, 0, 0, 0);
    expectPixel(tex.get_pixel_x(4, 0), 0, 0, 0, 0);
    expectPixel(tex.get_pixel_x(0, 2), 0, 0, 0, 0);
    EXPECT_EQ(tex.get_alpha_x(0, -1), 0.0f);
}

TEST(ImageEditable, TinyTexturesAreSampledWithinTheirBuffer) {
    // Under the address sanitizer a read outside the buffer fails the test.
    const ImageEditable empty;
    expectPixel(empty.get_pixel_u(0.5f, 0.5f), 0, 0, 0, 0);
    expectPixel(empty.get_pixel_relative_e_x(3, 3, 10, 10), 0, 0, 0, 0);
    expectPixel(empty.get_pixel_relative_x(0, 0, 10, 10), 0, 0, 0, 0);
    EXPECT_EQ(empty.get_alpha_relative_x(0, 0, 10, 10), 0.0f);

    const ImageEditable column(picture(1, 3, {{30, 0, 0, 255}, {60, 0, 0, 255}, {90, 0, 0, 255}}));
    // With one column, u = 1 still returns texel 0's 30: there is no neighbour to extrapolate from
    // sideways.
    EXPECT_FLOAT_EQ(column.get_pixel_u(1.0f, 0.0f).r, 30 / 255.0f);
    // v = 0.5 gives y = 1.5, between 60 and 90, so 75.
    EXPECT_NEAR(column.get_pixel_u(0.7f, 0.5f).r, 75 / 255.0f, 1e-6f);
    const ImageEditable single(picture(1, 1, {{77, 66, 55, 255}}));
    // On a single texel, u = v = 1 returns that texel unchanged.
    expectPixel(single.get_pixel_u(1.0f, 1.0f), 77 / 255.0f, 66 / 255.0f, 55 / 255.0f);
}

TEST(ImageEditable, OverlayTakesTheWorkingSizeInThePicturesOrientation) {
    TestBundle bundle;
    // The arguments after the path are width, height and one solid colour, as the sample of "tall"
    // below shows.
    TestBundle::writePicture(bundle.main() / "wide.jpg", 16, 10, 200, 30, 30);
    TestBundle::writePicture(bundle.shared() / "tall.png", 10, 16, 20, 40, 60);
    TestBundle::writePicture(bundle.shared() / "square.png", 8, 8, 0, 0, 0);
    struct Case {
        const char* name;
        int w, h;
        int width, height;
    };
    // The asked width and height are swapped to match the picture's orientation: wide 16 x 10
    // asked 8 x 12 gives 12 x 8, tall asked 12 x 8 gives 8 x 12. The square picture asked 12 x 8
    // also gives 8 x 12, like a tall one, while wide asked 10 x 10 keeps its size.
    const Case cases[] = {
        {"wide", 12, 8, 12, 8}, {"wide", 8, 12, 12, 8},   {"wide", 10, 10, 10, 10},
        {"tall", 12, 8, 8, 12}, {"square", 12, 8, 8, 12}, {"tall", 8, 12, 12, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " at " << c.w << "x" << c.h);
        const auto tex = ImageEditable::setup_overlay(c.name, c.w, c.h);
        ASSERT_NE(tex, nullptr);
        EXPECT_EQ(tex->width(), c.width);
        EXPECT_EQ(tex->height(), c.height);
    }
    const auto tall = ImageEditable::setup_overlay("tall", 40, 30);
    // Asked 40 x 30, the tall picture becomes 30 x 40, so (29, 39) is its last texel and still
    // holds the solid colour.
    expectPixel(tall->get_pixel_x(29, 39), 20 / 255.0f, 40 / 255.0f, 60 / 255.0f);
    EXPECT_FLOAT_EQ(tall->get_alpha_x(0, 0), 1.0f);

    // The own-size overlay keeps the picture's 10 x 16 instead of stretching.
    const auto own = ImageEditable::setup_overlay_e("tall");
    EXPECT_EQ(own->width(), 10);
    EXPECT_EQ(own->height(), 16);
}

TEST(ImageEditable, JpegIsPreferredToPng) {
    TestBundle bundle;
    TestBundle::writePicture(bundle.shared() / "leak.png", 4, 4, 0, 0, 255);
    TestBundle::writePicture(bundle.shared() / "leak.jpg", 6, 4, 255, 0, 0);
    // The PNG is 4 wide and blue, the JPEG 6 wide and red; a width of 6 and a red texel show the
    // JPEG was taken for the bare name.
    const auto tex = ImageEditable::setup_overlay_e("leak");
    ASSERT_EQ(tex->width(), 6);
    const pixel_t p = tex->get_pixel_x(3, 2);
    EXPECT_GT(p.r, 0.9f);
    EXPECT_LT(p.b, 0.1f);
}

TEST(ImageEditable, MissingPictureIsReportedOnceAndSampledAsNothing) {
    TestBundle bundle;
    // Three overlay calls ask for "gone" and one texture call for "gone.png", yet only one line
    // each is expected: each missing name is reported once.
    testing::internal::CaptureStderr();
    const auto stretched = ImageEditable::setup_overlay("gone", 30, 20);
    const auto own = ImageEditable::setup_overlay_e("gone");
    const auto again = ImageEditable::setup_overlay("gone", 30, 20);
    texture_t* tex = tex_create_from_file("gone.png");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Missing image resource: gone\nMissing image resource: gone.png\n");

    // Nothing drawn: the exchanged size, every byte 1.
    ASSERT_EQ(stretched->width(), 20);
    // Asked 30 x 20, the missing picture still yields the swapped 20 x 30 texture, as an existing
    // picture would.
    ASSERT_EQ(stretched->height(), 30);
    const std::vector<uint8_t> bytes(stretched->img_data(), stretched->img_data() + 20 * 30 * 4);
    EXPECT_EQ(bytes, std::vector<uint8_t>(bytes.size(), 1));

    // The own-size overlay of a missing picture is empty, so its samplers give zero.
    EXPECT_EQ(own->width(), 0);
    expectPixel(own->get_pixel_u(1.0f, 1.0f), 0, 0, 0, 0);
    expectPixel(own->get_pixel_relative_x(5, 5, 10, 10), 0, 0, 0, 0);

    // The texture call answers a non-null, zero-size texture for a missing file; its samplers
    // return 0, and it still has to be freed with tex_free.
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->width, 0);
    EXPECT_EQ(tex->height, 0);
    EXPECT_EQ(tex_get_pixel_bilinear_rgba(tex, 1.5f, 0.5f), 0u);
    EXPECT_EQ(tex_get_pixel_nearest_rgba(tex, 1.0f, 1.0f), 0u);
    tex_free(tex);
}

TEST(ImageEditable, TextureFromANamedImageKeepsItsSizeAndByteOrder) {
    TestBundle bundle;
    TestBundle::writePicture(bundle.shared() / "gradient.png", 5, 3, 10, 20, 30);
    texture_t* tex = tex_create_from_file("gradient.png");
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->width, 5);
    EXPECT_EQ(tex->height, 3);
    EXPECT_EQ(tex->bytes_per_pixel, 4);
    // Texel 14 is the last of 5 * 3 = 15, so bytes 56 to 59.
    const std::vector<uint8_t> last(tex->data + 14 * 4, tex->data + 15 * 4);
    EXPECT_EQ(last, (std::vector<uint8_t>{10, 20, 30, 255}));
    // The packed result has red in the low byte, green shifted by 8 and blue by 16, with nothing
    // in the top byte although the stored alpha is 255.
    EXPECT_EQ(tex_get_pixel_bilinear_rgba(tex, 0.3f, 0.6f), 10u | 20u << 8 | 30u << 16);
    tex_free(tex);
}

// A bundled picture whose decode runs out of memory throws, failing the run; a missing one passes
// on as null, drawn without. Every allocation of a PNG's and a JPEG's load is failed in turn. An
// allocation that only a file's optional part needed (the decoder's copy of its sRGB profile) may
// fail without harm, but then the picture is whole: never partial, never missing.
TEST(ImageEditableChecked, OutOfMemoryThrowsWhereAMissingPictureIsNull) {
#ifdef OPALENE_THREAD_SANITIZER
    // In that build the image library's inline string code binds to this program's own copy, so
    // the failures meant for our allocations also reach the library's noexcept code and end the run.
    GTEST_SKIP() << "the allocation hook reaches the image library under the thread sanitizer";
#endif
    TestBundle bundle;
    TestBundle::writePicture(bundle.shared() / "paper.png", 6, 4, 10, 20, 30);
    TestBundle::writePicture(bundle.shared() / "grain.jpg", 6, 4, 10, 20, 30);
    // A missing name must pass on as null and must not leave the out-of-memory flag set.
    EXPECT_EQ(ImageEditable::checked(imageio::imageNamedAdditional("missing.png")), nullptr);
    EXPECT_FALSE(imageio::lastLoadRanOutOfMemory());
    for (const char* name : {"paper.png", "grain.jpg"}) {
        SCOPED_TRACE(name);
        const graphics::ImagePtr whole =
            imageio::imageNamedAdditional(name); // libraries set up outside the count
        ASSERT_NE(whole, nullptr);
        // Rows are compared up to width times bytes per texel only, so padding past the row, where
        // rowBytes may differ, is ignored.
        const auto sameAsWhole = [&](const graphics::ImagePtr& image) {
            if (!image || image->width() != whole->width() || image->height() != whole->height() ||
                image->format() != whole->format())
                return false;
            const size_t row = size_t(image->width()) * size_t(image->format().bytesPerPixel());
            for (int y = 0; y < image->height(); ++y)
                if (std::memcmp(image->data() + size_t(y) * image->rowBytes(),
                                whole->data() + size_t(y) * whole->rowBytes(), row) != 0)
                    return false;
            return true;
        };
        // Without an index the guard only counts: this load's allocation count sets the range of
        // k. A failed load gives -1, which the assertion then rejects.
        int64_t allocations = 0;
        {
            const ArmedAllocator armed;
            allocations = imageio::imageNamedAdditional(name) ? FailingAllocator::count() : -1;
        }
        ASSERT_GT(allocations, 0);
        // Allocation k alone is failed in each pass. The load must either throw and leave no
        // image, or give an image equal to the whole one; a null without a throw, or a partial
        // picture, fails.
        for (int64_t k = 0; k < allocations; ++k) {
            bool threw = false;
            graphics::ImagePtr image;
            {
                const ArmedAllocator armed(k);
                try {
                    image = ImageEditable::checked(imageio::imageNamedAdditional(name));
                } catch (const std::bad_alloc&) {
                    threw = true;
                }
            }
            EXPECT_TRUE(threw ? !image : sameAsWhole(image)) << "allocation " << k << " of " << allocations;
        }
        // Once the allocator is disarmed, a load succeeds again and the out-of-memory flag reads
        // false, so neither the failure nor the flag sticks.
        EXPECT_NE(ImageEditable::checked(imageio::imageNamedAdditional(name)), nullptr);
        EXPECT_FALSE(imageio::lastLoadRanOutOfMemory());
    }
}
