/*
 * Tests the preset browser's four dialogs (naming a new preset, the alert when nothing is applied,
 * renaming and deleting) as the browser opens and answers them. The fixture puts the browser along
 * the bottom of a host widget, with two stored presets, an owner that records the calls it gets,
 * an undo manager and a count of preset-change notifications. Each test opens a dialog through a
 * browser click method, answers it by typing into the name field and pressing a button or key,
 * then checks the current dialog, its message line, the stored presets and a manager restored from
 * saved state.
 */
#include "editor/browser/SelectPostProcessViewController.h"

#include "controls/ImageAdditional.h"
#include "controls/KXButton.h"
#include "controls/VQDialog.h"
#include "controls/VQTextView.h"
#include "engine/CustomPreset.h"
#include "engine/CustomPresetsManager.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessesManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "platform/services/KXSLocalization.h"
#include "support/EmptySharedPresets.h"
#include "support/EventLoop.h"
#include "support/QuietBrowserOwner.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryDirectory.h"
#include "support/UiApplication.h"

#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// The expected message texts come from the same lookup the browser is compared against, so the
// checks compare resolved strings for each key rather than fixed wording.
std::string localized(const char* key) {
    return services::KXSLocalization::localizedStringForKey(key, "");
}

// Records each tool the browser asks for and the name of each preset it selects, so a test can
// check the exact calls; for example, deleting the selected preset is expected to leave tools as
// {0}.
struct Owner : QuietBrowserOwner {
    std::vector<int32_t> tools;
    std::vector<std::string> selections;
    void setTool(int32_t tool) override { tools.push_back(tool); }
    void selectPreset(std::shared_ptr<CustomPreset> preset) override { selections.push_back(preset->name()); }
};

class PresetDialogs : public ::testing::Test {
  protected:
    PresetDialogs() {
        // Points the config and data directories into this test's temporary directory, so the
        // presets that restoredFromSavedState reads back are the ones written during this test.
        environment.set("OPALENE_CONFIG_DIR", dir.file("config"));
        environment.set("OPALENE_DATA_DIR", dir.file("data"));
        QImage photo(64, 48, QImage::Format_ARGB32_Premultiplied);
        photo.fill(Qt::darkCyan);
        owner.picture = ImageAdditional::fromQImage(photo);
        // The post-process manager gets a plain 64 x 48 picture as its original and has generating
        // turned off.
        PostProcessesManager::sharedPostProcessesManager().setOriginalImage(owner.picture);
        PostProcessesManager::sharedPostProcessesManager().setGeneratingOn(false);
        // Warm is added before Cold, and the tests rely on this order: cell(0) is Warm and cell(1)
        // is Cold.
        warm = std::make_shared<CustomPreset>(std::vector<EffectRecord>{}, "Warm");
        cold = std::make_shared<CustomPreset>(std::vector<EffectRecord>{}, "Cold");
        presets().addPreset(warm);
        presets().addPreset(cold);
        host.resize(1000, 700);
        browser = new SelectPostProcessViewController(&host);
        // Places the panel along the host's bottom edge, full width: its top is 700 minus
        // kPanelHeight.
        browser->setGeometry(0, 700 - SelectPostProcessViewController::kPanelHeight, 1000,
                             SelectPostProcessViewController::kPanelHeight);
        browser->setOwner(&owner);
        browser->setUndoManager(&undo);
        // The host is shown and pending events are processed before the presets tab is clicked, so
        // the tab switch happens on a visible, laid-out browser.
        host.show();
        QApplication::processEvents();
        browser->presetsTabButtonClick();
        // Each presets-did-change notification counts as a save, which lets the rename tests tell
        // a stored rename from one that changes nothing.
        foundation::NotificationCenter::defaultCenter().addObserver(
            this, CustomPresetsManagerPresetsDidChangeNotification, nullptr,
            [this](const foundation::Notification&) { ++saves; });
    }
    // The observer's callback captures this, so it is removed before the fixture is gone.
    ~PresetDialogs() override { foundation::NotificationCenter::defaultCenter().removeObserver(this); }
    static CustomPresetsManager& presets() { return CustomPresetsManager::sharedCustomPresetsManager(); }
    KXTableViewCell* cell(int64_t column) {
        return static_cast<KXTableViewCell*>(browser->cellForColumnAtIndex(column));
    }
    VQDialog* dialog() const { return browser->currentDialog(); }
    // Returns a placeholder when there is no message line, so a failed expectation prints readable
    // text instead of dereferencing null.
    std::string message() const {
        return browser->infoForDialog() ? browser->infoForDialog()->text().toStdString()
                                        : "<no message line>";
    }
    // Types the name and presses OK. If the field is missing, the ASSERT returns from this helper
    // before the dialog is touched.
    void answer(const std::string& name) {
        ASSERT_NE(browser->presetNameTextField(), nullptr);
        browser->presetNameTextField()->setText(QString::fromStdString(name));
        dialog()->okButtonClick();
    }
    // A stack with one applied look, so that a preset can be made.
    void applyOneLook() {
        EffectRecord record;
        record[CustomPresetEffectNameKey] = foundation::Value(std::string("Cool Blue"));
        // Replaces the current stack with a one-entry stack; adding a preset with an empty stack
        // gives the alert instead of the naming dialog.
        presets().setCurrentPostProcessesAndPresetsArray(
            std::make_shared<CustomPresetsManager::Stack>(CustomPresetsManager::Stack{record}));
    }

