// The image library's own pool follows the processors the process may use: confined to one
// processor, it runs one thread, not one per processor of the machine.
#include "platform/imageio/LibraryThreads.h"
#include "platform/foundation/UsableProcessors.h"
#include "support/ForkedChild.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sched.h>
#include <string>

// Everything runs in a forked child, so narrowing the CPU affinity cannot touch the test process
// or other tests. The child reports three integers back as text: the pool size before narrowing,
// the usable processor count, and the pool size after.
TEST(LibraryThreads, ThePoolFollowsTheProcessorsThisProcessMayUse) {
    const ForkedRun run = runInForkedChild([](int out) {
        cpu_set_t all;
        CPU_ZERO(&all);
        if (sched_getaffinity(0, sizeof all, &all) != 0) return writeToParent(out, "no affinity");
        imageio::limitLibraryThreads();
        std::string said = std::to_string(imageio::libraryThreads()) + " " +
                           std::to_string(foundation::usableProcessorCount());
        cpu_set_t one;
        CPU_ZERO(&one);
        // Keeps the lowest processor the process may already use, so the narrowed set is one the
        // call below can grant.
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &one);
                break;
            }
        if (sched_setaffinity(0, sizeof one, &one) != 0) return writeToParent(out, "no setaffinity");
        // Called again after narrowing, the limit must drop to one thread; this shows it reads the
        // affinity on each call rather than once.
        imageio::limitLibraryThreads();
        said += " " + std::to_string(imageio::libraryThreads());
        writeToParent(out, said);
    });
    // The child must exit normally, and all three numbers have to parse; otherwise its raw output
    // is shown.
    ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
    int before = 0, usable = 0, confined = 0;
    ASSERT_EQ(std::sscanf(run.output.c_str(), "%d %d %d", &before, &usable, &confined), 3) << run.output;
    EXPECT_EQ(before, usable);
    EXPECT_EQ(confined, 1);
}
