#include "imageview/DabStamp.h"

#include "imageview/CustomFilterKernels.h"
#include "imageview/MaskCompositing.h"
#include "platform/coreimage/Context.h"
#include "platform/coreimage/PixelRect.h"
#include "platform/graphics/Clamp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define OPALENE_DAB_WIDE 1
#endif

namespace {

using graphics::clamp01;

// A colour as the kernels receive it: premultiplied, in single precision.
struct Premultiplied {
    float c[4];
    explicit Premultiplied(const graphics::Color& colour) {
        const float a = float(colour.alpha);
        c[0] = float(colour.red) * a;
        c[1] = float(colour.green) * a;
        c[2] = float(colour.blue) * a;
        c[3] = a;
    }
};

// The brush's ramp (radialBrushRamp) for the pixels x0 .. x0 + n - 1 of a row, as the kernel
// computes it: sqrtps and divps round as sqrtf and the division do, maxps and minps clamp as
// std::clamp does for the finite values met here.
void ramps(int x0, int n, float cx, float py, float r0, float r1, float* out) {
    int i = 0;
#if defined(__SSE2__)
    const __m128 centre = _mm_set1_ps(cx), half = _mm_set1_ps(0.5f), pyy = _mm_set1_ps(py * py);
    const __m128 inner = _mm_set1_ps(r0), width = _mm_set1_ps(r1 - r0), zero = _mm_setzero_ps(),
                 one = _mm_set1_ps(1.0f), two = _mm_set1_ps(2.0f), three = _mm_set1_ps(3.0f);
    const bool soft = r1 > r0;
    for (; i + 4 <= n; i += 4) {
        const __m128 x = _mm_cvtepi32_ps(_mm_setr_epi32(x0 + i, x0 + i + 1, x0 + i + 2, x0 + i + 3));
        const __m128 px = _mm_sub_ps(_mm_add_ps(x, half), centre);
        const __m128 distance = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(px, px), pyy));
        const __m128 t =
            soft ? _mm_min_ps(_mm_max_ps(_mm_div_ps(_mm_sub_ps(distance, inner), width), zero), one)
                 : _mm_andnot_ps(_mm_cmple_ps(distance, inner), one);
        _mm_storeu_ps(out + i, _mm_mul_ps(_mm_mul_ps(t, t), _mm_sub_ps(three, _mm_mul_ps(two, t))));
    }
#endif
    for (; i < n; ++i) {
        const float px = float(x0 + i) + 0.5f - cx;
        out[i] = CustomFilterKernels::radialBrushRamp(std::sqrt(px * px + py * py), r0, r1);
    }
}

#if defined(OPALENE_DAB_WIDE)
// GCC 12's 512-bit intrinsics start from undefined registers, which its own warning then reports.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// Sixteen pixels of a painting dab at a time where the processor has 512-bit registers: the ramp
// and the bytes as ramps() and the four-pixel loop below make them, the same operations in the
// same order, so the same bytes. Answers how many pixels it wrote, a multiple of 16.
__attribute__((target("avx512f,avx512bw"))) int paintSixteens(uint8_t* p, int x0, int n, float cx, float py,
                                                              float r0, float r1, const float* from,
                                                              const float* towards, float o, bool grey) {
    const __m512 centre = _mm512_set1_ps(cx), half = _mm512_set1_ps(0.5f), pyy = _mm512_set1_ps(py * py);
    const __m512 inner = _mm512_set1_ps(r0), width = _mm512_set1_ps(r1 - r0), zero = _mm512_setzero_ps(),
                 one = _mm512_set1_ps(1.0f), two = _mm512_set1_ps(2.0f), three = _mm512_set1_ps(3.0f),
                 full = _mm512_set1_ps(255.0f), scale = _mm512_set1_ps(o);
    const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i opaque = _mm512_set1_epi32(int32_t(0xff000000u));
    const bool soft = r1 > r0;
    int i = 0;
    for (; i + 16 <= n; i += 16, p += 64) {
        const __m512 x = _mm512_cvtepi32_ps(_mm512_add_epi32(_mm512_set1_epi32(x0 + i), lanes));
        const __m512 px = _mm512_sub_ps(_mm512_add_ps(x, half), centre);
        const __m512 distance = _mm512_sqrt_ps(_mm512_add_ps(_mm512_mul_ps(px, px), pyy));
        const __m512 t =
            soft ? _mm512_min_ps(_mm512_max_ps(_mm512_div_ps(_mm512_sub_ps(distance, inner), width), zero),
                                 one)
                 : _mm512_mask_blend_ps(_mm512_cmp_ps_mask(distance, inner, _CMP_LE_OS), one, zero);
        const __m512 ramp = _mm512_mul_ps(_mm512_mul_ps(t, t), _mm512_sub_ps(three, _mm512_mul_ps(two, t)));
        __m512i dab = opaque;
        for (int k = 0; k < (grey ? 1 : 3); ++k) {
            const __m512 v = _mm512_mul_ps(
                _mm512_add_ps(_mm512_set1_ps(from[k]), _mm512_mul_ps(_mm512_set1_ps(towards[k]), ramp)),
                scale);
            const __m512 c = _mm512_min_ps(_mm512_max_ps(v, zero), one);
            const __m512i q = _mm512_cvttps_epi32(_mm512_add_ps(_mm512_mul_ps(c, full), half));
            dab = _mm512_or_si512(dab, _mm512_slli_epi32(q, unsigned(8 * k)));
        }
        if (grey)
            dab =
                _mm512_or_si512(dab, _mm512_or_si512(_mm512_slli_epi32(dab, 8), _mm512_slli_epi32(dab, 16)));
        _mm512_storeu_si512(p, _mm512_max_epu8(dab, _mm512_loadu_si512(p)));
    }
    return i;
}
#pragma GCC diagnostic pop

