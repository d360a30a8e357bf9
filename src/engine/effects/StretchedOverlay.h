#pragma once
// A picture stretched to width x height exactly as ImageEditable(picture, width, height) holds it
// (drawn over bytes of 1, R, G, B, skipped), read at the texels ImageEditable's relative samplers
// map a run's pixels to, and laid across when its orientation differs from the run's picture.
// It is never made whole: each thread of a run stretches the line its picture row reads (a row,
// or a column when laid across), and a pixel asked for out of order is stretched alone. A bundle
// overlay read from its file holds no decoded picture either: each thread decodes the rows its
// lines read (imageio::JpegRows).
//
// The constructor and begin_run throw std::bad_alloc when memory runs out; a pass may too, when
// it runs on more threads than begin_run made lines for. Any number of threads may read at once
// between begin_run and end_run.
#include "engine/Pixel.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ScaledImage.h"
#include "platform/imageio/JpegReader.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class StretchedOverlay {
  public:
    StretchedOverlay(const graphics::ImagePtr& picture, int32_t width, int32_t height);
    // The bundle's overlay `name` stretched as ImageEditable::overlay_size lays it for runs over
    // w x h pictures. from_file: read from the file by each run where the run's rows are its rows
    // and the file is a JPEG that imageio::JpegRows reads (a full-size run, where the decoded
    // picture would cost more memory than the run itself); else decoded whole and kept. Draws
    // nothing when the picture is missing or damaged.
    static std::unique_ptr<StretchedOverlay> of_overlay(const std::string& name, int32_t w, int32_t h,
                                                        bool from_file);
    // The picture at path read from its file by each run over w x h pictures, stretched to the
    // size `size` gives for its width and height; null when imageio::JpegRows does not read the
    // file or the run would read it laid across (then decode it whole).
    static std::unique_ptr<StretchedOverlay>
    of_file(const std::string& path, int32_t w, int32_t h,
            const std::function<std::pair<int32_t, int32_t>(int32_t, int32_t)>& size);
    ~StretchedOverlay();
    StretchedOverlay(const StretchedOverlay&) = delete;
    StretchedOverlay& operator=(const StretchedOverlay&) = delete;

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    // Draws nothing: no picture, or an empty size.
    bool empty() const { return m_scaled.empty(); }

    // A run over a width x height picture: its orientation, and a line for each thread of its passes.
    void begin_run(int32_t width, int32_t height);
    // Frees the run's lines.
    void end_run();
    bool transposed() const { return m_transposed; }

    // The line that row y of the run's picture reads, stretched by the calling thread; null when
    // the row maps outside the overlay.
    const uint8_t* line_for_row(int32_t y);
    // The texel column x of the run's picture reads in a line, times 1/255; black outside.
    pixel_t texel(const uint8_t* line, int32_t x) const {
        const int32_t i = column_along(x);
        if (!line || i < 0) return {0.0f, 0.0f, 0.0f};
        return unit_texel(line + size_t(i) * 4);
    }
    // The texel (x, y) reads, stretched alone; black outside.
    pixel_t texel_at(int32_t x, int32_t y);
    // Byte 3 of those texels times 1/255; 0 outside.
    float alpha(const uint8_t* line, int32_t x) const;
    float alpha_at(int32_t x, int32_t y);

  private:
    struct Line;
    // A texel's bytes as the samplers scale them.
    static pixel_t unit_texel(const uint8_t* p) {
        constexpr float k = 1.0f / 255.0f;
        return {float(p[0]) * k, float(p[1]) * k, float(p[2]) * k};
    }
    StretchedOverlay(std::unique_ptr<imageio::JpegRows> rows, const std::string& path, int32_t width,
                     int32_t height);
    Line& thread_line();
    // The texel's column along a line; false outside.
    bool along(int32_t x, int32_t& out) const;
    // The same from the run's table, for the columns of its picture; -1 outside.
    int32_t column_along(int32_t x) const {
        if (uint32_t(x) < uint32_t(m_columns.size())) return m_columns[size_t(x)];
        int32_t i = 0;
        return along(x, i) ? i : -1;
    }
    // Texel (x, y) drawn alone into out; false outside.
    bool draw_alone(int32_t x, int32_t y, uint8_t out[4]);
    // The file's picture decoded whole, for pixels asked for out of order; throws std::bad_alloc
    // when memory runs out.
    const graphics::ScaledImage& decoded_whole();
    std::unique_ptr<Line> make_line();

    graphics::ScaledImage m_scaled;
    int32_t m_width;
    int32_t m_height;
    // The file each line reads its rows from, when the picture is not held; the reader that
    // checked it, for the first line.
    std::string m_path;
    std::unique_ptr<imageio::JpegRows> m_first_rows;
    std::unique_ptr<graphics::ScaledImage> m_whole; // made by decoded_whole()
    // The run's picture and orientation.
    int32_t m_run_width = 0;
    int32_t m_run_height = 0;
    bool m_transposed = false;
    // Each column's texel along a line, worked out once a run: the division is most of a texel's
    // cost.
    std::vector<int32_t> m_columns;
    // Each thread's line of a run, found through a thread_local tagged with m_run.
    std::vector<std::unique_ptr<Line>> m_lines;
    size_t m_lines_taken = 0;
    uint64_t m_run = 0;
    std::mutex m_lines_lock;
};
