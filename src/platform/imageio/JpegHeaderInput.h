#pragma once
// The header of a JPEG file as OpenImageIO's JPEG reader describes it (size, channels, Exif, IPTC,
// XMP, comment, density, ICC profile), read without starting the decoder: OpenImageIO's reader
// starts it on opening, and for a progressive file that decodes every scan of the picture, which
// readJpeg then does again. Taken only for files whose pixels readJpeg decodes (colour, and grey
// without a profile); it reads no pixels itself.
#include <OpenImageIO/imageio.h>

#include <memory>
#include <string>

namespace imageio {

class JpegHeaderInput : public OIIO::ImageInput {
  public:
    // Null when the file is no JPEG, its header is damaged, or readJpeg would not decode its pixels.
    static std::unique_ptr<OIIO::ImageInput> open(const std::string& path);

    const char* format_name() const override { return "jpeg"; }
    bool open(const std::string& name, OIIO::ImageSpec& newspec) override;
    bool close() override { return true; }
    // Pixels come from readJpeg: a read here fails.
    bool read_native_scanline(int subimage, int miplevel, int y, int z, void* data) override;

  private:
    JpegHeaderInput() = default;
};

} // namespace imageio
