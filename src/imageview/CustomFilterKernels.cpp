/*
 * Implements the four filter kernels that registerKernels() enters in the kernel table under their
 * filter names. Each row function fills row.count pixels, four floats apiece, starting at row.out
 * for the pixels from (row.x, row.y) rightwards. It reads its parameters from row.values and its
 * inputs from row.samplers, stepping each sampler pointer by four floats per pixel alongside the
 * output.
 */
#include "imageview/CustomFilterKernels.h"

#include "platform/coreimage/KernelRegistry.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace CustomFilterKernels {

void registerKernels() {
    static std::once_flag once;
    // std::call_once runs the registration a single time even when calls repeat or race, so no
    // name is entered twice.
    std::call_once(once, [] {
        coreimage::KernelRegistry::registerKernel("RadialBrush", &radialBrushRow);
        coreimage::KernelRegistry::registerKernel("ComposeTwoMasks", &composeTwoMasksRow);
        coreimage::KernelRegistry::registerKernel("EraseFilter", &eraseFilterRow);
        coreimage::KernelRegistry::registerKernel("SetAlpha", &setAlphaRow);
    });
}

void radialBrushRow(const coreimage::KernelRow& row) {
    const coreimage::Vec4 centre = row.values[0], c0 = row.values[1], c1 = row.values[2];
    const float r0 = row.values[3].x, r1 = row.values[4].x, opacity = row.values[5].x;
    // Pixel centres sit at +0.5, and the vertical offset is the same along the whole row, so it is
    // computed once.
    const float py = float(row.y) + 0.5f - centre.y;
    float* d = row.out;
    for (int i = 0; i < row.count; ++i, d += 4) {
        const float px = float(row.x + i) + 0.5f - centre.x;
        // The same ramp the header shares with the direct stamp; for example r0 = 2, r1 = 4 and a
        // distance of 3 give t = 0.5 and a ramp of 0.5, halfway between the colours.
        const float t = radialBrushRamp(std::sqrt(px * px + py * py), r0, r1);
        d[0] = (c0.x + (c1.x - c0.x) * t) * opacity;
        d[1] = (c0.y + (c1.y - c0.y) * t) * opacity;
        d[2] = (c0.z + (c1.z - c0.z) * t) * opacity;
        d[3] = (c0.w + (c1.w - c0.w) * t) * opacity;
    }
}

void composeTwoMasksRow(const coreimage::KernelRow& row) {
    const float* a = row.samplers[0].at(row.x, row.y);
    const float* b = row.samplers[1].at(row.x, row.y);
    float* d = row.out;
    for (int i = 0; i < row.count; ++i, a += 4, b += 4, d += 4) {
        // A per-channel union of the two masks; alpha is forced to 1, so any alpha in the inputs
        // is dropped.
        d[0] = std::max(a[0], b[0]);
        d[1] = std::max(a[1], b[1]);
        d[2] = std::max(a[2], b[2]);
        d[3] = 1.0f;
    }
}

void eraseFilterRow(const coreimage::KernelRow& row) {
    const float* a = row.samplers[0].at(row.x, row.y);
    const float* b = row.samplers[1].at(row.x, row.y);
    float* d = row.out;
    for (int i = 0; i < row.count; ++i, a += 4, b += 4, d += 4) {
        // An erase dab with alpha 1 clears the mask's colour to 0, and alpha 0 leaves it as it
        // was.
        const float keep = 1.0f - a[3];
        d[0] = b[0] * keep;
        d[1] = b[1] * keep;
        d[2] = b[2] * keep;
        d[3] = 1.0f;
    }
}

void setAlphaRow(const coreimage::KernelRow& row) {
    const float p = row.values[0].x;
    const float* s = row.samplers[0].at(row.x, row.y);
    float* d = row.out;
    for (int i = 0; i < row.count; ++i, s += 4, d += 4) {
        // For example, a = 0.5 and p = 0.5 give alpha 0.75, and the colour is scaled by 1.5 so the
        // unpremultiplied colour stays the same. A pixel with zero alpha gets colour 0 and alpha
        // p.
        const float alpha = s[3] + p * (1.0f - s[3]);
        const float scale = s[3] > 0.0f ? alpha / s[3] : 0.0f;
        d[0] = s[0] * scale;
        d[1] = s[1] * scale;
        d[2] = s[2] * scale;
        d[3] = alpha;
    }
}

} // namespace CustomFilterKernels
