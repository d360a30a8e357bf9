/*
 * Tests fill_color_island on images of 4-byte pixels. The tests expect it to rewrite every byte in
 * the visible image, making a pixel all 255 when it lies in the island and all 0 otherwise, while
 * skipping the padding bytes at the end of each row. IslandImage supplies a padded flat-grey
 * buffer, and in_island and expect_island build the expected disc mask around the seed. The tests
 * also cover the diagnostic lines written to standard error when OPALENE_DIAGNOSTICS is "1",
 * silence when it is "0", argument checks that leave the buffer untouched, and RGBtoHSV on colours
 * with known hue, saturation and value.
 */
#include "kernels/regions/fill_color_island.h"

#include "support/ScopedEnvironment.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

struct IslandImage {
    int w, h, row_bytes;
    std::vector<uint8_t> px;

    // A flat grey image with a padded row, so that row bytes are honoured.
    IslandImage(int width, int height)
        : w(width), h(height), row_bytes(width * 4 + 8), px(size_t(row_bytes) * height, 77) {}
    // Rows are addressed through row_bytes rather than w * 4, so the 8 padding bytes at the end of
    // each row are never read as pixels.
    const uint8_t* at(int x, int y) const { return &px[size_t(y) * row_bytes + size_t(x) * 4]; }
};

// The island disc of radius 10 grown by `rings` rings of 8-connected neighbours.
bool in_island(int x, int y, int cx, int cy, int rings) {
    // A point belongs to the island when some offset within the (2 * rings + 1) square around it
    // lands inside the disc. This grows the disc by `rings` steps of 8-connected neighbours.
    for (int dy = -rings; dy <= rings; ++dy)
        for (int dx = -rings; dx <= rings; ++dx) {
            const int u = x + dx - cx, v = y + dy - cy;
            // The boundary is included, so the radius is 10. For example, with centre (3,4) and
            // rings 0, the point (13,4) gives u = 10 and 100 <= 100, so it is inside, while (14,4)
            // is outside.
            if (u * u + v * v <= 100) return true;
        }
    return false;
}

void expect_island(const IslandImage& img, int cx, int cy, int rings) {
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            const uint8_t v = in_island(x, y, cx, cy, rings) ? 255 : 0;
            const uint8_t* p = img.at(x, y);
            // All four bytes of a pixel must equal the expected value. ASSERT_TRUE returns from
            // this void helper at the first mismatch, so one bad pixel reports once rather than
            // flooding the log.
            ASSERT_TRUE(std::all_of(p, p + 4, [&](uint8_t b) { return b == v; }))
                << x << "," << y << " rings " << rings;
        }
}

void run(IslandImage& img, int x, int y) {
    fill_color_island(img.px.data(), img.w, img.h, img.row_bytes, x, y);
}

TEST(FillColorIsland, SmallImageIsAllBackgroundButTheDisc) {
    IslandImage img(21, 30);
    {
        // Its diagnostics are said only when asked for, and on standard error.
        ScopedEnvironment diagnostics{{"OPALENE_DIAGNOSTICS", "1"}};
        testing::internal::CaptureStderr();
        run(img, 3, 4);
        const std::string out = testing::internal::GetCapturedStderr();
        // The pixel count is 21 * 30 = 630. The first line echoes the seed (3,4) as floats.
        EXPECT_EQ(out, "3.000000 4.000000\nimage: 21x30\npixels: 630\niterations: 0/51\n");
    }
    // On a flat grey image the result is exactly the radius-10 disc around the seed, with no extra
    // rings.
    expect_island(img, 3, 4, 0);
    ScopedEnvironment quiet{{"OPALENE_DIAGNOSTICS", "0"}};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The second run is on the already rewritten image, and only its output is checked. Stdout is
    // captured as well, so nothing may reach either stream when the variable is "0".
    run(img, 3, 4);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// A dark square on a light ground: the island is the whole square, from the first call on.
TEST(FillColorIsland, IslandIsTheWholeRegionOfItsColour) {
    struct Case {
        int w, h, left, top, side;
    };
    // Several sizes in turn also show that a table kept for another size is not reused.
    for (const Case& c : {Case{80, 80, 20, 20, 40}, Case{120, 90, 30, 15, 55}, Case{60, 64, 18, 20, 25}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        auto square = [&] {
            IslandImage img(c.w, c.h);
            std::fill(img.px.begin(), img.px.end(), 250);
            for (int y = c.top; y < c.top + c.side; ++y)
                std::fill_n(&img.px[size_t(y) * img.row_bytes + size_t(c.left) * 4], c.side * 4, 5);
            return img;
        };
        // Each of the two calls starts from a freshly built image. The second call must give the
        // same square as the first.
        for (int call = 0; call < 2; ++call) {
            IslandImage img = square();
            run(img, c.left + c.side / 2, c.top + c.side / 2);
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x) {
                    const bool inside =
                        x >= c.left && x < c.left + c.side && y >= c.top && y < c.top + c.side;
                    ASSERT_EQ(*img.at(x, y), inside ? 255 : 0) << x << "," << y << " call " << call;
                }
        }
    }
}

// Each call breaks one argument: a null buffer, zero width, negative height, or row bytes of 119,
// which is one short of 30 * 4. None of them may write to the buffer.
TEST(FillColorIsland, InvalidArgumentsLeaveDataAlone) {
    IslandImage img(30, 30);
    const auto before = img.px;
    fill_color_island(nullptr, 30, 30, img.row_bytes, 15, 15);
    fill_color_island(img.px.data(), 0, 30, img.row_bytes, 15, 15);
    fill_color_island(img.px.data(), 30, -1, img.row_bytes, 15, 15);
    fill_color_island(img.px.data(), 30, 30, 30 * 4 - 1, 15, 15);
    EXPECT_EQ(img.px, before);
}

// Hue is a fraction of a full turn in [0, 1). For (1, 0, 0.5), red is the maximum and delta = 1,
// so the hue is (0 - 0.5) / 6 = -1/12, which wraps to 11/12. The grey and black cases expect hue 0
// and saturation 0.
TEST(RGBtoHSV, KnownColours) {
    struct Case {
        float r, g, b, h, s, v;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 1, 1},
        {0, 1, 0, 1.0f / 3, 1, 1},
        {0, 0, 1, 2.0f / 3, 1, 1},
        {1, 1, 0, 1.0f / 6, 1, 1},
        {0, 1, 1, 0.5f, 1, 1},
        {1, 0, 1, 5.0f / 6, 1, 1},
        {1, 0, 0.5f, 11.0f / 12, 1, 1},
        {0.5f, 0.25f, 0.25f, 0, 0.5f, 0.5f},
        {0.5f, 0.5f, 0.5f, 0, 0, 0.5f},
        {0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The outputs start at -1, so an output that is never written fails the comparison.
        float h = -1, s = -1, v = -1;
        RGBtoHSV(c.r, c.g, c.b, &h, &s, &v);
        EXPECT_NEAR(h, c.h, 1e-6) << c.r << "," << c.g << "," << c.b;
        EXPECT_NEAR(s, c.s, 1e-6) << c.r << "," << c.g << "," << c.b;
        EXPECT_NEAR(v, c.v, 1e-6) << c.r << "," << c.g << "," << c.b;
    }
}

} // namespace
