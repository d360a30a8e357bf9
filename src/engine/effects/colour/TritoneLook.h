#pragma once
// What "Tritone" and "Tritone 2" share: the picture contrasted by the first slider, then toned by
// its brightness from Look::kShadow through Look::kMid to Look::kHigh.
#include "engine/PixelRows.h"
#include "engine/PostProcessParameter.h"
#include "engine/effects/ColourLook.h"
#include "engine/effects/ColourTone.h"

template <class Look> class TritoneLook : public ColourLook<Look, PixelRows<Look>> {
  public:
    void prepare_for_process() override { m_contrast = this->param_1()->value(); }
    pixel_t process_pixel_x(int32_t x, int32_t y, int32_t /*pass*/) override {
        return colour_tone::tritone(PostProcess::get_source_pixel(x, y), float(m_contrast), Look::kShadow,
                                    Look::kMid, Look::kHigh);
    }

  private:
    double m_contrast = 1.0;
};
