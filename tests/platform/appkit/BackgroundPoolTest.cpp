// The background pool's work ends as the application goes, as that of Qt's own pool does: work
// still running could otherwise post to an application already gone.
#include "platform/appkit/BackgroundPool.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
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
