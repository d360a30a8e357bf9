#pragma once
// Reading a photo for editing: the upright picture, the properties kept for saving it again (no
// orientation, since the pixels carry it; "Software" naming this program), and the down-scaling
// of photos above the editor's pixel cap. Plain functions so the editor and its tests share them.
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"

#include <functional>
#include <string>
#include <vector>

namespace ImageOpening {

// The largest pixel count kept on opening.
inline constexpr double RivorezIduvivViewControllerMaxPixels = 16000000.0;

// Extensions the open panels offer.
std::vector<std::string> readableFileTypes();

struct OpenedPhoto {
    graphics::ImagePtr image;              // upright; null when the file could not be read
    foundation::Dictionary properties;     // every property of the file, for the metadata panel
    foundation::Dictionary keptProperties; // what a save writes back
    std::string utType;                    // the file's type identifier
    bool hasSource = false;                // false: the path names no readable file at all
    std::string failure;                   // why there is no image
    // The file's own size when the picture was reduced under the cap; empty when it was not.
    int storedWidth = 0, storedHeight = 0;
    bool readerStopped = false; // the file's reader ended or ran out of time: failure says so
};

// `headerRead` (when given) hears the picture's stored size once the file's header is read, before
// its pixels are decoded.
OpenedPhoto readPhoto(const std::string& path,
                      const std::function<void(int width, int height)>& headerRead = {});

// What the editor opens: the photo read as above and, when above `maxPixels`, reduced under it.
// `aboveCap` is called before the decode when the header shows the picture above the cap. Run on
// a worker: when that thread's work is cancelled it stops after the step under way, with no image.
OpenedPhoto readPhotoForEditing(const std::string& path, double maxPixels,
                                const std::function<void()>& aboveCap = {});

// The properties a save keeps: top-level orientation, depth and alpha dropped, "{TIFF}" always
// present, without orientation, with "Software".
foundation::Dictionary keptProperties(const foundation::Dictionary& properties);
std::string softwareName();

// Whether a picture of this size is above the cap, and the size it is scaled to when it is.
// `maxPixels` is the cap (tests open small pictures under a smaller one).
bool needsResize(int width, int height, double maxPixels = RivorezIduvivViewControllerMaxPixels);
void cappedSize(int width, int height, int* outWidth, int* outHeight,
                double maxPixels = RivorezIduvivViewControllerMaxPixels);
graphics::ImagePtr resizeInBackgroundImage(const graphics::ImagePtr& image,
                                           double maxPixels = RivorezIduvivViewControllerMaxPixels);
graphics::ImagePtr resizeImage(const graphics::ImagePtr& image, double width, double height);

} // namespace ImageOpening
