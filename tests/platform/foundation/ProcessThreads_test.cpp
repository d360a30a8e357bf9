#include "platform/foundation/ProcessThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

// A thread told to end, as a library's pool lets one go: woken from its wait, it runs on a while
// before it has ended. The wait returns only once it has gone, and returns at once while every
// other thread sleeps.
TEST(ProcessThreads, TheWaitLastsUntilAThreadToldToEndHasEnded) {
    // The thread is let go, not joined, so it shares only what it holds a part of: never this
    // test's frame, which may be gone before it is.
    struct Word {
        std::mutex mutex;
        std::condition_variable woken;
        bool end = false;
        std::atomic<pid_t> id{0};
    };
    const auto word = std::make_shared<Word>();
    std::thread leaving([word] {
        word->id = ::gettid();
        {
            std::unique_lock lock(word->mutex);
            word->woken.wait(lock, [&] { return word->end; });
        }
        const auto until = std::chrono::steady_clock::now() + 150ms;
        while (std::chrono::steady_clock::now() < until) {
        }
    });
    while (word->id == 0)
        std::this_thread::yield();
    const std::string leavingId = std::to_string(word->id);
    ASSERT_TRUE(foundation::processThreadIds().count(leavingId));
    EXPECT_TRUE(foundation::waitUntilOtherThreadsSleep(10s)); // it waits for the word
    {
        std::lock_guard lock(word->mutex);
        word->end = true;
    }
    word->woken.notify_all();
    leaving.detach();
    ASSERT_TRUE(foundation::waitUntilOtherThreadsSleep(10s));
    EXPECT_FALSE(foundation::processThreadIds().count(leavingId));
}

TEST(ProcessThreads, AThreadThatKeepsRunningIsWaitedForNoLongerThanTheLimit) {
    std::atomic<bool> stop{false};
    std::thread spinning([&] {
        while (!stop) {
        }
    });
    EXPECT_FALSE(foundation::waitUntilOtherThreadsSleep(100ms));
    stop = true;
    spinning.join();
    EXPECT_TRUE(foundation::processThreadIds().count(std::to_string(::gettid())));
}
