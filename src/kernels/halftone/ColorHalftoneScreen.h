#pragma once
// The sheet of color_halftone (see there) printed a band of rows at a time. Each dot's mean tone is
// read from the source as the dot prints, or measured from it beforehand and kept, so that a caller
// may overwrite the source before printing and needs no full-size sheet: only the rows it is about
// to use.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class ColorHalftoneScreen {
  public:
    // The dot lattices of a width x height sheet at color_halftone's size and rim. False for no
    // sheet or when memory ran out.
    [[nodiscard]] bool lay_out(int width, int height, float size, float rim);

    // Keeps every dot's mean tone from src (the sheet's size, 4-byte pixels, rows of 4 x width
    // bytes, colour bytes 1, 2, 3). False when memory ran out or the work was cancelled
    // (graphics::workCancelled); nothing may then be printed from it.
    [[nodiscard]] bool measure(const uint8_t* src);

    // Rows first .. end - 1 of the sheet into the colour bytes of rows (row first at rows, 4 x width
    // bytes a row): the bytes color_halftone writes there, whatever bands the sheet is printed in.
    // Each dot's mean is taken from source as the dot prints (all of it, laid out as for measure), or
    // with no source from what measure kept. Alpha bytes are not touched. False when memory ran out
    // or the work was cancelled: the rows are then not to be used; cancelled on entry, nothing is
    // written. Bands may be printed on several threads at once.
    [[nodiscard]] bool print(uint8_t* rows, int first, int end, const uint8_t* source = nullptr) const;

  private:
    // The dots of one lattice row lying in the image (every dot whose centre is within r of it),
    // at lattice positions _steps[begin .. begin + count - 1], dots offset .. offset + count - 1 of
    // the whole sheet.
    struct Run {
        int channel; // 0 red, 1 green, 2 blue
        float v;
        int begin, count;
        size_t offset;
        int first_cy, last_cy; // the rows of its first and last dot centres (cy does not decrease)
    };
    // Dots are measured by the rows of their centres, this many rows at a time, every channel's
    // dots of those rows together: their windows then read rows still in the cache, and the
    // threads' shares of rows cost alike (a lattice running down the picture touches a new row
    // at every dot).
    static constexpr int kMeasureRows = 16;
    // Pixels below which a further thread is not worth starting for the measuring.
    static constexpr int64_t kMinPixelsPerWorker = 1 << 16;

    // The means of the dots whose centre row lies in first .. end - 1; false when the work was
    // cancelled. Throws bad_alloc.
    bool measure_rows(const uint8_t* src, int first, int end);

    // The window axis of every centre coordinate a dot of the sheet may have, laid out once: each
    // is WindowAxis::place of that coordinate. Only for windows of up to kMaxTableCells samples a
    // side; larger dots are few, and place their windows as they go.
    struct AxisTable {
        int low = 0, count = 0; // coordinates low .. low + count - 1
        std::vector<int> pixel; // cells a coordinate
        std::vector<float> sq;  // cells + 3 a coordinate
        std::vector<int> n;
    };
    static constexpr int kMaxTableCells = 32;
    // Throws bad_alloc.
    void lay_out_axes(AxisTable& table, int size) const;

    int _width = 0, _height = 0;
    float _r = 1.0f, _rim = 2.0f;
    int _cells = 0; // window samples per axis
    float _cos[3] = {}, _sin[3] = {};
    AxisTable _col_axes, _row_axes; // empty when the windows are too large
    std::vector<float> _steps;      // lattice positions along either axis
    std::vector<Run> _runs;         // channel by channel, each in lattice order
    size_t _dots = 0;
    // Only the entries of dots whose window holds a pixel are written.
    std::unique_ptr<uint8_t[]> _means;
};
