#pragma once
// "Pencil Sketch": grey pencil hatching from three stroke textures chosen by brightness, with an
// edge term. One pass, colour only.
#include "engine/effects/ColourLook.h"
#include "engine/effects/sketch/Sketch.h"

class PP_SketchA : public ColourLook<PP_SketchA> {
  public:
    std::string class_name() const override { return "PP_SketchA"; }
    static constexpr LookSpec kLook{"Pencil Sketch", "Sketch", localizedSlider("Edges", 1.0, 20.0, 5.0),
                                    localizedSlider("Contrast", 1.0, 3.0, 2.0)};
    void prepare_for_process() override;
    void process_ended() override;
    pixel_t process_pixel_x(int32_t x, int32_t y, int32_t pass) override;

  private:
    sketch::Strokes m_strokes;
    // Fixed for a run.
    double m_contrast = 0.0;
    float m_radius = 1.0f;
};
