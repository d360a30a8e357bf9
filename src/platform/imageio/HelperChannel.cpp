/*
 * Frames messages on the socket as a kind byte, an 8-byte little-endian length and the payload,
 * and carries descriptors as SCM_RIGHTS ancillary data. send writes the frame, putting any
 * descriptor on its first byte through sendDescriptor. receive reads the 9-byte header, then the
 * payload, both through readExactly, which polls against the deadline and the cancellation check.
 * A received descriptor belongs to the Message, and every failing receive closes it first.
 */
#include "platform/imageio/HelperChannel.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace imageio {

namespace {

// The longest single poll while a cancellation check is given, so `cancelled` is asked about 20
// times a second.
constexpr int kCancelPollMs = 50;
constexpr size_t kHeaderSize = 9; // the kind, then the payload's length in 8 bytes

} // namespace

HelperChannel::HelperChannel(int socket) : socket_(socket) {}

HelperChannel::~HelperChannel() {
    if (socket_ >= 0) ::close(socket_);
}

bool HelperChannel::sendDescriptor(int socket, int fd, char byte) {
    // The union aligns the control buffer for cmsghdr, as CMSG_FIRSTHDR needs; it holds exactly
    // one descriptor.
    union {
        char buffer[CMSG_SPACE(sizeof(int))];
        cmsghdr align;
    } attached{};
    iovec part{&byte, 1};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = attached.buffer;
    message.msg_controllen = sizeof(attached.buffer);
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &fd, sizeof(int));
    ssize_t n = -1;
    // MSG_NOSIGNAL turns a closed peer into a failed call instead of SIGPIPE; interrupted calls
    // are retried.
    do
        n = ::sendmsg(socket, &message, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n == 1;
}

bool HelperChannel::send(char kind, const std::string& payload, int fd) {
    std::string bytes(kHeaderSize, '\0');
    bytes[0] = kind;
    const uint64_t length = payload.size();
    // Example: a 300-byte payload gives length bytes 2C 01 00 00 00 00 00 00, least significant
    // first, as receive decodes them.
    for (int i = 0; i < 8; ++i)
        bytes[size_t(1 + i)] = char((length >> (8 * i)) & 0xff);
    bytes += payload;
    size_t done = 0;
    // The descriptor rides on the first byte.
    if (fd >= 0) {
        // Only bytes[0] goes out with the descriptor, so the loop below resumes at the second
        // byte.
        if (!sendDescriptor(socket_, fd, bytes[0])) return false;
        done = 1;
    }
    while (done < bytes.size()) {
        const ssize_t n = ::send(socket_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // Partial sends are resumed; a zero or failed send means the peer has gone.
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

HelperChannel::Read HelperChannel::readExactly(char* into, size_t size, int* fd,
                                               std::chrono::steady_clock::time_point deadline,
                                               const std::function<bool()>& cancelled) {
    size_t done = 0;
    while (done < size) {
        if (cancelled && cancelled()) return Read::Cancelled;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0) return Read::TimedOut;
        pollfd readable{socket_, POLLIN, 0};
        // Without a cancellation check the poll waits all the remaining time. With one it waits at
        // most 50 ms; for example, with 2000 ms left it polls for 50.
        const int wait = int(std::min<long long>(left, cancelled ? kCancelPollMs : left));
        const int polled = ::poll(&readable, 1, wait);
        if (polled < 0 && errno != EINTR) return Read::Ended;
        // A poll that timed out or was interrupted loops back to the deadline and cancellation
        // checks.
        if (polled <= 0) continue;
        union {
            // Room for four descriptors, so extra ones sent together can still be received and
            // closed.
            char buffer[CMSG_SPACE(sizeof(int) * 4)];
            cmsghdr align;
        } control{};
        iovec part{into + done, size - done};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control.buffer;
        message.msg_controllen = sizeof(control.buffer);
        // Non-blocking because poll already reported data. MSG_CMSG_CLOEXEC keeps received
        // descriptors out of any program this process later executes.
        const ssize_t n = ::recvmsg(socket_, &message, MSG_CMSG_CLOEXEC | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // Descriptors beyond the one expected are closed, never kept.
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
            const size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (size_t i = 0; i < count; ++i) {
                int received = -1;
                std::memcpy(&received, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
                // Only the first descriptor is kept, and only while *fd is still -1; with fd null,
                // as for payload bytes, all are closed.
                if (fd && *fd < 0)
                    *fd = received;
                else
                    ::close(received);
            }
        }
        // Descriptors are handled before this check, so those arriving with the final read are
        // still closed.
        if (n <= 0) return Read::Ended;
        done += size_t(n);
    }
    return Read::Done;
}

HelperChannel::Received HelperChannel::receive(Message& message,
                                               std::chrono::steady_clock::time_point deadline,
                                               const std::function<bool()>& cancelled) {
    message = Message{};
    const auto outcome = [&](Read read) {
        // Any descriptor taken with the header is closed on every failure path; the caller owns
        // one only when Message is returned.
        if (message.fd >= 0) ::close(message.fd);
        message.fd = -1;
        return read == Read::TimedOut    ? Received::TimedOut
               : read == Read::Cancelled ? Received::Cancelled
                                         : Received::Ended;
    };
    char header[kHeaderSize];
    if (Read read = readExactly(header, kHeaderSize, &message.fd, deadline, cancelled); read != Read::Done)
        return outcome(read);
    uint64_t length = 0;
    for (int i = 0; i < 8; ++i)
        length |= uint64_t(uint8_t(header[1 + i])) << (8 * i);
    // Checked before resize, so a hostile length cannot force a huge allocation. Anything above 64
    // MiB counts as damage, ending the channel.
    if (length > kMaxPayload) return outcome(Read::Ended);
    message.kind = header[0];
    message.payload.resize(size_t(length));
    // A zero length reads nothing, and readExactly returns Done at once.
    if (Read read = readExactly(message.payload.data(), message.payload.size(), nullptr, deadline, cancelled);
        read != Read::Done)
        return outcome(read);
    return Received::Message;
}

} // namespace imageio
