#pragma once
// Derive a one-pass look whose pixels depend on nothing written before them through
// ColourLook<Look> (or ColourLook<Look, PixelRows<Look>> for the direct per-pixel call): it answers
// look_spec() with the look's own kLook and tells the run loop that rows may be split between
// threads and that the look is a colour change. The look declares kLook, class_name() and its
// process_pixel_x.
#include "engine/PostProcess.h"

template <class Look, class Base = PostProcess> class ColourLook : public Base {
  public:
    const LookSpec* look_spec() const override { return &Look::kLook; }
    bool this_filter_is_simply_color_modify() override { return true; }
    bool pixels_are_independent() override { return true; }
};
