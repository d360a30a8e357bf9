#pragma once
// The kernels of the view's and the mask canvas's own filters, compiled in and registered with
// the kernel table under their filter names ("RadialBrush", "ComposeTwoMasks", "EraseFilter",
// "SetAlpha") once per process. Colours are premultiplied.
#include "platform/coreimage/Kernel.h"

#include <algorithm>

namespace CustomFilterKernels {

// Safe to call any number of times from any thread.
void registerKernels();

// How far colour 1 has taken over from colour 0 at a distance from the brush's centre: 0 up to
// radius 0, 1 from radius 1 on, a smoothstep between. The kernel and the canvas's direct stamp
// share it, so both give the same bytes.
inline float radialBrushRamp(float distance, float r0, float r1) {
    float t;
    if (r1 > r0)
        t = std::clamp((distance - r0) / (r1 - r0), 0.0f, 1.0f);
    else
        t = distance <= r0 ? 0.0f : 1.0f;
    return t * t * (3.0f - 2.0f * t);
}

// samplers: a constant (unused); values: centre, colour 0, colour 1, radius 0, radius 1,
// opacity, softness (ignored). Colour 0 up to radius 0, colour 1 from radius 1 on, a smoothstep
// between; all times the opacity.
void radialBrushRow(const coreimage::KernelRow& row);
// samplers: a, b. Opaque; each colour channel the larger of the two.
void composeTwoMasksRow(const coreimage::KernelRow& row);
// samplers: a (the dab), b (the mask). Opaque; b's colour times 1 - a's alpha.
void eraseFilterRow(const coreimage::KernelRow& row);
// samplers: the image; values: p. Alpha becomes a + p (1 - a), the colour kept.
void setAlphaRow(const coreimage::KernelRow& row);

} // namespace CustomFilterKernels
