#pragma once
// Reading an untrusted image file (opened, pasted, dropped, a recent file's or a camera's
// thumbnail) in the image helper's process (HelperProgram.h), under a memory budget and a time
// limit: a decoder that aborts, faults, runs away with memory or never ends takes only the helper
// down, and the reader hears a failure. The pixels come back in memory the helper hands over,
// mapped here without a copy. While no helper program is set the file is read in this process,
// through the same steps.
//
// Blocks the calling thread until the helper answers: call it on a worker. The reading stops
// (the helper killed) as soon as that thread's work is cancelled (graphics::workCancelled).
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace imageio {

// Why a helper gave no answer: it ended (a decoder's abort or fault) or ran out of its memory
// budget, or it ran out of time.
inline constexpr const char* kHelperStopped = "The file is damaged or uses more memory than a photo may.";
inline constexpr const char* kHelperTimedOut =
    "The file is damaged or takes longer to read than a photo may.";
inline constexpr const char* kHelperMissing = "The image reader cannot be started.";

struct IsolatedRead {
    struct Request {
        // Whether the pixels are wanted, or only the type and properties.
        bool pixels = true;
        // The picture upright, its longer side at most this (ImageSource::createThumbnail); 0 or
        // less: full size.
        int maxPixelSize = 0;
        // What the helper may allocate beyond what its libraries take: the largest photo a file
        // may hold (500 megapixels of four bytes) and room to decode it.
        size_t memoryBudget = size_t(3) << 30;
        std::chrono::milliseconds timeLimit{60000};
    };

    bool hasSource = false;            // false: the path names no readable file (failure says why)
    std::string type;                  // the file's type identifier; empty when none
    foundation::Dictionary properties; // ImageSource::copyProperties, metadata blocks included
    graphics::ImagePtr image;          // null when not asked for, or on failure
    std::string failure;               // why there is no image (or no header)
    bool stopped = false;              // the helper ended, timed out or could not start
};

// Hears the file's header (hasSource, type, properties, failure of the header) before its pixels
// are decoded, on the reading thread.
using HeaderRead = std::function<void(const IsolatedRead& header)>;

IsolatedRead readIsolated(const std::string& path, const IsolatedRead::Request& request = {},
                          const HeaderRead& headerRead = {});
// The same steps in this process, as the helper itself takes them.
IsolatedRead readInProcess(const std::string& path, const IsolatedRead::Request& request = {},
                           const HeaderRead& headerRead = {});

} // namespace imageio
