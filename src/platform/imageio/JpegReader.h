#pragma once
// JPEG files decoded with the JPEG library straight into the four-byte pixels of the image being
// made: no intermediate full-size buffer and no copy after. The library also reduces by eighths
// as it decodes, and rows are turned upright as they arrive. OpenImageIO reads the header; this
// reads the pixels, so CMYK inks come out as stored (OpenImageIO would turn them into RGB by the
// plain ink formula and drop what the file's profile says). Library errors come back as
// failures, never end the program.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace imageio {

// The failure reason of a decode that ran out of memory, here and in PixelReader.
inline constexpr const char* kNotEnoughMemory = "There is not enough memory for the image.";

struct JpegRequest {
    int orientation = 1;  // Exif 1-8, applied as rows arrive; 1 or another value keeps the stored layout
    int scaleEighths = 8; // decode at scaleEighths / 8 of the stored size, 1-8
};

// Four bytes a pixel: R, G, B, 255 for colour and grey files; C, M, Y, K inks (0 no ink, the
// inverted storage of files with an Adobe marker undone) for CMYK files, those stored as YCCK
// turned into CMYK by the library.
struct JpegPixels {
    struct Free {
        void operator()(uint8_t* p) const;
    };
    std::unique_ptr<uint8_t, Free> data; // allocated with std::malloc
    int width = 0, height = 0;           // after scaling and turning
    size_t rowBytes = 0;
    bool inks = false;
};

// Decodes the JPEG at `path`, expected to be width x height as stored. False with *failure set
// when it cannot be decoded, is damaged or is not that size.
bool readJpeg(const std::string& path, int width, int height, const JpegRequest& request, JpegPixels* out,
              std::string* failure);

// A colour or grey JPEG's rows decoded one at a time, as readJpeg decodes them at the stored size
// and layout (R, G, B, 255), for callers that read a picture top to bottom and never hold it whole.
// Skipped rows are only entropy-decoded; a row above the last one read decodes the file again
// from its top. One reader per thread.
class JpegRows {
  public:
    // Null when the file is missing, not a JPEG, progressive (decoded whole by the library), CMYK
    // or profiled other than sRGB (readJpeg's bytes are not the picture's then), or, when readThrough,
    // damaged: a file read through once is not read through again by the other threads' readers. Throws
    // std::bad_alloc when memory runs out.
    static std::unique_ptr<JpegRows> open(const std::string& path, bool readThrough);
    ~JpegRows();
    JpegRows(const JpegRows&) = delete;
    JpegRows& operator=(const JpegRows&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // Row y, 0 <= y < height(), valid until the next call. Throws std::bad_alloc when memory runs
    // out or when the file no longer decodes as it did when opened.
    const uint8_t* row(int y);

  private:
    struct State;
    explicit JpegRows(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
    int width_ = 0, height_ = 0;
};

// A JPEG's header as the library reads it, without starting the decoder, with its application and
// comment segments.
struct JpegHeader {
    struct Segment {
        int marker = 0; // 0xE0-0xEF application segments, 0xFE the comment
        std::vector<uint8_t> data;
    };
    int width = 0, height = 0, components = 0;
    bool inks = false;                                        // CMYK or YCCK
    int horizontalSampling[3] = {}, verticalSampling[3] = {}; // of the first three components
    int densityUnit = 0, xDensity = 0, yDensity = 0;          // from the JFIF segment
    std::vector<Segment> segments;                            // in file order
};

// False when the file cannot be opened or is no JPEG with a sound header.
bool readJpegHeader(const std::string& path, JpegHeader* out);

// The smallest decode scale, in eighths, that keeps a side of `stored` pixels at least `wanted`
// (8 when wanted is 0 or not below stored).
int jpegScaleEighths(int stored, int wanted);

} // namespace imageio
