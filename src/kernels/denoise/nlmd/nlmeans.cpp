/*
 * Non-local-means filters that replace each pixel with a weighted average of pixels whose
 * surrounding patches look alike. There are four variants: one plane with an optional patch
 * kernel, three planes sharing one weight per pair, a sliding-window form that spreads each weight
 * over whole patches, and an 8-bit integer form. Three of them walk centre/candidate pairs through
 * for_each_triangle_pair and credit each pair to both pixels. Per-pixel sums and weight totals are
 * therefore kept in image-sized vectors and divided only after every pair is seen. Weights come
 * from Thresholds: full weight below a lower bound, falling linearly to nothing at an upper bound
 * derived from h, the noise sigmas and the patch size.
 */
#include "kernels/denoise/nlmd/nlmeans.h"
#include "platform/foundation/Diagnostics.h"

#include "kernels/denoise/denoise.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Distance bounds shared by every pair of a call: below lower a pair gets full weight, at or above
// upper it is skipped, and in between the weight falls linearly.
struct Thresholds {
    float lower, upper;
};

// 1 below lower, linear down to 0 at upper; callers skip candidates at or above upper.
inline float weight(float d, Thresholds t) {
    return d < t.lower ? 1.0f : (t.upper - d) / (t.upper - t.lower);
}

// Bounds for distances averaged over three planes: v is the mean of the three variances, lower is
// 2v and the band is h times sqrt(8v²/(3·side²)). Example: all sigmas 10, patch radius 1, h 1: v =
// 100, lower = 200, band = sqrt(80000/27) ≈ 54.4, upper ≈ 254.4.
Thresholds three_plane_thresholds(int patch_radius, float h, float sigma_r, float sigma_g, float sigma_b) {
    const float v = (sigma_r * sigma_r + sigma_g * sigma_g + sigma_b * sigma_b) / 3.0f;
    const float side = float(2 * patch_radius + 1);
    const float lower = 2.0f * v;
    return {lower, lower + h * std::sqrt(8.0f * v * v / (3.0f * side * side))};
}

// Integer form of l2_distance over 8-bit values: the centre is left out and the sum is divided by
// side² − 1 with truncation. For radius 1 it divides by 8, so a sum of 20 gives 2.
int l2_distance_int(const uint8_t* plane, int x1, int y1, int x2, int y2, int r, int width) {
    if (r == 0) return 0;
    int sum = 0;
    for (int dy = -r; dy <= r; ++dy) {
        const uint8_t* a = plane + size_t(y1 + dy) * size_t(width) + x1;
        const uint8_t* b = plane + size_t(y2 + dy) * size_t(width) + x2;
        for (int dx = -r; dx <= r; ++dx) {
            if (dx == 0 && dy == 0) continue;
            const int d = int(a[dx]) - int(b[dx]);
            sum += d * d;
        }
    }
    return sum / ((2 * r + 1) * (2 * r + 1) - 1);
}

// Visits each centre p and the candidates q of the triangle below it, both as plane
// indices, with their coordinates.
template <typename Visit>
void for_each_triangle_pair(int patch_radius, int search_radius, int width, int height, Visit visit) {
    // m keeps both patches inside the plane: centres sit at least m from every edge and candidates
    // at most search_radius away, so every patch row and column stays in range. Too small a height
    // returns at once; too small a width leaves the inner loop empty.
    const int m = patch_radius + search_radius;
    if (m >= height - m) return;
    // Candidates form the triangle dy = 0..search_radius, |dx| ≤ dy, level with or below the
    // centre, and include the centre itself at (0, 0). For radius 2 that gives 1 + 3 + 5 = 9 per
    // centre, and no unordered pair of distinct pixels is visited twice.
    for (int y = m; y < height - m; ++y)
        for (int x = m; x < width - m; ++x)
            for (int dy = search_radius; dy >= 0; --dy)
                for (int dx = -dy; dx <= dy; ++dx)
                    visit(x, y, x + dx, y + dy);
}

