#pragma once
// The image helper (platform/imageio/IsolatedRead.h) for a test: set as the program's helper for
// the test's lifetime, and the helper processes running, to stop or kill one mid-read as a crash
// or a hang would. Header only.
#include "platform/imageio/HelperProgram.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/types.h>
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

// The helpers this process's spawner (platform/imageio/ImageHelper.h) has forked and that have not
// ended; only those in `state` ('T' for stopped) when one is given.
inline std::vector<pid_t> runningImageHelpers(char only = 0) {
    struct Process {
        pid_t pid;
        long parent;
        char state;
    };
    std::vector<Process> named;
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
        Process process{pid_t(std::stol(name)), 0, 0};
        std::istringstream rest(line.substr(close + 1));
        rest >> process.state >> process.parent;
        named.push_back(process);
    }
    std::vector<pid_t> helpers;
    for (const Process& helper : named)
        for (const Process& spawner : named)
            if (helper.parent == long(spawner.pid) && spawner.parent == long(::getpid()) &&
                helper.state != 'Z' && (only == 0 || helper.state == only))
                helpers.push_back(helper.pid);
    return helpers;
}
