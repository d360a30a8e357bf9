// The background pool's work ends as the application goes, as that of Qt's own pool does: work
// still running could otherwise post to an application already gone.
#include "platform/appkit/BackgroundPool.h"
#include "platform/foundation/MainQueue.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

TEST(BackgroundPool, ItsWorkEndsBeforeTheApplicationGoes) {
    // ctest runs each suite in a process of its own; the whole program may have made its
    // application already, and a process has one.
    if (QCoreApplication::instance()) GTEST_SKIP() << "an application exists already";
    std::atomic<bool> started{false}, ended{false};
    {
        int argc = 1;
        char name[] = "test_appkit";
        char* argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        appkit::backgroundPool().start([&] {
            started = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ended = true;
        });
        while (!started)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(ended) << "the work outlived the application";
}

// A process that ends without destroying its application (std::exit, or an application kept to
// the end) still has pool work running while its statics go: the main queue that work posts to
// must outlive it. The queue is first used after the pool here, so a queue destroyed at exit goes
// before the pool waits for its work.
TEST(BackgroundPoolDeathTest, WorkStillRunningAtExitPostsToTheMainQueue) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atomic<bool> started{false};
            appkit::backgroundPool().start([&] {
                started = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                foundation::MainQueue::async([] {});
            });
            while (!started)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            foundation::MainQueue::async([] {});
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
