#pragma once
// The image helper (platform/imageio/IsolatedRead.h) for a test: set as the program's helper for
// the test's lifetime, and the helper processes running, to stop or kill one mid-read as a crash
// or a hang would. Header only.
#include "platform/imageio/HelperProgram.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>
#include <vector>

class ScopedImageHelper {
  public:
    explicit ScopedImageHelper(std::string program) : saved_(imageio::helperProgram()) {
        imageio::setHelperProgram(std::move(program));
    }
    ~ScopedImageHelper() { imageio::setHelperProgram(saved_); }
    ScopedImageHelper(const ScopedImageHelper&) = delete;
    ScopedImageHelper& operator=(const ScopedImageHelper&) = delete;

  private:
    std::string saved_;
};

struct ImageHelperProcess {
    pid_t pid = 0;
    long parent = 0;
    char state = 0; // 'T' stopped, 'Z' ended and not yet reaped, ...
};

// Every process that runs the helper's program, the spawners among them.
inline std::vector<ImageHelperProcess> imageHelperProcesses() {
    std::vector<ImageHelperProcess> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid ...; the name is cut to 15 characters.
        const size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        const std::string comm = line.substr(open + 1, close - open - 1);
        if (std::string(imageio::kHelperProgramName).rfind(comm, 0) != 0) continue;
        ImageHelperProcess process{pid_t(std::stol(name))};
        std::istringstream rest(line.substr(close + 1));
        rest >> process.state >> process.parent;
        found.push_back(process);
    }
    return found;
}

// This process's spawners (platform/imageio/ImageHelper.h) that have not ended.
inline std::vector<pid_t> imageHelperSpawners() {
    std::vector<pid_t> spawners;
    for (const ImageHelperProcess& process : imageHelperProcesses())
        if (process.parent == long(::getpid()) && process.state != 'Z') spawners.push_back(process.pid);
    return spawners;
}

// The helpers this process's spawners have forked and that have not ended; only those in `state`
// ('T' for stopped) when one is given.
inline std::vector<pid_t> runningImageHelpers(char only = 0) {
    const std::vector<pid_t> spawners = imageHelperSpawners();
    std::vector<pid_t> helpers;
    for (const ImageHelperProcess& process : imageHelperProcesses())
        if (std::find(spawners.begin(), spawners.end(), pid_t(process.parent)) != spawners.end() &&
            process.state != 'Z' && (only == 0 || process.state == only))
            helpers.push_back(process.pid);
    return helpers;
}

// Waits for this process's helpers to stop themselves (the pause), then sends `signal` to each and
// lets it go on; how many there were. The signal goes to the thread that stopped (a forked
// helper's only thread of its own, whose id is the process's), so a fault or abort there ends the
// helper before it answers, even where a sanitizer's handler takes its time to report the signal
// while the process's other threads run on.
inline size_t signalStoppedImageHelpers(int signal) {
    std::vector<pid_t> stopped;
    while ((stopped = runningImageHelpers('T')).empty())
        std::this_thread::yield();
    for (pid_t pid : stopped) {
        ::syscall(SYS_tgkill, pid, pid, signal);
        ::kill(pid, SIGCONT);
    }
    return stopped.size();
}
