#pragma once
// Decoding the first image of a file into a four-component sRGB graphics::Image, behind the
// header checks that keep absurd or damaged files from allocating or crashing.
#include "platform/graphics/Image.h"
#include "platform/imageio/ColorConversion.h"
#include "platform/imageio/JpegReader.h"

#include <OpenImageIO/imageio.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace imageio {

inline constexpr int kMaxSide = 30000;
inline constexpr double kMaxPixels = 500e6;

// How the file's channels become R, G, B and A.
struct ChannelLayout {
    ColorModel model = ColorModel::RGB;
    bool alpha = false;
    int bitsPerComponent = 8; // of the decoded image: 8, 16 or 32 (float)
    int fileChannels() const {
        return (model == ColorModel::Gray ? 1 : model == ColorModel::CMYK ? 4 : 3) + alpha;
    }
};

// Held while a file is opened and its header and metadata read. The image and metadata
// libraries, doing so from several threads at once, now and then corrupted the heap (seen with a
// look's brushes and textures decoded side by side); pixels are still read in parallel.
std::recursive_mutex& headerMutex();
// Opens the file for decoding with the options every read uses, by the reader of the type table's
// format its first bytes show (FileSignature.h), after its header's claims are checked
// (HeaderClaims.h); null with *failure set when the file is of no such format, no decoder takes it
// or its header is unacceptable.
std::unique_ptr<OIIO::ImageInput> openImageInput(const std::string& path, std::string* failure);
// Why an opened file's spec cannot be decoded (no pixels, an unknown or empty pixel type, sizes
// beyond the budget of HeaderClaims.h, tiles too large, volumes); empty when it can.
std::string headerProblem(const OIIO::ImageSpec& spec, uintmax_t fileBytes);
ChannelLayout channelLayout(const OIIO::ImageSpec& spec);
// The ICC profile the file embeds; empty when none.
std::vector<uint8_t> iccProfileOf(const OIIO::ImageSpec& spec);
// The image of an input opened from `path`; null with *failure set when the data is damaged.
graphics::ImagePtr readImage(OIIO::ImageInput& in, const std::string& path, std::string* failure);

// Whether the JPEG library decodes the input's pixels itself (readJpegImage): JPEG files of
// colour, of grey without a profile, and of CMYK inks (stored as CMYK or YCCK) with a CMYK profile.
bool decodesDirectly(const OIIO::ImageInput& in);
// The picture of such an input, turned and reduced as asked, in 8-bit R,G,B,X sRGB; null with
// *failure set when the data is damaged.
graphics::ImagePtr readJpegImage(const OIIO::ImageInput& in, const std::string& path,
                                 const JpegRequest& request, std::string* failure);

} // namespace imageio
