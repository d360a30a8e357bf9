// Any bytes through the editor's open path: header, properties, metadata blocks, pixels, colour
// and a small thumbnail. The bytes go through a file because sources read paths, as the editor's do.
#include "ScratchFile.h"
#include "platform/imageio/ImageSource.h"

#include <OpenImageIO/imageio.h>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    OIIO::attribute("threads", 1); // one thread: findings reproduce
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ScratchFile file("image", data, size);
    if (!file.written()) return 0;
    auto source = imageio::ImageSource::createWithPath(file.path());
    if (!source) return 0;
    const foundation::Dictionary& properties = source->copyProperties();
    // Headers claiming many megapixels pass the source's limits and then take seconds and
    // gigabytes each; the limits themselves are tested elsewhere.
    const auto side = [&](const char* key) {
        auto it = properties.find(key);
        return it == properties.end() ? 0.0 : it->second.getDouble().value_or(0.0);
    };
    if (side("PixelWidth") * side("PixelHeight") > 4e6) return 0;
    (void)source->createThumbnail(16);
    return 0;
}

// The error text OpenImageIO 2.4 keeps in its per-thread table for a failed input is not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:OpenImageIO_v2_4::ImageInput::geterror\n";
}
