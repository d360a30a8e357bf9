#pragma once
// "Old Sketch": the grey pencil of "Pencil Sketch" drawn on an old paper that lies once across the
// picture, turned a quarter. One pass, colour only.
#include "engine/effects/ColourLook.h"
#include "engine/effects/sketch/Sketch.h"
#include "engine/effects/sketch/SketchRows.h"

#include <vector>

class PP_SketchF : public ColourLook<PP_SketchF, SketchRows<PP_SketchF>> {
  public:
    std::string class_name() const override { return "PP_SketchF"; }
    static constexpr LookSpec kLook{"Old Sketch", "Sketch", localizedSlider("Edges", 1.0, 20.0, 5.75),
                                    localizedSlider("Contrast", 1.0, 3.0, 2.2)};
    void prepare_for_process() override;
    void process_ended() override;
    void load_ahead() const override;
    pixel_t process_pixel_x(int32_t x, int32_t y, int32_t pass) override;

  private:
    friend class SketchRows<PP_SketchF>;
    void chunk(int32_t y, int32_t first, int32_t n, float* r, float* g, float* b) const;

    sketch::Strokes m_strokes;
    sketch::Texture m_tex; // the paper
    // Where each stroke texture is read across, and the paper down, at the run's visited columns.
    std::vector<sketch::Axis> m_columns[3];
    std::vector<sketch::Axis> m_paper_rows;
    float m_hatch[256] = {}; // sketch::hatch of each red stroke byte
    // Fixed for a run.
    double m_contrast = 0.0;
    float m_radius = 1.0f;
};
