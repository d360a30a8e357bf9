#include "platform/foundation/ProcessThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

// A thread told to end, as a library's pool lets one go: woken from its wait, it runs on a while
// before it has ended. The wait returns only once it has gone, and returns at once while every
// other thread sleeps.
TEST(ProcessThreads, TheWaitLastsUntilAThreadToldToEndHasEnded) {
    std::mutex mutex;
    std::condition_variable woken;
    bool end = false;
    std::atomic<pid_t> id{0};
    std::thread leaving([&] {
        id = ::gettid();
        {
            std::unique_lock lock(mutex);
            woken.wait(lock, [&] { return end; });
        }
        const auto until = std::chrono::steady_clock::now() + 150ms;
        while (std::chrono::steady_clock::now() < until) {
        }
    });
    while (id == 0)
        std::this_thread::yield();
    const std::string leavingId = std::to_string(id);
    ASSERT_TRUE(foundation::processThreadIds().count(leavingId));
    EXPECT_TRUE(foundation::waitUntilOtherThreadsSleep(10s)); // it waits for the word
    {
        std::lock_guard lock(mutex);
        end = true;
    }
    woken.notify_all();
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
