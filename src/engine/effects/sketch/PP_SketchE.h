#pragma once
// "Color Charcoal Sketch": the charcoal of "Charcoal Sketch" soft-lit with the picture's own colours.
// One pass, colour only.
#include "engine/PixelRows.h"
#include "engine/effects/ColourLook.h"
#include "engine/effects/sketch/Sketch.h"

class PP_SketchE : public ColourLook<PP_SketchE, PixelRows<PP_SketchE>> {
  public:
    std::string class_name() const override { return "PP_SketchE"; }
    static constexpr LookSpec kLook{"Color Charcoal Sketch", "Sketch",
                                    localizedSlider("Contrast", 1.0, 8.0, 4.5),
                                    localizedSlider("Brightness", double(-0.3f), double(0.3f), 0.0)};
    void prepare_for_process() override;
    void process_ended() override;
    pixel_t process_pixel_x(int32_t x, int32_t y, int32_t pass) override;

  private:
    sketch::Texture m_tex;
    // Fixed for a run.
    double m_contrast = 0.0;
    double m_brightness = 0.0;
};
