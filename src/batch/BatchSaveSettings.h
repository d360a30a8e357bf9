#pragma once
// How a batch writes its photos: the file type and the writer's options chosen in the export
// options (quality, TIFF compression, depth), laid over each photo's own metadata.
#include "platform/foundation/Value.h"

#include <string>

struct BatchSaveSettings {
    std::string type = "public.jpeg";
    // The export options' own entries: "kCGImageDestinationLossyCompressionQuality", "Depth" and
    // the "{TIFF}" "Compression". The export options' defaults until they are chosen.
    foundation::Dictionary options = {{"kCGImageDestinationLossyCompressionQuality", 0.85}};

    // From what the export options hand the writer for an image without metadata.
    static BatchSaveSettings fromExportOptions(const std::string& type,
                                               const foundation::Dictionary& properties);
    // The photo's metadata with the options over it (its other TIFF entries kept).
    foundation::Dictionary properties(const foundation::Dictionary& metadata) const;
    // The file name extension of the type, with its dot (".jpg").
    std::string extension() const;

    foundation::Value value() const;
    static BatchSaveSettings fromValue(const foundation::Value& value);
};
