#pragma once
// "Black and White": contrast on each channel, then their mean brightened by "Brightness".
#include "engine/effects/ColourLook.h"

#include <string>

class PP_BW : public ColourLook<PP_BW> {
  public:
    std::string class_name() const override { return "PP_BW"; }
    static constexpr LookSpec kLook{"Black and White", "Black&White",
                                    localizedSlider("Contrast", 0.5, 5.0, 4.0),
                                    localizedSlider("Brightness", 1.0, 5.0, 3.0)};
    void prepare_for_process() override;
    pixel_t process_pixel_x(int32_t x, int32_t y, int32_t pass) override;

  private:
    double m_contrast = 4.0;
    double m_overbright = 3.0;
    float m_k = 4.0f; // m_contrast in single precision
};
