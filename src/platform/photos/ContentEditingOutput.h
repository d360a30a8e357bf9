#pragma once
// What an extension hands back for one edit: the edited photo, written by the extension at
// renderedContentURL, and the adjustment data it sets. The host names both files in the input's
// output folder: the photo's base name with ".jpg", and the record beside it
// ("<name>.adjustment.json"). An output never takes a name a file has: when either is taken it
// takes the first "<name> (2)", "<name> (3)", ... whose two names are free.
#include "platform/photos/AdjustmentData.h"
#include "platform/photos/ContentEditingInput.h"

#include <memory>
#include <optional>
#include <string>

namespace photos {

class ContentEditingOutput {
  public:
    explicit ContentEditingOutput(std::shared_ptr<const ContentEditingInput> input);

    // "<name>.jpg" in the output folder: the photo's name when nothing is in its way.
    static std::string preferredRenderedContentURL(const ContentEditingInput& input);

    const std::shared_ptr<const ContentEditingInput>& input() const { return _input; }
    const std::string& renderedContentURL() const { return _renderedContentURL; }
    // Where the host stores the adjustment data once the edit is accepted.
    const std::string& adjustmentDataURL() const { return _adjustmentDataURL; }
    // Whether the preferred names were taken and the output took numbered ones.
    bool tookFreeName() const { return _tookFreeName; }

    const std::optional<AdjustmentData>& adjustmentData() const { return _adjustmentData; }
    void setAdjustmentData(AdjustmentData data) { _adjustmentData = std::move(data); }

  private:
    std::shared_ptr<const ContentEditingInput> _input;
    std::string _renderedContentURL;
    std::string _adjustmentDataURL;
    bool _tookFreeName = false;
    std::optional<AdjustmentData> _adjustmentData;
};

} // namespace photos
