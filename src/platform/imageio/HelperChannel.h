#pragma once
// One end of the socket between a program and its image helper (IsolatedRead.h, IsolatedWrite.h):
// messages of a kind byte and a payload, any of them with a file descriptor attached (pixels'
// memory, the file a save writes). Lengths are checked on receipt: the other end may be a process
// a hostile file took over.
#include <chrono>
#include <functional>
#include <string>

namespace imageio {

class HelperChannel {
  public:
    struct Message {
        char kind = 0;
        std::string payload;
        int fd = -1; // attached descriptor, the receiver's to close; -1 when none
    };
    enum class Received { Message, Ended, TimedOut, Cancelled };

    // Takes the socket, closed with the channel.
    explicit HelperChannel(int socket);
    ~HelperChannel();
    HelperChannel(const HelperChannel&) = delete;
    HelperChannel& operator=(const HelperChannel&) = delete;

    // False when the other end has gone.
    bool send(char kind, const std::string& payload, int fd = -1);
    // The next message; Ended when the other end closed or sent damage, TimedOut at the deadline,
    // Cancelled as soon as `cancelled` answers true (asked a few times a second).
    Received receive(Message& message, std::chrono::steady_clock::time_point deadline,
                     const std::function<bool()>& cancelled = {});

    // One byte on `socket` with `fd` attached (a spawner's hand-over, ImageHelper.h, and the first
    // byte of a message that carries a descriptor); false when the other end has gone.
    static bool sendDescriptor(int socket, int fd, char byte = 0);

    // The largest payload taken.
    static constexpr size_t kMaxPayload = size_t(64) << 20;

  private:
    enum class Read { Done, Ended, TimedOut, Cancelled };
    Read readExactly(char* into, size_t size, int* fd, std::chrono::steady_clock::time_point deadline,
                     const std::function<bool()>& cancelled);

    int socket_;
};

} // namespace imageio
