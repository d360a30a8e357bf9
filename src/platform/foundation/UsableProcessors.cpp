/*
 * Works out how many processors this process may use: the count its CPU affinity allows, lowered
 * to the tightest cgroup CPU quota rounded up. cgroupCpuFolders pairs each line of
 * /proc/self/cgroup with /proc/self/mountinfo to list the folders of the process's group and of
 * each ancestor up to the mount point. cgroupCpuLimit reads each folder's quota files through the
 * reader it is given and keeps the smallest quota-to-period ratio, and processorsWithinLimit
 * combines that with the affinity count. usableProcessorCount finds the folders once per process
 * and rereads the quotas at most once a second.
 */
#include "platform/foundation/UsableProcessors.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <mutex>
#include <sched.h>
#include <sstream>
#include <thread>

namespace foundation {

namespace {

std::string_view trimmed(std::string_view text) {
    // Only these four characters count as space.
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

std::optional<long long> wholeNumber(std::string_view text) {
    text = trimmed(text);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole trimmed text must be one number: "100\n" passes, "100us" and an empty text do not;
    // from_chars accepts a leading minus but no plus.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::optional<double> limitOf(long long quota, long long period) {
    // A zero or negative quota or period gives no limit, as cgroup version 1 writes -1 for no
    // quota; quota 150000 over period 100000 gives 1.5.
    if (quota <= 0 || period <= 0) return std::nullopt;
    return double(quota) / double(period);
}

std::vector<std::string_view> fields(std::string_view line, char separator) {
    std::vector<std::string_view> parts;
    // Empty parts are kept: "a,,b" gives "a", "", "b", and an empty line gives one empty part.
    for (size_t start = 0;;) {
        const size_t end = line.find(separator, start);
        parts.push_back(
            line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> all;
    // Blank lines are dropped, but the lines kept are not trimmed.
    for (std::string_view line : fields(text, '\n'))
        if (!trimmed(line).empty()) all.push_back(line);
    return all;
}

// Mount points write a space, tab, newline and backslash as octal escapes ("\040").
std::string unescapedMountPath(std::string_view text) {
    const auto octal = [](char c) { return c >= '0' && c <= '7'; };
    std::string path;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && octal(text[i + 1]) && octal(text[i + 2]) &&
            octal(text[i + 3])) {
            // Three octal digits give the byte: "\040" is 0*64 + 4*8 + 0 = 32, a space.
            path += char((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
            // With the loop's own increment this steps past the backslash and its three digits.
            i += 3;
        } else {
            path += text[i];
        }
    }
    return path;
}

struct CgroupMount {
    std::string root, point;
};

// The first mount of the version 2 hierarchy, or of the version 1 hierarchy carrying the cpu
// controller.
std::optional<CgroupMount> findMount(std::string_view mountinfo, int version) {
    for (std::string_view line : lines(mountinfo)) {
        const std::vector<std::string_view> parts = fields(trimmed(line), ' ');
        const auto dash = std::find(parts.begin(), parts.end(), "-");
        // Before the lone "-" come at least six fields, the fourth being the root and the fifth
        // the mount point; after it come the type, the source and the super options, so dash[3] is
        // read only when it exists.
        if (dash == parts.end() || parts.end() - dash < 4 || dash - parts.begin() < 6) continue;
        const std::string_view type = dash[1];
        bool matches = false;
        if (version == 2) {
            matches = type == "cgroup2";
        } else if (type == "cgroup") {
            // For version 1 the controllers are among the super options, as in "rw,cpu,cpuacct".
            const std::vector<std::string_view> options = fields(dash[3], ',');
            matches = std::find(options.begin(), options.end(), "cpu") != options.end();
        }
        if (matches) return CgroupMount{unescapedMountPath(parts[3]), unescapedMountPath(parts[4])};
    }
    return std::nullopt;
}

// The group's folder and each parent's up to the mount point; nothing when the group is not
// under the mount's root.
void addFolders(const CgroupMount& mount, std::string_view group, int version,
                std::vector<CgroupCpuFolder>& folders) {
    std::string relative(group);
    // With a root other than "/", the group must equal it or continue it after a "/": root "/a"
    // matches "/a" and "/a/b" but not "/ab".
    if (mount.root != "/") {
        if (relative.compare(0, mount.root.size(), mount.root) != 0 ||
            (relative.size() > mount.root.size() && relative[mount.root.size()] != '/'))
            return;
        relative.erase(0, mount.root.size());
    }
    // A path holding "/.." is refused, so no folder outside the mount point is listed.
    if (relative.find("/..") != std::string::npos) return;
    while (!relative.empty() && relative.back() == '/')
        relative.pop_back();
    std::string point = mount.point;
    // Trailing slashes go, but a lone "/" stays.
    while (point.size() > 1 && point.back() == '/')
        point.pop_back();
    for (;;) {
        // Mount point "/sys/fs/cgroup" with relative "/a/b" gives "/sys/fs/cgroup/a/b", then
        // "/sys/fs/cgroup/a", then "/sys/fs/cgroup" once relative is empty.
        folders.push_back({point + relative, version});
        if (relative.empty()) return;
        relative.erase(relative.rfind('/'));
    }
}

std::optional<std::string> readWholeFile(const std::string& path) {
    std::ifstream file(path);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    // A file that opens but fails while being read gives nothing, not a partial text.
    if (file.bad()) return std::nullopt;
    return text.str();
}

} // namespace

std::vector<CgroupCpuFolder> cgroupCpuFolders(std::string_view procSelfCgroup, std::string_view mountinfo) {
    std::vector<CgroupCpuFolder> folders;
    for (std::string_view line : lines(procSelfCgroup)) {
        line = trimmed(line);
        // "hierarchy-id:controllers:path"; the path itself may hold colons.
        const size_t first = line.find(':');
        const size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        // Only the first two colons split the line: "4:cpu,cpuacct:/a:b" gives id "4", controllers
        // "cpu,cpuacct" and group "/a:b".
        if (second == std::string_view::npos) continue;
        const std::string_view id = line.substr(0, first);
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const std::string_view group = line.substr(second + 1);
        if (group.empty() || group.front() != '/') continue;
        int version = 0;
        // A version 2 line reads "0::/path"; a version 1 line counts only when "cpu" is among its
        // controllers, and any other line is skipped.
        if (id == "0" && controllers.empty()) {
            version = 2;
        } else {
            const std::vector<std::string_view> names = fields(controllers, ',');
            if (std::find(names.begin(), names.end(), "cpu") != names.end()) version = 1;
        }
        if (version == 0) continue;
        // The mount is looked up again for each line; a hierarchy with no mount found adds no
        // folders.
        if (const std::optional<CgroupMount> mount = findMount(mountinfo, version))
            addFolders(*mount, group, version, folders);
    }
    return folders;
}

std::optional<double> cpuLimitFromCpuMax(std::string_view cpuMax) {
    const std::vector<std::string_view> parts = fields(trimmed(cpuMax), ' ');
    // "max 100000" means no quota; anything but two fields gives no limit too.
    if (parts.size() != 2 || parts[0] == "max") return std::nullopt;
    const std::optional<long long> quota = wholeNumber(parts[0]), period = wholeNumber(parts[1]);
    if (!quota || !period) return std::nullopt;
    return limitOf(*quota, *period);
}

std::optional<double> cpuLimitFromCfs(std::string_view quota, std::string_view period) {
    const std::optional<long long> q = wholeNumber(quota), p = wholeNumber(period);
    if (!q || !p) return std::nullopt;
    return limitOf(*q, *p);
}

std::optional<double> cgroupCpuLimit(const std::vector<CgroupCpuFolder>& folders, const ReadTextFile& read) {
    std::optional<double> tightest;
    for (const CgroupCpuFolder& folder : folders) {
        std::optional<double> limit;
        if (folder.version == 2) {
            if (const std::optional<std::string> text = read(folder.path + "/cpu.max"))
                limit = cpuLimitFromCpuMax(*text);
        } else {
            const std::optional<std::string> quota = read(folder.path + "/cpu.cfs_quota_us");
            const std::optional<std::string> period = read(folder.path + "/cpu.cfs_period_us");
            if (quota && period) limit = cpuLimitFromCfs(*quota, *period);
        }
        // The smallest limit wins, since any listed folder's quota caps the process; folders
        // without readable files or without a quota are passed over, and none at all gives no
        // limit.
        if (limit && (!tightest || *limit < *tightest)) tightest = limit;
    }
    return tightest;
}

unsigned processorsWithinLimit(unsigned affinity, std::optional<double> limit) {
    // hardware_concurrency may answer 0, so the count starts at least at 1.
    unsigned count = std::max(1u, affinity);
    if (limit && *limit > 0 && std::isfinite(*limit))
        count = std::min<unsigned>(count, unsigned(std::min(std::ceil(*limit), double(count))));
    return std::max(1u, count);
}

std::optional<unsigned> affinityProcessorCount() {
    // Machines with more CPUs than a cpu_set_t holds need a larger set.
    for (int cpus = CPU_SETSIZE; cpus <= (1 << 16); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(size_t(cpus));
        if (!set) return std::nullopt;
        const size_t size = CPU_ALLOC_SIZE(size_t(cpus));
        CPU_ZERO_S(size, set);
        const int status = sched_getaffinity(0, size, set);
        const int count = status == 0 ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        // An empty set gives nothing, so the caller falls back to hardware_concurrency.
        if (status == 0) return count > 0 ? std::optional<unsigned>(unsigned(count)) : std::nullopt;
        if (errno != EINVAL) return std::nullopt;
    }
    return std::nullopt;
}

unsigned usableProcessorCount() {
    static std::once_flag found;
    static std::vector<CgroupCpuFolder> folders;
    // When either file cannot be read the folder list stays empty, and no quota ever applies in
    // this process.
    std::call_once(found, [] {
        const std::optional<std::string> groups = readWholeFile("/proc/self/cgroup");
        const std::optional<std::string> mounts = readWholeFile("/proc/self/mountinfo");
        if (groups && mounts) folders = cgroupCpuFolders(*groups, *mounts);
    });
    // Every parallel pass asks, so the quota's files (a dozen system calls) are read again at most
    // once a second: a quota changes seldom, and a pass a second late on it loses nothing.
    static std::mutex mutex;
    static std::optional<double> limit;
    static std::optional<std::chrono::steady_clock::time_point> readAt;
    const auto now = std::chrono::steady_clock::now();
    std::optional<double> current;
    {
        const std::lock_guard lock(mutex);
        // On the first call readAt is empty, so the quotas are read at once.
        if (!readAt || now - *readAt >= std::chrono::seconds(1)) {
            limit = cgroupCpuLimit(folders, readWholeFile);
            readAt = now;
        }
        current = limit;
    }
    // The affinity is asked on every call, so a change to it shows at the next pass.
    const std::optional<unsigned> affinity = affinityProcessorCount();
    return processorsWithinLimit(affinity ? *affinity : std::thread::hardware_concurrency(), current);
}

} // namespace foundation
