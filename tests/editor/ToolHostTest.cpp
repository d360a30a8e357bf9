// The tool switch without a window: the order of leaving and entering, the numbers refused, and
// the undo step each switch makes (none out of the painter).
#include "editor/tools/ToolHost.h"

#include "editor/tools/EditorTool.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UndoManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct SwitchLog {
    foundation::UndoManager undo;
    ToolHost host{&undo};
    std::vector<std::string> calls;

    SwitchLog() {
        host.leave = [this](int32_t old, int32_t next) {
            calls.push_back("leave " + std::to_string(old) + ">" + std::to_string(next) + " at " +
                            std::to_string(host.current()));
        };
        host.enter = [this](int32_t tool, int32_t old) {
            calls.push_back("enter " + std::to_string(tool) + "<" + std::to_string(old) + " at " +
                            std::to_string(host.current()));
        };
    }
    // Each switch in a pass of its own, as each click is.
    void switches(const std::vector<int32_t>& tools) {
        for (int32_t tool : tools) {
            host.switchTo(tool);
            endPass();
        }
    }
    static void endPass() { foundation::RunLoop::runOnce(); }
};

// A tool object that writes what the host asks of it into the log.
class LoggedTool final : public EditorTool {
  public:
    LoggedTool(SwitchLog& log, std::string name) : _log(log), _name(std::move(name)) {}
    void enter(int32_t old) override {
        _log.calls.push_back(_name + " enter <" + std::to_string(old) + " at " +
                             std::to_string(_log.host.current()));
    }
    void leave(int32_t next) override {
        _log.calls.push_back(_name + " leave >" + std::to_string(next) + " at " +
                             std::to_string(_log.host.current()));
    }

  private:
    SwitchLog& _log;
    std::string _name;
};

TEST(ToolHost, LeavesTheOldToolThenEntersTheNext) {
    SwitchLog log;
    log.host.switchTo(ToolHost::kAdjust);
    EXPECT_EQ(log.host.current(), ToolHost::kAdjust);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"leave 0>6 at 0", "enter 6<0 at 6"}));
}

TEST(ToolHost, NextNamesTheToolBeingEnteredWhileTheOldOneIsLeft) {
    SwitchLog log;
    int32_t seen = -1;
    log.host.leave = [&](int32_t, int32_t) { seen = log.host.next(); };
    log.host.switchTo(ToolHost::kCrop);
    EXPECT_EQ(seen, ToolHost::kCrop);
}

// A number with a tool object is left and entered through it, the others through the callbacks.
TEST(ToolHost, AToolObjectIsLeftAndEnteredInsteadOfTheCallbacks) {
    SwitchLog log;
    log.host.add(ToolHost::kRotate, std::make_unique<LoggedTool>(log, "rotate"));
    log.switches({ToolHost::kRotate, ToolHost::kCrop});
    EXPECT_EQ(log.calls, (std::vector<std::string>{"leave 0>1 at 0", "rotate enter <0 at 1",
                                                   "rotate leave >2 at 1", "enter 2<1 at 2"}));
}

TEST(ToolHost, TheCurrentToolIsTheObjectOfTheCurrentNumber) {
    SwitchLog log;
    auto owned = std::make_unique<LoggedTool>(log, "crop");
    EditorTool* crop = owned.get();
    log.host.add(ToolHost::kCrop, std::move(owned));
    // A number that names no tool takes no object.
    log.host.add(3, std::make_unique<LoggedTool>(log, "three"));
    EXPECT_EQ(log.host.tool(3), nullptr);
    EXPECT_EQ(log.host.currentTool(), nullptr);
    log.host.switchTo(ToolHost::kCrop);
    EXPECT_EQ(log.host.currentTool(), crop);
    log.host.switchTo(ToolHost::kAdjust);
    EXPECT_EQ(log.host.currentTool(), nullptr);
}