    // Declared first, so the application exists before host and the browser widgets are built.
    QApplication& app = uiApplication();
    TemporaryDirectory dir;
    ScopedEnvironment environment;
    EmptySharedPresets emptyPresets;
    Owner owner;
    foundation::UndoManager undo;
    QWidget host;
    // The browser is a child of host and is deleted along with it; this pointer does not own it.
    SelectPostProcessViewController* browser = nullptr;
    std::shared_ptr<CustomPreset> warm, cold;
    int saves = 0;
};

// The cases run in order against one browser. Empty and blank-only names get the no-name message.
// Names are compared after trimming, so "  Cold " still collides with Cold. A tab character is
// refused. The last two names are stored, and the restored manager must find them.
TEST_F(PresetDialogs, NamingANewPresetChecksTheNameInOrder) {
    struct Case {
        const char* name;
        std::string typed;
        std::string message; // empty: stored and closed
    } cases[] = {
        {"empty", "", localized("kStringPresetWithNoNameAlertText")},
        {"blanks only", "   ", localized("kStringPresetWithNoNameAlertText")},
        {"existing name", "Warm", localized("kStringPresetWithNameExistsAlertText")},
        {"existing name with blanks around", "  Cold ", localized("kStringPresetWithNameExistsAlertText")},
        {"a control character", "Mi\tne", localized("Invalid preset name")},
        {"new name", "Mine", ""},
        {"any script", "Café ☕ 夜", ""},
    };
    applyOneLook();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The count is taken again for each case, because each successful case adds one preset.
        const size_t before = presets().presetsCount();
        browser->addPresetButtonClick();
        ASSERT_NE(dialog(), nullptr);
        EXPECT_EQ(dialog()->style(), VQDialog::kEditStyle);
        answer(c.typed);
        if (!c.message.empty()) {
            EXPECT_EQ(message(), c.message);
            ASSERT_NE(dialog(), nullptr) << "the dialog stays after a failed check";
            EXPECT_TRUE(dialog()->isShown());
            EXPECT_EQ(presets().presetsCount(), before);
            // Cancels the dialog that stayed open, so the next case's click opens a fresh one.
            browser->destructiveButtonClickInDialog(dialog());
        } else {
            EXPECT_EQ(dialog(), nullptr);
            ASSERT_EQ(presets().presetsCount(), before + 1);
            EXPECT_NE(presets().presetWithName(c.typed), nullptr);
            // The browser's column count must follow the store, one column per preset.
            EXPECT_EQ(browser->numberOfColumns(), int64_t(before + 1));
        }
        EXPECT_EQ(dialog(), nullptr);
    }
    // Stored presets are read back by the next run.
    std::unique_ptr<CustomPresetsManager> restarted = CustomPresetsManager::restoredFromSavedState();
    EXPECT_NE(restarted->presetWithName("Mine"), nullptr);
    EXPECT_NE(restarted->presetWithName("Café ☕ 夜"), nullptr);
}

