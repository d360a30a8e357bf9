#pragma once
// The default pixel format, 8-bit R,G,B,A straight alpha, named for the tests that build images in it.
// Header only.
#include "platform/graphics/PixelFormat.h"

inline const graphics::PixelFormat kRGBA8{};
