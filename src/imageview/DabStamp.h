#pragma once
// One dab of the round brush written straight into the stroke buffer, in place and on the calling
// thread: the same bytes as the brush filter combined with the buffer ("ComposeTwoMasks" over an
// 8-bit buffer when painting, "EraseFilter" over a 16-bit one when erasing) and rendered into it
// over the dab's pixels, without building or evaluating lazy images. Allocates nothing.
#include "platform/coreimage/ImageAccumulator.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Point.h"

struct DabStamp {
    // The brush filter's inputs.
    graphics::Point centre;
    graphics::Color colour0, colour1;
    double radius0 = 0, radius1 = 0, opacity = 1;

    // Writes the dab over the pixels whose centres lie in the square of half side outerRadius about
    // `at` (clipped to the buffer); pixels there outside the brush's own square become transparent,
    // as the filters leave them. Painting: each colour channel the larger of the dab's and the
    // buffer's; erasing: the buffer's colour times 1 - the dab's alpha; opaque either way. False,
    // with nothing written, when the buffer's format is not the mode's (8-bit premultiplied RGBA
    // to paint, 16-bit to erase): the caller then goes through the filters.
    bool stamp(coreimage::ImageAccumulator& buffer, bool erase, double outerRadius) const;
};
