/*
 * Picks where an edit's rendered photo and adjustment record go in the input's output folder. The
 * constructor tries the photo's stem, then "stem (2)", "stem (3)" and so on, taking the first
 * whose .jpg and .adjustment.json names are both free. preferredRenderedContentURL gives the
 * unnumbered .jpg name without looking at the folder.
 */
#include "platform/photos/ContentEditingOutput.h"

#include <filesystem>

namespace photos {

namespace fs = std::filesystem;

namespace {

std::string stemOf(const ContentEditingInput& input) {
    const fs::path photo(input.fullSizeImageURL);
    // A path with no stem, such as an empty one, falls back to "photo".
    return photo.stem().empty() ? std::string("photo") : photo.stem().string();
}

// A link that leads nowhere still holds its name.
bool taken(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

} // namespace

std::string ContentEditingOutput::preferredRenderedContentURL(const ContentEditingInput& input) {
    return (fs::path(input.outputDirectory) / (stemOf(input) + ".jpg")).string();
}

ContentEditingOutput::ContentEditingOutput(std::shared_ptr<const ContentEditingInput> input)
    : _input(std::move(input)) {
    // Without an input both URLs stay empty.
    if (!_input) return;
    const fs::path folder(_input->outputDirectory);
    const std::string stem = stemOf(*_input);
    for (long n = 1;; ++n) {
        const std::string name = n == 1 ? stem : stem + " (" + std::to_string(n) + ")";
        const fs::path photo = folder / (name + ".jpg"), record = folder / (name + ".adjustment.json");
        if (taken(photo) || taken(record)) continue;
        _renderedContentURL = photo.string();
        _adjustmentDataURL = record.string();
        _tookFreeName = n > 1;
        return;
    }
}

} // namespace photos
