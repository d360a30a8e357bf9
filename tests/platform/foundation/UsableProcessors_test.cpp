#include "platform/foundation/UsableProcessors.h"

#include "support/ForkedChild.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sched.h>
#include <string>
#include <vector>

namespace {

using foundation::CgroupCpuFolder;

std::string describeLimit(std::optional<double> limit) {
    return limit ? std::to_string(*limit) : "none";
}

} // namespace

TEST(UsableProcessors, CpuMaxOfVersionTwoGivesTheCpusItsQuotaGrants) {
    const std::vector<std::pair<std::string, std::optional<double>>> cases = {
        {"max 100000\n", std::nullopt},
        {"150000 100000\n", 1.5},
        {"50000 100000", 0.5},
        {"400000 100000\n", 4.0},
        {"  250000 50000  \n", 5.0},
        {"-1 100000\n", std::nullopt},
        {"0 100000\n", std::nullopt},
        {"150000 0\n", std::nullopt},
        {"150000\n", std::nullopt},
        {"150000 100000 7\n", std::nullopt},
        {"lots 100000\n", std::nullopt},
        {"150000 100000us\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(describeLimit(foundation::cpuLimitFromCpuMax(text)), describeLimit(expected)) << text;
}

TEST(UsableProcessors, CfsFilesOfVersionOneGiveTheCpusTheirQuotaGrants) {
    struct Case {
        std::string quota, period;
        std::optional<double> expected;
    };
    for (const Case& c : {Case{"-1\n", "100000\n", std::nullopt}, Case{"300000\n", "100000\n", 3.0},
                          Case{"50000", "100000", 0.5}, Case{"25000\n", "10000\n", 2.5},
                          Case{"0\n", "100000\n", std::nullopt}, Case{"50000\n", "0\n", std::nullopt},
                          Case{"x\n", "100000\n", std::nullopt}, Case{"50000\n", "", std::nullopt}})
        EXPECT_EQ(describeLimit(foundation::cpuLimitFromCfs(c.quota, c.period)), describeLimit(c.expected))
            << c.quota << " / " << c.period;
}

TEST(UsableProcessors, FoldersAreTheProcessGroupAndItsParentsUnderTheMount) {
    const std::string unifiedMount = "24 30 0:22 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:9 - "
                                     "cgroup2 cgroup2 rw,nsdelegate\n";
    const std::string cpuMount =
        "32 31 0:29 / /sys/fs/cgroup/cpu,cpuacct rw,relatime shared:12 - cgroup cgroup rw,cpu,cpuacct\n";
    struct Case {
        const char* name;
        std::string groups, mounts;
        std::vector<CgroupCpuFolder> expected;
    };
    const std::vector<Case> cases = {
        {"version 2, a service's group",
         "0::/user.slice/user-1000.slice/app.scope\n",
         "22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n" + unifiedMount,
         {{"/sys/fs/cgroup/user.slice/user-1000.slice/app.scope", 2},
          {"/sys/fs/cgroup/user.slice/user-1000.slice", 2},
          {"/sys/fs/cgroup/user.slice", 2},
          {"/sys/fs/cgroup", 2}}},
        {"version 2 inside a container's own namespace", "0::/\n", unifiedMount, {{"/sys/fs/cgroup", 2}}},
        {"version 1, the container's group mounted as the root",
         "5:memory:/docker/4f1c\n4:cpu,cpuacct:/docker/4f1c\n3:cpuset:/docker/4f1c\n",
         "40 31 0:31 /docker/4f1c /sys/fs/cgroup/cpuset ro - cgroup cgroup rw,cpuset\n"
         "41 31 0:29 /docker/4f1c /sys/fs/cgroup/cpu,cpuacct ro - cgroup cgroup rw,cpu,cpuacct\n",
         {{"/sys/fs/cgroup/cpu,cpuacct", 1}}},
        {"version 1 beside an empty version 2 hierarchy",
         "9:name=systemd:/\n3:cpuset:/\n1:cpu:/build/job7\n0::/\n",
         "32 31 0:29 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n"
         "34 31 0:31 / /sys/fs/cgroup/cpuset rw,relatime - cgroup cgroup rw,cpuset\n"
         "41 31 0:38 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n",
         {{"/sys/fs/cgroup/cpu/build/job7", 1},
          {"/sys/fs/cgroup/cpu/build", 1},
          {"/sys/fs/cgroup/cpu", 1},
          {"/sys/fs/cgroup/unified", 2}}},
        {"a mount point with a space, a mount with optional fields",
         "0::/jobs/a\n",
         "50 22 0:40 / /mnt/my\\040groups rw shared:3 master:1 - cgroup2 none rw\n",
         {{"/mnt/my groups/jobs/a", 2}, {"/mnt/my groups/jobs", 2}, {"/mnt/my groups", 2}}},
        {"a group outside the mounted root",
         "0::/other/job\n",
         "60 22 0:40 /mine /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
         {}},
        {"a group above the namespace's root", "0::/../../job\n", unifiedMount, {}},
        {"no CPU controller mounted, only cpuset",
         "3:cpuset:/a\n",
         "34 31 0:31 / /sys/fs/cgroup/cpuset rw - cgroup cgroup rw,cpuset\n",
         {}},
        {"nothing mounted", "0::/a\n", "22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n", {}},
        {"no groups", "", unifiedMount + cpuMount, {}},
        {"lines that are not groups", "garbage\n7\n0:\n", unifiedMount, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(foundation::cgroupCpuFolders(c.groups, c.mounts), c.expected) << c.name;
}

TEST(UsableProcessors, TheTightestQuotaOverTheFoldersBinds) {
    const std::map<std::string, std::string> files = {
        {"/g/a/b/cpu.max", "max 100000\n"},        {"/g/a/cpu.max", "250000 100000\n"},
        {"/g/cpu.max", "600000 100000\n"},         {"/v1/job/cpu.cfs_quota_us", "150000\n"},
        {"/v1/job/cpu.cfs_period_us", "100000\n"}, {"/v1/cpu.cfs_quota_us", "-1\n"},
        {"/v1/cpu.cfs_period_us", "100000\n"},     {"/half/cpu.cfs_quota_us", "50000\n"},
    };
    const foundation::ReadTextFile read = [&files](const std::string& path) -> std::optional<std::string> {
        const auto found = files.find(path);
        if (found == files.end()) return std::nullopt;
        return found->second;
    };
    struct Case {
        const char* name;
        std::vector<CgroupCpuFolder> folders;
        std::optional<double> expected;
    };
    const std::vector<Case> cases = {
        {"a parent's quota binds a group without one", {{"/g/a/b", 2}, {"/g/a", 2}, {"/g", 2}}, 2.5},
        {"no quota anywhere", {{"/g/a/b", 2}}, std::nullopt},
        {"version 1's pair", {{"/v1/job", 1}, {"/v1", 1}}, 1.5},
        {"a quota without its period is none", {{"/half", 1}}, std::nullopt},
        {"folders that cannot be read", {{"/gone", 2}, {"/gone", 1}}, std::nullopt},
        {"the tighter of both versions", {{"/g", 2}, {"/v1/job", 1}}, 1.5},
        {"no folders", {}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describeLimit(foundation::cgroupCpuLimit(c.folders, read)), describeLimit(c.expected))
            << c.name;
}

TEST(UsableProcessors, AQuotaCapsTheAffinityAndAFractionKeepsAThread) {
    struct Case {
        unsigned affinity;
        std::optional<double> limit;
        unsigned expected;
    };
    for (const Case& c :
         {Case{8, std::nullopt, 8}, Case{8, 1.5, 2}, Case{8, 0.5, 1}, Case{8, 3.0, 3}, Case{3, 8.0, 3},
          Case{3, 2.01, 3}, Case{0, std::nullopt, 1}, Case{4, 0.0, 4}, Case{4, 1e12, 4}})
        EXPECT_EQ(foundation::processorsWithinLimit(c.affinity, c.limit), c.expected)
            << c.affinity << " CPUs, limit " << describeLimit(c.limit);
}

TEST(UsableProcessors, FollowTheAffinityMaskOfTheProcess) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
    ASSERT_FALSE(cpus.empty());
    ASSERT_EQ(foundation::affinityProcessorCount(), unsigned(cpus.size()));

    // The child confines itself, as `taskset` would, and says what it then counts.
    const ForkedRun run = runInForkedChild([&](int out) {
        const unsigned unconfined = foundation::usableProcessorCount();
        std::string said = std::to_string(unconfined);
        for (size_t keep : {size_t(1), size_t(2)}) {
            if (keep > cpus.size()) break;
            cpu_set_t set;
            CPU_ZERO(&set);
            for (size_t i = 0; i < keep; ++i)
                CPU_SET(cpus[i], &set);
            if (sched_setaffinity(0, sizeof set, &set) != 0) {
                writeToParent(out, "sched_setaffinity failed");
                return;
            }
            said += " " + std::to_string(*foundation::affinityProcessorCount()) + "/" +
                    std::to_string(foundation::usableProcessorCount());
        }
        writeToParent(out, said);
    });
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
    const unsigned unconfined = unsigned(std::stoul(run.output));
    EXPECT_GE(unconfined, 1u);
    EXPECT_LE(unconfined, unsigned(cpus.size()));
    // One CPU allowed: one, whatever the quota. Two: two, unless a quota allowed only one.
    std::string expected = std::to_string(unconfined) + " 1/1";
    if (cpus.size() >= 2) expected += " 2/" + std::to_string(std::min(2u, unconfined));
    EXPECT_EQ(run.output, expected);
}