// A preset the presets file could not be read back with is refused, and the dialog says why.
TEST_F(PresetDialogs, APresetTheEngineCannotStoreIsRefusedWithItsReason) {
    EffectRecord record;
    record[CustomPresetEffectNameKey] = foundation::Value(std::string("Cool Blue"));
    // A stack of 10001 copies of the same entry. The test expects the store to refuse it and show
    // a reason containing "too many effects".
    presets().setCurrentPostProcessesAndPresetsArray(std::make_shared<CustomPresetsManager::Stack>(
        CustomPresetsManager::Stack(10001, CustomPresetsManager::Entry(record))));
    const size_t before = presets().presetsCount();
    browser->addPresetButtonClick();
    ASSERT_NE(dialog(), nullptr);
    answer("Crowded");
    // Only the phrase is matched, so the rest of the reason's wording may vary.
    EXPECT_NE(message().find("too many effects"), std::string::npos) << message();
    ASSERT_NE(dialog(), nullptr) << "the dialog stays after a refusal";
    EXPECT_EQ(presets().presetsCount(), before);
    EXPECT_EQ(presets().presetWithName("Crowded"), nullptr);
    browser->destructiveButtonClickInDialog(dialog());
}
TEST_F(PresetDialogs, TheNamingDialogShowsTheDefaultNameAndItsLines) {
    applyOneLook();
    browser->addPresetButtonClick();
    ASSERT_NE(dialog(), nullptr);
    // The dialog title comes from the localized title key; the name field is prefilled with a
    // default name that no stored preset uses yet.
    EXPECT_EQ(dialog()->messageTextField()->text().toStdString(), localized("kStringAddPresetDialogTitle"));
    VQTextView* field = browser->presetNameTextField();
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->text().isEmpty());
    EXPECT_EQ(presets().presetWithName(field->text().toStdString()), nullptr) << "a fresh default name";
    // y-up (180, 118) in the 245-high panel.
    EXPECT_EQ(field->geometry(), QRect(180, 105, 260, 22));
    // Converting from y-up, the field's top is 245 − 118 − 22 = 105. The message line starts at y
    // 130, three below the field's bottom at 127, and stays empty until a check fails.
    EXPECT_EQ(browser->infoForDialog()->geometry(), QRect(50, 130, 400, 15));
    EXPECT_TRUE(browser->infoForDialog()->text().isEmpty());
    // Cancel: the made preset is never stored.
    const size_t before = presets().presetsCount();
    dialog()->destructiveButtonClick();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(presets().presetsCount(), before);
}

TEST_F(PresetDialogs, WithNothingAppliedOnlyAnOkAlertShows) {
    presets().setCurrentPostProcessesAndPresetsArray(nullptr);
    browser->addPresetButtonClick();
    ASSERT_NE(dialog(), nullptr);
    // With nothing applied, the browser shows a confirm-style alert: OK is hidden and the
    // destructive button is retitled "Ok".
    EXPECT_EQ(dialog()->style(), VQDialog::kConfirmStyle);
    EXPECT_EQ(dialog()->messageTextField()->text().toStdString(), localized("kStringAlertTextCantAddPreset"));
    EXPECT_TRUE(dialog()->okButton()->isHidden());
    // The moved button's x traces as (65 + 180) / 2 = 122.5, which the layout rounds to 123.
    VQDialogButton* ok = dialog()->destructiveButton();
    EXPECT_EQ(ok->title().toStdString(), "Ok");
    // Halfway from its place (x 65) to the OK button's (x 180), rounded.
    EXPECT_EQ(ok->x(), 123);
    ok->click();
    EXPECT_EQ(dialog(), nullptr);
    // Only the fixture's Warm and Cold remain; the alert stores nothing.
    EXPECT_EQ(presets().presetsCount(), 2u);
}

