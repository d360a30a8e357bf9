/*
 * Each output pixel is the source pixel at the same (x, y), whatever the pass, so neither slider
 * nor the two double fields affects the result.
 */
#pragma once
// A test look with two sliders whose pixels pass through unchanged.
#include "engine/PixelRows.h"

#include <string>

class PP_NV1 : public PixelRows<PP_NV1> {
  public:
    std::string class_name() const override { return "PP_NV1"; }
    // True because process_pixel_x reads nothing but the source pixel at its own coordinates.
    bool pixels_are_independent() override { return true; }
    static constexpr LookSpec kLook{"PP_NV1", "Test", localizedSlider("br", 0.0, 0.5, 0.22),
                                    localizedSlider("contr", 1.0, 2.0, 1.2)};
    const LookSpec* look_spec() const override { return &kLook; }
    void prepare_for_process() override;
    pixel_t process_pixel_x(int32_t x, int32_t y, int32_t pass) override {
        (void)pass;
        return get_source_pixel(x, y);
    }

  private:
    double m_contrast = 0.0;
    double m_gamma_range = 0.0;
};
