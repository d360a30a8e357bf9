/*
 * Checks the editor's command table and the rules that gate each command. Every row must have a
 * unique name ending in a colon, and find must return that very row. A row's keys must parse,
 * shortcuts take the desktop's standard sequence where one exists, and any row the editor runs
 * must carry an enabled rule. The rule tests drive a real editor window with a photo open. They
 * flip disabled interaction and a splash hook to ask validate in three states, then check that
 * perform acts only while the rule holds at that moment.
 */
#include "editor/EditorCommands.h"

#include "controls/KXButton.h"
#include "support/EditorWindow.h"
#include "support/UiApplication.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

using C = EditorCommands;
using When = EditorCommands::When;

TEST(EditorCommandsTable, NamesEachCommandOnceWithKeysThatParse) {
    uiApplication(); // keys are the platform's
    std::set<std::string> names;
    // find must hand back the address of the table row itself. A name seen twice fails the set
    // insert's second member and is reported as two rows.
    for (const C::Command& command : C::all()) {
        const std::string name = command.name;
        EXPECT_TRUE(names.insert(name).second) << name << " has two rows";
        EXPECT_EQ(name.back(), ':') << name;
        EXPECT_EQ(C::find(name), &command) << name;
        // Rows with no keys are skipped. A key string QKeySequence cannot read turns into an empty
        // sequence, which this catches.
        if (command.keys) EXPECT_FALSE(QKeySequence(command.keys).isEmpty()) << name;
        // A row the editor runs has a rule to let it run.
        if (command.run) EXPECT_NE(command.enabled, nullptr) << name;
    }
    EXPECT_EQ(C::find("noSuchCommand:"), nullptr);
}

TEST(EditorCommandsTable, TakesTheDesktopsStandardKeysFirst) {
    uiApplication();
    // Open resolves to the platform's standard Open binding, zoom keeps its literal Ctrl+0, and
    // the effects button has no shortcut.
    EXPECT_EQ(C::shortcut(*C::find(C::kOpenImage)), QKeySequence(QKeySequence::Open));
    EXPECT_EQ(C::shortcut(*C::find(C::kZoomToActualSizeClick)), QKeySequence("Ctrl+0"));
    EXPECT_TRUE(C::shortcut(*C::find(C::kFxToolButtonClick)).isEmpty());
    // Ctrl+I is the painter's mask inversion.
    EXPECT_EQ(C::shortcut(*C::find(C::kShowEXIFInfoForCurrentImage)), QKeySequence("Ctrl+Shift+I"));
}

// Each kind of row, asked while the window takes input, under a dialog and on the splash screen.
TEST(EditorCommandsRules, AskedOnlyWhenTheirRowSays) {
    EditorWindow window;
    RivorezIduvivViewController& editor = window.editor;
    window.openPhoto();
    bool splash = false;
    // The hook lets the test state whether the splash screen is up without showing one. It
    // captures splash by reference, so changing the flag between validate calls is enough.
    editor.hooks().splashViewIsShown = [&] { return splash; };
    struct Case {
        const char* name;
        When when;
        bool interactive, dialog, onSplash;
    };
    // Each row gives the expected validate answers in three states: taking input, under a dialog
    // (interaction disabled, no splash) and on the splash screen (interaction disabled, splash
    // shown).
    const Case cases[] = {
        {C::kAboutMenuItemClick, When::Always, true, true, true},
        {C::kToggleFullScreen, When::AlsoUnderDialog, true, true, true},
        {C::kOpenImage, When::AlsoOnSplash, true, false, true},
        {C::kSaveImage, When::Interactive, true, false, false},
        // A row without a rule is never on.
        {C::kExportPresetMenuItemClick, When::Interactive, false, false, false},
    };
    for (const Case& c : cases) {
        // Pinning the row's When first makes a table change fail here, not as a puzzling validate
        // mismatch below.
        ASSERT_EQ(C::find(c.name)->when, c.when) << c.name;
        C::Item item{c.name};
        editor.setDisabledInteraction(false);
        EXPECT_EQ(C::validate(editor, item), c.interactive) << c.name;
        editor.setDisabledInteraction(true);
        splash = false;
        EXPECT_EQ(C::validate(editor, item), c.dialog) << c.name << " under a dialog";
        splash = true;
        EXPECT_EQ(C::validate(editor, item), c.onSplash) << c.name << " on the splash screen";
    }
    editor.setDisabledInteraction(false);
    // Clearing the hook drops its reference to splash, which is destroyed before the window is.
    editor.hooks().splashViewIsShown = nullptr;
}

TEST(EditorCommandsRules, PerformRunsOnlyWhatTheRuleAllowsNow) {
    EditorWindow window;
    RivorezIduvivViewController& editor = window.editor;
    window.openPhoto();
    KXButton* crop = editor.cropToolButton();
    ASSERT_TRUE(crop->isEnabled());
    // A disabled crop button alone makes the rule refuse, so perform returns false and the tool
    // stays as it was.
    crop->setEnabled(false);
    EXPECT_FALSE(C::perform(editor, C::kButtonCropClick, 0));
    EXPECT_NE(editor.tool(), RivorezIduvivViewController::kCrop);
    crop->setEnabled(true);
    EXPECT_TRUE(C::perform(editor, C::kButtonCropClick, 0));
    EXPECT_EQ(editor.tool(), RivorezIduvivViewController::kCrop);
    // The program's own commands are not the editor's to run.
    EXPECT_FALSE(C::responds(C::kCloseApplication));
    // responds is false here, and perform refuses the command even with the window taking input.
    EXPECT_FALSE(C::perform(editor, C::kCloseApplication, 0));
}

} // namespace
