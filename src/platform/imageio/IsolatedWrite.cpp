/*
 * Encodes an image into an already open file, in a helper process when helperProgram names one and
 * there is an image, else here through ImageDestination. For the helper, the pixels go in the file
 * pixelsFile makes, sent with the encode message, then the target descriptor in a second message.
 * The only answer taken is a written message whose payload gives the failure text, empty on
 * success. Every other outcome becomes a stopped write with one of the writer reasons.
 */
#include "platform/imageio/IsolatedWrite.h"

#include "platform/imageio/HelperChannel.h"
#include "platform/imageio/HelperMessages.h"
#include "platform/imageio/HelperProcess.h"
#include "platform/imageio/HelperProgram.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/JpegReader.h"

#include <cstdlib>
#include <new>
#include <string>
#include <unistd.h>

namespace imageio {

namespace {

IsolatedWrite stoppedWrite(const char* why) {
    IsolatedWrite write;
    write.failure = why;
    write.stopped = true;
    return write;
}

} // namespace

IsolatedWrite writeIsolated(int fd, const std::string& type, const graphics::ImagePtr& image,
                            const foundation::Dictionary& properties, const IsolatedWrite::Request& request) {
    IsolatedWrite write;
    const std::string program = helperProgram();
    if (program.empty() || !image) {
        try {
            // The open descriptor is named by its path under /proc/self/fd: descriptor 7 gives
            // "/proc/self/fd/7".
            write.failure = ImageDestination::encodeIntoFile(fd, "/proc/self/fd/" + std::to_string(fd), type,
                                                             image, properties);
        } catch (const std::bad_alloc&) {
            // Running out of memory while encoding here becomes a reason, not an exception out of
            // the save.
            write.failure = kNotEnoughMemory;
        }
        write.written = write.failure.empty();
        return write;
    }
    const int pixels = helper::pixelsFile(*image);
    // A negative descriptor means the pixels could not be put in a file; reported as memory, not
    // stopped, since no helper was started.
    if (pixels < 0) {
        write.failure = kNotEnoughMemory;
        return write;
    }
    HelperProcess helper;
    const char* pause = std::getenv("OPALENE_IMAGE_HELPER_PAUSE");
    const bool sent = helper.start(program) &&
                      helper.channel().send(helper::kEncode,
                                            helper::encodeMessage(type, properties, *image, request,
                                                                  pause && std::string(pause) == "written"),
                                            pixels) &&
                      helper.channel().send(helper::kTarget, std::string(), fd);
    ::close(pixels);
    if (!sent) return stoppedWrite(kWriterMissing);
    HelperChannel::Message message;
    // No cancellation test is passed, so the save runs until an answer, the helper's end or the
    // deadline.
    switch (helper.channel().receive(message, std::chrono::steady_clock::now() + request.timeLimit)) {
    case HelperChannel::Received::TimedOut:
        return stoppedWrite(kWriterTimedOut);
    case HelperChannel::Received::Ended:
    // Cancelled is answered as a stopped writer.
    case HelperChannel::Received::Cancelled:
        return stoppedWrite(kWriterStopped);
    case HelperChannel::Received::Message:
        break;
    }
    if (message.fd >= 0) ::close(message.fd);
    // Only a written message whose payload parses is an answer; its failure text decides written.
    if (message.kind != helper::kWritten || !helper::failureOfMessage(message.payload, &write.failure))
        return stoppedWrite(kWriterStopped);
    write.written = write.failure.empty();
    return write;
}

} // namespace imageio
