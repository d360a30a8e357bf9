// Launches of the editor at the same instant: one becomes the running program, every other hands
// its photo to it. Each launch is a channel on a thread of its own, all let go together.
#include "app/InstanceChannel.h"

#include "support/TemporaryDirectory.h"
#include "support/UiApplication.h"

#include <QEventLoop>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <latch>
#include <thread>
#include <vector>

namespace {

struct RacingLaunch {
    InstanceChannel::Start start = InstanceChannel::Start::Alone;
    QStringList received; // what it took from the others while it was the first
    QEventLoop* loop = nullptr;
};

// Starts `count` channels on `name` at once. A launch that comes first serves the others from its
// thread's loop until every launch has its answer.
std::vector<RacingLaunch> raceLaunches(const QString& name, int count) {
    std::vector<RacingLaunch> launches(static_cast<size_t>(count));
    std::latch ready(count), answered(count);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back([&, i] {
            RacingLaunch& launch = launches[size_t(i)];
            InstanceChannel channel(name);
            QEventLoop loop;
            launch.loop = &loop;
            QObject::connect(&channel, &InstanceChannel::filesReceived,
                             [&launch](const QStringList& files) { launch.received += files; });
            ready.arrive_and_wait();
            launch.start = channel.start({QStringLiteral("/photos/launch%1.jpg").arg(i)}, 20000);
            answered.count_down();
            if (launch.start == InstanceChannel::Start::First) loop.exec();
        });
    answered.wait();
    // Every other launch has its answer, so the first has taken every photo it will take.
    for (RacingLaunch& launch : launches)
        if (launch.start == InstanceChannel::Start::First)
            QMetaObject::invokeMethod(launch.loop, &QEventLoop::quit, Qt::QueuedConnection);
    for (std::thread& thread : threads)
        thread.join();
    return launches;
}

const char* startName(InstanceChannel::Start start) {
    switch (start) {
    case InstanceChannel::Start::First:
        return "first";
    case InstanceChannel::Start::HandedOver:
        return "handed over";
    case InstanceChannel::Start::Alone:
        return "alone";
    }
    return "?";
}

} // namespace

TEST(InstanceChannelRace, LaunchesAtTheSameInstantMakeOneFirstAndHandItTheirPhotos) {
    uiApplication();
    constexpr int kRounds = 40, kLaunches = 3;
    for (int round = 0; round < kRounds; ++round) {
        TemporaryDirectory dir;
        const std::vector<RacingLaunch> launches =
            raceLaunches(QString::fromStdString(dir.file("channel.socket")), kLaunches);
        const auto first = std::find_if(launches.begin(), launches.end(), [](const RacingLaunch& launch) {
            return launch.start == InstanceChannel::Start::First;
        });
        ASSERT_EQ(std::count_if(launches.begin(), launches.end(),
                                [](const RacingLaunch& launch) {
                                    return launch.start == InstanceChannel::Start::First;
                                }),
                  1)
            << "round " << round;
        QStringList handed;
        for (int i = 0; i < kLaunches; ++i)
            if (launches[size_t(i)].start != InstanceChannel::Start::First) {
                EXPECT_STREQ(startName(launches[size_t(i)].start), "handed over") << "round " << round;
                handed << QStringLiteral("/photos/launch%1.jpg").arg(i);
            }
        QStringList received = first->received;
        received.sort();
        EXPECT_EQ(received.join(", ").toStdString(), handed.join(", ").toStdString()) << "round " << round;
    }
}

TEST(InstanceChannelRace, AChannelThatCannotBeClaimedSaysWhichFileAndWhy) {
    uiApplication();
    TemporaryDirectory dir;
    const QString name = QString::fromStdString(dir.file("channel.socket"));
    // A link where the lock file goes, as another user could leave in a shared folder.
    std::filesystem::create_symlink(dir.file("elsewhere"), dir.file("channel.socket.lock"));
    InstanceChannel channel(name);
    EXPECT_STREQ(startName(channel.start({QStringLiteral("/photos/a.jpg")}, 20000)), "alone");
    EXPECT_TRUE(channel.problem().contains(name + QStringLiteral(".lock")))
        << channel.problem().toStdString();
    EXPECT_FALSE(std::filesystem::exists(dir.file("elsewhere"))) << "nothing is made through the link";
    EXPECT_FALSE(std::filesystem::exists(name.toStdString())) << "nobody listens";
}
