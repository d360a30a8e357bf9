#pragma once
// Six glow looks, one per type: a contrast- or tone-treated copy of the photo plus a glow. Five
// take the glow from a gaussian blur of the photo (two passes), "Glowing Edges" from a soft edge
// mask (one pass). The working image is only read.
#include "engine/PixelRows.h"
#include "engine/effects/texture/OutputTexture.h"
#include "kernels/Texture.h"

#include <cstdint>
#include <memory>
#include <string>

class PP_Bloom1 : public PixelRows<PP_Bloom1> {
  public:
    ~PP_Bloom1() override;
    std::string class_name() const override { return "PP_Bloom1"; }
    int32_t look_count() const override;
    const LookSpec* look_spec() const override;
    uint64_t passes() override { return m_type == 2 ? 1 : 2; }
    void prepare_for_process() override;
    pixel_t process_pixel_x(int32_t x, int32_t y, int32_t pass) override;
    void process_ended() override;
    // Every pixel reads only the source and the texture prepared for the run.
    bool pixels_are_independent() override { return true; }

  protected:
    // Pass 0 of the blurred looks writes nothing that pass 1 does not write again: the blur is made
    // in preparation, and pass 1 reads texel (x, y) for pixel (x, y) alone before replacing that
    // pixel's output. Its rows are left as they are.
    // Pass 1 of the blurred looks goes row by row with what depends on one byte or one source sum
    // made once per run (glow_row); the same bytes as the hook's.
    bool process_row(const foundation::Thread& thread, int32_t y, int32_t pass, uint8_t* dst) override {
        if (pass == 0 && m_type != 2) return !thread.isCancelled();
        if (pass == 1 && m_tables) return glow_row(thread, y, dst);
        return PixelRows<PP_Bloom1>::process_row(thread, y, pass, dst);
    }

  private:
    // The blurred photo (bytes as the gaussian second pass leaves them) or, for "Glowing Edges",
    // the soft edge mask; working-image size, at full size in the run's output buffer. A preview's
    // blur keeps only the run's grid: pixel (x, y) reads texel (x / m_texel_step_x, y / m_texel_step_y).
    texture_t* mp_tex = nullptr;
    int32_t m_texel_step_x = 1, m_texel_step_y = 1;
    OutputTexture m_output;
    double m_float_param1 = 0.0;
    double m_float_param2 = 0.0;
    uint64_t _currentRadius = 1;

    // What process_pixel_x makes in pass 1 of a blurred look from one byte or one sum of a pixel's
    // three source bytes, for the run's parameters.
    struct GlowTables {
        float blurred[256];      // a glow channel from its texel byte
        float glow[256];         // Glow Vivid Color: the glow channel times "Glow Amount"
        float contrast[256];     // Glow Vivid Color: the contrast of a source channel
        float base[3 * 255 + 1]; // the tone looks: the base grey from the source sum
    };
    std::unique_ptr<GlowTables> m_tables;
    void make_tables();
    bool glow_row(const foundation::Thread& thread, int32_t y, uint8_t* dst);
};