// The patch kernel, normalised on a copy, or an empty one for plain distances.
bool patch_kernel(bool use_kernel, const float* kernel, int kernel_size, int patch_radius,
                  std::vector<float>& out) {
    out.clear();
    if (!use_kernel) return true;
    // The kernel must be given and span the patch exactly, side × side values. It is copied before
    // normalising so the caller's array is not rescaled.
    if (!kernel || kernel_size != 2 * patch_radius + 1) return false;
    out.assign(kernel, kernel + kernel_size * kernel_size);
    normalize(out.data(), int(out.size()));
    return true;
}

// An empty kernel selects the unweighted mean distance of denoise.h, centre excluded; otherwise
// the kernel-weighted sum is used.
float patch_distance(const float* plane, int x1, int y1, int x2, int y2, const std::vector<float>& kernel,
                     int patch_radius, int width) {
    return kernel.empty() ? ::l2_distance(plane, x1, y1, x2, y2, patch_radius, width)
                          : weighted_l2_distance(plane, x1, y1, x2, y2, kernel.data(), patch_radius, width);
}

bool valid(int patch_radius, int search_radius, int width, int height) {
    return patch_radius >= 0 && search_radius >= 0 && width > 0 && height > 0;
}

} // namespace

// Scales v in place to sum 1. A zero sum, which includes n ≤ 0, leaves it unchanged.
void normalize(float* v, int n) {
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += v[i];
    if (sum == 0.0f) return;
    for (int i = 0; i < n; ++i)
        v[i] /= sum;
}

// Kernel-weighted squared differences over the full patch, centre included. k points at the middle
// of the kernel row so k[dx] matches offset dx; with a normalised kernel the result is a weighted
// mean.
float weighted_l2_distance(const float* plane, int x1, int y1, int x2, int y2, const float* kernel,
                           int patch_radius, int width) {
    const int r = patch_radius, side = 2 * r + 1;
    float sum = 0.0f;
    for (int dy = -r; dy <= r; ++dy) {
        const float* a = plane + size_t(y1 + dy) * size_t(width) + x1;
        const float* b = plane + size_t(y2 + dy) * size_t(width) + x2;
        const float* k = kernel + size_t(dy + r) * size_t(side) + r;
        for (int dx = -r; dx <= r; ++dx) {
            const float d = a[dx] - b[dx];
            sum += k[dx] * (d * d);
        }
    }
    return sum;
}

bool nlmeans(int patch_radius, int search_radius, bool use_kernel, const float* kernel, int kernel_size,
             float h, float sigma, const float* in, float* out, int width, int height) {
    std::vector<float> k;
    if (!in || !out || !valid(patch_radius, search_radius, width, height) ||
        !patch_kernel(use_kernel, kernel, kernel_size, patch_radius, k))
        return false;

    // spread is the sum of squared patch weights: 1/side² for the plain mean (1/9 for radius 1),
    // or Σk² for a kernel. The more evenly pixels share the distance, the narrower the band.
    const float side = float(2 * patch_radius + 1);
    float spread = 1.0f / (side * side);
    if (!k.empty()) {
        spread = 0.0f;
        for (float w : k)
            spread += w * w;
    }
    const float s4 = sigma * sigma * sigma * sigma;
    const float lower = 2.0f * sigma * sigma;
    // Example: sigma 10, radius 1, no kernel, h 1: lower = 200, band = sqrt(8·10⁴/9) ≈ 94.3, upper
    // ≈ 294.3.
    const Thresholds t{lower, lower + h * std::sqrt(8.0f * s4 * spread)};

    const size_t n = size_t(width) * size_t(height);
    std::vector<float> sum(n, 0.0f), wsum(n, 0.0f);
    // Each pair adds the other pixel's value to both sums, so pixels beside the centre region
    // still gather weight through the candidates of nearby centres. The self pair adds in[p] and w
    // twice.
    for_each_triangle_pair(patch_radius, search_radius, width, height, [&](int x, int y, int qx, int qy) {
        const float d = patch_distance(in, x, y, qx, qy, k, patch_radius, width);
        if (d >= t.upper) return;
        const float w = weight(d, t);
        const size_t p = size_t(y) * size_t(width) + size_t(x), q = size_t(qy) * size_t(width) + size_t(qx);
        sum[p] += w * in[q];
        wsum[p] += w;
        sum[q] += w * in[p];
        wsum[q] += w;
    });
    // The result is 85 % filtered plus 15 % input. Pixels no pair reached take v = in[i], so the
    // blend returns them unchanged.
    for (size_t i = 0; i < n; ++i) {
        const float v = wsum[i] > 0.0f ? sum[i] / wsum[i] : in[i];
        out[i] = 0.85f * v + 0.15f * in[i];
    }
    return true;
}

