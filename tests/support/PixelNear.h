#pragma once
// A pixel compared with the one expected, each channel within a tolerance. Header only.
#include "engine/Pixel.h"

#include <gtest/gtest.h>

inline void expectNear(pixel_t got, pixel_t want, float tolerance) {
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
}
