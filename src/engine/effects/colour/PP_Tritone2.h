#pragma once
// Three tones by brightness after contrast: dark red shadows, white mid-tones and dark blue highlights.
#include "engine/effects/colour/TritoneLook.h"

#include <string>

class PP_Tritone2 : public TritoneLook<PP_Tritone2> {
  public:
    std::string class_name() const override { return "PP_Tritone2"; }
    static constexpr LookSpec kLook{"Tritone 2", "Color Fantasy", localizedSlider("Contrast", 0.1, 3.0, 1.0)};
    static constexpr pixel_t kShadow{0.6f, 0.0f, 0.0f};
    static constexpr pixel_t kMid{1.0f, 1.0f, 1.0f};
    static constexpr pixel_t kHigh{0.0f, 0.0f, 0.5f};
};