TEST_F(PresetDialogs, RenamingChecksAgainstOtherPresetsOnly) {
    browser->editButtonClickInTableViewCell(cell(0));
    ASSERT_NE(dialog(), nullptr);
    // The rename dialog has its own title and opens prefilled with the preset's current name. Its
    // field sits at y 97 rather than the naming dialog's 105.
    EXPECT_EQ(dialog()->messageTextField()->text().toStdString(), localized("Edit Preset"));
    EXPECT_EQ(browser->presetNameTextField()->text(), "Warm");
    EXPECT_EQ(browser->presetNameTextField()->geometry(), QRect(180, 97, 260, 22));

    // Cold belongs to another preset, so the check refuses it with the name-exists message and
    // keeps the dialog open.
    answer("Cold");
    EXPECT_EQ(message(), localized("kStringPresetWithNameExistsAlertText"));
    ASSERT_NE(dialog(), nullptr);

    const int savesBefore = saves;
    answer("Warm"); // its own name: closed, nothing saved
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(saves, savesBefore);
    EXPECT_EQ(warm->name(), "Warm");

    browser->editButtonClickInTableViewCell(cell(0));
    // The blanks are trimmed, so the stored name is "Hot". The save count rises, the restored
    // manager finds "Hot", and column 0 still holds the same preset object.
    answer(" Hot ");
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(warm->name(), "Hot");
    EXPECT_GT(saves, savesBefore);
    EXPECT_EQ(CustomPresetsManager::restoredFromSavedState()->presetWithName("Hot") != nullptr, true);
    EXPECT_EQ(cell(0)->customPreset(), warm);
}

TEST_F(PresetDialogs, ARenamedPresetsColumnShowsItsNewName) {
    // Looks up the first column's cell by tag rather than through cell(), and repeats the lookup
    // after the rename, so the check reads whichever cell the table shows at that point.
    auto* shown = static_cast<KXTableViewCell*>(
        browser->postProcessesTableView()->cellWithTag(KXTableView::kFirstTag + 0));
    ASSERT_NE(shown, nullptr);
    browser->editButtonClickInTableViewCell(shown);
    answer("Hot");
    shown =
        static_cast<KXTableViewCell*>(browser->postProcessesTableView()->cellWithTag(KXTableView::kFirstTag));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->customPreset(), warm);
    EXPECT_EQ(shown->nameTextField()->text(), "Hot");
}

TEST_F(PresetDialogs, ReturnInTheNameFieldConfirmsTheDialog) {
    struct Case {
        const char* name;
        int key;
    } cases[] = {{"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        browser->editButtonClickInTableViewCell(cell(0));
        ASSERT_NE(browser->presetNameTextField(), nullptr);
        browser->presetNameTextField()->setText(QString("Renamed ") + c.name);
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(browser->presetNameTextField(), &press);
        EXPECT_EQ(dialog(), nullptr);
        EXPECT_EQ(warm->name(), std::string("Renamed ") + c.name);
    }
    // A name the checks refuse keeps the dialog open with its message, as OK would.
    browser->editButtonClickInTableViewCell(cell(0));
    browser->presetNameTextField()->setText("Cold");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(browser->presetNameTextField(), &press);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(message(), localized("kStringPresetWithNameExistsAlertText"));
}

TEST_F(PresetDialogs, RenamingTheSelectedPresetSelectsItAgain) {
    // Selects Cold and clears the recorded selections, so only the reselect caused by the rename
    // is counted.
    browser->selectEffectIndex(1, false);
    ASSERT_EQ(browser->selectedCell()->customPreset(), cold);
    owner.selections.clear();
    const bool couldUndo = undo.canUndo();
    browser->editButtonClickInTableViewCell(cell(1));
    answer("Frost");
    EXPECT_EQ(owner.selections, std::vector<std::string>{"Frost"});
    EXPECT_EQ(browser->selectedCell()->customPreset(), cold);
    EXPECT_EQ(browser->currentEffectIndex(), 1);
    // Renaming must not add a step to the undo manager.
    EXPECT_EQ(undo.canUndo(), couldUndo);
}

TEST_F(PresetDialogs, DeletingTheSelectedPresetDeselectsIt) {
    browser->selectEffectIndex(0, false);
    ASSERT_EQ(browser->selectedCell()->customPreset(), warm);
    owner.tools.clear();
    // Delete asks first, in a confirm-style dialog; pressing OK there is what removes the preset.
    browser->deleteButtonClickInTableViewCell(cell(0));
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->style(), VQDialog::kConfirmStyle);
    EXPECT_EQ(dialog()->messageTextField()->text().toStdString(), localized("Delete Preset?"));
    dialog()->okButtonClick();
    EXPECT_EQ(dialog(), nullptr);
    // Deleting the selected preset switches the owner to tool 0, leaves no cell selected and makes
    // preset export invalid. The saved state then holds one preset.
    EXPECT_EQ(owner.tools, std::vector<int32_t>{0});
    EXPECT_EQ(browser->selectedCell(), nullptr);
    EXPECT_FALSE(browser->isPresetExportValid());
    EXPECT_EQ(presets().presetWithName("Warm"), nullptr);
    EXPECT_EQ(browser->numberOfColumns(), 1);
    EXPECT_EQ(CustomPresetsManager::restoredFromSavedState()->presetsCount(), 1u);
}

