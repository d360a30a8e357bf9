// Where the preset dialogs sit in the editor: over its content view, the browser's parent, each
// panel whole inside the window and above the browser's bar, so "+Add Preset" stays whole beside
// it, in the smallest window the editor allows and at its opening size, at densities 1 and 2 (the
// latter in a child process whose screen has density 2).
#include "controls/KXButton.h"
#include "controls/VQDialog.h"
#include "editor/RivorezIduvivViewController.h"
#include "editor/browser/SelectPostProcessViewController.h"
#include "engine/CustomPreset.h"
#include "engine/CustomPresetsManager.h"
#include "support/ChildOnScreens.h"
#include "support/EditorWindow.h"
#include "support/EmptySharedPresets.h"

#include <QMainWindow>
#include <QMouseEvent>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr const char* kChildVariable = "OPALENE_PRESET_DIALOG_DENSITY_CHILD";

void click(QWidget* widget) {
    const QPointF at = QRectF(widget->rect()).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

QRect inContent(RivorezIduvivViewController& editor, QWidget* widget) {
    return QRect(widget->mapTo(editor.contentView(), QPoint(0, 0)), widget->size());
}

// Opens each preset dialog in the editor's window at `size` (empty: the frame the editor chose
// for its screen) and checks where its panel lies.
void expectEveryPresetDialogAboveTheBar(QSize size) {
    EmptySharedPresets empty;
    EditorWindow window(size);
    window.openPhoto();
    RivorezIduvivViewController& editor = window.editor;
    SelectPostProcessViewController* browser = editor.selectPostProcessViewController();
    ASSERT_TRUE(browser);
    CustomPresetsManager& presets = CustomPresetsManager::sharedCustomPresetsManager();
    presets.addPreset(std::make_shared<CustomPreset>(std::vector<EffectRecord>{}, "Warm Morning"));
    click(browser->tabButtonPresets());
    QApplication::processEvents();
    KXButton* add = browser->addPresetButton();
    ASSERT_TRUE(add->isVisible());

    EffectRecord look;
    look[CustomPresetEffectNameKey] = foundation::Value(std::string("Cool Blue"));
    const auto applied = std::make_shared<CustomPresetsManager::Stack>(CustomPresetsManager::Stack{look});
    struct Case {
        const char* dialog;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"naming a new preset",
         [&] {
             presets.setCurrentPostProcessesAndPresetsArray(applied);
             click(add);
         }},
        {"nothing applied to make one of",
         [&] {
             presets.setCurrentPostProcessesAndPresetsArray(nullptr);
             click(add);
         }},
        {"renaming",
         [&] {
             browser->editButtonClickInTableViewCell(
                 static_cast<KXTableViewCell*>(browser->cellForColumnAtIndex(0)));
         }},
        {"deleting",
         [&] {
             browser->deleteButtonClickInTableViewCell(
                 static_cast<KXTableViewCell*>(browser->cellForColumnAtIndex(0)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        c.open();
        VQDialog* dialog = browser->currentDialog();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(dialog->dialogCenterView());
        const QRect panel = inContent(editor, dialog->dialogCenterView());
        const QRect content = editor.contentView()->rect();
        EXPECT_TRUE(content.contains(panel))
            << "panel " << panel.y() << "+" << panel.height() << " in " << content.height();
        EXPECT_LE(panel.bottom(), browser->geometry().top()) << "the panel reaches into the browser";
        EXPECT_FALSE(panel.intersects(inContent(editor, add))) << "\"+Add Preset\" is covered";
        EXPECT_TRUE(add->isVisible());
        dialog->destructiveButtonClick(); // Cancel
        EXPECT_EQ(browser->currentDialog(), nullptr);
    }
    presets.setCurrentPostProcessesAndPresetsArray(nullptr);
}

// Runs in the child only, where the one screen has density 2.
TEST(PresetDialogPlacementAtDensityTwo, EveryPresetDialogSitsAboveTheBrowsersBar) {
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "run by PresetDialogPlacement in a child process";
    ASSERT_EQ(uiApplication().primaryScreen()->devicePixelRatio(), 2.0);
    expectEveryPresetDialogAboveTheBar(QSize());
    expectEveryPresetDialogAboveTheBar(QSize(900, 600));
}

TEST(PresetDialogPlacement, EveryPresetDialogSitsAboveTheBrowsersBarAtEveryWindowSize) {
    for (const QSize size : {QSize(900, 600), QSize(1440, 900)}) {
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        expectEveryPresetDialogAboveTheBar(size);
    }
}

TEST(PresetDialogPlacement, AtDensityTwoToo) {
    const ChildRun run = runOnScreens(
        R"({"name": "sharp", "x": 0, "y": 0, "width": 1920, "height": 1200, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 2})",
        "PresetDialogPlacementAtDensityTwo.*", kChildVariable);
    EXPECT_TRUE(run.passed) << run.output;
}

} // namespace
