#include "platform/graphics/ParallelRows.h"

#include "platform/foundation/Thread.h"
#include "platform/foundation/UsableProcessors.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

TEST(ParallelFor, ChunksCoverEveryItemOnceAndRespectTheMinimum) {
    struct Case {
        unsigned threads;
        int count, min_items;
    };
    for (const Case c : {Case{1, 10, 1}, Case{4, 10, 1}, Case{8, 3, 1}, Case{8, 100, 30}, Case{3, 1000, 1},
                         Case{8, 0, 1}, Case{8, 5, 0}}) {
        graphics::setParallelThreads(c.threads);
        std::vector<std::atomic<int>> hits(size_t(c.count));
        std::mutex m;
        std::vector<std::pair<int, int>> chunks;
        graphics::parallelFor(c.count, c.min_items, [&](int begin, int end) {
            for (int i = begin; i < end; ++i)
                ++hits[size_t(i)];
            std::lock_guard<std::mutex> lock(m);
            chunks.emplace_back(begin, end);
        });
        for (int i = 0; i < c.count; ++i)
            ASSERT_EQ(hits[size_t(i)], 1) << c.threads << " threads, item " << i;
        EXPECT_LE(chunks.size(), size_t(c.threads));
        if (chunks.size() > 1) {
            for (const auto& [begin, end] : chunks)
                EXPECT_GE(end - begin, c.min_items);
        }
    }
    graphics::setParallelThreads(0);
}

TEST(ParallelFor, CallingThreadTakesPartAndDefaultUsesTheProcessorsTheProcessMay) {
    graphics::setParallelThreads(0);
    EXPECT_EQ(graphics::parallelThreads(), foundation::usableProcessorCount());
    graphics::setParallelThreads(4);
    EXPECT_EQ(graphics::parallelThreads(), 4u);
    std::set<std::thread::id> ids;
    std::mutex m;
    graphics::parallelFor(4, 1, [&](int, int) {
        std::lock_guard<std::mutex> lock(m);
        ids.insert(std::this_thread::get_id());
    });
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_EQ(ids.count(std::this_thread::get_id()), 1u);
    graphics::setParallelThreads(0);
}

// Every chunk, on whichever thread, answers the cancel of the thread that called parallelFor; and
// every chunk runs even so, since callers may keep what the chunks made.
TEST(ParallelFor, ChunksSeeTheCallersCancelAndAllRun) {
    graphics::setParallelThreads(4);
    std::atomic<int> started{0}, sawCancel{0}, sawBefore{0}, afterCancel{0};
    std::atomic<bool> go{false};
    foundation::Thread worker([&] {
        graphics::parallelFor(4, 1, [&](int, int) {
            ++started;
            sawBefore += graphics::workCancelled();
            while (!go.load())
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            sawCancel += graphics::workCancelled();
        });
        graphics::parallelFor(4, 1, [&](int, int) { ++afterCancel; });
    });
    while (started.load() < 4)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    worker.cancel();
    go = true;
    worker.join();
    EXPECT_EQ(sawBefore.load(), 0);
    EXPECT_EQ(sawCancel.load(), 4);
    EXPECT_EQ(afterCancel.load(), 4);
    EXPECT_FALSE(graphics::workCancelled()); // the main thread is never cancelled
    graphics::setParallelThreads(0);
}

// Threads that ran a chunk of PoolThreads.ThreadsAreKeptBetweenCalls, each counted the first
// time it does.
std::atomic<int> g_chunkThreadsSeen{0};
struct ChunkThreadMark {
    ChunkThreadMark() { ++g_chunkThreadsSeen; }
};

TEST(ParallelFor, ThreadsAreKeptBetweenCalls) {
    graphics::setParallelThreads(4);
    constexpr int kCalls = 40;
    for (int call = 0; call < kCalls; ++call) {
        std::atomic<int> chunks{0};
        graphics::parallelFor(4, 1, [&](int, int) {
            thread_local ChunkThreadMark mark;
            ++chunks;
        });
        ASSERT_EQ(chunks.load(), 4);
    }
    // The caller and the same three others every time, not three new threads per call.
    EXPECT_LE(g_chunkThreadsSeen.load(), 4);
    graphics::setParallelThreads(0);
}

// Calls from inside chunks, several levels deep, and calls from several threads at once, each
// covering its items once: a caller never waits for a chunk no thread will run.
TEST(ParallelFor, NestedAndConcurrentCallsEachCoverTheirItems) {
    struct Case {
        unsigned threads;
        int callers, outer, inner;
    };
    for (const Case c : {Case{4, 1, 8, 50}, Case{3, 6, 5, 40}, Case{8, 4, 16, 16}, Case{2, 3, 2, 2}}) {
        SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.callers << " callers");
        graphics::setParallelThreads(c.threads);
        std::vector<std::atomic<int>> hits(size_t(c.callers) * size_t(c.outer) * size_t(c.inner) * 2);
        const auto visit = [&](int caller) {
            graphics::parallelFor(c.outer, 1, [&](int ob, int oe) {
                for (int o = ob; o < oe; ++o) {
                    graphics::parallelFor(c.inner, 1, [&](int ib, int ie) {
                        for (int i = ib; i < ie; ++i) {
                            const size_t at =
                                ((size_t(caller) * size_t(c.outer) + size_t(o)) * size_t(c.inner) +
                                 size_t(i)) *
                                2;
                            ++hits[at];
                            // A third level, of two items.
                            graphics::parallelFor(2, 1, [&](int b, int e) { hits[at + 1] += e - b; });
                        }
                    });
                }
            });
        };
        std::vector<std::thread> callers;
        for (int k = 1; k < c.callers; ++k)
            callers.emplace_back(visit, k);
        visit(0);
        for (auto& t : callers)
            t.join();
        for (size_t i = 0; i < hits.size(); i += 2) {
            ASSERT_EQ(hits[i].load(), 1) << "item " << i / 2;
            ASSERT_EQ(hits[i + 1].load(), 2) << "item " << i / 2;
        }
    }
    graphics::setParallelThreads(0);
}

// A chunk that throws on another thread than the caller's: the call rethrows once the others have
// ended, and the next call runs every chunk again.
TEST(ParallelFor, AChunkThatThrowsLeavesThePoolWhole) {
    graphics::setParallelThreads(4);
    const auto caller = std::this_thread::get_id();
    std::atomic<int> others{0};
    EXPECT_THROW(graphics::parallelFor(4, 1,
                                       [&](int begin, int) {
                                           if (begin == 3) {
                                               EXPECT_NE(std::this_thread::get_id(), caller);
                                               throw std::runtime_error("chunk failed");
                                           }
                                           ++others;
                                       }),
                 std::runtime_error);
    EXPECT_EQ(others.load(), 3);
    for (int round = 0; round < 3; ++round) {
        std::atomic<int> items{0};
        graphics::parallelFor(1000, 1, [&](int begin, int end) { items += end - begin; });
        EXPECT_EQ(items.load(), 1000);
    }
    graphics::setParallelThreads(0);
}

// A child forked after passes ran has only the forking thread: its passes must still run whole.
TEST(ParallelFor, RunsInAForkedChild) {
    graphics::setParallelThreads(4);
    graphics::parallelFor(4, 1, [](int, int) {});
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        alarm(20); // a child stuck waiting for threads it lost ends instead of hanging the test
        std::atomic<int> items{0};
        graphics::parallelFor(4, 1, [&](int begin, int end) { items += end - begin; });
        _exit(items.load() == 4 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "the child ended by signal "
                                   << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    graphics::setParallelThreads(0);
}

} // namespace
