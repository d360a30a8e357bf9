/*
 * Checks the Voronoi front end `voronoi_process` and the `VoronoiDiagramGenerator` class, both on
 * tables of exact answers and on geometric rules. `runFrontEnd` turns the front end's flat array
 * of four floats per edge into `Edge` values. `normalised` makes edge lists comparable regardless
 * of end or list order. `expectVoronoi` tests every (or every stride-th) edge against a
 * brute-force nearest-site search. The `Generator` fixture splits interleaved x,y points into two
 * arrays for `generateVoronoi`, then reads the edges, the Delaunay edges or the vertex pairs that
 * the same generator object holds.
 */
#include "kernels/regions/VoronoiDiagramGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include "kernels/regions/voronoi.h"
#include "support/Checksum.h"

namespace {

// The fields mirror the front end's four floats per edge, and the checksum test copies these bytes
// in field order, so reordering the fields changes every pinned checksum.
struct Edge {
    float x1, y1, x2, y2;
};

// Points are interleaved x,y, so the site count is size / 2, and a trailing odd coordinate is
// dropped. The returned buffer is owned here and released with delete[] by the unique_ptr.
std::vector<Edge> runFrontEnd(const std::vector<float>& points, int width, int height) {
    // Starting at -1 makes the EXPECT_GE below fail if the front end never writes the count.
    int count = -1;
    std::unique_ptr<float[]> raw(
        voronoi_process(points.data(), int(points.size() / 2), &count, width, height));
    EXPECT_NE(raw, nullptr);
    EXPECT_GE(count, 0);
    std::vector<Edge> edges;
    for (int i = 0; i < count; ++i)
        edges.push_back({raw[4 * i], raw[4 * i + 1], raw[4 * i + 2], raw[4 * i + 3]});
    return edges;
}

// Vertical or horizontal edges, ends in ascending order, sorted: easy to compare to a table.
std::vector<std::tuple<float, float, float, float>> normalised(const std::vector<Edge>& edges) {
    std::vector<std::tuple<float, float, float, float>> out;
    for (const Edge& e : edges) {
        // Ends are ordered by y, then by x on a tie. For example, (50,100,50,0) becomes
        // (50,0,50,100), and the horizontal (100,20,0,20) becomes (0,20,100,20).
        const bool swap = e.y1 > e.y2 || (e.y1 == e.y2 && e.x1 > e.x2);
        out.emplace_back(swap ? e.x2 : e.x1, swap ? e.y2 : e.y1, swap ? e.x1 : e.x2, swap ? e.y1 : e.y2);
    }
    // Sorting after fixing each edge's ends makes the result independent of the order in which the
    // front end emits edges.
    std::sort(out.begin(), out.end());
    return out;
}

double distance(double x1, double y1, double x2, double y2) {
    return std::hypot(x1 - x2, y1 - y2);
}

// The two sites nearest to (x, y), nearest first.
std::pair<size_t, size_t> nearestTwo(const std::vector<float>& pts, double x, double y) {
    // This is one pass over the sites. A new nearest demotes the old nearest to second, for
    // example distances 5,3,4 give best 1 and second 2. A tie with the current best goes to
    // second. With fewer than two sites, second stays 0.
    size_t best = 0, second = 0;
    double d1 = std::numeric_limits<double>::infinity(), d2 = d1;
    for (size_t i = 0; i < pts.size() / 2; ++i) {
        const double d = distance(x, y, pts[2 * i], pts[2 * i + 1]);
        if (d < d1) {
            second = best;
            d2 = d1;
            best = i;
            d1 = d;
        } else if (d < d2) {
            second = i;
            d2 = d;
        }
    }
    return {best, second};
}

double nearestDistance(const std::vector<float>& pts, double x, double y) {
    const auto [a, b] = nearestTwo(pts, x, y);
    (void)b;
    return distance(x, y, pts[2 * a], pts[2 * a + 1]);
}

// Checks that the edges are the clipped Voronoi diagram of the sites: inside the box, on the
// bisector of the two nearest sites, which lie on either side. With every edge checked, also
// that every site borders at least one edge.
void expectVoronoi(const std::vector<float>& pts, const std::vector<Edge>& edges, int width, int height,
                   size_t stride = 1) {
    const size_t n = pts.size() / 2;
    // The tolerance scales with the box: 100x100 gives 0.1, and 640x480 gives 0.64.
    const double tol = 1e-3 * std::max(width, height);
    // A Voronoi diagram of n sites has at most 3n-6 edges, so anything above 3n is wrong. This is
    // an ASSERT, so the edge loop is skipped on failure.
    ASSERT_LE(edges.size(), 3 * n);
    std::vector<bool> bordered(n, false);
    // A stride above 1 samples the edges, because every check below scans all sites.
    for (size_t k = 0; k < edges.size(); k += stride) {
        const Edge& e = edges[k];
        SCOPED_TRACE(testing::Message()
                     << "edge " << k << ": " << e.x1 << "," << e.y1 << " " << e.x2 << "," << e.y2);
        for (float v : {e.x1, e.x2}) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LE(v, float(width));
        }
        for (float v : {e.y1, e.y2}) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LE(v, float(height));
        }
        const double mx = (double(e.x1) + e.x2) / 2, my = (double(e.y1) + e.y2) / 2;
        // The two sites nearest the edge's midpoint are taken as the pair whose bisector the edge
        // must lie on.
        const auto [a, b] = nearestTwo(pts, mx, my);
        bordered[a] = bordered[b] = true;
        const double ax = pts[2 * a], ay = pts[2 * a + 1], bx = pts[2 * b], by = pts[2 * b + 1];
        // Both ends and the midpoint must be equidistant from the two sites, and no third site may
        // be closer, within the tolerance.
        for (auto [x, y] : {std::pair<double, double>{e.x1, e.y1}, {e.x2, e.y2}, {mx, my}}) {
            const double da = distance(x, y, ax, ay), db = distance(x, y, bx, by);
            EXPECT_NEAR(da, db, tol);
            EXPECT_NEAR(da, nearestDistance(pts, x, y), tol);
        }
        const double ex = double(e.x2) - e.x1, ey = double(e.y2) - e.y1;
        // An edge shorter than the tolerance has no reliable direction, so the side test is
        // skipped for it.
        if (std::hypot(ex, ey) > tol) {
            // These are cross products of the edge direction with the vector from its first end to
            // each site. Opposite signs put the two sites on opposite sides, which makes the
            // product negative.
            const double sideA = ex * (ay - e.y1) - ey * (ax - e.x1);
            const double sideB = ex * (by - e.y1) - ey * (bx - e.x1);
            EXPECT_LT(sideA * sideB, 0.0) << "sites " << a << " and " << b << " on one side";
        }
    }
    // The bordering check needs every edge visited, and with a single site there are no edges at
    // all.
    if (stride != 1 || n < 2) return;
    for (size_t i = 0; i < n; ++i)
        EXPECT_TRUE(bordered[i]) << "site " << i << " has no cell border";
}

