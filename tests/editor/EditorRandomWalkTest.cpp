// A random walk over every command a user can give the editor, with the editor's promises checked
// after every step. A failing walk prints its seed and steps; replay one with
// OPALENE_WALK_SEED=<seed> (OPALENE_WALK_STEPS=<n>, OPALENE_WALK_TRACE=1 for a line a step), or walk
// many more seeds with OPALENE_WALK_SEEDS=<n> (`ctest -L long`).
#include "controls/KXButton.h"
#include "controls/KXJRVSlider.h"
#include "controls/KXSlider.h"
#include "editor/FilterToolbarViewController.h"
#include "editor/SelectPostProcessViewController.h"
#include "editor/SuperFilterToolbarViewController.h"
#include "engine/CustomPreset.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessesManager.h"
#include "imageview/CIMicroPaintView.h"
#include "imageview/DrawingToolbarController.h"
#include "imageview/KXImageView.h"
#include "platform/appkit/DeferredCall.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/ImageSource.h"
#include "support/Checksum.h"
#include "support/EditorWindow.h"
#include "support/EmptySharedPresets.h"
#include "support/EventLoop.h"
#include "support/ImagePixels.h"
#include "support/SyntheticEvents.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPropertyAnimation>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

namespace {

using Editor = RivorezIduvivViewController;

int environmentNumber(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::atoi(value) : fallback;
}

graphics::ImagePtr secondPhoto() {
    QImage image(80, 60, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            image.setPixel(x, y, qRgb(200 - x, 60 + 2 * y, 30 + x));
    return ImageAdditional::fromQImage(image);
}

void writePng(const std::string& path, const graphics::ImagePtr& image) {
    auto destination = imageio::ImageDestination::createWithPath(path, "public.png");
    ASSERT_TRUE(destination);
    destination->addImage(image, {});
    ASSERT_TRUE(destination->finalize());
}

// Where a panel comes to rest: the end of the slide it is in, else where it is.
QRect settledGeometry(const QWidget* widget) {
    for (auto* slide : widget->findChildren<QPropertyAnimation*>(Qt::FindDirectChildrenOnly)) {
        if (slide->state() != QAbstractAnimation::Running || slide->targetObject() != widget) continue;
        if (slide->propertyName() == "geometry") return slide->endValue().toRect();
        if (slide->propertyName() == "pos") return QRect(slide->endValue().toPoint(), widget->size());
    }
    return widget->geometry();
}

// Whether the control is where the user can reach it: shown, and inside the window once its panel
// stops sliding.
bool reachable(const QWidget* control, const QWidget* panel) {
    if (!control || !panel || !control->isVisibleTo(panel->window()) || panel->isHidden()) return false;
    const QRect rest = settledGeometry(panel);
    const QRect inPanel(control->mapTo(panel, QPoint(0, 0)), control->size());
    const QRect inParent = inPanel.translated(rest.topLeft());
    const QWidget* parent = panel->parentWidget();
    return parent && parent->rect().contains(inParent);
}

struct Walk : EditorWindow {
    EmptySharedPresets emptyPresets;
    std::mt19937 rng;
    // Answers come from their own sequence, so that a replay gives the same ones whenever they
    // are asked.
    std::mt19937 answers;
    std::vector<std::string> steps;
    std::string firstPath = dir.file("first.png"), secondPath = dir.file("second.png");
    ImagePixels start;
    QTimer answerer;
    int answered = 0;
    std::string lastAnswer;

    explicit Walk(unsigned seed) : rng(seed), answers(seed * 7919u + 1u) {
        writePng(firstPath, gradientPhoto());
        writePng(secondPath, secondPhoto());
        // The user answers whatever the editor asks, as soon as it asks.
        answerer.setInterval(1);
        QObject::connect(&answerer, &QTimer::timeout, [this] { answerQuestion(); });
        answerer.start();
        editor.openImageURL(firstPath);
        waitForOpen(editor);
        settle();
        start = pixelsOf(editor.image());
    }

    int pick(int count) { return int(rng() % unsigned(count)); }

    // A question or file panel the editor has up, shown or about to be (a sheet of a window in
    // the middle of a full-screen switch is not visible yet, but the user still has to answer it).
    QWidget* openQuestion() const {
        for (QWidget* w : QApplication::allWidgets())
            if ((qobject_cast<QMessageBox*>(w) || qobject_cast<QFileDialog*>(w)) && !w->isHidden() &&
                w->testAttribute(Qt::WA_WState_Created))
                return w;
        return nullptr;
    }

    // Questions are answered at random; file panels are dismissed.
    void answerQuestion() {
        QWidget* question = openQuestion();
        if (auto* panel = qobject_cast<QFileDialog*>(question)) {
            panel->reject();
            ++answered;
        } else if (auto* box = qobject_cast<QMessageBox*>(question)) {
            const auto buttons = box->buttons();
            if (!buttons.isEmpty()) {
                QAbstractButton* chosen = buttons.at(int(answers() % unsigned(buttons.size())));
                lastAnswer = chosen->text().toStdString();
                chosen->click();
            }
            ++answered;
        }
    }

    // Renders and applies finish, the painter gets its canvas, slides and fades run on.
    void settle() {
        endPass();
        // Work the editor queued for the next turns of the loop (a zero-delay perform takes two).
        runEventLoopFor(0.005);
        runEventLoopUntil(
            [&] {
                return !openQuestion() && !editor.progressViewController() && !editor.enteringPainter() &&
                       appkit::DeferredCall::pendingCount(&editor, "finishFullScreenSwitch") == 0 &&
                       editor.photoOpener().isIdle();
            },
            20);
        endPass();
    }

    std::string trail() const {
        std::ostringstream out;
        for (size_t i = 0; i < steps.size(); ++i)
            out << (i ? ", " : "") << steps[i];
        return out.str();
    }

    // The editor's promises, whatever was done before.
    void check() {
        const int tool = editor.tool();
        const bool choice = editor.selectedPostProcess() || editor.selectedPreset();
        if (tool == Editor::kParameters && choice) {
            FilterToolbarViewController* panel = editor.filterToolbarController();
            ASSERT_NE(panel, nullptr) << "a chosen look without its panel";
            if (panel->smallSize())
                EXPECT_TRUE(reachable(panel->smallSizeButton(), panel))
                    << "the collapsed panel's toggle is out of reach";
            else if (!panel->isFrameEffect())
                EXPECT_TRUE(reachable(panel->applyButton(), panel)) << "the look's Apply is out of reach";
            else
                EXPECT_TRUE(reachable(panel->firstSlider(), panel)) << "the frame's slider is out of reach";
        }
        if (tool == Editor::kAdjust) {
            ASSERT_NE(editor.superFilterToolbarController(), nullptr)
                << "the adjustments tool without its panel";
            EXPECT_TRUE(reachable(editor.superFilterToolbarController()->applyButton(),
                                  editor.superFilterToolbarController()))
                << "the adjustments' Apply is out of reach";
        }
        if (tool != Editor::kParameters && tool != Editor::kAdjust) {
            EXPECT_FALSE(editor.imageView()->isCompareMode())
                << "compare mode outside the tools that allow it";
            EXPECT_FALSE(editor.fakeCompareButton()->isVisible())
                << "the compare stand-in outside compare mode";
            EXPECT_FALSE(editor.spinnerBackground()->isVisible()) << "a busy indicator outside its tools";
        }
        EXPECT_EQ(editor.progressViewController(), nullptr) << "a progress panel with nothing applying";
        if (tool == Editor::kPainter) {
            EXPECT_NE(editor.drawingToolbar(), nullptr) << "the painter without its brushes";
            EXPECT_NE(editor.painterView(), nullptr) << "the painter without its canvas";
        } else if (editor.image()) {
            bool some = false;
            for (KXButton* b : {editor.fxToolButton(), editor.cropToolButton(), editor.rotateToolButton(),
                                editor.adjustButton()})
                some = some || b->isEnabled();
            EXPECT_TRUE(some) << "a photo and no tool to use on it";
        }
    }

    // One line a step for replaying a walk by hand (OPALENE_WALK_TRACE).
    void trace(const char* step) const {
        const graphics::ImagePtr image = editor.image();
        std::fprintf(stderr, "%-18s tool %d undo %d image %p %016llx\n", step, editor.tool(),
                     int(undo.canUndo()), static_cast<const void*>(image.get()),
                     image ? (unsigned long long)checksum(pixelsOf(image).rgba) : 0ull);
    }

    void save() {
        const bool pending = editor.needApplyCurrentPostProcessOrPreset();
        const graphics::ImagePtr before = editor.image();
        editor.saveMenuItemClick();
        settle();
        runEventLoopUntil([&] { return !editor.isDocumentEdited(); }, 5);
        if (editor.isDocumentEdited()) return; // a question answered with Cancel, or an apply cut short
        if (pending) EXPECT_NE(editor.image(), before) << "the look on screen was saved unapplied";
        auto written = imageio::ImageSource::createWithPath(editor.representedFilename());
        ASSERT_TRUE(written);
        EXPECT_EQ(pixelsOf(written->createImage()).rgba, pixelsOf(editor.image()).rgba)
            << "the file differs from the photo";
    }

    void openSecond() {
        const bool asks = editor.needSaveDocument();
        const int before = answered;
        editor.openWithSavingCurrentImageURL(pick(2) ? secondPath : firstPath);
        if (asks)
            EXPECT_TRUE(runEventLoopUntil([&] { return answered > before; }, 5))
                << "the save question never came";
        waitForOpen(editor);
        const graphics::ImagePtr shown = editor.image();
        settle();
        if (std::getenv("OPALENE_WALK_TRACE"))
            std::fprintf(stderr, "  asked %d answer '%s' opened %d\n", int(asks), lastAnswer.c_str(),
                         int(editor.image() != shown));
    }

    void paint(bool erase) {
        DrawingToolbarController* brushes = editor.drawingToolbar();
        CIMicroPaintView* canvas = editor.painterView();
        if (!brushes || !canvas) return;
        if (erase)
            brushes->eraseMaskButtonClick();
        else
            brushes->drawMaskButtonClick();
        const double w = canvas->width(), h = canvas->height();
        graphics::Point p{w * (0.2 + 0.6 * pick(100) / 100.0), h * (0.2 + 0.6 * pick(100) / 100.0)};
        synthetic::mouseDown(*canvas, p);
        for (int i = 0; i < 4; ++i) {
            p.x += 6;
            p.y += 3;
            synthetic::mouseDragged(*canvas, p);
        }
        synthetic::mouseUp(*canvas, p);
    }

    void apply() {
        if (auto* toolbar = editor.filterToolbarController(); toolbar && editor.tool() == Editor::kParameters)
            emit toolbar->applyButton()->clicked();
        else if (auto* adjust = editor.superFilterToolbarController();
                 adjust && editor.tool() == Editor::kAdjust)
            emit adjust->applyButton()->clicked();
        else if (auto* brushes = editor.drawingToolbar())
            emit brushes->applyButton()->clicked();
        else if (editor.tool() == Editor::kCrop)
            editor.applyCropClick();
    }

    void cancel() {
        if (auto* toolbar = editor.filterToolbarController(); toolbar && editor.tool() == Editor::kParameters)
            emit toolbar->cancelButton()->clicked();
        else if (auto* adjust = editor.superFilterToolbarController();
                 adjust && editor.tool() == Editor::kAdjust)
            emit adjust->cancelButton()->clicked();
        else if (auto* brushes = editor.drawingToolbar())
            emit brushes->cancelButton()->clicked();
    }

    void moveLookSlider() {
        FilterToolbarViewController* toolbar = editor.filterToolbarController();
        if (!toolbar || !toolbar->param1()) return;
        KXSlider* slider = toolbar->firstSlider();
        slider->setDoubleValue(slider->minValue() +
                               (slider->maxValue() - slider->minValue()) * pick(101) / 100.0);
        toolbar->firstSliderValueChanged();
    }

    void moveAdjustment() {
        SuperFilterToolbarViewController* toolbar = editor.superFilterToolbarController();
        if (!toolbar) return;
        const int index = pick(SuperFilterToolbarViewController::kSliderCount);
        KXSlider* slider = toolbar->slider(index);
        slider->setDoubleValue(slider->minValue() +
                               (slider->maxValue() - slider->minValue()) * pick(101) / 100.0);
        toolbar->sliderValueChanged(index);
    }

    void clickButton(KXButton* button) {
        if (button && button->isEnabled() && button->isVisible() &&
            !button->testAttribute(Qt::WA_TransparentForMouseEvents))
            emit button->clicked();
    }
};

struct Command {
    const char* name;
    std::function<void(Walk&)> run;
};

const std::vector<Command>& commands() {
    static const std::vector<Command> table = {
        {"effects", [](Walk& w) { w.clickButton(w.editor.fxToolButton()); }},
        {"crop", [](Walk& w) { w.clickButton(w.editor.cropToolButton()); }},
        {"rotate", [](Walk& w) { w.clickButton(w.editor.rotateToolButton()); }},
        {"adjust", [](Walk& w) { w.clickButton(w.editor.adjustButton()); }},
        {"choose Cool Blue",
         [](Walk& w) {
             w.editor.selectPostProcess(
                 PostProcessesManager::sharedPostProcessesManager().postProcessWithName("Cool Blue"));
         }},
        {"choose Old TV",
         [](Walk& w) {
             w.editor.selectPostProcess(
                 PostProcessesManager::sharedPostProcessesManager().postProcessWithName("Old TV"));
         }},
        {"choose a preset",
         [](Walk& w) {
             EffectRecord record;
             record[CustomPresetEffectNameKey] = foundation::Value(std::string("Cool Blue"));
             w.editor.selectPreset(std::make_shared<CustomPreset>(std::vector<EffectRecord>{record}, "Cool"));
         }},
        {"look slider", [](Walk& w) { w.moveLookSlider(); }},
        {"adjustment slider", [](Walk& w) { w.moveAdjustment(); }},
        {"centre click",
         [](Walk& w) {
             w.editor.selectPostProcessViewController()->previewClickedAtPoint(QPointF(20, 20),
                                                                               QRectF(0, 0, 96, 64));
         }},
        {"apply", [](Walk& w) { w.apply(); }},
        {"cancel", [](Walk& w) { w.cancel(); }},
        {"undo", [](Walk& w) { w.editor.buttonUndoClick(); }},
        {"redo", [](Walk& w) { w.editor.buttonRedoClick(); }},
        {"compare", [](Walk& w) { w.clickButton(w.editor.compareButton()); }},
        {"quick compare", [](Walk& w) { w.clickButton(w.editor.quickCompareButton()); }},
        {"fit", [](Walk& w) { w.editor.zoomToFitClick(); }},
        {"1:1", [](Walk& w) { w.editor.zoomToActualSizeClick(); }},
        {"zoom in", [](Walk& w) { w.editor.zoomInClick(); }},
        {"zoom out", [](Walk& w) { w.editor.zoomOutClick(); }},
        {"full screen", [](Walk& w) { w.editor.enterFullScreenMode(); }},
        {"collapse",
         [](Walk& w) {
             if (auto* toolbar = w.editor.filterToolbarController())
                 w.clickButton(toolbar->smallSizeButton());
         }},
        {"hide previews",
         [](Walk& w) {
             w.clickButton(w.editor.selectPostProcessViewController()->hidePostProcessesButton());
         }},
        {"paint mask",
         [](Walk& w) {
             if (auto* toolbar = w.editor.filterToolbarController()) w.clickButton(toolbar->drawButton());
         }},
        {"paint", [](Walk& w) { w.paint(false); }},
        {"erase", [](Walk& w) { w.paint(true); }},
        {"crop proportions",
         [](Walk& w) {
             if (w.editor.tool() != Editor::kCrop) return;
             w.editor.proportionsComboBoxDidChange();
             w.editor.didSelectCellAtIndex(w.editor.proportionsPopover(), w.pick(4));
             w.editor.wantsRelease(w.editor.proportionsPopover(), true);
         }},
        {"turn left",
         [](Walk& w) {
             if (w.editor.tool() == Editor::kRotate) w.editor.rotateLeftButtonClick();
         }},
        {"turn right",
         [](Walk& w) {
             if (w.editor.tool() == Editor::kRotate) w.editor.rotateRightButtonClick();
         }},
        {"flip",
         [](Walk& w) {
             if (w.editor.tool() == Editor::kRotate) w.editor.flipHorizontalClick();
         }},
        {"straighten",
         [](Walk& w) {
             if (w.editor.tool() == Editor::kRotate) w.editor.rotateByDegrees(3);
         }},
        {"open a photo", [](Walk& w) { w.openSecond(); }},
        {"save", [](Walk& w) { w.save(); }},
    };
    return table;
}

// Runs one walk; answers whether it kept every promise.
bool walk(unsigned seed, int count) {
    const bool trace = std::getenv("OPALENE_WALK_TRACE") != nullptr;
    Walk w(seed);
    const auto& table = commands();
    for (int i = 0; i < count; ++i) {
        const Command& command = table[size_t(w.pick(int(table.size())))];
        w.steps.push_back(command.name);
        command.run(w);
        w.settle();
        // A new photo, opened now or by a save that an open waited for, starts a new history.
        if (!w.undo.canUndo() && !w.undo.canRedo() && w.editor.image()) w.start = pixelsOf(w.editor.image());
        if (trace) w.trace(command.name);
        w.check();
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "seed " << seed << " failed after: " << w.trail();
            return false;
        }
    }
    // Back to the photo as opened, and forward again to where the walk ended.
    w.cancel();
    w.settle();
    const ImagePixels last = pixelsOf(w.editor.image());
    for (int guard = 0; guard < 2000 && w.undo.canUndo(); ++guard) {
        w.editor.buttonUndoClick();
        w.settle();
        if (trace) w.trace("(undo)");
    }
    EXPECT_EQ(pixelsOf(w.editor.image()).rgba, w.start.rgba) << "undo to the start";
    for (int guard = 0; guard < 2000 && w.undo.canRedo(); ++guard) {
        w.editor.buttonRedoClick();
        w.settle();
    }
    EXPECT_EQ(pixelsOf(w.editor.image()).rgba, last.rgba) << "redo to the end";
    if (::testing::Test::HasFailure()) {
        ADD_FAILURE() << "seed " << seed << " failed undoing or redoing after: " << w.trail();
        return false;
    }
    return true;
}

// Each seed is its own test, so that the walks run side by side.
class RandomWalk : public ::testing::TestWithParam<unsigned> {};

TEST_P(RandomWalk, KeepsTheEditorsPromises) {
    walk(GetParam(), environmentNumber("OPALENE_WALK_STEPS", 100));
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomWalk, ::testing::Range(1u, 13u));

// A replay of one seed, or a long run over many (the "long" label runs it with 200 seeds).
TEST(RandomWalkOnDemand, SeedsFromTheEnvironment) {
    const int steps = environmentNumber("OPALENE_WALK_STEPS", 100);
    if (const int seed = environmentNumber("OPALENE_WALK_SEED", -1); seed >= 0) {
        walk(unsigned(seed), steps);
        return;
    }
    const int seeds = environmentNumber("OPALENE_WALK_SEEDS", 0);
    if (seeds <= 0) GTEST_SKIP() << "set OPALENE_WALK_SEED or OPALENE_WALK_SEEDS";
    for (int seed = 1000; seed < 1000 + seeds; ++seed)
        if (!walk(unsigned(seed), steps)) return;
}

} // namespace
