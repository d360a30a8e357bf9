#pragma once
// The pixel effects exchange: three single-precision channels, nominally 0..1, passed by value.
// Values outside 0..1 are allowed in between; only the final store clamps.

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct pixel_t {
    float r;
    float g;
    float b;
};

// The colour of a working-image pixel whose four bytes start at p: bytes 1, 2 and 3 each times
// 1/255 in single precision.
inline pixel_t pixelOfBytes(const uint8_t* p) {
    constexpr float k = 1.0f / 255.0f;
#if defined(__SSE2__)
    // The four bytes widened and converted together, then scaled: the same products as one by one,
    // without a move from an integer register per channel.
    int32_t word;
    std::memcpy(&word, p, 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i ints = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero);
    alignas(16) float v[4];
    _mm_store_ps(v, _mm_mul_ps(_mm_cvtepi32_ps(ints), _mm_set1_ps(k)));
    return {v[1], v[2], v[3]};
#else
    return {float(p[1]) * k, float(p[2]) * k, float(p[3]) * k};
#endif
}
