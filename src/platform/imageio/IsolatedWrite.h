#pragma once
// Encoding a save in the image helper's process (ImageHelper.h), under the limits a read has
// (IsolatedRead.h): an encoder that aborts, faults, runs away with memory or never ends takes only
// the helper down, and the save fails with a reason instead of ending this process. The picture
// goes over in a sealed memory file (the one it was read into when it came from a helper, else one
// copy), the properties as bytes (ValueBytes.h), and the file to write as an open descriptor: the
// helper needs no folder of the user's, and this process makes, syncs and renames the file
// (ImageDestination::setEncodesApart).
//
// Blocks the calling thread until the helper answers: call it on a worker. Not cancelled with the
// thread's work: a save runs to its end.
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace imageio {

// Why a helper wrote no file, for the user: it ended (an encoder's abort or fault, or its memory
// budget), ran out of time, or could not be started.
inline constexpr const char* kWriterStopped = "The image writer stopped before the file was whole.";
inline constexpr const char* kWriterTimedOut = "The image writer took longer than a save may.";
inline constexpr const char* kWriterMissing = "The image writer cannot be started.";

struct IsolatedWrite {
    struct Request {
        // What the helper may allocate beyond what its libraries take, as for a read.
        size_t memoryBudget = size_t(3) << 30;
        // Wall clock for the whole save; the helper's processor time may be this much per
        // processor, since encoders run on several threads.
        std::chrono::milliseconds timeLimit{60000};
    };

    bool written = false;
    std::string failure;  // why not, in words for the user; empty when written
    bool stopped = false; // the helper ended, timed out or could not start
};

// How much lower than the program's the helper's encoder runs (a nice value): the window that
// waits for the save then gets a processor as soon as it wakes, and the encoder's threads take
// all the time the window leaves. (The saving thread keeps its priority: it may be the one that
// starts the helpers' spawner, whose priority every later helper would inherit.)
inline constexpr int kSavePriorityDrop = 10;

// Encodes `image` as `type` with `properties` (ImageDestination's) into `fd`, an open file, in a
// helper (in this process while no helper program is set), leaving it unsynced.
IsolatedWrite writeIsolated(int fd, const std::string& type, const graphics::ImagePtr& image,
                            const foundation::Dictionary& properties,
                            const IsolatedWrite::Request& request = {});

} // namespace imageio
