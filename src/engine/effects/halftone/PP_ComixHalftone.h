#pragma once
// Comic-book look: flat posterised colour, dark outlines and a colour dot screen over it.
#include "engine/effects/texture/PreparedTextureEffect.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class PP_ComixHalftone : public PreparedTextureEffect {
  public:
    std::string class_name() const override { return "PP_ComixHalftone"; }
    static constexpr LookSpec kLook{"Comix Halftone", "Art",
                                    localizedSlider("Colors", 0.0, 1.0, double(0.81f)),
                                    localizedSlider("Size", 0.0, 1.0, double(0.7f))};
    const LookSpec* look_spec() const override { return &kLook; }
    void prepare_for_process() override;

    // The smallest dot size (half-width in pixels) a reduced render draws its screen at: below it
    // the pixel grid, not the dot, decides how much ink lands, and the tone strays from full size.
    // Smaller, every pixel takes the tone the full-size dots give its colour instead.
    static constexpr float kReducedDotSize = 2.0f;

    // What the eye sees of the full-size screen of dots of half-width size over a flat colour:
    // per channel (0 red, 1 green, 2 blue) and source byte, the sheet's mean byte, rounded. False
    // when memory ran out or the work was cancelled: tones is then not to be used.
    using DotTones = std::array<std::array<uint8_t, 256>, 3>;
    [[nodiscard]] static bool dot_tones(float size, DotTones& tones);

  protected:
    // The per-pixel hook's colours a chunk of pixels at a time: the texel of each visited column
    // found once a run, not by two divisions a pixel.
    bool process_row(const foundation::Thread& thread, int32_t y, int32_t pass, uint8_t* dst) override;

  private:
    // Pixels of dots a thread prints ahead of its overlay, rounded down to whole rows (at least one).
    static constexpr int32_t kDotBandPixels = 1 << 17;
    // Pixels below which a further thread is not worth starting for the dots.
    static constexpr size_t kMinPixelsPerWorker = 1 << 16;

    bool draw(const uint8_t* src, const uint8_t* edges, uint8_t* out, int32_t w, int32_t h, float k,
              const DotTones* tones);
    // The colour of from (the working image's size) sampled at w x h pixels into out, as the run's
    // reduced source samples the working image (alpha bytes zero); with sharp_out, sharp's too.
    void copy_sampled(const uint8_t* from, const uint8_t* sharp, uint8_t* out, uint8_t* sharp_out, int32_t w,
                      int32_t h) const;

    // The texture column of each visited column of the run.
    std::vector<int32_t> _columns;
    // dot_tones of the size _tones_size (below 0: none yet).
    float _tones_size = -1.0f;
    DotTones _tones{};
};
