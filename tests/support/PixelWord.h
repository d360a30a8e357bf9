#pragma once
// A 32-bit pixel whose bytes lie in memory as A, R, G, B on any byte order. Header only.
#include <cstdint>
#include <cstring>

inline uint32_t pixel(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    const uint8_t bytes[4] = {a, r, g, b};
    uint32_t p;
    std::memcpy(&p, bytes, 4);
    return p;
}
