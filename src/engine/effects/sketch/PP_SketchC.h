#pragma once
// "Pen Sketch": hatching from three stroke textures chosen by brightness, with an edge term and a
// tone, drawn in a blue ink curve. One pass, colour only.
#include "engine/effects/ColourLook.h"
#include "engine/effects/sketch/Sketch.h"
#include "engine/effects/sketch/SketchRows.h"

#include <vector>

class PP_SketchC : public ColourLook<PP_SketchC, SketchRows<PP_SketchC>> {
  public:
    std::string class_name() const override { return "PP_SketchC"; }
    static constexpr LookSpec kLook{"Pen Sketch", "Sketch", localizedSlider("Contrast", 1.0, 8.0, 4.5),
                                    localizedSlider("Brightness", double(-0.3f), double(0.3f), 0.0)};
    void prepare_for_process() override;
    void process_ended() override;
    void load_ahead() const override;
    pixel_t process_pixel_x(int32_t x, int32_t y, int32_t pass) override;

  private:
    friend class SketchRows<PP_SketchC>;
    void chunk(int32_t y, int32_t first, int32_t n, float* r, float* g, float* b) const;

    sketch::Strokes m_strokes;
    // Where each stroke texture is read at the run's visited columns.
    std::vector<sketch::Axis> m_columns[3];
    float m_hatch[3 * 255 + 1] = {}; // the hatch of each sum of a stroke sample's three bytes
    // Fixed for a run.
    double m_contrast = 0.0;
    double m_brightness = 0.0;
    float m_radius = 1.0f;
};
