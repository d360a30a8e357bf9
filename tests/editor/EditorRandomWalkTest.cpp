// A random walk over every command a user can give the editor, given where a user gives it: clicks
// and keys on the window's own controls (the browser's cells, tabs, categories, search and arrows,
// the painter's canvas, the levels handles), sometimes before the last step's renders have ended,
// with the editor's promises checked after every step. A failing walk prints its seed and steps; replay one
// with OPALENE_WALK_SEED=<seed> (OPALENE_WALK_STEPS=<n>, OPALENE_WALK_TRACE=1 for a line a step), or walk
// many more seeds with OPALENE_WALK_SEEDS=<n> (`ctest -L long`).
#include "controls/KXButton.h"
#include "controls/KXJRVSlider.h"
#include "controls/KXSlider.h"
#include "controls/KXTableView.h"
#include "controls/KXVQPopoverView.h"
#include "controls/VQTextView.h"
#include "controls/ViewAlpha.h"
#include "editor/CropToolbarView.h"
#include "editor/EditorCommands.h"
#include "editor/FilterToolbarViewController.h"
#include "editor/HistogramSlider.h"
#include "editor/RotationPanelView.h"
#include "editor/SuperFilterToolbarViewController.h"
#include "editor/browser/KXTableViewCell.h"
#include "editor/browser/SelectPostProcessViewController.h"
#include "engine/CustomPreset.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessParameter.h"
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
#include "support/KeyTyping.h"
#include "support/SyntheticEvents.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <cmath>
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

// A click where a user's pointer would press and release the button, in the widget's own points.
void clickAt(QWidget* widget, QPointF at) {
    synthetic::click(*widget, appkit::toAppKit(at, widget->height()));
}

