// The window's full-screen switch as the steps its delegate hears, on a plain window without the
// editor: one "will" step before each switch and one "did" step after it, whether the program asked
// for the switch or the desktop made it.
#include "editor/WindowState.h"

#include "platform/foundation/UserDefaults.h"
#include "support/EventLoop.h"
#include "support/UiApplication.h"

#include <QMainWindow>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Keeps the full-screen steps in the order heard; the other steps are not this test's.
struct FullScreenSteps : WindowStateDelegate {
    std::vector<std::string> heard;
    QObject deferredTarget;

    void windowWillStartLiveResize() override {}
    void windowDidResize() override {}
    void windowDidEndLiveResize() override {}
    void windowWillEnterFullScreen() override { heard.push_back("will enter"); }
    void windowDidEnterFullScreen() override { heard.push_back("did enter"); }
    void windowWillExitFullScreen() override { heard.push_back("will exit"); }
    void windowDidExitFullScreen() override { heard.push_back("did exit"); }
    void windowDidMiniaturize() override {}
    void windowDidDeminiaturize() override {}
    void windowDidBecomeKey() override {}
    void windowDidBecomeMain() override {}
    void applicationDidUnhide() override {}
    void escapeDetectorClick() override {}
    const QObject* deferredCallTarget() const override { return &deferredTarget; }
};

// The window remembers its frame as it moves; the frame remembered before comes back at the end.
struct SavedFrameKept {
    std::optional<foundation::Value> before =
        foundation::UserDefaults::standardUserDefaults().objectForKey(WindowState::kSavedFrameName);
    ~SavedFrameKept() {
        auto& defaults = foundation::UserDefaults::standardUserDefaults();
        if (before)
            defaults.setObject(*before, WindowState::kSavedFrameName);
        else
            defaults.removeObjectForKey(WindowState::kSavedFrameName);
    }
};

// The window's events reach the state as the editor's event filter hands them on.
struct HandOnEvents : QObject {
    explicit HandOnEvents(WindowState& state) : state(state) {}
    bool eventFilter(QObject*, QEvent* event) override {
        state.handleEvent(event);
        return false;
    }
    WindowState& state;
};

TEST(WindowStateFullScreen, EachSwitchHasOneWillStepThenOneDidStep) {
    uiApplication();
    SavedFrameKept kept;
    struct Case {
        const char* name;
        bool askedByTheProgram;
    };
    for (const Case& c : {Case{"asked by the program", true}, Case{"made by the desktop", false}}) {
        SCOPED_TRACE(c.name);
        QMainWindow window;
        FullScreenSteps steps;
        WindowState state(window, steps);
        state.install();
        HandOnEvents handOn(state);
        window.installEventFilter(&handOn);
        window.setGeometry(100, 100, 900, 600);
        window.show();

        const auto switchTo = [&](bool on) {
            if (c.askedByTheProgram)
                state.setWindowFullScreen(on);
            else if (on)
                window.showFullScreen();
            else
                window.showNormal();
        };
        switchTo(true);
        EXPECT_TRUE(state.isWindowFullScreen());
        EXPECT_EQ(steps.heard, std::vector<std::string>({"will enter"}));
        EXPECT_TRUE(runEventLoopUntil([&] { return steps.heard.size() == 2; }, 2.0));
        switchTo(false);
        EXPECT_FALSE(state.isWindowFullScreen());
        EXPECT_TRUE(runEventLoopUntil([&] { return steps.heard.size() == 4; }, 2.0));
        EXPECT_EQ(steps.heard,
                  std::vector<std::string>({"will enter", "did enter", "will exit", "did exit"}));
        window.removeEventFilter(&handOn);
        state.tearDown();
    }
}

} // namespace
