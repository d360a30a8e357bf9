#pragma once
// The worker side of batch processing: one run of the program "opalene-batch-worker" processes one
// photo in a process of its own, so the engine's one shared working image and its one manager stay
// single-threaded, the editor's own runs are never touched, and a Stop can end it at once.
//
//   opalene-batch-worker --job <job.json> --input <photo> --output <file> [--thumbnail <side>]
//                        [--threads <n>]
//
// The job file holds {"look": BatchLook value, "save": BatchSaveSettings value, "backingScale"}.
// A full run writes the processed photo to <file>; --thumbnail writes the list's square preview
// of that side as PNG. Exit status 0 when written; otherwise 1 and the reason as the last line
// on standard error. The worker runs at a lower priority than the editor, whose interactive
// renders come first.
#include "platform/foundation/Value.h"

#include <string>
#include <vector>

namespace BatchWorker {

inline constexpr const char* kProgramName = "opalene-batch-worker";

// The job file's contents.
foundation::Value job(const foundation::Value& look, const foundation::Value& save, double backingScale);

// The worker's main: the arguments after the program's name.
int run(const std::vector<std::string>& arguments);

} // namespace BatchWorker