bool nlmeans_org(int patch_radius, int search_radius, bool use_kernel, const float* kernel, int kernel_size,
                 float h, float sigma_r, float sigma_g, float sigma_b, const float* in_r, const float* in_g,
                 const float* in_b, float* out_r, float* out_g, float* out_b, int width, int height) {
    std::vector<float> k;
    if (!in_r || !in_g || !in_b || !out_r || !out_g || !out_b ||
        !valid(patch_radius, search_radius, width, height) ||
        !patch_kernel(use_kernel, kernel, kernel_size, patch_radius, k))
        return false;
    // One distance and one weight per pair serve all three planes, so the colours of a pixel are
    // averaged with the same weights.
    const Thresholds t = three_plane_thresholds(patch_radius, h, sigma_r, sigma_g, sigma_b);
    const float* in[3] = {in_r, in_g, in_b};
    float* out[3] = {out_r, out_g, out_b};

    const size_t n = size_t(width) * size_t(height);
    // Colour sums are plane-major, plane c starting at c·n; a single weight total per pixel serves
    // all three planes.
    std::vector<float> sum(3 * n, 0.0f), wsum(n, 0.0f);
    for_each_triangle_pair(patch_radius, search_radius, width, height, [&](int x, int y, int qx, int qy) {
        const float d = (patch_distance(in_r, x, y, qx, qy, k, patch_radius, width) +
                         patch_distance(in_g, x, y, qx, qy, k, patch_radius, width) +
                         patch_distance(in_b, x, y, qx, qy, k, patch_radius, width)) *
                        0.33333334f;
        if (d >= t.upper) return;
        const float w = weight(d, t);
        const size_t p = size_t(y) * size_t(width) + size_t(x), q = size_t(qy) * size_t(width) + size_t(qx);
        for (int c = 0; c < 3; ++c) {
            sum[c * n + p] += w * in[c][q];
            sum[c * n + q] += w * in[c][p];
        }
        wsum[p] += w;
        wsum[q] += w;
    });
    // Unlike nlmeans, there is no blend with the input here.
    for (int c = 0; c < 3; ++c)
        for (size_t i = 0; i < n; ++i)
            out[c][i] = wsum[i] > 0.0f ? sum[c * n + i] / wsum[i] : in[c][i];
    return true;
}

