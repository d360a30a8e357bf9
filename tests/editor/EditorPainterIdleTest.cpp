// Painter mode at rest: nothing of the window may repaint the mask canvas while the user does
// nothing, or every stroke's redraw competes with repaints of pictures that did not change.
#include "controls/AMIndeterminateProgressIndicatorCell.h"
#include "editor/RivorezIduvivViewController.h"
#include "engine/PostProcessesManager.h"
#include "imageview/CIMicroPaintView.h"
#include "imageview/KXImageView.h"
#include "support/EditorWindow.h"
#include "support/EventLoop.h"
#include "support/SyntheticEvents.h"
#include "support/VirtualClock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Counts the paint events a widget receives.
struct IdlePaintCounter : QObject {
    int paints = 0;
    explicit IdlePaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// The editor's repeating timer that turns the centre spinner, found by the spinner's own delay.
QTimer* spinnerTimer(RivorezIduvivViewController& editor) {
    const int interval = int(std::lround(editor.effectCenterProgress()->animationDelay() * 1000));
    for (QTimer* timer : editor.findChildren<QTimer*>())
        if (timer->isActive() && !timer->isSingleShot() && timer->interval() == interval) return timer;
    return nullptr;
}

// Delivers the time-outs and lets the window paint what they asked for.
void turnSpinner(QTimer& timer, int times) {
    for (int i = 0; i < times; ++i) {
        ASSERT_TRUE(synthetic::timeOut(timer));
        QCoreApplication::processEvents();
    }
}

} // namespace

TEST(EditorPainterIdle, ACanvasAtRestIsNotRepaintedByTheStoppedSpinnerOrTheLayerClock) {
    VirtualClock clock;
    EditorWindow window;
    RivorezIduvivViewController& editor = window.editor;
    PostProcessesManager& manager = PostProcessesManager::sharedPostProcessesManager();
    // Large enough that the fitted canvas covers the middle of the window, where the spinner sits.
    window.openPhoto(gradientPhoto(900, 600));
    editor.selectPostProcess(manager.postProcessWithName("Cool Blue"));
    endPass();
    ASSERT_TRUE(runEventLoopUntil([&] { return editor.imageView()->previewImage() != nullptr; }, 20));
    editor.buttonPaintClick();
    ASSERT_TRUE(runEventLoopUntil([&] { return editor.painterView() != nullptr; }, 20));
    CIMicroPaintView& canvas = *editor.painterView();
    AMIndeterminateProgressIndicatorCell& spinner = *editor.effectCenterProgress();
    ASSERT_TRUE(canvas.geometry().intersects(spinner.geometry()));
    ASSERT_FALSE(spinner.isSpinning());

    // A stroke, then every animation of entering and painting brought to its end.
    IdlePaintCounter canvasPaints(&canvas), spinnerPaints(&spinner);
    const double w = canvas.width(), h = canvas.height();
    canvas.mouseDown(graphics::Point{w * 0.3, h * 0.5}, 1);
    canvas.mouseDragged(graphics::Point{w * 0.7, h * 0.5}, 1);
    canvas.mouseUp();
    ASSERT_TRUE(runEventLoopUntil([&] { return canvasPaints.paints > 0; }, 5));
    window.advance(clock, 2.0);
    // The photo's fade-out under the canvas ends (Qt's animations keep the real clock).
    const auto faded = [&] {
        const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(editor.imageView()->graphicsEffect());
        return effect && effect->opacity() == 0 && effect->findChildren<QPropertyAnimation*>().isEmpty();
    };
    ASSERT_TRUE(runEventLoopUntil(faded, 5));
    QCoreApplication::processEvents();

    QTimer* timer = spinnerTimer(editor);
    ASSERT_NE(timer, nullptr);
    // Only the test's ticks may count: on a loaded machine the real one can land between them.
    timer->setInterval(24 * 3600 * 1000);
    ASSERT_TRUE(timer->isActive());
    const int canvasBefore = canvasPaints.paints, spinnerBefore = spinnerPaints.paints;
    turnSpinner(*timer, 24); // two seconds of its ticks
    for (int i = 0; i < 10; ++i)
        window.advance(clock, 0.2);
    EXPECT_EQ(canvasPaints.paints, canvasBefore);
    EXPECT_EQ(spinnerPaints.paints, spinnerBefore);

    // A spinner that is on is still drawn turning with its ticks.
    spinner.setSpinning(true);
    QCoreApplication::processEvents();
    const int turning = spinnerPaints.paints;
    const double phase = spinner.doubleValue();
    turnSpinner(*timer, 3);
    EXPECT_NEAR(spinner.doubleValue(), std::fmod(phase + 3.0 / 12, 1.0), 1e-9);
    EXPECT_EQ(spinnerPaints.paints, turning + 3);
    spinner.setSpinning(false);
    manager.setMask(nullptr);
}
