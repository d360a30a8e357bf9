#pragma once
// The picture with its contrast around mid grey scaled by "Contrast".
#include "engine/LevelRows.h"
#include "engine/effects/ColourLook.h"

#include <string>

class PP_MoreContrast : public ColourLook<PP_MoreContrast, LevelRows<PP_MoreContrast>> {
  public:
    std::string class_name() const override { return "PP_MoreContrast"; }
    static constexpr LookSpec kLook{"Contrast", "Trash", localizedSlider("Contrast", 0.4, 2.0, 1.5)};
    void prepare_for_process() override;
    // Each channel of the result from that channel of source alone.
    pixel_t colour(const pixel_t& source) const;

  private:
    double m_contrast = 0.0;
};