bool nlmeans_sliding_window(int patch_radius, int search_radius, float h, float sigma_r, float sigma_g,
                            float sigma_b, const float* in_r, const float* in_g, const float* in_b,
                            float* out_r, float* out_g, float* out_b, int width, int height) {
    if (!in_r || !in_g || !in_b || !out_r || !out_g || !out_b ||
        !valid(patch_radius, search_radius, width, height))
        return false;
    const Thresholds t = three_plane_thresholds(patch_radius, h, sigma_r, sigma_g, sigma_b);
    const float* in[3] = {in_r, in_g, in_b};
    float* out[3] = {out_r, out_g, out_b};
    const size_t n = size_t(width) * size_t(height);
    std::vector<float> sum(3 * n, 0.0f), wsum(n, 0.0f);
    // room is the distance to the nearest edge. Each pair's patch radius shrinks to the smaller
    // room of its two centres, so every pixel, edges included, is handled.
    auto room = [&](int x, int y) { return std::min({x, y, width - 1 - x, height - 1 - y}); };

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int y0 = std::max(0, y - search_radius), y1 = std::min(height - 1, y + search_radius);
            const int x0 = std::max(0, x - search_radius), x1 = std::min(width - 1, x + search_radius);
            // The full square window clipped to the image, centre included, so each pair of
            // distinct pixels is visited from both of its ends.
            for (int qy = y0; qy <= y1; ++qy)
                for (int qx = x0; qx <= x1; ++qx) {
                    const int r = std::min({patch_radius, room(x, y), room(qx, qy)});
                    // Here the centre counts toward the distance and the divisor is side². At a
                    // corner room is 0, so r = 0 and the distance is just the squared difference
                    // of the two pixels.
                    const float count = float((2 * r + 1) * (2 * r + 1));
                    float d = 0.0f;
                    for (int c = 0; c < 3; ++c) {
                        float s = 0.0f;
                        for (int dy = -r; dy <= r; ++dy)
                            for (int dx = -r; dx <= r; ++dx) {
                                const float e = in[c][size_t(y + dy) * width + size_t(x + dx)] -
                                                in[c][size_t(qy + dy) * width + size_t(qx + dx)];
                                s += e * e;
                            }
                        d += s / count;
                    }
                    d *= 0.33333334f;
                    if (d >= t.upper) continue;
                    const float w = weight(d, t);
                    // The weight is spread over the whole patch: each pixel of p's patch gains w
                    // times the matching pixel of q's patch, so a pixel's total gathers every
                    // patch covering it. Only the p side is credited.
                    for (int dy = -r; dy <= r; ++dy)
                        for (int dx = -r; dx <= r; ++dx) {
                            const size_t p = size_t(y + dy) * width + size_t(x + dx);
                            const size_t q = size_t(qy + dy) * width + size_t(qx + dx);
                            for (int c = 0; c < 3; ++c)
                                sum[c * n + p] += w * in[c][q];
                            wsum[p] += w;
                        }
                }
        }
    for (int c = 0; c < 3; ++c)
        for (size_t i = 0; i < n; ++i)
            out[c][i] = wsum[i] > 0.0f ? sum[c * n + i] / wsum[i] : in[c][i];
    return true;
}

bool nlmeans_int(int patch_radius, int search_radius, float h, float sigma_r, float sigma_g, float sigma_b,
                 const uint8_t* in_r, const uint8_t* in_g, const uint8_t* in_b, uint8_t* out_r,
                 uint8_t* out_g, uint8_t* out_b, int width, int height) {
    if (!in_r || !in_g || !in_b || !out_r || !out_g || !out_b ||
        !valid(patch_radius, search_radius, width, height))
        return false;
    const Thresholds t = three_plane_thresholds(patch_radius, h, sigma_r, sigma_g, sigma_b);
    const uint8_t* in[3] = {in_r, in_g, in_b};
    uint8_t* out[3] = {out_r, out_g, out_b};
    const size_t n = size_t(width) * size_t(height);
    std::vector<uint64_t> acc(4 * n, 0); // r, g, b and weight of each pixel
    unsigned all_n = 0, use_n = 0;

    for_each_triangle_pair(patch_radius, search_radius, width, height, [&](int x, int y, int qx, int qy) {
        ++all_n;
        // Integer mean of the three plane distances, each already truncated, then truncated again
        // by the division by 3.
        const int d = (l2_distance_int(in_r, x, y, qx, qy, patch_radius, width) +
                       l2_distance_int(in_g, x, y, qx, qy, patch_radius, width) +
                       l2_distance_int(in_b, x, y, qx, qy, patch_radius, width)) /
                      3;
        if (float(d) >= t.upper) return;
        // int() truncates the linear weight, so w is 1 only when d ≤ lower and 0 otherwise;
        // zero-weight pairs are dropped by the next line.
        const uint64_t w = uint64_t(int(weight(float(d), t)));
        if (w == 0) return;
        ++use_n;
        const size_t p = size_t(y) * size_t(width) + size_t(x), q = size_t(qy) * size_t(width) + size_t(qx);
        for (int c = 0; c < 3; ++c) {
            acc[4 * p + c] += w * in[c][q];
            acc[4 * q + c] += w * in[c][p];
        }
        acc[4 * p + 3] += w;
        acc[4 * q + 3] += w;
    });
    // Counts of pairs visited and of pairs that received a weight, reported through the
    // diagnostics channel.
    foundation::diagnostic("all_n: %u", all_n);
    foundation::diagnostic("use_n: %u", use_n);

    // Integer division truncates the weighted mean, which stays within 0..255 because it averages
    // byte values.
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            out[c][i] = acc[4 * i + 3] > 0 ? uint8_t(acc[4 * i + c] / acc[4 * i + 3]) : in[c][i];
    return true;
}
