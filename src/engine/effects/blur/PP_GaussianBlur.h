#pragma once
// Gaussian blur in two passes: type 0 over the whole photo, type 1 growing from a sharp disc round
// the centre ("Radial Blur"), type 2 from a sharp horizontal band through it ("Tilt-Shift"). The
// radius scales with the width the run renders, so previews look like the result. Type 0 makes
// both passes at once at full size in the run's output buffer; types 1 and 2 make the texels of
// the first (vertical) pass per thread as the second (horizontal) pass reaches them, as that pass
// reads only its own row.
#include "engine/PostProcess.h"
#include "engine/effects/ThreadRows.h"
#include "engine/effects/texture/OutputTexture.h"
#include "kernels/Texture.h"

#include <cstdint>
#include <string>
#include <vector>

class PP_GaussianBlur : public PostProcess {
  public:
    ~PP_GaussianBlur() override;
    std::string class_name() const override { return "PP_GaussianBlur"; }
    int32_t look_count() const override;
    const LookSpec* look_spec() const override;
    bool isCenterSupported() override { return m_type == 1 || m_type == 2; }
    uint64_t passes() override { return 2; }
    // Type 0's first pass writes only its own texel, the second reads them once that pass is over;
    // the other types' rows of first-pass texels are each thread's own.
    bool pixels_are_independent() override { return true; }
    void prepare_for_process() override;
    pixel_t process_pixel_x(int32_t x, int32_t y, int32_t pass) override;
    void process_ended() override;

  private:
    // Blur radius at (x, y) for types 1 and 2; 0 inside the sharp zone.
    int32_t radiusAt(int32_t x, int32_t y) const;
    // Row y of first-pass texels, made at least at the grid columns within reach of x.
    const uint8_t* first_pass_texels(int32_t x, int32_t y, int32_t reach);

    struct Line {
        int32_t y = -1;
        int32_t lo = 0, hi = -1;     // the grid columns made of row y, lo to hi
        std::vector<uint8_t> texels; // bytes 1-3 of each grid column's first-pass texel
    };
    ThreadRows<Line> m_lines;

    texture_t* mp_tex = nullptr;
    OutputTexture m_output;
    uint64_t _currentRadius = 1;
    uint64_t _radiusFromCenter = 0;
    // Distance over which the radius grows to _currentRadius; at least 1.
    uint64_t _blurWidth = 1;
    double m_exponent = 1.0; // "Radius" + 1 (type 1)
    graphics::Point m_center;
};
