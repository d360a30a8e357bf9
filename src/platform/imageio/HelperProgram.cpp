#include "platform/imageio/HelperProgram.h"

#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace imageio {

namespace {

std::mutex& helperMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& helperPath() {
    static std::string path;
    return path;
}

} // namespace

void setHelperProgram(std::string path) {
    std::lock_guard<std::mutex> lock(helperMutex());
    helperPath() = std::move(path);
}

std::string helperProgram() {
    std::lock_guard<std::mutex> lock(helperMutex());
    return helperPath();
}

std::string findHelperProgram() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const std::filesystem::path folder = self.parent_path();
    for (const std::filesystem::path& candidate :
         {folder / kHelperProgramName, folder.parent_path() / "libexec" / "opalene" / kHelperProgramName})
        if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    return {};
}

bool useFoundHelperProgram() {
    std::string found = findHelperProgram();
    const bool exists = !found.empty();
    setHelperProgram(std::move(found));
    return exists;
}

} // namespace imageio
