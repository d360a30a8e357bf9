#pragma once
// Sepia toning: the luminance of each pixel given the hue and saturation of a sepia brown in
// integer HSV, blended with the picture by "Amount".
#include "engine/PixelRows.h"
#include "engine/effects/ColourLook.h"

#include <string>

class PP_Sepia : public ColourLook<PP_Sepia, PixelRows<PP_Sepia>> {
  public:
    std::string class_name() const override { return "PP_Sepia"; }
    static constexpr LookSpec kLook{"Sepia", "Vintage", localizedSlider("Amount", 0.0, 1.1, 1.0)};
    void prepare_for_process() override;
    pixel_t process_pixel_x(int32_t x, int32_t y, int32_t pass) override;

  private:
    int32_t sepiaH = 0;
    int32_t sepiaS = 0;
    float m_amount = 1.0f;
};