std::vector<float> randomSites(size_t n, int width, int height, unsigned seed) {
    // Seeded, so every run sees the same sites.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> ux(0.0f, float(width)), uy(0.0f, float(height));
    std::vector<float> pts;
    for (size_t i = 0; i < n; ++i) {
        pts.push_back(ux(rng));
        pts.push_back(uy(rng));
    }
    return pts;
}

// The mosaic's seeds: one integer point per grid cell, jittered inside it.
std::vector<float> jitteredGrid(int width, int height, int cell, unsigned seed) {
    std::mt19937 rng(seed);
    // The cell must be at least 2, or the modulo below divides by zero. For cell 4, half is 1 and
    // rx, ry are 0..2, so sites land within one pixel of the cell corner and are clamped into the
    // picture.
    const int half = (cell - 1) / 2;
    std::vector<float> pts;
    for (int gy = 0; gy < height; gy += cell)
        for (int gx = 0; gx < width; gx += cell) {
            const int rx = int(rng() % unsigned(cell - 1));
            const int ry = int(rng() % unsigned(cell - 1));
            pts.push_back(float(std::clamp(gx - half + rx, 0, width - 1)));
            pts.push_back(float(std::clamp(gy - half + ry, 0, height - 1)));
        }
    return pts;
}

TEST(VoronoiProcess, FewerThanTwoDistinctSitesGiveNoEdges) {
    // Empty input, one site, and three copies of one site: none has two distinct sites.
    const std::vector<std::vector<float>> cases = {{}, {40, 60}, {40, 60, 40, 60, 40, 60}};
    for (const auto& pts : cases)
        EXPECT_TRUE(runFrontEnd(pts, 100, 100).empty()) << pts.size() / 2 << " sites";
}

