#pragma once
// Seven lo-fi treatments, one per type, that mix the pixel with a box-blurred copy of the whole
// working image and with an overlay picture ("lomo_overlayer" or "horror", "_small" in preview)
// sampled bilinearly at its own size. Results are returned unclamped.
//
// Overlay and blurred copy live for one full-size run, or for as long as the effect is the live
// preview; they are rebuilt when the working image they were made from was replaced. A full-size
// run blurs into its own output buffer and reads the overlay's rows from its file where the overlay
// lies as the picture does; otherwise it keeps the overlay at three bytes a texel (one when grey).
#include "engine/PixelRows.h"
#include "engine/effects/ThreadRows.h"
#include "engine/effects/sketch/Sketch.h"
#include "engine/effects/texture/OutputTexture.h"
#include "kernels/Texture.h"
#include "platform/imageio/JpegReader.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class PP_Effects_Bundle3 : public PixelRows<PP_Effects_Bundle3> {
  public:
    ~PP_Effects_Bundle3() override;
    std::string class_name() const override { return "PP_Effects_Bundle3"; }
    int32_t look_count() const override;
    const LookSpec* look_spec() const override;
    bool this_filter_is_simply_color_modify() override { return true; }
    // Reads only the source and what the preparation made.
    bool pixels_are_independent() override { return true; }
    // Loads the overlay of the current type into m_overlay; other types load nothing.
    void setup_overlays();
    void prepare_for_process() override;
    void process_ended() override;
    void on_preview_exit() override;
    void on_preview_entered() override;
    pixel_t process_pixel_x(int32_t x, int32_t y, int32_t pass) override;

  private:
    void release_cache();
    // False when memory ran out or the run was cancelled.
    bool build_blurred_copy();
    pixel_t overlay_texel(int32_t x, int32_t y);
    pixel_t file_texel(float u, float t);

    // A thread's reader of the overlay's file and the two rows a sample reads.
    struct FileRows {
        std::unique_ptr<imageio::JpegRows> reader;
        int32_t last = -1;        // the row the reader read last
        int32_t r0 = -1, r1 = -1; // the rows in row0 and row1
        std::vector<uint8_t> row0, row1;
        // Rows i0 <= i1 into row0 and row1, read in order; false when that would read backwards.
        bool load(int32_t i0, int32_t i1);
    };
    const uint8_t* blurred_texel(int32_t x, int32_t y) const;

    texture_t* mp_tex = nullptr; // X,R,G,B like the working image, m_width x m_height
    OutputTexture m_output;
    sketch::Texture m_overlay; // null when missing or read from its file
    // Set while a full-size run reads the overlay from its file.
    std::string m_overlay_path;
    std::string m_overlay_name;
    int32_t m_file_w = 0;
    int32_t m_file_h = 0;
    std::unique_ptr<imageio::JpegRows> m_first_reader; // the one that checked the file
    ThreadRows<FileRows> m_file_rows;
    std::mutex m_whole_lock;
    sketch::Texture m_whole; // the file decoded whole, for samples asked for out of order
    bool m_cached = false;
    float m_prm1 = 0.0f;
    float m_prm2 = 0.0f;
    bool m_in_preview = false;
    // The working image the cache was made from, and how the overlay lies over it.
    uint64_t m_cache_generation = 0;
    int32_t m_cache_width = 0;
    int32_t m_cache_height = 0;
    bool m_transposed = false;
};
