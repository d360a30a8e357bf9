#pragma once
// The editor's side of batch processing: scaling an input file for a request, and applying the
// selected (previewed, not applied) effect or preset to it through the engine's synchronous runs.
#include "editor/BatchSaveSettings.h"
#include "editor/KXBatchProcessing.h"
#include "platform/graphics/Image.h"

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

// The Batch button: with nothing selected, a sheet on `window` says what to do and false is
// answered; otherwise the window gets the selection's look and shows. The batch's worker
// processes never touch this process's engine, so nothing of the editor's is stopped or cleared.
bool batchProcessingButtonPressed(QWidget* window, KXBatchProcessing& batch, PostProcess* effect,
                                  std::shared_ptr<CustomPreset> preset);

} // namespace BatchImageProcessor
