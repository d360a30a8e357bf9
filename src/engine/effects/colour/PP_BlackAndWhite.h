#pragma once
// "Grayscale": a weighted grey (red 0.33, green 0.59, blue 0.11, so white comes out at 1.03) with
// contrast around mid grey.
#include "engine/effects/ColourLook.h"

#include <string>

class PP_BlackAndWhite : public ColourLook<PP_BlackAndWhite> {
  public:
    std::string class_name() const override { return "PP_BlackAndWhite"; }
    static constexpr LookSpec kLook{"Grayscale", "Black&White", literalSlider("Contrast", 0.4, 2.0, 1.0)};
    void prepare_for_process() override;
    pixel_t process_pixel_x(int32_t x, int32_t y, int32_t pass) override;

  private:
    double m_contrast = 1.0;
    float m_k = 1.0f; // m_contrast in single precision
};