// The questions and file panels up now, shown or about to be.
std::vector<QWidget*> openQuestions() {
    std::vector<QWidget*> open;
    for (QWidget* w : QApplication::allWidgets())
        if ((qobject_cast<QMessageBox*>(w) || qobject_cast<QFileDialog*>(w)) && !w->isHidden() &&
            w->testAttribute(Qt::WA_WState_Created))
            open.push_back(w);
    return open;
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
        const std::vector<QWidget*> open = openQuestions();
        return open.empty() ? nullptr : open.front();
    }

    // What the photo looks like on screen when no window is over it: its scale, the view's size and
    // density. A dialog or question coming up changes none of them.
    struct Showing {
        double scale;
        QSize view;
        double density;
        bool operator==(const Showing&) const = default;
    };
    Showing showing() const {
        const KXImageView* view = editor.imageView();
        return {view->scale(), view->size(), view->devicePixelRatioF()};
    }
    // The question seen last and what the photo looked like when it came up.
    QPointer<QWidget> seenQuestion;
    Showing whenAsked{};
    size_t stepWhenAsked = 0;
    bool switchingWhenAsked = false;
    std::vector<std::string> faults; // seen while a question was up, reported after the step
    // Questions are answered at random; file panels are dismissed.
    void answerQuestion() {
        const std::vector<QWidget*> open = openQuestions();
        if (open.size() > 1) faults.push_back("two questions at once");
        QWidget* question = open.empty() ? nullptr : open.front();
        // A question is answered on the turn after it came up, once it has had its effect on the
        // window under it; that effect must leave the photo as it was. A step the user takes while
        // it is up (full screen, which a dialog lets through) is the user's change, not the
        // question's: the photo is looked at again once that step's switch has ended.
        const bool switching = appkit::DeferredCall::pendingCount(&editor, "finishFullScreenSwitch") > 0;
        if (question &&
            (question != seenQuestion || stepWhenAsked != steps.size() || switching || switchingWhenAsked)) {
            seenQuestion = question;
            whenAsked = showing();
            stepWhenAsked = steps.size();
            switchingWhenAsked = switching;
            return;
        }
        if (question && !(showing() == whenAsked)) {
            const Showing now = showing();
            std::ostringstream fault;
            fault << "the photo's scale changed under a question ("
                  << (qobject_cast<QMessageBox*>(question)
                          ? qobject_cast<QMessageBox*>(question)->text().toStdString()
                          : "a file panel")
                  << "): " << whenAsked.scale << " in " << whenAsked.view.width() << "x"
                  << whenAsked.view.height() << " became " << now.scale << " in " << now.view.width() << "x"
                  << now.view.height();
            faults.push_back(fault.str());
        }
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
        for (const std::string& fault : faults)
            ADD_FAILURE() << fault;
        faults.clear();
        // The look's panel shows exactly while the browser holds a live choice, the one the editor
        // works with.
        KXTableViewCell* cell = editor.selectPostProcessViewController()->selectedCell();
        const bool lookTool = tool == Editor::kParameters || tool == Editor::kPainter;
        if (lookTool) {
            EXPECT_TRUE(choice) << "the look's tool without a look";
            if (cell)
                EXPECT_TRUE(cell->postProcess() ? cell->postProcess() == editor.selectedPostProcess()
                                                : cell->customPreset() == editor.selectedPreset())
                    << "the browser highlights another look than the one shown";
        } else {
            // The adjustments are a look of their own, chosen by their button, not in the browser.
            const bool adjustments = tool == Editor::kAdjust && editor.selectedPostProcess() &&
                                     editor.selectedPostProcess() == editor.superFilterEffect();
            EXPECT_EQ(cell, nullptr) << "a look highlighted with its tool closed";
            EXPECT_FALSE((editor.selectedPostProcess() && !adjustments) || editor.selectedPreset())
                << "a look remembered with its tool closed";
        }
        if (tool == Editor::kCrop) {
            const bool locked = ViewAlpha::alpha(editor.cropToolbar()->lockOnStripes()) > 0.5;
            EXPECT_EQ(locked, editor.imageView()->proportionsConstrain() > 0)
                << "the lock shown and the crop's constraint disagree";
        }
        if (tool == Editor::kAdjust && editor.superFilterEffect()) {
            const HistogramSlider* levels = editor.superFilterToolbarController()->histogramSlider();
            const auto& params = editor.superFilterEffect()->params();
            // At rest the handles sit a little inside the ends, over the points' defaults.
            const auto handleFor = [](const PostProcessParameter& point, double rest) {
                return point.value() == point.default_value() ? rest * 0.85 : point.value();
            };
            EXPECT_NEAR(levels->valueForButtonWithIndex(0),
                        handleFor(*params[11], SuperFilterToolbarViewController::kLevelsBlackRest), 0.5)
                << "the black handle and the black point disagree";
            EXPECT_NEAR(levels->valueForButtonWithIndex(1),
                        handleFor(*params[12], SuperFilterToolbarViewController::kLevelsWhiteRest), 0.5)
                << "the white handle and the white point disagree";
        }
        if (tool == Editor::kRotate) {
            const QString field = editor.rotationPanel()->rotationDegrees()->text().trimmed();
            EXPECT_EQ(field.left(field.size() - 1).toInt(),
                      int(std::lround(editor.imageView()->rotationAngle())))
                << "the rotation field says " << field.toStdString() << " over a turn of "
                << editor.imageView()->rotationAngle();
        }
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

    // Where the platform delivers a key: the focused control, else the window.
    void key(int code, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* window = editor.window();
        QWidget* focused = QApplication::focusWidget();
        QWidget* receiver = focused && focused->window() == window ? focused : window;
        QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
        QApplication::sendEvent(receiver, &press);
        focused = QApplication::focusWidget();
        receiver = focused && focused->window() == window ? focused : window;
        QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
        QApplication::sendEvent(receiver, &release);
    }

    // A click on a look's cell in view, as the pointer gives it to the strip.
    void clickLook() {
        SelectPostProcessViewController* browser = editor.selectPostProcessViewController();
        KXTableView* strip = browser->postProcessesTableView();
        const int64_t count = browser->numberOfColumns(), width = browser->widthForColumnAtIndex(0);
        if (count <= 0 || width <= 0 || !strip->isVisible() || browser->bottomContentViewHidden()) return;
        const int64_t first = strip->scrollPosition() / width;
        const int64_t inView = std::max<int64_t>(1, strip->scrollArea()->viewport()->width() / width);
        const int64_t column = std::min(count - 1, first + pick(int(inView)));
        clickAt(strip, QPointF(double(column * width + width / 2), strip->height() / 2.0));
    }

    // A category chosen from the browser's list.
    void chooseCategory() {
        SelectPostProcessViewController* browser = editor.selectPostProcessViewController();
        clickButton(browser->categoriesPopupButton());
        KXVQPopoverView* list = browser->popoverView();
        if (!list || !list->isVisible()) return;
        const int rows = int(browser->kxPopoverViewTableViewCellsArray().size());
        if (rows > 0) browser->didSelectCellAtIndex(list, pick(rows));
        browser->wantsRelease(list, true);
    }

    // Words typed into the search field, which the user clicked first.
    bool type(const QString& words) {
        VQTextView* field = editor.selectPostProcessViewController()->searchField();
        if (!field->isVisible()) return false;
        field->setFocus(Qt::MouseFocusReason);
        field->selectAll();
        QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(field, &erase);
        typeText(field, words);
        return true;
    }
    void search() {
        static const char* const words[] = {"", "o", "bl", "old", "zq"};
        type(words[pick(int(std::size(words)))]);
    }
    // A look found by its name and clicked.
    void find(const char* name) {
        clickButton(editor.selectPostProcessViewController()->tabButtonEffects());
        if (!type(name)) return;
        settle();
        SelectPostProcessViewController* browser = editor.selectPostProcessViewController();
        if (browser->numberOfColumns() > 0 && !browser->bottomContentViewHidden())
            clickAt(browser->postProcessesTableView(),
                    QPointF(browser->widthForColumnAtIndex(0) / 2.0,
                            browser->postProcessesTableView()->height() / 2.0));
    }

    // The painter from wherever the walk is: a look first when none is open, then its Paint Mask.
    void toPainter() {
        if (!editor.filterToolbarController() || editor.tool() != Editor::kParameters) {
            clickLook();
            settle();
        }
        if (auto* toolbar = editor.filterToolbarController()) clickButton(toolbar->drawButton());
    }

    // A levels handle dragged along the histogram.
    void dragLevels() {
        SuperFilterToolbarViewController* toolbar = editor.superFilterToolbarController();
        if (!toolbar || editor.tool() != Editor::kAdjust) return;
        clickButton(toolbar->tabButton(SuperFilterToolbarViewController::kLevelsTab));
        HistogramSlider* levels = toolbar->histogramSlider();
        if (!levels || !levels->isVisible()) return;
        QWidget* handle = levels->buttons()[size_t(pick(2))];
        const QRectF frame = levels->frameOfView(handle);
        graphics::Point p{frame.center().x(), frame.center().y()};
        synthetic::mouseDown(*levels, p);
        const double step = (pick(2) ? 1 : -1) * (10 + pick(60));
        for (int i = 1; i <= 3; ++i)
            synthetic::mouseDragged(*levels, {p.x + step * i / 3, p.y});
        synthetic::mouseUp(*levels, {p.x + step, p.y});
    }

    // Second launches handing their files over, one after another, as fast as they come.
    void handOver() {
        const int count = 1 + pick(3);
        for (int i = 0; i < count; ++i)
            editor.openWithSavingCurrentImageURL(pick(2) ? secondPath : firstPath);
        waitForOpen(editor);
        settle();
    }

    // A press and release of the pointer on the button, when a user could reach it.
    void clickButton(KXButton* button) {
        if (button && button->isEnabled() && button->isVisible() &&
            !button->testAttribute(Qt::WA_TransparentForMouseEvents) && ViewAlpha::alpha(button) > 0)
            clickAt(button, QRectF(button->rect()).center());
    }
};