TEST(ToolHost, TheSameToolAndNumbersThatNameNoToolChangeNothing) {
    for (int32_t tool : {0, 3, -1, 7, 100}) {
        SCOPED_TRACE(tool);
        SwitchLog log;
        log.host.switchTo(tool);
        SwitchLog::endPass();
        EXPECT_EQ(log.host.current(), ToolHost::kBrowser);
        EXPECT_TRUE(log.calls.empty());
        EXPECT_FALSE(log.undo.canUndo());
    }
}

TEST(ToolHost, AssumedToolIsLeftByTheFirstSwitch) {
    SwitchLog log;
    log.host.assume(ToolHost::kAdjust);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_FALSE(log.undo.canUndo());
    log.host.switchTo(ToolHost::kBrowser);
    EXPECT_EQ(log.calls.front(), "leave 6>0 at 6");
}

// Each row: the switches made, then the tools undo walks back through, one step each, and the
// number of steps: every switch is one, except those out of the painter.
TEST(ToolHost, UndoWalksBackThroughTheToolsUsed) {
    struct Case {
        std::vector<int32_t> switches;
        std::vector<int32_t> undone; // the current tool after each undo
    };
    const std::vector<Case> cases = {
        {{ToolHost::kAdjust, ToolHost::kCrop}, {ToolHost::kAdjust, ToolHost::kBrowser}},
        {{ToolHost::kRotate, ToolHost::kBrowser, ToolHost::kCrop},
         {ToolHost::kBrowser, ToolHost::kRotate, ToolHost::kBrowser}},
        // 4 → 5 → 4: the way back from 4 into 5 is the painter's own; its leave registers none, so
        // the first undo finds the tool it names already current.
        {{ToolHost::kParameters, ToolHost::kPainter, ToolHost::kParameters},
         {ToolHost::kParameters, ToolHost::kBrowser}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.switches));
        SwitchLog log;
        log.switches(c.switches);
        std::vector<int32_t> undone;
        while (log.undo.canUndo()) {
            log.undo.undo();
            SwitchLog::endPass();
            undone.push_back(log.host.current());
        }
        EXPECT_EQ(undone, c.undone);
        // Redo walks forward again to where the switches ended.
        while (log.undo.canRedo()) {
            log.undo.redo();
            SwitchLog::endPass();
        }
        EXPECT_EQ(log.host.current(), c.switches.back());
    }
}

TEST(ToolHost, UndoAndRedoReplayThroughTheEditorsSwitch) {
    SwitchLog log;
    std::vector<int32_t> replayed;
    log.host.replaySwitch = [&](int32_t tool) {
        replayed.push_back(tool);
        log.host.switchTo(tool);
    };
    log.switches({ToolHost::kRotate});
    log.undo.undo();
    SwitchLog::endPass();
    log.undo.redo();
    SwitchLog::endPass();
    EXPECT_EQ(replayed, (std::vector<int32_t>{ToolHost::kBrowser, ToolHost::kRotate}));
    EXPECT_EQ(log.host.current(), ToolHost::kRotate);
}

// The undo buttons are refreshed once the way back is there, before the old tool is left.
TEST(ToolHost, TheUndoStateIsToldAfterTheWayBackIsRegistered) {
    SwitchLog log;
    std::vector<bool> canUndo;
    log.host.undoStateChanged = [&] { canUndo.push_back(log.undo.canUndo()); };
    log.switches({ToolHost::kParameters, ToolHost::kPainter, ToolHost::kParameters});
    // Out of the painter nothing is registered and nothing told.
    EXPECT_EQ(canUndo, (std::vector<bool>{true, true}));
    EXPECT_EQ(log.calls.front(), "leave 0>4 at 0");
}

TEST(ToolHost, GoingRemovesItsReturns) {
    foundation::UndoManager undo;
    {
        ToolHost host(&undo);
        host.switchTo(ToolHost::kCrop);
        undo.registerUndo(&undo, [] {});
        foundation::RunLoop::runOnce();
    }
    ASSERT_TRUE(undo.canUndo());
    undo.undo(); // would call into the host that is gone
    EXPECT_FALSE(undo.canUndo());
}

} // namespace
