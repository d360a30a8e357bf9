#pragma once
// Three tones by brightness after contrast: red shadows, green mid-tones and blue highlights.
#include "engine/effects/colour/TritoneLook.h"

#include <string>

class PP_Tritone : public TritoneLook<PP_Tritone> {
  public:
    std::string class_name() const override { return "PP_Tritone"; }
    static constexpr LookSpec kLook{"Tritone", "Color Fantasy", localizedSlider("Depth", 0.1, 3.0, 1.0)};
    static constexpr pixel_t kShadow{1.0f, 0.0f, 0.0f};
    static constexpr pixel_t kMid{0.0f, 1.0f, 0.0f};
    static constexpr pixel_t kHigh{0.0f, 0.0f, 1.0f};
};
