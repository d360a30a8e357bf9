#pragma once
// One image helper process (ImageHelper.h) serving one request of this program: forked by the
// program's one spawner, which is started on first use and again after it ended, or started
// alone when no spawner serves. Killed and reaped when let go, whether it answered or not.
#include "platform/imageio/HelperChannel.h"

#include <optional>
#include <string>
#include <sys/types.h>

namespace imageio {

class HelperProcess {
  public:
    HelperProcess() = default;
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    // False when no helper can be started.
    bool start(const std::string& program);
    // The socket to the helper; only after start() answered true.
    HelperChannel& channel() { return *channel_; }

  private:
    bool startAlone(const std::string& program);

    pid_t pid_ = 0;    // started alone
    int process_ = -1; // forked by the spawner: its process file descriptor
    std::optional<HelperChannel> channel_;
};

} // namespace imageio
