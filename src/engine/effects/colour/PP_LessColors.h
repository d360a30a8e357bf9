/*
 * A ColourLook over PixelRows: kLook gives its name, its category and its one slider, and
 * process_pixel_x makes each pixel.
 */
#pragma once
// The picture with its saturation lowered ("Saturation" below 1 moves toward grey).
#include "engine/PixelRows.h"
#include "engine/effects/ColourLook.h"

#include <string>

class PP_LessColors : public ColourLook<PP_LessColors, PixelRows<PP_LessColors>> {
  public:
    std::string class_name() const override { return "PP_LessColors"; }
    static constexpr LookSpec kLook{"Less Colors", "Image Correction",
                                    localizedSlider("Saturation", 0.0, 2.5, 0.5)};
    void prepare_for_process() override;
    pixel_t process_pixel_x(int32_t x, int32_t y, int32_t pass) override;

  private:
    // Starts at 0.0, not at the slider's default of 0.5.
    double m_saturation = 0.0;
};