struct Command {
    const char* name;
    std::function<void(Walk&)> run;
    int weight = 1; // how often against the others
};

const std::vector<Command>& commands() {
    static const std::vector<Command> table = {
        {"effects", [](Walk& w) { w.clickButton(w.editor.fxToolButton()); }},
        {"crop", [](Walk& w) { w.clickButton(w.editor.cropToolButton()); }},
        {"rotate", [](Walk& w) { w.clickButton(w.editor.rotateToolButton()); }},
        {"adjust", [](Walk& w) { w.clickButton(w.editor.adjustButton()); }},
        {"find Cool Blue", [](Walk& w) { w.find("Cool Blue"); }},
        {"find Old TV", [](Walk& w) { w.find("Old TV"); }},
        {"add a preset",
         [](Walk& w) { w.clickButton(w.editor.selectPostProcessViewController()->addPresetButton()); }},
        {"choose a preset",
         [](Walk& w) {
             w.clickButton(w.editor.selectPostProcessViewController()->tabButtonPresets());
             w.settle();
             w.clickLook();
         }},
        {"look slider", [](Walk& w) { w.moveLookSlider(); }},
        {"adjustment slider", [](Walk& w) { w.moveAdjustment(); }},
        {"centre click",
         [](Walk& w) {
             KXImageView* view = w.editor.imageView();
             if (view->isVisible() && ViewAlpha::alpha(view) > 0)
                 clickAt(view, QPointF(view->width() * (0.3 + 0.4 * w.pick(100) / 100.0),
                                       view->height() * (0.3 + 0.4 * w.pick(100) / 100.0)));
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
        {"paint", [](Walk& w) { w.paint(false); }, 4},
        {"erase", [](Walk& w) { w.paint(true); }, 2},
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
        {"click a look", [](Walk& w) { w.clickLook(); }, 4},
        {"next look",
         [](Walk& w) { w.clickButton(w.editor.selectPostProcessViewController()->nextEffectButton()); }},
        {"previous look",
         [](Walk& w) { w.clickButton(w.editor.selectPostProcessViewController()->previousEffectButton()); }},
        {"random look",
         [](Walk& w) { w.clickButton(w.editor.selectPostProcessViewController()->randomButton()); }},
        {"tab",
         [](Walk& w) {
             SelectPostProcessViewController* browser = w.editor.selectPostProcessViewController();
             KXButton* tabs[] = {browser->tabButtonEffects(), browser->tabButtonFrames(),
                                 browser->tabButtonPresets()};
             w.clickButton(tabs[w.pick(3)]);
         }},
        {"category", [](Walk& w) { w.chooseCategory(); }},
        {"search", [](Walk& w) { w.search(); }},
        {"key ;", [](Walk& w) { w.key(Qt::Key_Semicolon, ";"); }},
        {"key \\", [](Walk& w) { w.key(Qt::Key_Backslash, "\\"); }},
        {"key Return", [](Walk& w) { w.key(Qt::Key_Return, "\r"); }},
        {"key Escape", [](Walk& w) { w.key(Qt::Key_Escape, "\x1b"); }},
        {"key Left", [](Walk& w) { w.key(Qt::Key_Left, ""); }},
        {"key Right", [](Walk& w) { w.key(Qt::Key_Right, ""); }, 2},
        {"key Tab", [](Walk& w) { w.key(Qt::Key_Tab, "\t"); }},
        {"key Space", [](Walk& w) { w.key(Qt::Key_Space, " "); }},
        // The menu bar's shortcuts, which the program's menus take to the editor's commands.
        {"key Ctrl+Z",
         [](Walk& w) { EditorCommands::perform(w.editor, EditorCommands::kButtonUndoClick, 0); }},
        {"key Ctrl+Shift+Z",
         [](Walk& w) { EditorCommands::perform(w.editor, EditorCommands::kButtonRedoClick, 0); }},
        {"to the painter", [](Walk& w) { w.toPainter(); }, 3},
        {"levels handle", [](Walk& w) { w.dragLevels(); }, 2},
        {"crop lock", [](Walk& w) { w.clickButton(w.editor.cropToolbar()->lockButton()); }},
        {"hand over", [](Walk& w) { w.handOver(); }},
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
    int total = 0;
    for (const Command& command : table)
        total += command.weight;
    const auto choose = [&]() -> const Command& {
        int at = w.pick(total);
        for (const Command& command : table)
            if ((at -= command.weight) < 0) return command;
        return table.back();
    };
    for (int i = 0; i < count; ++i) {
        const Command& command = choose();
        w.steps.push_back(command.name);
        command.run(w);
        // A new photo, opened now or by a save that an open waited for, starts a new history. An
        // open waits for the photo, so a step that does not wait after it still sees it here.
        const auto newHistory = [&] {
            if (!w.undo.canUndo() && !w.undo.canRedo() && w.editor.image())
                w.start = pixelsOf(w.editor.image());
        };
        newHistory();
        // Now and then the next step comes before this one's renders and slides have ended.
        if (w.pick(6) == 0 && i + 1 < count) {
            w.steps.back() += " (no wait)";
            endPass();
            continue;
        }
        w.settle();
        newHistory();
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
