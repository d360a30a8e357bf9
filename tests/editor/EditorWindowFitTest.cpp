// The editor's window and the panels along its edges open inside the screen's available area,
// also on screens smaller than the window's wished 1440x900.
#include "editor/WindowFit.h"

#include "editor/CropToolbarView.h"
#include "editor/RotationPanelView.h"
#include "support/ChildOnScreens.h"
#include "support/EditorWindow.h"
#include "support/EventLoop.h"

#include <QScreen>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Only the child process started by runOnScreens has this variable set, so the small-screen test
// skips in an ordinary run and checks the editor only on the fake screen given to that child.
constexpr const char* kSmallScreenChildVariable = "OPALENE_SMALL_SCREEN_CHILD";
// Wins over the available area: in the last case the 800x560 area is smaller than 900x600, so the
// window sits at the area's top-left corner at the minimum size and still sticks out of the area.
const QSize kMinimum(900, 600);

TEST(WindowFit, KeepsTheWindowInsideTheAvailableArea) {
    // The area starts 27 points down, so its height is 768 - 27 = 741.
    const QRect laptop(0, 27, 1366, 741); // a 1366x768 screen under a top panel
    struct Case {
        const char* name;
        QRect frame;
        QRect available;
        QRect expected;
    } cases[] = {
        {"fits as it is", QRect(100, 60, 1000, 700), laptop, QRect(100, 60, 1000, 700)},
        {"too large: shrunk to the area", QRect(0, 0, 1440, 900), laptop, QRect(0, 27, 1366, 741)},
        {"off the right and the bottom: moved back", QRect(900, 100, 1000, 700), laptop,
         QRect(366, 68, 1000, 700)},
        {"above the panel: moved below", QRect(10, 0, 1000, 700), laptop, QRect(10, 27, 1000, 700)},
        {"on a screen to the left", QRect(-1500, 50, 1000, 700), QRect(-1920, 0, 1920, 1080),
         QRect(-1500, 50, 1000, 700)},
        {"area under the minimum: its top-left corner", QRect(300, 300, 1000, 700), QRect(0, 0, 800, 560),
         QRect(0, 0, 900, 600)},
    };
    // Worked case "off the right and the bottom": 900 + 1000 = 1900 passes 1366, so x becomes 1366
    // - 1000 = 366; 100 + 700 = 800 passes 27 + 741 = 768, so y becomes 768 - 700 = 68.
    for (const Case& c : cases)
        EXPECT_EQ(WindowFit::fitted(c.frame, c.available, kMinimum), c.expected) << c.name;
}

TEST(WindowFit, CentresTheFirstWindow) {
    // The wished size fits, so it is centred: (1920 - 1440) / 2 = 240 and (1200 - 900) / 2 = 150.
    // In the second check 1440x900 is larger than 1280x688, so the result is the whole available
    // area.
    EXPECT_EQ(WindowFit::centred(QSize(1440, 900), QRect(0, 0, 1920, 1200), kMinimum),
              QRect(240, 150, 1440, 900));
    // 1920x1080 scaled by 1.5, under a 32-point panel.
    EXPECT_EQ(WindowFit::centred(QSize(1440, 900), QRect(0, 32, 1280, 688), kMinimum),
              QRect(0, 32, 1280, 688));
}

// Maps the widget's own origin to screen coordinates, so a panel nested inside the window can be
// compared with availableGeometry, which is given in global coordinates.
QRect globalFrame(const QWidget* widget) {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// Runs in the child only, whose one screen is smaller than the window's wish.
TEST(EditorOnASmallScreen, TheWindowAndItsCropAndRotatePanelsOpenInsideIt) {
    if (!std::getenv(kSmallScreenChildVariable)) GTEST_SKIP() << "run by EditorWindowFit in a child process";
    EditorWindow window{QSize()};
    RivorezIduvivViewController& editor = window.editor;
    const QRect available = editor.window()->screen()->availableGeometry();
    // Without this guard a screen large enough for the 1440-wide wish would pass the containment
    // checks without testing any fitting.
    ASSERT_LT(available.width(), 1440);
    // The x and width are printed because they show which side ran off the screen.
    EXPECT_TRUE(available.contains(editor.window()->geometry()))
        << editor.window()->geometry().x() << "," << editor.window()->geometry().width();
    window.openPhoto(gradientPhoto(1200, 800));
    editor.setTool(RivorezIduvivViewController::kCrop);
    // The toolbar is checked for null before isVisible, because it may not exist yet right after
    // setTool.
    ASSERT_TRUE(
        runEventLoopUntil([&] { return editor.cropToolbar() && editor.cropToolbar()->isVisible(); }, 5.0));
    // The panels slide in from the window's edge.
    EXPECT_TRUE(
        runEventLoopUntil([&] { return available.contains(globalFrame(editor.cropToolbar())); }, 3.0));
    editor.setTool(RivorezIduvivViewController::kRotate);
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return editor.rotationPanel() && editor.rotationPanel()->isVisible(); }, 5.0));
    EXPECT_TRUE(
        runEventLoopUntil([&] { return available.contains(globalFrame(editor.rotationPanel())); }, 3.0));
}

TEST(EditorWindowFit, OpensInsideALaptopScreenAndAScaledFullHdScreen) {
    for (
        const char* screen :
        {R"({"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1})",
         // 1920x1080 at 1.5: 1280x720 points.
         R"({"name": "scaled", "x": 0, "y": 0, "width": 1280, "height": 720, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1.5})"}) {
        // Each screen description is passed with the test filter and the gating variable; the
        // child's output is printed with the screen's JSON when it fails.
        const ChildRun run = runOnScreens(screen, "EditorOnASmallScreen.*", kSmallScreenChildVariable);
        EXPECT_TRUE(run.passed) << screen << "\n" << run.output;
    }
}

} // namespace
