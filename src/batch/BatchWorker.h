#pragma once
// The worker side of batch processing: the program "opalene-batch-worker" processes the photos it
// is handed, one after another, in a process of its own, so the engine's one shared working image
// and its one manager stay single-threaded, the editor's own runs are never touched, and a Stop
// can end it at once. One process serves many photos: its libraries are loaded once and the pixel
// memory of one photo serves the next.
//
// Requests come on standard input, one JSON object a line (requestLine); each gets one line on
// standard output, in order (replyLine): empty failure when written, else the reason. The worker
// ends at the end of its input. Whatever else the libraries print goes to standard error.
//
// Started with "--spawner", it is the spawner instead: it loads the libraries and makes the
// catalogue once, then forks a worker for each socket it receives on standard input (a Unix
// socket, one byte with the socket attached) and answers each with a line: the worker's process
// id, or minus the error of a fork that failed. The forked worker serves its requests on that
// socket as above, and starts at once: loading the libraries takes most of a second of processor
// time, the fork a few milliseconds. The spawner starts no thread, so each fork is whole.
//
// The job file holds {"look": BatchLook value, "save": BatchSaveSettings value, "backingScale"}.
// A full request writes the processed photo to its output; a thumbnail request writes the list's
// square preview of that side as PNG, and after its reply the worker makes ready the memory to
// process that photo at full size. The worker runs at a lower priority than the editor, whose
// interactive renders come first.
#include "batch/BatchRequest.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace BatchWorker {

inline constexpr const char* kProgramName = "opalene-batch-worker";
inline constexpr const char* kSpawnerArgument = "--spawner";

// The job file's contents.
foundation::Value job(const foundation::Value& look, const foundation::Value& save, double backingScale);

// One line each, without its newline.
std::string requestLine(const BatchRequest& request);
std::optional<BatchRequest> requestOfLine(const std::string& line);
std::string replyLine(const std::string& failure);
// The reply's failure (empty when written); empty optional for a line that is no reply.
std::optional<std::string> failureOfReply(const std::string& line);

// Writes all of text; false when the reader has gone. On a socket, without the signal that
// would end the writing process.
bool writeWhole(int fd, const std::string& text);
// The complete lines a non-blocking descriptor holds now, without their newlines; what follows
// the last stays in `pending`. `ended` when the other side has closed it.
struct ReadLines {
    std::vector<std::string> lines;
    bool ended = false;
};
ReadLines readLines(int fd, std::string& pending);
// The spawner's hand-over: one byte with the socket attached; false when the spawner has gone.
bool sendSocket(int control, int socket);
// The next socket sent so, close-on-exec; -1 at the end of the control socket.
int receiveSocket(int control);

// The worker's main: the arguments after the program's name (none, or the spawner's).
int run(const std::vector<std::string>& arguments);

} // namespace BatchWorker
