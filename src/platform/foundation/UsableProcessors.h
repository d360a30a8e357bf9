#pragma once

// How many processors this process may keep busy: the CPUs its affinity mask allows, fewer when
// its control group's CPU quota grants less time than that (a container's limit, `taskset`,
// systemd's CPUQuota=). Worker counts and thread pools follow it: the machine's own count would
// run more threads than the process gets time for. The parts are plain functions over the files'
// text, so they can be checked on text made anywhere.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// At least 1. The affinity is asked afresh on every call, the quota read again at most once a
// second from the control groups the process was in when first asked.
unsigned usableProcessorCount();

// The CPUs of the calling thread's affinity mask, or nothing when the system does not say.
std::optional<unsigned> affinityProcessorCount();

// A control group folder that may hold a CPU quota: `cpu.max` (version 2) or `cpu.cfs_quota_us`
// with `cpu.cfs_period_us` (version 1).
struct CgroupCpuFolder {
    std::string path;
    int version = 2;
    bool operator==(const CgroupCpuFolder&) const = default;
};

// The folders whose quotas bind the process, its own group first, then each parent up to the
// mounted root, from the text of /proc/self/cgroup and /proc/self/mountinfo. Empty when no CPU
// controller is mounted or the group lies outside every mount.
std::vector<CgroupCpuFolder> cgroupCpuFolders(std::string_view procSelfCgroup, std::string_view mountinfo);

// CPUs' worth of time a quota grants (1.5 for "150000 100000"); nothing for "max", for a
// negative quota ("-1" in version 1) and for text that is not a quota.
std::optional<double> cpuLimitFromCpuMax(std::string_view cpuMax);
std::optional<double> cpuLimitFromCfs(std::string_view quota, std::string_view period);

// The tightest quota over the folders, their files read through `read` (nothing for a file that
// cannot be read).
using ReadTextFile = std::function<std::optional<std::string>(const std::string& path)>;
std::optional<double> cgroupCpuLimit(const std::vector<CgroupCpuFolder>& folders, const ReadTextFile& read);

// The affinity's count within a quota: a fraction of a CPU still needs a thread of its own, so
// 1.5 CPUs of time keep two busy. At least 1.
unsigned processorsWithinLimit(unsigned affinity, std::optional<double> limit);

} // namespace foundation
