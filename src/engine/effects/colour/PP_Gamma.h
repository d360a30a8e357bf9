#pragma once
// Gamma: every channel raised to 1 / "Gamma", capped at 1. The slider is read for every pixel.
#include "engine/effects/ColourLook.h"

#include <string>

class PP_Gamma : public ColourLook<PP_Gamma> {
  public:
    std::string class_name() const override { return "PP_Gamma"; }
    static constexpr LookSpec kLook{"Gamma", "Trash", localizedSlider("Gamma", 0.1, 1.9, 1.0)};
    void prepare_for_process() override;
    pixel_t process_pixel_x(int32_t x, int32_t y, int32_t pass) override;
};
