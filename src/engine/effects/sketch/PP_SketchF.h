#pragma once
// "Old Sketch": the grey pencil of "Pencil Sketch" drawn on an old paper that lies once across the
// picture, turned a quarter. One pass, colour only.
#include "engine/PixelRows.h"
#include "engine/effects/ColourLook.h"
#include "engine/effects/sketch/Sketch.h"

class PP_SketchF : public ColourLook<PP_SketchF, PixelRows<PP_SketchF>> {
  public:
    std::string class_name() const override { return "PP_SketchF"; }
    static constexpr LookSpec kLook{"Old Sketch", "Sketch", localizedSlider("Edges", 1.0, 20.0, 5.75),
                                    localizedSlider("Contrast", 1.0, 3.0, 2.2)};
    void prepare_for_process() override;
    void process_ended() override;
    pixel_t process_pixel_x(int32_t x, int32_t y, int32_t pass) override;

  private:
    sketch::Strokes m_strokes;
    sketch::Texture m_tex; // the paper
    // Fixed for a run.
    double m_contrast = 0.0;
    float m_radius = 1.0f;
};
