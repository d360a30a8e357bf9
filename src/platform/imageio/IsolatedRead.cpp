/*
 * Reads an image's header and, when asked, its pixels, either here through ImageSource or in a
 * helper process that answers over a channel. readIsolated falls back to readInProcess while
 * helperProgram names no program. With a helper, the first reply must be a header, which fills the
 * read and goes to the HeaderRead callback; only then may an image or a failure message follow.
 * Each way the helper fails to answer becomes a stopped read with a helper reason, while a
 * cancelled wait returns what was heard so far, not marked stopped.
 */
#include "platform/imageio/IsolatedRead.h"

#include "platform/graphics/ParallelRows.h"
#include "platform/imageio/HelperChannel.h"
#include "platform/imageio/HelperMessages.h"
#include "platform/imageio/HelperProcess.h"
#include "platform/imageio/HelperProgram.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/JpegReader.h"

#include <cstdlib>
#include <unistd.h>

namespace imageio {

namespace {

// Taken by value so header fields already heard stay in the result; only the image is dropped.
IsolatedRead stoppedRead(IsolatedRead read, const char* why) {
    read.image = nullptr;
    read.failure = why;
    read.stopped = true;
    return read;
}

// Memory that ran out in the helper is its budget: the file asks more than a photo may.
void budgetMeansStopped(IsolatedRead& read) {
    // Only the out-of-memory reason is rewritten, to the same words and stopped flag as a helper
    // that ended; any other failure is left as it came.
    if (read.failure != kNotEnoughMemory) return;
    read.failure = kHelperStopped;
    read.stopped = true;
}

} // namespace

IsolatedRead readInProcess(const std::string& path, const IsolatedRead::Request& request,
                           const HeaderRead& headerRead) {
    IsolatedRead read;
    // read.failure is handed over so a missing source can leave its reason there, with hasSource
    // still false.
    std::unique_ptr<ImageSource> source = ImageSource::createWithPath(path, &read.failure);
    if (source) {
        read.hasSource = true;
        read.type = source->type();
        read.properties = source->copyProperties();
        // A source with no images still gives type and properties, and its reason is taken now so
        // the header callback sees it.
        if (source->count() == 0) read.failure = source->failureReason();
    }
    if (headerRead) headerRead(read);
    // The read ends at the header when there is nothing to decode, only the header was asked for,
    // or the worker's work was cancelled meanwhile.
    if (!source || source->count() == 0 || !request.pixels || graphics::workCancelled()) return read;
    read.image = source->createThumbnail(request.maxPixelSize);
    if (!read.image) read.failure = source->failureReason();
    return read;
}

IsolatedRead readIsolated(const std::string& path, const IsolatedRead::Request& request,
                          const HeaderRead& headerRead) {
    const std::string program = helperProgram();
    if (program.empty()) return readInProcess(path, request, headerRead);
    IsolatedRead read;
    HelperProcess helper;
    // When this variable is "header", requestMessage gets true as its last argument; unset or any
    // other value gives false.
    const char* pause = std::getenv("OPALENE_IMAGE_HELPER_PAUSE");
    if (!helper.start(program) ||
        !helper.channel().send(
            helper::kRequest, helper::requestMessage(path, request, pause && std::string(pause) == "header")))
        return stoppedRead(std::move(read), kHelperMissing);
    // One deadline covers the whole exchange, header and pixels together, so a slow header leaves
    // less time for the image.
    const auto deadline = std::chrono::steady_clock::now() + request.timeLimit;
    const auto cancelled = [] { return graphics::workCancelled(); };
    bool headerHeard = false;
    for (;;) {
        HelperChannel::Message message;
        switch (helper.channel().receive(message, deadline, cancelled)) {
        case HelperChannel::Received::Cancelled:
            // Cancellation is not a failure of the file: the header heard so far is returned
            // without an image and not marked stopped.
            read.image = nullptr;
            return read;
        case HelperChannel::Received::TimedOut:
            return stoppedRead(std::move(read), kHelperTimedOut);
        case HelperChannel::Received::Ended:
            return stoppedRead(std::move(read), kHelperStopped);
        case HelperChannel::Received::Message:
            break;
        }
        if (!headerHeard) {
            // The first message must be a header that parses; anything else ends the read. A
            // descriptor sent with it is closed so it is not left open.
            if (message.kind != helper::kHeader || !helper::headerOfMessage(message.payload, &read)) {
                if (message.fd >= 0) ::close(message.fd);
                return stoppedRead(std::move(read), kHelperStopped);
            }
            headerHeard = true;
            budgetMeansStopped(read);
            if (headerRead) headerRead(read);
            // No image is waited for when there is no source, only the header was wanted, or the
            // header carried no properties.
            if (!read.hasSource || !request.pixels || read.properties.empty()) return read;
            continue;
        }
        if (message.kind == helper::kImage) {
            read.image = helper::imageOfMessage(message.payload, message.fd);
            if (!read.image) return stoppedRead(std::move(read), kHelperStopped);
            // A failure heard with the header is cleared once pixels arrive.
            read.failure.clear();
            return read;
        }
        // A failure message needs no descriptor, so any that came is closed before its payload is
        // checked.
        if (message.fd >= 0) ::close(message.fd);
        if (message.kind != helper::kFailure || !helper::failureOfMessage(message.payload, &read.failure))
            return stoppedRead(std::move(read), kHelperStopped);
        budgetMeansStopped(read);
        return read;
    }
}

} // namespace imageio
