/*
 * Derives an installation's prefix from a program's path and lists where a companion program may
 * lie: beside the calling program first, then in <prefix>/libexec/opalene. findCompanionProgram
 * takes the first of those places holding an executable regular file, and runningProgramPath
 * supplies the caller's own path from /proc/self/exe.
 */
#include "platform/foundation/CompanionProgram.h"

#include <filesystem>
#include <unistd.h>

namespace foundation {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLibexecFolder = "libexec";
constexpr const char* kOwnFolder = "opalene";

} // namespace

// For example /opt/x/bin/app gives /opt/x, as does /opt/x/libexec/opalene/app; /a/b/app gives /a.
std::string installationPrefix(const std::string& programPath) {
    const fs::path folder = fs::path(programPath).parent_path();
    if (folder.filename() == kOwnFolder && folder.parent_path().filename() == kLibexecFolder)
        return folder.parent_path().parent_path().string();
    return folder.parent_path().string();
}

std::vector<std::string> companionProgramPlaces(const std::string& programPath, const std::string& name) {
    const fs::path folder = fs::path(programPath).parent_path();
    std::vector<std::string> places{(folder / name).string()};
    const fs::path installed = fs::path(installationPrefix(programPath)) / kLibexecFolder / kOwnFolder / name;
    // For a program already in libexec/opalene both places are the same, so the list then holds
    // one entry.
    if (installed != folder / name) places.push_back(installed.string());
    return places;
}

std::string findCompanionProgram(const std::string& programPath, const std::string& name) {
    if (programPath.empty() || name.empty()) return {};
    for (const std::string& place : companionProgramPlaces(programPath, name)) {
        std::error_code ec;
        // The error_code overload answers false for a missing path instead of throwing.
        if (fs::is_regular_file(place, ec) && ::access(place.c_str(), X_OK) == 0) return place;
    }
    return {};
}

std::string findCompanionProgram(const std::string& name) {
    return findCompanionProgram(runningProgramPath(), name);
}

std::string runningProgramPath() {
    std::error_code ec;
    // An error, for instance where /proc is not mounted, gives an empty path.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

} // namespace foundation
