#pragma once
// 8-bit R,G,B,A with premultiplied alpha, named for the tests that build images in it. Header only.
#include "platform/graphics/PixelFormat.h"

inline const graphics::PixelFormat kPremultipliedRGBA8{
    8, {graphics::Channel::R, graphics::Channel::G, graphics::Channel::B, graphics::Channel::A}, true};
