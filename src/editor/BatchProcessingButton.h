#pragma once
// The editor's Batch button: hands the batch window the selected (previewed, not applied) effect
// or preset, or says what to do when nothing is selected.
#include <memory>

class CustomPreset;
class KXBatchProcessing;
class PostProcess;
class QWidget;

namespace BatchProcessingButton {

// With nothing selected, a sheet on `window` says what to do and false is answered; otherwise
// the window gets the selection's look and shows. The batch's worker processes never touch this
// process's engine, so nothing of the editor's is stopped or cleared.
bool pressed(QWidget* window, KXBatchProcessing& batch, PostProcess* effect,
             std::shared_ptr<CustomPreset> preset);

} // namespace BatchProcessingButton
