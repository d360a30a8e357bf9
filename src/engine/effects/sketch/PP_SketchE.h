#pragma once
// "Color Charcoal Sketch": the charcoal of "Charcoal Sketch" soft-lit with the picture's own colours.
// One pass, colour only.
#include "engine/effects/ColourLook.h"
#include "engine/effects/sketch/Sketch.h"
#include "engine/effects/sketch/SketchRows.h"

#include <vector>

class PP_SketchE : public ColourLook<PP_SketchE, SketchRows<PP_SketchE>> {
  public:
    std::string class_name() const override { return "PP_SketchE"; }
    static constexpr LookSpec kLook{"Color Charcoal Sketch", "Sketch",
                                    localizedSlider("Contrast", 1.0, 8.0, 4.5),
                                    localizedSlider("Brightness", double(-0.3f), double(0.3f), 0.0)};
    void prepare_for_process() override;
    void process_ended() override;
    void load_ahead() const override;
    pixel_t process_pixel_x(int32_t x, int32_t y, int32_t pass) override;

  private:
    friend class SketchRows<PP_SketchE>;
    void chunk(int32_t y, int32_t first, int32_t n, float* r, float* g, float* b) const;

    // A charcoal value limited from below and its square root, for each brightness level and
    // texture byte: there are only 8 x 256 of them.
    struct Charcoal {
        float a;
        double root;
    };

    sketch::Texture m_tex;
    std::vector<Charcoal> m_charcoal;
    // Where the texture is read at the run's visited columns.
    std::vector<sketch::Axis> m_columns;
    // Fixed for a run.
    double m_contrast = 0.0;
    double m_brightness = 0.0;
};
