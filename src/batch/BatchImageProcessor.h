#pragma once
// One photo of a batch: scaling an input file for a request, and applying the editor's selected
// (previewed, not applied) effect or preset to it through the engine's synchronous runs.
#include "batch/BatchSaveSettings.h"
#include "batch/KXBatchImageRequest.h"
#include "platform/graphics/Image.h"

#include <QSize>

#include <memory>
#include <string>

class CustomPreset;
class PostProcess;

namespace BatchImageProcessor {

// The photo's size once upright, from its header; empty when it cannot be read.
QSize photoSize(const std::string& path);

// The input at W x H: a thumbnail covers the size (never enlarged) and is cropped to it around
// its centre, upright; a full request takes the whole upright image drawn into W x H. Null when
// the file cannot be opened as an image.
graphics::ImagePtr croppedImageFromUrl(const std::string& path, QSize size, bool isThumbnail);

// One request: the scaled input, processed by the preset (when set) or else the effect (when
// set) when the request asks for processing. Null when the input cannot be read.
graphics::ImagePtr processRequest(const KXBatchImageRequest& request, PostProcess* effect,
                                  const std::shared_ptr<CustomPreset>& preset);

// One photo of a batch, as it is processed alone: the whole upright picture processed as
// processRequest does, written to `output` in the settings' type with the photo's metadata under
// the settings' options (through the image layer's atomic write). Empty when written, else why not.
std::string writeProcessedPhoto(const std::string& input, PostProcess* effect,
                                const std::shared_ptr<CustomPreset>& preset,
                                const BatchSaveSettings& settings, const std::string& output);

} // namespace BatchImageProcessor
