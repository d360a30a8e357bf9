#include "platform/foundation/Bundle.h"

#include "platform/foundation/CompanionProgram.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

namespace foundation {

namespace fs = std::filesystem;

namespace {

std::string mainBundlePath() {
    if (const char* env = std::getenv("OPALENE_RESOURCES"); env && *env) return env;
    static const std::string installed =
        Bundle::installedBundlePath(runningProgramPath(), std::getenv("XDG_DATA_DIRS"));
    return installed;
}

// One bundle per folder for the process's life, so a reference handed out stays valid when the
// folder named by OPALENE_RESOURCES changes (test programs point it at folders of their own).
const Bundle& bundleAt(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, Bundle> bundles;
    std::lock_guard lock(mutex);
    return bundles.try_emplace(path, path).first->second;
}

} // namespace

std::string Bundle::installedBundlePath(const std::string& programPath, const char* dataDirs) {
    std::error_code ec;
    const fs::path beside = programPath.empty() ? fs::path("share/opalene")
                                                : fs::path(installationPrefix(programPath)) / "share/opalene";
    if (fs::is_directory(beside, ec)) return beside.string();
    // The desktop's data folders, as the base directory rules default them when unset.
    std::string dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        // Only absolute entries count; a relative one would depend on the current folder.
        if (!dir.empty() && dir.front() == '/' && fs::is_directory(fs::path(dir) / "opalene", ec))
            return (fs::path(dir) / "opalene").string();
        start = end + 1;
    }
    return beside.string();
}

const Bundle& Bundle::mainBundle() {
    return bundleAt(mainBundlePath());
}

const Bundle& Bundle::sharedBundle() {
    return bundleAt((fs::path(mainBundlePath()) / "Textures.bundle").string());
}

std::string Bundle::pathForResourceOfType(const std::string& name, const std::string& type) const {
    if (name.empty() || path_.empty()) return {};
    fs::path p = fs::path(path_) / (type.empty() ? name : name + "." + type);
    std::error_code ec;
    return fs::exists(p, ec) ? p.string() : std::string();
}

std::string Bundle::pathForResource(const std::string& name, const std::string& type) {
    std::string path = mainBundle().pathForResourceOfType(name, type);
    return path.empty() ? sharedBundle().pathForResourceOfType(name, type) : path;
}

std::string Bundle::pathForImageResource(const std::string& name) {
    std::string path = pathForResource(name, "jpg");
    return path.empty() ? pathForResource(name, "png") : path;
}

} // namespace foundation
