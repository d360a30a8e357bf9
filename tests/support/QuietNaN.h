#pragma once
// The quiet NaN that tables of float inputs use. Header only.
#include <limits>

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