TEST(VoronoiProcess, StraightLineCases) {
    using T = std::vector<std::tuple<float, float, float, float>>;
    struct Case {
        const char* name;
        std::vector<float> pts;
        T expected;
    };
    // The expected edges are the bisectors between neighbours. For sites 10, 30 and 60 on one
    // line, they lie at 20 and 45. Duplicates and unsorted input must give the same table.
    const Case cases[] = {
        {"two sites", {25, 50, 75, 50}, T{{50, 0, 50, 100}}},
        {"duplicate of one of two", {25, 50, 75, 50, 25, 50}, T{{50, 0, 50, 100}}},
        {"one horizontal line", {10, 50, 30, 50, 60, 50}, T{{20, 0, 20, 100}, {45, 0, 45, 100}}},
        {"one vertical line", {50, 10, 50, 30, 50, 60}, T{{0, 20, 100, 20}, {0, 45, 100, 45}}},
        {"vertical line with duplicates",
         {50, 60, 50, 10, 50, 60, 50, 30, 50, 10},
         T{{0, 20, 100, 20}, {0, 45, 100, 45}}},
        {"edge on the border is left out", {0, 50, 100, 50, 50, 50}, T{{25, 0, 25, 100}, {75, 0, 75, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(normalised(runFrontEnd(c.pts, 100, 100)), c.expected);
    }
}

TEST(VoronoiProcess, DegenerateSiteSetsAreStillVoronoi) {
    struct Case {
        const char* name;
        std::vector<float> pts;
    };
    // Four co-circular corners meet at one vertex. The 10x10 grid at 5..95 has many such
    // quadruples. The border case puts 20 sites on the box's own edges: 12 on the top and bottom,
    // 8 on the left and right.
    std::vector<float> grid, corners = {0, 0, 100, 0, 0, 100, 100, 100}, borders;
    for (int y = 5; y < 100; y += 10)
        for (int x = 5; x < 100; x += 10) {
            grid.push_back(float(x));
            grid.push_back(float(y));
        }
    for (int i = 0; i <= 100; i += 20)
        borders.insert(borders.end(), {float(i), 0, float(i), 100});
    for (int i = 20; i < 100; i += 20)
        borders.insert(borders.end(), {0, float(i), 100, float(i)});
    const Case cases[] = {
        {"co-circular corners", corners}, {"regular grid", grid}, {"sites on the border", borders}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectVoronoi(c.pts, runFrontEnd(c.pts, 100, 100), 100, 100);
    }
}

TEST(VoronoiProcess, RandomSitesGiveTheirVoronoiDiagram) {
    struct Case {
        size_t n;
        int width, height;
        size_t stride;
    };
    // Each case is seeded with its site count. The 10000-site case is sampled every 50th edge to
    // keep the quadratic check fast.
    const Case cases[] = {{2, 100, 100, 1},   {3, 100, 100, 1},    {10, 640, 480, 1},
                          {200, 300, 200, 1}, {1000, 800, 600, 1}, {10000, 4000, 3000, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " sites");
        const auto pts = randomSites(c.n, c.width, c.height, unsigned(c.n));
        expectVoronoi(pts, runFrontEnd(pts, c.width, c.height), c.width, c.height, c.stride);
    }
}

TEST(VoronoiProcess, MosaicSeedsGiveTheirVoronoiDiagram) {
    // The picture size 321x207 is not a multiple of any of these cells, so partial cells at the
    // right and bottom are covered too.
    for (int cell : {4, 9, 54}) {
        SCOPED_TRACE(testing::Message() << "cell " << cell);
        const auto pts = jitteredGrid(321, 207, cell, unsigned(cell));
        // The check is quadratic in the sites: sample the edges of the densest grid.
        expectVoronoi(pts, runFrontEnd(pts, 321, 207), 321, 207, cell < 9 ? 7 : 1);
    }
}

// The edges' exact floats and order, pinned as checksums: how the sweep keeps its records may
// change, its arithmetic and output may not. Sites off the pixel grid take every rounding path.
TEST(VoronoiProcess, EdgesKeepTheirExactValuesAndOrder) {
    // The fixed seed 86 gives coordinates in steps of a millionth of the side. Even indices scale
    // by the width and odd ones by the height.
    const auto offGrid = [](size_t n, int width, int height) {
        std::mt19937 rng(86);
        std::vector<float> pts;
        for (size_t i = 0; i < 2 * n; ++i)
            pts.push_back(float(rng() % 1000000u) / 1000000.0f * float(i % 2 ? height : width));
        return pts;
    };
    struct Case {
        std::vector<float> pts;
        int width, height;
        size_t edges;
        uint64_t sum;
    };
    const Case cases[] = {
        {jitteredGrid(1201, 803, 4, 4), 1201, 803, 180503, 0x35e280ce4eff7358ull},
        {jitteredGrid(1201, 803, 9, 9), 1201, 803, 35730, 0x149a963e8bd6233dull},
        {jitteredGrid(1201, 803, 54, 54), 1201, 803, 959, 0xbc380e752350e739ull},
        {offGrid(20000, 900, 700), 900, 700, 59501, 0x4a58737b49ca1648ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pts.size() / 2 << " sites");
        const auto edges = runFrontEnd(c.pts, c.width, c.height);
        // Copying the raw bytes makes both each float's exact bits and the edge order part of the
        // checksum.
        std::vector<uint8_t> bytes(edges.size() * sizeof(Edge));
        std::memcpy(bytes.data(), edges.data(), bytes.size());
        EXPECT_EQ(edges.size(), c.edges);
        // The streamed value prints the actual checksum in hex when it differs.
        EXPECT_EQ(checksum(bytes), c.sum) << std::hex << checksum(bytes);
    }
}

TEST(VoronoiProcess, NonFiniteSitesAreIgnored) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A NaN x and an infinite y each drop their site, leaving the plain two-site case.
    EXPECT_EQ(normalised(runFrontEnd({25, 50, nan, 10, 75, 50, 30, inf}, 100, 100)),
              normalised(runFrontEnd({25, 50, 75, 50}, 100, 100)));
}

TEST(VoronoiProcess, EdgesComeNewestFirst) {
    const auto pts = randomSites(30, 100, 100, 7);
    VoronoiDiagramGenerator generator;
    std::vector<float> xs, ys;
    for (size_t i = 0; i < pts.size(); i += 2) {
        xs.push_back(pts[i]);
        ys.push_back(pts[i + 1]);
    }
    // The arguments are the x and y arrays, the count, the box limits x0,x1,y0,y1, a minimum
    // distance of 0 and the info flag, matching the fixture's `run`.
    ASSERT_TRUE(generator.generateVoronoi(xs.data(), ys.data(), 30, 0, 100, 0, 100, 0, true));
    const auto& made = generator.voronoiEdges();
    const auto edges = runFrontEnd(pts, 100, 100);
    ASSERT_EQ(edges.size(), made.size());
    for (size_t i = 0; i < edges.size(); ++i) {
        // The front end's i-th edge must be the generator's i-th from last, compared as exact
        // floats.
        const auto& m = made[made.size() - 1 - i];
        EXPECT_EQ(std::tie(edges[i].x1, edges[i].y1, edges[i].x2, edges[i].y2),
                  std::tie(m.x1, m.y1, m.x2, m.y2));
    }
}

// One generator object lives for each test, so repeated `run` calls reuse it.
class Generator : public testing::Test {
  protected:
    bool run(const std::vector<float>& pts, float x0, float x1, float y0, float y1, float minDist,
             bool info) {
        std::vector<float> xs, ys;
        for (size_t i = 0; i < pts.size(); i += 2) {
            xs.push_back(pts[i]);
            ys.push_back(pts[i + 1]);
        }
        return generator.generateVoronoi(xs.data(), ys.data(), int(xs.size()), x0, x1, y0, y1, minDist, info);
    }
    static std::vector<Edge> edges(const std::vector<VoronoiDiagramGenerator::OutputEdge>& out) {
        std::vector<Edge> result;
        for (const auto& e : out)
            result.push_back({e.x1, e.y1, e.x2, e.y2});
        return result;
    }
    VoronoiDiagramGenerator generator;
};

TEST_F(Generator, ClipBoxLimitsMayComeInEitherOrder) {
    const auto pts = randomSites(50, 100, 80, 3);
    ASSERT_TRUE(run(pts, 0, 100, 0, 80, 0, false));
    const auto ascending = normalised(edges(generator.voronoiEdges()));
    // Both pairs of limits are passed high before low, and the result must equal the ascending
    // run.
    ASSERT_TRUE(run(pts, 100, 0, 80, 0, 0, false));
    EXPECT_EQ(normalised(edges(generator.voronoiEdges())), ascending);
}

TEST_F(Generator, MinimumDistanceLeavesOutCloseSites) {
    // The two sites are 50 apart. A minimum distance of 60 leaves no edge, while 40 keeps their
    // single bisector.
    ASSERT_TRUE(run({25, 50, 75, 50}, 0, 100, 0, 100, 60, false));
    EXPECT_TRUE(generator.voronoiEdges().empty());
    ASSERT_TRUE(run({25, 50, 75, 50}, 0, 100, 0, 100, 40, false));
    EXPECT_EQ(generator.voronoiEdges().size(), 1u);
}

TEST_F(Generator, DelaunayEdgesJoinNeighbouringSites) {
    // With Voronoi output off, only the Delaunay list fills. The three sites form one triangle,
    // whose three sides are the expected edges.
    generator.setGenerateDelaunay(true);
    generator.setGenerateVoronoi(false);
    ASSERT_TRUE(run({10, 10, 90, 20, 40, 80}, 0, 100, 0, 100, 0, false));
    EXPECT_TRUE(generator.voronoiEdges().empty());
    using T = std::vector<std::tuple<float, float, float, float>>;
    EXPECT_EQ(normalised(edges(generator.delaunayEdges())),
              (T{{10, 10, 40, 80}, {10, 10, 90, 20}, {90, 20, 40, 80}}));
}

TEST_F(Generator, VertexPairsFollowTheEdges) {
    const auto pts = randomSites(40, 100, 100, 11);
    ASSERT_TRUE(run(pts, 0, 100, 0, 100, 0, true));
    // Random sites give no two-way vertices, so every pair is one edge. Edge ends are
    // recomputed from the bisector, so they match the vertices only closely.
    std::vector<Edge> remaining = edges(generator.voronoiEdges());
    auto near = [](float ax, float ay, float bx, float by) { return std::hypot(ax - bx, ay - by) < 1e-3; };
    float x1, y1, x2, y2;
    // Each vertex pair must match a still-unused edge in either direction, and is then removed, so
    // no edge can match twice.
    while (generator.getNextVertexPair(x1, y1, x2, y2)) {
        auto it = std::find_if(remaining.begin(), remaining.end(), [&](const Edge& e) {
            return (near(x1, y1, e.x1, e.y1) && near(x2, y2, e.x2, e.y2)) ||
                   (near(x1, y1, e.x2, e.y2) && near(x2, y2, e.x1, e.y1));
        });
        ASSERT_NE(it, remaining.end()) << "no edge for pair " << x1 << "," << y1 << " " << x2 << "," << y2;
        remaining.erase(it);
    }
    EXPECT_TRUE(remaining.empty());
    // Once exhausted, further calls keep returning false.
    EXPECT_FALSE(generator.getNextVertexPair(x1, y1, x2, y2));
}

TEST_F(Generator, VertexPairsAreEmptyWithoutVectorInfo) {
    // Without the info flag, there are no vertex pairs to walk.
    ASSERT_TRUE(run({25, 50, 75, 50}, 0, 100, 0, 100, 0, false));
    float x1, y1, x2, y2;
    EXPECT_FALSE(generator.getNextVertexPair(x1, y1, x2, y2));
}

TEST_F(Generator, ResetDropsEverything) {
    generator.setGenerateDelaunay(true);
    ASSERT_TRUE(run({25, 50, 75, 50, 50, 90}, 0, 100, 0, 100, 0, true));
    // After reset, the Voronoi edges, the Delaunay edges and the vertex pairs are all gone.
    generator.reset();
    float x1, y1, x2, y2;
    EXPECT_TRUE(generator.voronoiEdges().empty());
    EXPECT_TRUE(generator.delaunayEdges().empty());
    EXPECT_FALSE(generator.getNextVertexPair(x1, y1, x2, y2));
}

} // namespace
