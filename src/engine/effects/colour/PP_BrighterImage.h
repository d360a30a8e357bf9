#pragma once
// "Brightness": every channel times "Brightness".
#include "engine/LevelRows.h"
#include "engine/effects/ColourLook.h"

#include <string>

class PP_BrighterImage : public ColourLook<PP_BrighterImage, LevelRows<PP_BrighterImage>> {
  public:
    std::string class_name() const override { return "PP_BrighterImage"; }
    static constexpr LookSpec kLook{"Brightness", "Trash", localizedSlider("Brightness", 0.1, 3.0, 1.4)};
    void prepare_for_process() override;
    // Each channel of the result from that channel of source alone.
    pixel_t colour(const pixel_t& source) const;

  private:
    double m_brightness = 1.4;
};
