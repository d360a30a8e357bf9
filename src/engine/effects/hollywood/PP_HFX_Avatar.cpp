/*
 * Turns each pixel's hue half way round, raises its saturation 1.3 times, applies the "Contrast"
 * slider, then adds a glow that depends only on the pixel's position. prepare_for_process reads
 * the slider and starts the per-thread memos, and process_ended clears them, so the two bracket a
 * run; process_row asks a thread's memo for the colour part of each pixel, keyed by its source
 * bytes.
 */
#include "engine/effects/hollywood/PP_HFX_Avatar.h"

#include "engine/BlendFunctions.h"
#include "engine/effects/hollywood/HollywoodFX.h"

void PP_HFX_Avatar::prepare_for_process() {
    m_contrast = param_1()->value();
    m_memos.start();
}

void PP_HFX_Avatar::process_ended() {
    m_memos.clear();
}

pixel_t PP_HFX_Avatar::coloured(pixel_t s) const {
    hsl_t c = RGBToHSL(s);
    // Shifted hues above 1 wrap back: 0.7 becomes 1.2, then 0.2.
    c.h = c.h + 0.5f;
    if (c.h > 1.0f)
        c.h = c.h - 1.0f;
    else if (c.h < -1.0f)
        c.h = c.h + 1.0f;
    // May pass 1: the channels then overshoot and the store clamps them, which is the look.
    c.s = float(double(c.s) * 1.3);
    return hollywood_fx::contrast(HSLToRGB(c), float(m_contrast));
}

pixel_t PP_HFX_Avatar::process_pixel_x(int32_t x, int32_t y, int32_t pass) {
    (void)pass;
    return hollywood_fx::add_glow(coloured(get_source_pixel(x, y)), hollywood_fx::glow(x, y));
}

bool PP_HFX_Avatar::process_row(const foundation::Thread& thread, int32_t y, int32_t pass, uint8_t* dst) {
    ColourMemo* const memo = ColourMemo::of_thread(m_memos);
    // Without its memo a thread works out every pixel.
    if (!memo) return PixelRows::process_row(thread, y, pass, dst);
    const uint8_t* const row = gp_data + size_t(y) * size_t(g_width) * size_t(g_bpp_dv);
    return write_row(thread, y, pass, dst, [this, memo, row](int32_t x, int32_t y, int32_t) {
        const uint8_t* const p = row + size_t(x) * size_t(g_bpp_dv);
        const pixel_t c = memo->get(p, [this, p] { return coloured(colour_of_bytes(p)); });
        return hollywood_fx::add_glow(c, hollywood_fx::glow(x, y));
    });
}