TEST_F(PresetDialogs, DeletingAnotherPresetKeepsTheSelectionAndItsIndex) {
    // A third preset is added and the table reloaded, so it gets column 2 and can be selected.
    auto third = std::make_shared<CustomPreset>(std::vector<EffectRecord>{}, "Dusk");
    presets().addPreset(third);
    browser->reloadEffectsTableView();
    browser->selectEffectIndex(2, false);
    ASSERT_EQ(browser->selectedCell()->customPreset(), third);
    EXPECT_TRUE(browser->isPresetExportValid());
    owner.tools.clear();
    browser->deleteButtonClickInTableViewCell(cell(0));
    dialog()->okButtonClick();
    // Deleting a preset other than the selected one sends no tool change. The selection moves from
    // index 2 to 1, because column 0 before it is gone.
    EXPECT_TRUE(owner.tools.empty());
    ASSERT_NE(browser->selectedCell(), nullptr);
    EXPECT_EQ(browser->selectedCell()->customPreset(), third);
    EXPECT_EQ(browser->currentEffectIndex(), 1) << "the index follows the selected preset";
    EXPECT_EQ(cell(browser->currentEffectIndex())->customPreset(), third);
}

TEST_F(PresetDialogs, CancellingADeleteKeepsThePreset) {
    browser->deleteButtonClickInTableViewCell(cell(1));
    // The destructive button acts as Cancel here.
    dialog()->destructiveButtonClick();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(presets().presetWithName("Cold"), cold);
}

TEST_F(PresetDialogs, OnlyOneDialogIsOpenAtATime) {
    // g_CountOfDialogs is a global count of live dialogs. It is polled through the event loop for
    // up to 2.0 seconds, not checked at once. Opening the rename dialog replaces the naming one,
    // so one extra dialog remains.
    const uint32_t before = g_CountOfDialogs;
    applyOneLook();
    browser->addPresetButtonClick();
    VQDialog* naming = dialog();
    ASSERT_NE(naming, nullptr);
    browser->editButtonClickInTableViewCell(cell(0));
    ASSERT_NE(dialog(), nullptr);
    EXPECT_NE(dialog(), naming);
    EXPECT_TRUE(runEventLoopUntil([&] { return g_CountOfDialogs == before + 1; }, 2.0));
    // An answer from a dialog that is no longer the current one changes nothing.
    browser->okButtonClickInDialog(naming);
    EXPECT_NE(dialog(), nullptr);
    browser->closeCurrentDialog();
    EXPECT_TRUE(runEventLoopUntil([&] { return g_CountOfDialogs == before; }, 2.0));
}

TEST_F(PresetDialogs, TheOlderCellsDeleteRemovesThePresetAndItsColumn) {
    // deletePreset is called without a cell. Each call removes the preset and its column, and when
    // the last column goes, the info label shows.
    browser->deletePreset(nullptr, cold);
    EXPECT_EQ(presets().presetWithName("Cold"), nullptr);
    EXPECT_EQ(browser->numberOfColumns(), 1);
    browser->deletePreset(nullptr, warm);
    EXPECT_EQ(browser->numberOfColumns(), 0);
    EXPECT_FALSE(browser->infoTableLabel()->isHidden());
}

TEST_F(PresetDialogs, TheAddButtonShowsOnThePresetsTabOnly) {
    // The add button is hidden on the effects tab and shown on the presets tab.
    EXPECT_FALSE(browser->addPresetButton()->isHidden());
    browser->effectsTabButtonClick();
    EXPECT_TRUE(browser->addPresetButton()->isHidden());
}

} // namespace
