/*
 * A ColourLook over PixelRows: kLook gives it the name "Saturation" under "Trash", and
 * process_pixel_x makes each pixel.
 */
#pragma once
// The picture with its saturation raised by "Saturation".
#include "engine/PixelRows.h"
#include "engine/effects/ColourLook.h"

#include <string>

class PP_MoreColors : public ColourLook<PP_MoreColors, PixelRows<PP_MoreColors>> {
  public:
    std::string class_name() const override { return "PP_MoreColors"; }
    static constexpr LookSpec kLook{"Saturation", "Trash", localizedSlider("Saturation", 0.0, 3.0, 2.2)};
    void prepare_for_process() override;
    pixel_t process_pixel_x(int32_t x, int32_t y, int32_t pass) override;

  private:
    // Starts at 0.0, not at the slider's default of 2.2.
    double m_saturation = 0.0;
};
