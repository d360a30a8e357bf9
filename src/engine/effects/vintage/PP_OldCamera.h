#pragma once
// "Old Photo": the picture's luma, contrasted, given a warm fixed chroma and multiplied by the
// "Vignette2" overlay (×3 at the default brightness of 0.5, ×6 at the top).
//
// Every run loads its vignette afresh, the "_small" picture for a preview; while the effect is the
// live preview (between on_preview_entered and on_preview_exit) the last one loaded is kept until
// then, otherwise a run drops it when it ends. The vignette is stretched a row (a column when laid across) at
// a time by each thread, never whole at the picture's size; a missing picture leaves the bytes under it (1 a
// channel). When memory for stretching it runs out the run fails.
#include "engine/effects/ColourLook.h"
#include "engine/effects/StretchedOverlay.h"
#include "kernels/vmath.h"

#include <memory>

class PP_OldCamera : public ColourLook<PP_OldCamera> {
  public:
    std::string class_name() const override { return "PP_OldCamera"; }
    static constexpr LookSpec kLook{"Old Photo", "Vintage", localizedSlider("Contrast", 0.4, 2.0, 1.2),
                                    localizedSlider("Brightness", 0.0, 1.0, 0.5)};
    // The vignette at the preview buffer's size in preview mode ("_small" picture), else at the
    // working size. Throws std::bad_alloc when memory runs out.
    void setup_overlays();
    void on_preview_entered() override;
    void on_preview_exit() override;
    void prepare_for_process() override;
    pixel_t process_pixel_x(int32_t x, int32_t y, int32_t pass) override;
    void process_ended() override;

  protected:
    // Finds the row's vignette line once and calls the pixel formula directly, as PixelRows does.
    bool process_row(const foundation::Thread& thread, int32_t y, int32_t pass, uint8_t* dst) override;

  private:
    pixel_t old_photo(int32_t x, int32_t y, pixel_t t) const;

    std::unique_ptr<StretchedOverlay> m_filter;
    matr4_t YIQMatrix{};
    matr4_t inverseYIQ{};
    double m_contrast = 0.0;
    double m_vignette = 0.0;
    bool m_in_preview = false;
};
