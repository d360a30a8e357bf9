#pragma once
// The image helper (platform/imageio/IsolatedRead.h) for a test: set as the program's helper for
// the test's lifetime, and its running processes, to stop or kill one mid-read as a crash or a
// hang would. Header only.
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

// This process's children that run the helper, zombies among them; only those in `state` ('T' for
// stopped) when one is given.
inline std::vector<pid_t> imageHelperChildren(char only = 0) {
    std::vector<pid_t> children;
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
        char state = 0;
        long parent = 0;
        std::istringstream rest(line.substr(close + 1));
        rest >> state >> parent;
        if (parent == long(::getpid()) && std::string(imageio::kHelperProgramName).rfind(comm, 0) == 0 &&
            (only == 0 || state == only))
            children.push_back(pid_t(std::stol(name)));
    }
    return children;
}