bool hasSixteens() {
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return has;
}
#endif

constexpr float kByteScale = 1.0f / 255.0f;
// Pixels whose distances are worked out at a time.
constexpr int kChunk = 64;

} // namespace

bool DabStamp::stamp(coreimage::ImageAccumulator& buffer, bool erase, double outerRadius) const {
    const graphics::PixelFormat& format = buffer.format();
    if (!(format == (erase ? MaskCompositing::kRGBA16 : coreimage::kRGBA8Premultiplied))) return false;
    const coreimage::PixelRect area = coreimage::pixelsInside(
        graphics::Rect(centre.x - outerRadius, centre.y - outerRadius, 2 * outerRadius, 2 * outerRadius));
    // The brush is defined over the square of its outer radius in single precision.
    const double r = double(float(radius1));
    const coreimage::PixelRect brush =
        coreimage::pixelsInside(graphics::Rect(centre.x - r, centre.y - r, 2 * r, 2 * r));
    const float cx = float(centre.x), cy = float(centre.y);
    const float r0 = float(radius0), r1 = float(radius1), o = float(opacity);
    const Premultiplied c0(colour0), c1(colour1);
    // Per channel, colour 0 plus t times the difference, times the opacity, as the kernel writes it.
    const float from[4] = {c0.c[0], c0.c[1], c0.c[2], c0.c[3]};
    const float towards[4] = {c1.c[0] - c0.c[0], c1.c[1] - c0.c[1], c1.c[2] - c0.c[2], c1.c[3] - c0.c[3]};
    const size_t pixelBytes = size_t(format.bytesPerPixel());

    // Every pixel farther than the outer radius from the centre gets the ramp's end, 1: its dab is
    // one value, worked out once. Only the chord of each row that may come nearer is computed
    // pixel by pixel; a margin of a pixel covers the single-precision distances.
    float outside[4];
    for (int k = 0; k < 4; ++k)
        outside[k] = (from[k] + towards[k]) * o;
    uint8_t outsideBytes[4] = {0, 0, 0, 255};
    for (int k = 0; k < 3; ++k)
        outsideBytes[k] = uint8_t(clamp01(outside[k]) * 255.0f + 0.5f);
    // Erasing keeps every channel where the dab's alpha is 0; otherwise the whole square is
    // computed.
    const bool skipsOutside = !erase || 1.0f - outside[3] == 1.0f;
    const double reach = double(r1) + 1.0;
    // The dab's three colour bytes are one when the brush is grey, as the canvas's always is.
    const bool grey =
        from[0] == from[1] && from[1] == from[2] && towards[0] == towards[1] && towards[1] == towards[2];

#if defined(OPALENE_DAB_WIDE)
    const bool wide = hasSixteens();
#endif
    buffer.updatePixels(area, [&](const coreimage::PixelRect& piece, uint8_t* row, size_t rowBytes) {
        for (int y = piece.maxY() - 1; y >= piece.y; --y, row += rowBytes) {
            const bool across = y >= brush.y && y < brush.maxY();
            const int lo = across ? std::clamp(brush.x, piece.x, piece.maxX()) : piece.maxX();
            const int hi = across ? std::clamp(brush.maxX(), lo, piece.maxX()) : lo;
            // Outside the brush's square the combined image is transparent.
            std::memset(row, 0, size_t(lo - piece.x) * pixelBytes);
            std::memset(row + size_t(hi - piece.x) * pixelBytes, 0, size_t(piece.maxX() - hi) * pixelBytes);
            const float py = float(y) + 0.5f - cy;
            int near = lo, far = hi;
            if (skipsOutside) {
                const double dy = double(py), squared = reach * reach - dy * dy;
                if (squared <= 0) {
                    near = far = lo;
                } else {
                    const double half = std::sqrt(squared);
                    near = int(std::clamp(std::floor(double(cx) - half - 1.0), double(lo), double(hi)));
                    far = int(std::clamp(std::ceil(double(cx) + half + 1.0), double(near), double(hi)));
                }
                const auto outsideSpan = [&](int first, int end) {
                    uint8_t* p = row + size_t(first - piece.x) * pixelBytes;
                    if (erase) {
                        const uint16_t opaque = 65535;
                        for (int x = first; x < end; ++x, p += 8)
                            std::memcpy(p + 6, &opaque, 2);
                    } else {
                        for (int x = first; x < end; ++x, p += 4)
                            for (int k = 0; k < 4; ++k)
                                p[k] = std::max(p[k], outsideBytes[k]);
                    }
                };
                outsideSpan(lo, near);
                outsideSpan(far, hi);
            }
            for (int chunk = near; chunk < far; chunk += kChunk) {
                int x0 = chunk, n = std::min(kChunk, far - chunk);
#if defined(OPALENE_DAB_WIDE)
                if (!erase && wide) {
                    const int done = paintSixteens(row + size_t(x0 - piece.x) * 4, x0, n, cx, py, r0, r1,
                                                   from, towards, o, grey);
                    x0 += done;
                    n -= done;
                    if (n == 0) continue;
                }
#endif
                float ramp[kChunk];
                ramps(x0, n, cx, py, r0, r1, ramp);
                if (!erase) {
                    uint8_t* p = row + size_t(x0 - piece.x) * 4;
                    int i = 0;
#if defined(__SSE2__)
                    // Four pixels at a time. Storing a byte is non-decreasing in the value and gives a
                    // stored byte back unchanged, so the byte of the larger value is the larger of the
                    // dab's byte and the stroke's.
                    const __m128 scale = _mm_set1_ps(o), zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f),
                                 full = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f);
                    const __m128i opaque = _mm_set1_epi32(int32_t(0xff000000u));
                    for (; i + 4 <= n; i += 4, p += 16) {
                        const __m128 t = _mm_loadu_ps(ramp + i);
                        __m128i dab = opaque;
                        for (int k = 0; k < (grey ? 1 : 3); ++k) {
                            const __m128 v = _mm_mul_ps(
                                _mm_add_ps(_mm_set1_ps(from[k]), _mm_mul_ps(_mm_set1_ps(towards[k]), t)),
                                scale);
                            const __m128 c = _mm_min_ps(_mm_max_ps(v, zero), one);
                            const __m128i q = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(c, full), half));
                            dab = _mm_or_si128(dab, _mm_slli_epi32(q, 8 * k));
                        }
                        if (grey)
                            dab = _mm_or_si128(dab,
                                               _mm_or_si128(_mm_slli_epi32(dab, 8), _mm_slli_epi32(dab, 16)));
                        const __m128i stroke = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_max_epu8(dab, stroke));
                    }
#endif
                    for (; i < n; ++i, p += 4) {
                        for (int k = 0; k < 3; ++k) {
                            const float dab = (from[k] + towards[k] * ramp[i]) * o;
                            const float v = std::max(dab, float(p[k]) * kByteScale);
                            p[k] = uint8_t(clamp01(v) * 255.0f + 0.5f);
                        }
                        p[3] = 255;
                    }
                } else {
                    uint8_t* p = row + size_t(x0 - piece.x) * 8;
                    for (int i = 0; i < n; ++i, p += 8) {
                        const float keep = 1.0f - (from[3] + towards[3] * ramp[i]) * o;
                        for (int k = 0; k < 3; ++k) {
                            uint16_t s;
                            std::memcpy(&s, p + 2 * k, 2);
                            const uint16_t v =
                                uint16_t(clamp01(float(s) / 65535.0f * keep) * 65535.0f + 0.5f);
                            std::memcpy(p + 2 * k, &v, 2);
                        }
                        const uint16_t opaque = 65535;
                        std::memcpy(p + 6, &opaque, 2);
                    }
                }
            }
        }
    });
    return true;
}
