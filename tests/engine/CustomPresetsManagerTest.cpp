/*
 * Tests for CustomPresetsManager. Each test points OPALENE_DATA_DIR at its own temporary folder
 * and builds managers with restoredFromSavedState. Calling fresh() a second time reads back
 * whatever the first manager wrote, which is how a restart is simulated. The tests cover list
 * operations, saving of the list and of the stack of applied effects and presets, undo and redo
 * with state writes handed to a worker, export and import, recovery from damaged files, reporting
 * of failed saves, and sweeping stale temporaries. Small helpers build records and presets, and
 * ChangeCounter counts the manager's change notifications.
 */
#include "engine/CustomPresetsManager.h"

#include "engine/PostProcess.h"
#include "engine/PostProcessParameter.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UndoManager.h"

#include "support/ScopedEnvironment.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using foundation::Array;
using foundation::Dictionary;
using foundation::NotificationCenter;
using foundation::Value;
using Entry = CustomPresetsManager::Entry;
using Stack = CustomPresetsManager::Stack;

namespace fs = std::filesystem;

namespace {

// Builds the smallest record the reader accepts: a name under CustomPresetEffectNameKey plus a
// first parameter. Tests compare records built here with records read back from disk, so both the
// name and the float must match.
EffectRecord record(const std::string& name, float param1 = 0.5f) {
    return {{CustomPresetEffectNameKey, Value(name)}, {CustomPresetParam1NumberValueKey, Value(param1)}};
}

// Presets are shared between the list, the stack and the test, so tests compare them by pointer
// identity as well as by contents.
std::shared_ptr<CustomPreset> preset(const std::string& name, std::vector<EffectRecord> records) {
    return std::make_shared<CustomPreset>(std::move(records), name);
}

// A missing or unreadable file reads as an empty string, so comparing against saved bytes never
// throws.
std::string readFile(const std::string& path) {
    return foundation::readWholeFile(path).value_or("");
}

// Truncates and writes raw bytes. Used to plant damaged, foreign or blocking files where the
// manager will look for them.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Returns the preset names in list order. Tests compare this against expected orderings after
// adds, moves, deletes and imports.
std::vector<std::string> namesOf(CustomPresetsManager& manager) {
    std::vector<std::string> names;
    for (const auto& p : manager.presets())
        names.push_back(p->name());
    return names;
}

// An effect of a given name with up to two parameters and, if asked, a centre.
class RecordedEffect : public PostProcess {
  public:
    // The parameters argument decides how many parameter objects exist: 0, 1 or 2. Amount's last
    // argument, 0.1, is the value later recorded as Param1NumberValue without any setValue call.
    RecordedEffect(std::string name, int parameters, bool centre)
        : m_name(std::move(name)), m_centre(centre) {
        if (parameters > 0) m_param_1 = std::make_shared<PostProcessParameter>("Amount", 0.0, 1.0, 0.1);
        // Only created for two parameters. The test overrides its value to 42.7, so the 30.0 here
        // is never recorded.
        if (parameters > 1) m_param_2 = std::make_shared<PostProcessParameter>("Size", 0.0, 100.0, 30.0);
    }
    std::string get_name() override { return m_name; }
    // When this returns false, the recorded entry carries no centre keys, even though the test
    // sets a centre on every effect.
    bool isCenterSupported() override { return m_centre; }

  private:
    std::string m_name;
    bool m_centre;
};

// Application support inside a folder of the test's own.
class PresetsStore : public ::testing::Test {
  protected:
    // Must run before any manager is built, because fresh() and every save resolve their folder
    // from this variable. Tests that redirect saves later set it again through the same member.
    void SetUp() override { environment.set("OPALENE_DATA_DIR", data()); }

    std::string data() const { return dir.file("data"); }
    std::string presetsFile() const { return dir.file("data/presets"); }
    std::string stateFile() const { return dir.file("data/SharedCustomPresetsManagerSavedState"); }
    // Each call reads the list and state files currently on disk, so two managers in one test
    // stand for two starts of the program.
    std::unique_ptr<CustomPresetsManager> fresh() { return CustomPresetsManager::restoredFromSavedState(); }

    // Ends the main-loop pass, closing the undo group the pass opened.
    static void endEvent() { foundation::RunLoop::runOnce(); }

    // Owns the folder that data(), presetsFile() and stateFile() build their paths in.
    TemporaryDirectory dir;
    ScopedEnvironment environment;
};

// Counts a manager's change notifications.
struct ChangeCounter {
    int count = 0;
    // Observes only notifications whose sender is this manager, so other managers alive in the
    // same test don't change the count.
    explicit ChangeCounter(const CustomPresetsManager& manager) {
        NotificationCenter::defaultCenter().addObserver(
            this, CustomPresetsManagerPresetsDidChangeNotification, &manager,
            [this](const foundation::Notification&) { ++count; });
    }
    // Unregisters so the lambda, which captures this, can't run after the counter is destroyed.
    ~ChangeCounter() { NotificationCenter::defaultCenter().removeObserver(this); }
};

} // namespace

// With no files on disk the list and stack are empty. Indexing past the end gives an empty pointer
// rather than failing. A preset can't be created from an empty stack, and nothing is reported
// damaged.
TEST_F(PresetsStore, EmptyAtFirstStart) {
    auto manager = fresh();
    EXPECT_EQ(manager->presetsCount(), 0u);
    EXPECT_FALSE(manager->presetWithIndex(0));
    EXPECT_TRUE(manager->currentPostProcessesAndPresetsArray()->empty());
    EXPECT_FALSE(manager->canCreatePreset());
    EXPECT_TRUE(manager->damagedFiles().empty());
}

// Four adds notify only twice: the duplicate and the null add post nothing. The later move and
// delete bring the count to 4, so the refused move posts nothing either.
TEST_F(PresetsStore, ListOperationsSaveAndNotify) {
    auto manager = fresh();
    ChangeCounter changes(*manager);
    auto a = preset("A", {record("Aged")});
    auto b = preset("B", {record("Old TV")});
    manager->addPreset(a);
    manager->addPreset(b);
    manager->addPreset(a);       // already listed
    manager->addPreset(nullptr); // ignored
    EXPECT_EQ(namesOf(*manager), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(manager->indexOfPreset(b), 1u);
    EXPECT_EQ(manager->presetWithName("B"), b);
    EXPECT_EQ(manager->presetWithID(b->uuidPreset()), b);
    // Name lookup is case-sensitive: "b" doesn't find "B".
    EXPECT_FALSE(manager->presetWithName("b"));

    // With two presets, index 2 is past the end, so the move is refused and the list keeps its
    // order.
    EXPECT_FALSE(manager->movePresetAtIndex(0, 2));
    EXPECT_TRUE(manager->movePresetAtIndex(0, 1));
    EXPECT_EQ(namesOf(*manager), (std::vector<std::string>{"B", "A"}));
    // The move is already on disk: a second manager reads B before A without any explicit save.
    EXPECT_EQ(namesOf(*fresh()), (std::vector<std::string>{"B", "A"}));

    manager->deletePreset(b);
    EXPECT_EQ(namesOf(*manager), std::vector<std::string>{"A"});
    // After deletion the lookup gives an empty result rather than a stale index.
    EXPECT_FALSE(manager->indexOfPreset(b));
    EXPECT_EQ(namesOf(*fresh()), std::vector<std::string>{"A"});
    EXPECT_EQ(changes.count, 4);
}

// The counter is attached after the add, so only the rename is counted. Renaming a listed preset
// both notifies and saves, with no call made on the manager.
TEST_F(PresetsStore, RenameSavesTheListAndNotifies) {
    auto manager = fresh();
    auto a = preset("A", {record("Aged")});
    manager->addPreset(a);
    ChangeCounter changes(*manager);
    a->setName("Sunday");
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(namesOf(*fresh()), std::vector<std::string>{"Sunday"});
}

TEST_F(PresetsStore, RoundTripKeepsRecordsIdentifiersAndTheStack) {
    // Filled inside the inner scope and checked after that manager is gone, showing that
    // identifiers survive a restart even for presets the test never asked about before saving.
    std::string idNeverAsked;
    auto applied = preset("Applied", {record("Aged", 0.1f), record("Old TV")});
    {
        auto manager = fresh();
        auto asked = preset("Asked", {record("Aged")});
        const std::string askedId = asked->uuidPreset();
        manager->addPreset(asked);
        manager->addPreset(preset("Never asked", {record("Sparta", 2.0f), record("Napa")}));
        manager->setMaxIndexKeyOfUsedEffect(12); // stored with the next change of the stack
        // This push writes the stack, carrying with it the 12 set just above, which is why
        // maxIndexKeyOfUsedEffect reads back as 12.
        manager->pushPreset(applied);
        // Two entries point at one object. Reading back restores a single shared object for both
        // entries, as the identity check below shows.
        manager->pushPreset(applied); // the same preset twice stays one preset
        idNeverAsked = manager->presetWithIndex(1)->uuidPreset();
        EXPECT_EQ(manager->presetWithIndex(0)->uuidPreset(), askedId);
    }
    auto manager = fresh();
    ASSERT_EQ(manager->presetsCount(), 2u);
    EXPECT_EQ(manager->presetWithIndex(1)->name(), "Never asked");
    EXPECT_EQ(manager->presetWithIndex(1)->uuidPreset(), idNeverAsked);
    EXPECT_EQ(manager->presetWithIndex(1)->ppStackArray(),
              (std::vector<EffectRecord>{record("Sparta", 2.0f), record("Napa")}));
    EXPECT_EQ(manager->maxIndexKeyOfUsedEffect(), 12u);

    const Stack& stack = *manager->currentPostProcessesAndPresetsArray();
    ASSERT_EQ(stack.size(), 2u);
    auto first = std::get<std::shared_ptr<CustomPreset>>(stack[0]);
    EXPECT_EQ(first, std::get<std::shared_ptr<CustomPreset>>(stack[1]));
    EXPECT_EQ(first->uuidPreset(), applied->uuidPreset());
    EXPECT_EQ(first->ppStackArray(), applied->ppStackArray());
}

TEST_F(PresetsStore, AppliedEffectRecordsWhatTheEffectHas) {
    struct Case {
        int parameters;
        bool centre;
        EffectRecord expected;
    };
    // Each expected record holds only the keys the effect has. With 0 parameters there is just the
    // name; Param2 appears only with two parameters; the centre keys appear only when centre is
    // supported. All values are floats.
    const std::vector<Case> cases = {
        {0, false, {{"EffectName", Value("Plain")}}},
        {1, false, {{"EffectName", Value("Plain")}, {"Param1NumberValue", Value(0.1f)}}},
        {2,
         true,
         {{"EffectName", Value("Plain")},
          {"Param1NumberValue", Value(0.1f)},
          {"Param2NumberValue", Value(42.7f)},
          {"CenterEffectXValueKey", Value(0.3f)},
          {"CenterEffectYValueKey", Value(0.9f)}}},
    };
    auto manager = fresh();
    for (const Case& c : cases) {
        RecordedEffect effect("Plain", c.parameters, c.centre);
        if (c.parameters > 1) effect.param_2()->setValue(42.7);
        // Set on every case, including those without centre support, so those cases show the
        // centre is left out rather than never set.
        effect.setEffectCenter({0.3, 0.9});
        // The entry is a record of values, not a reference. The effect is destroyed at the end of
        // each pass, yet the entries compared at the end are still intact.
        manager->pushEffect(&effect);
        ASSERT_FALSE(manager->currentPostProcessesAndPresetsArray()->empty());
        // Numbers are single precision: 0.1 is kept as 0.1f.
        EXPECT_EQ(std::get<EffectRecord>(manager->currentPostProcessesAndPresetsArray()->back()), c.expected)
            << c.parameters << " parameters";
    }
    // A null effect adds nothing: the stack keeps one entry per case.
    manager->pushEffect(nullptr);
    EXPECT_EQ(manager->currentPostProcessesAndPresetsArray()->size(), cases.size());
    // The stack as saved reads back equal to the one in memory, floats included.
    EXPECT_EQ(*fresh()->currentPostProcessesAndPresetsArray(),
              *manager->currentPostProcessesAndPresetsArray());
}

TEST_F(PresetsStore, EntriesTheReaderWouldRefuseAreNotStored) {
    // Has a parameter but no name, so the reader would refuse it.
    const EffectRecord nameless{{CustomPresetParam1NumberValueKey, Value(1.0f)}};
    auto mixed = preset("Mixed", {record("Aged"), nameless});
    {
        auto manager = fresh();
        manager->addPreset(mixed);
        // Four entries: a good record, a nameless record, a null preset, and a preset holding one
        // good and one nameless record. Only the good record and the preset survive, and the
        // preset keeps only its named record.
        manager->setCurrentPostProcessesAndPresetsArray(
            std::make_shared<Stack>(Stack{record("Napa"), nameless, std::shared_ptr<CustomPreset>(), mixed}));
    }
    auto manager = fresh();
    // Leaving those entries out at save time means the next start finds nothing to report as
    // damaged.
    EXPECT_TRUE(manager->damagedFiles().empty());
    ASSERT_EQ(manager->presetsCount(), 1u);
    EXPECT_EQ(manager->presetWithIndex(0)->ppStackArray(), std::vector<EffectRecord>{record("Aged")});
    const Stack& stack = *manager->currentPostProcessesAndPresetsArray();
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(std::get<EffectRecord>(stack[0]), record("Napa"));
    EXPECT_EQ(std::get<std::shared_ptr<CustomPreset>>(stack[1])->name(), "Mixed");
}

TEST_F(PresetsStore, UndoAndRedoMoveTheSameEntries) {
    foundation::UndoManager undo;
    auto manager = fresh();
    manager->setUndoManager(&undo);
    RecordedEffect effect("Aged", 1, false);
    // What pushEffect records for a one-parameter effect: the parameter's starting 0.1, stored as
    // a float.
    const EffectRecord a = {{"EffectName", Value("Aged")}, {"Param1NumberValue", Value(0.1f)}};
    auto p = preset("P", {record("Napa")});

    manager->pushEffect(&effect);
    // Ending the pass after each push makes the two pushes separate undo steps, which the single
    // undo below relies on to remove only the preset.
    endEvent();
    manager->pushPreset(p);
    endEvent();
    const auto stack = [&] { return *manager->currentPostProcessesAndPresetsArray(); };
    EXPECT_EQ(stack(), (Stack{a, p}));

    undo.undo();
    EXPECT_EQ(stack(), Stack{a});
    undo.redo();
    EXPECT_EQ(stack(), (Stack{a, p}));
    // Index 1 of the entry variant is the preset pointer. Redo restores the very object pushed,
    // not a copy read back.
    EXPECT_EQ(std::get<1>(stack()[1]), p); // the very same object
    // A redo is saved, so quitting right after it loses nothing.
    EXPECT_EQ(fresh()->currentPostProcessesAndPresetsArray()->size(), 2u);

    // Two undos step back past both pushes to the empty stack, and the empty state is saved too.
    undo.undo();
    undo.undo();
    EXPECT_TRUE(stack().empty());
    EXPECT_TRUE(fresh()->currentPostProcessesAndPresetsArray()->empty());

    undo.redo();
    undo.redo();
    // Kept so the undo of the reset can be shown to restore this very stack object.
    const CustomPresetsManager::StackPtr old = manager->currentPostProcessesAndPresetsArray();
    // Clearing the stack is itself an undoable step, and the cleared state is saved at once.
    manager->setCurrentPostProcessesAndPresetsArray(nullptr); // a new image
    endEvent();
    EXPECT_TRUE(stack().empty());
    EXPECT_TRUE(fresh()->currentPostProcessesAndPresetsArray()->empty());
    undo.undo();
    EXPECT_EQ(manager->currentPostProcessesAndPresetsArray(), old);
    EXPECT_EQ(stack(), (Stack{a, p}));
    manager->setUndoManager(nullptr);
}

// Undo and redo hand the state to a worker; after a burst of them the file holds the stack as
// the last one left it, whatever the worker wrote or skipped in between.
TEST_F(PresetsStore, AfterABurstOfUndosTheStateWrittenIsTheLast) {
    // Five effects are pushed in order. Example: with 4 undos and 2 redos, the undos leave only
    // Aged, and the redos bring back Napa and Derby. With 5 undos the stack returns to the empty
    // state that the reset produced.
    struct Case {
        int undos;
        int redos;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {1, 0, {"Aged", "Napa", "Derby", "Turin"}},
        {5, 0, {}},
        {4, 2, {"Aged", "Napa", "Derby"}},
        {3, 3, {"Aged", "Napa", "Derby", "Turin", "Sparta"}},
    };
    const std::vector<std::string> applied = {"Aged", "Napa", "Derby", "Turin", "Sparta"};
    for (const Case& c : cases) {
        foundation::UndoManager undo;
        auto manager = fresh();
        manager->setUndoManager(&undo);
        // Each pass's fresh() reads the state the previous pass left on disk. Clearing first, as
        // its own undo step, gives every case the same empty starting point that its undos can
        // return to.
        manager->setCurrentPostProcessesAndPresetsArray(nullptr);
        endEvent();
        for (const std::string& name : applied) {
            RecordedEffect effect(name, 1, false);
            manager->pushEffect(&effect);
            endEvent();
        }
        for (int i = 0; i < c.undos; ++i)
            undo.undo();
        for (int i = 0; i < c.redos; ++i)
            undo.redo();
        // Blocks until the worker's queued writes finish, so the file read next holds the final
        // state rather than an intermediate one.
        CustomPresetsManager::waitForStateWrites();
        // Read back as the next start reads it.
        std::vector<std::string> names;
        const auto next = fresh();
        for (const Entry& entry : *next->currentPostProcessesAndPresetsArray())
            names.push_back(*std::get<EffectRecord>(entry).at(CustomPresetEffectNameKey).getString());
        EXPECT_EQ(names, c.names) << c.undos << " undos, " << c.redos << " redos";
        // None of the worker's writes during the burst failed.
        EXPECT_TRUE(manager->lastSaveError().empty());
        manager->setUndoManager(nullptr);
    }
}

// Quitting ends the shared manager's life: the state a step left is on disk once it has gone,
// though the step only handed it to the worker.
TEST_F(PresetsStore, QuittingRightAfterAnUndoLeavesTheLastStateOnDisk) {
    // Declared outside the scope so it outlives the manager that points at it.
    foundation::UndoManager undo;
    {
        auto manager = fresh();
        manager->setUndoManager(&undo);
        for (const char* name : {"Aged", "Napa", "Derby"}) {
            RecordedEffect effect(name, 1, false);
            manager->pushEffect(&effect);
            endEvent();
        }
        // No wait follows. Only the manager's destruction at the end of the scope can have
        // finished this write.
        undo.undo();
        manager->setUndoManager(nullptr);
    }
    // The bytes as the manager left them, read in a folder no write can still reach.
    const std::string left = readFile(stateFile());
    fs::create_directories(dir.file("after"));
    writeFile(dir.file("after/SharedCustomPresetsManagerSavedState"), left);
    environment.set("OPALENE_DATA_DIR", dir.file("after"));
    // Three pushes less one undo leave Aged then Napa.
    const Stack stack = *fresh()->currentPostProcessesAndPresetsArray();
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(std::get<EffectRecord>(stack[1]).at(CustomPresetEffectNameKey), Value("Napa"));
}

// A write that fails on the worker is reported as one made on the spot was.
TEST_F(PresetsStore, AStateTheWorkerCouldNotWriteIsReported) {
    auto manager = fresh();
    // A plain file named "blocker" means the data folder below it can't be created, so the
    // worker's write fails.
    writeFile(dir.file("blocker"), "x");
    environment.set("OPALENE_DATA_DIR", dir.file("blocker/data"));
    RecordedEffect effect("Aged", 1, false);
    manager->pushEffect(&effect);
    // Waits for the failed write so its error is recorded before the check.
    CustomPresetsManager::waitForStateWrites();
    EXPECT_FALSE(manager->lastSaveError().empty());

    environment.set("OPALENE_DATA_DIR", data());
    // The failed write didn't lose the first push: the stack in memory still holds it, so this
    // successful write stores two entries.
    manager->pushEffect(&effect);
    CustomPresetsManager::waitForStateWrites();
    EXPECT_TRUE(manager->lastSaveError().empty());
    EXPECT_EQ(fresh()->currentPostProcessesAndPresetsArray()->size(), 2u);
}

// Nothing is removed from an empty stack, so no undo step is registered.
TEST_F(PresetsStore, RemovingFromAnEmptyStackRegistersNothing) {
    foundation::UndoManager undo;
    auto manager = fresh();
    manager->setUndoManager(&undo);
    manager->removeLastEffectOrPreset();
    endEvent();
    EXPECT_FALSE(undo.canUndo());
    manager->setUndoManager(nullptr);
}

TEST_F(PresetsStore, NewPresetFlattensTheStack) {
    auto manager = fresh();
    const EffectRecord r1 = record("Aged"), r2 = record("Napa"), r3 = record("Derby"), r4 = record("Turin");
    // The nested preset's records are spliced in at its position, so the flattened order is r1,
    // r2, r3, r4.
    manager->setCurrentPostProcessesAndPresetsArray(
        std::make_shared<Stack>(Stack{r1, preset("Nested", {r2, r3, r4})}));
    ASSERT_TRUE(manager->canCreatePreset());
    std::shared_ptr<CustomPreset> made = manager->createCustomPresetWithName(std::nullopt);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->ppStackArray(), (std::vector<EffectRecord>{r1, r2, r3, r4}));
    // The default name comes from generateNameForNewPreset. With an empty list that is "Preset 1".
    EXPECT_EQ(made->name(), "Preset 1");
    EXPECT_EQ(manager->presetsCount(), 0u); // the caller adds it

    EXPECT_EQ(manager->createCustomPresetWithName("Mine")->name(), "Mine");

    // Only empty presets applied: nothing to keep.
    manager->setCurrentPostProcessesAndPresetsArray(
        std::make_shared<Stack>(Stack{preset("Empty", {}), preset("Empty too", {})}));
    // canCreatePreset is true for any non-empty stack, but creation itself returns null when
    // flattening leaves no records.
    EXPECT_TRUE(manager->canCreatePreset());
    EXPECT_FALSE(manager->createCustomPresetWithName(std::nullopt));
    manager->setCurrentPostProcessesAndPresetsArray(nullptr);
    EXPECT_FALSE(manager->createCustomPresetWithName(std::nullopt));
}

TEST_F(PresetsStore, DefaultNameTakesTheFirstFreeNumber) {
    struct Case {
        std::vector<std::string> existing;
        std::string expected;
    };
    // Only an exact "Preset N" name takes number N. "preset 1" and "Preset 01" leave 1 free. The
    // lowest free number wins whatever order the list is in: with 1 and 3 taken the result is 2.
    const std::vector<Case> cases = {
        {{}, "Preset 1"},
        {{"Preset 1", "Preset 3"}, "Preset 2"},
        {{"Preset 2", "Preset 1"}, "Preset 3"},
        {{"preset 1", "Preset 01"}, "Preset 1"},
    };
    for (const Case& c : cases) {
        auto manager = fresh();
        // Iterates a copy because deletePreset changes the list. This clears what the previous
        // case saved, since fresh() reads it back.
        for (const auto& p : std::vector<std::shared_ptr<CustomPreset>>(manager->presets()))
            manager->deletePreset(p);
        for (const std::string& name : c.existing)
            manager->addPreset(preset(name, {record("Aged")}));
        EXPECT_EQ(manager->generateNameForNewPreset(), c.expected);
    }
}

TEST_F(PresetsStore, ExportThenImportReplacesTheList) {
    auto manager = fresh();
    manager->addPreset(preset("One", {record("Aged")}));
    manager->addPreset(preset("Two", {record("Napa"), record("Derby")}));
    const std::string exported = dir.file("exported.presets");
    // The exported file is written while the list still holds One and Two.
    ASSERT_TRUE(manager->savePresetsAtPaht(exported));
    // Fails because the parent folders don't exist. No folders are created for an export.
    EXPECT_FALSE(manager->savePresetsAtPaht(dir.file("missing/folder/x")));

    manager->deletePreset(manager->presetWithIndex(0));
    manager->addPreset(preset("Three", {record("Turin")}));
    ChangeCounter changes(*manager);
    // The import replaces the whole list, posts exactly one notification, and saves the new list
    // as the store.
    ASSERT_TRUE(manager->restorePresetsFromPath(exported));
    EXPECT_EQ(namesOf(*manager), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(namesOf(*fresh()), (std::vector<std::string>{"One", "Two"}));
}

TEST_F(PresetsStore, OnePresetExportedAloneImportsAsAListOfItself) {
    auto manager = fresh();
    manager->addPreset(preset("One", {record("Aged")}));
    manager->addPreset(preset("Two", {record("Napa"), record("Derby")}));
    const std::string exported = dir.file("two.backup");
    // Exporting a single preset writes a file that imports as a list holding just that preset.
    ASSERT_TRUE(manager->savePresetAtPath(manager->presetWithIndex(1), exported));
    // A null preset is refused before any file is created.
    EXPECT_FALSE(manager->savePresetAtPath(nullptr, dir.file("none.backup")));
    EXPECT_FALSE(fs::exists(dir.file("none.backup")));
    std::string reason;
    EXPECT_FALSE(
        manager->savePresetAtPath(manager->presetWithIndex(0), dir.file("missing/folder/x"), &reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(namesOf(*manager), (std::vector<std::string>{"One", "Two"})) << "the list is left as it is";

    ASSERT_TRUE(manager->restorePresetsFromPath(exported));
    EXPECT_EQ(namesOf(*manager), std::vector<std::string>{"Two"});
    EXPECT_EQ(manager->presetWithIndex(0)->ppStackArray().size(), 2u);
}

TEST_F(PresetsStore, DamagedImportsAreRefusedAndChangeNothing) {
    auto manager = fresh();
    manager->addPreset(preset("Kept", {record("Aged")}));
    // The first add created the store file. Its bytes are compared after every refused import to
    // show that nothing was written.
    ASSERT_TRUE(fs::exists(presetsFile()));
    const std::string stored = readFile(presetsFile());

    // Must happen before archiving preset values in this test.
    CustomPreset::registerForArchiving();
    auto archive = [](const Value& root) {
        return foundation::KeyedArchiver::archivedDataWithRootObject(root).value();
    };
    const Value good = CustomPreset::value(preset("Good", {record("Napa")}));
    const std::string valid = archive(Value(Array{good}));
    const std::string two = archive(
        Value(Array{good, CustomPreset::value(preset("Second", {record("Aged"), record("Derby", 0.25f)}))}));
    // The archive text with the first occurrence of from made to.
    auto edited = [](std::string text, const std::string& from, const std::string& to) {
        // If from is absent, find returns npos and replace throws std::out_of_range. The test then
        // fails instead of feeding an unedited archive as a damaged case.
        text.replace(text.find(from), from.size(), to);
        return text;
    };

    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each file must be refused whole. The cases cover an empty list, an element that isn't a
    // preset, a renamed name key, a name that isn't text, a number stored as text, a root that
    // isn't a list, truncation, a foreign format tag, an unknown class, foreign bytes and an empty
    // file. The length 17 is given because the literal holds NUL bytes.
    const std::vector<Case> cases = {
        {"empty list", archive(Value(Array{}))},
        {"first element not a preset", archive(Value(Array{Value(record("Aged")), good}))},
        {"second element not a preset", archive(Value(Array{good, Value("Preset 2")}))},
        {"a record without a name", edited(valid, "\"EffectName\"", "\"EffectNome\"")},
        {"a later record naming nothing", edited(two, "\"Derby\"", "7")},
        {"a value that is not a number", edited(two, "0.25", "\"0.25\"")},
        {"root not a list", archive(good)},
        {"truncated", valid.substr(0, valid.size() / 2)},
        {"wrong format tag", edited(valid, "opalene-archive", "another-archive")},
        {"unknown class", edited(valid, "\"CustomPreset\"", "\"CustomPrefab\"")},
        {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0garbage", 17)},
        {"empty file", ""},
    };
    // A refused import must leave the list, the stored file and the notification count all
    // unchanged.
    for (const Case& c : cases) {
        const std::string path = dir.file("import");
        writeFile(path, c.bytes);
        ChangeCounter changes(*manager);
        EXPECT_FALSE(manager->restorePresetsFromPath(path)) << c.what;
        EXPECT_EQ(namesOf(*manager), std::vector<std::string>{"Kept"}) << c.what;
        EXPECT_EQ(readFile(presetsFile()), stored) << c.what;
        EXPECT_EQ(changes.count, 0) << c.what;
    }
    EXPECT_FALSE(manager->restorePresetsFromPath(dir.file("no such file")));
    // A folder path is refused like a missing file.
    EXPECT_FALSE(manager->restorePresetsFromPath(dir.path().string())); // a folder

    // The unedited files import: the table tested the edits, not the reader.
    writeFile(dir.file("import"), two);
    EXPECT_TRUE(manager->restorePresetsFromPath(dir.file("import")));
    EXPECT_EQ(namesOf(*manager), (std::vector<std::string>{"Good", "Second"}));
    writeFile(dir.file("import"), valid);
    EXPECT_TRUE(manager->restorePresetsFromPath(dir.file("import")));
    EXPECT_EQ(namesOf(*manager), std::vector<std::string>{"Good"});
}

TEST_F(PresetsStore, DamagedListIsRecoveredFromTheBackup) {
    {
        auto manager = fresh();
        manager->addPreset(preset("First", {record("Aged")}));
        manager->addPreset(preset("Second", {record("Napa")})); // "First" alone is now the backup
    }
    // Keeps only the first 40 bytes, a truncated archive the reader must refuse.
    const std::string damaged = readFile(presetsFile()).substr(0, 40);
    writeFile(presetsFile(), damaged);

    auto manager = fresh();
    // The list falls back to the backup, which holds the list as it was before the second add.
    EXPECT_EQ(namesOf(*manager), std::vector<std::string>{"First"});
    ASSERT_EQ(manager->damagedFiles().size(), 1u);
    const CustomPresetsManager::DamagedFile& report = manager->damagedFiles()[0];
    EXPECT_EQ(report.path, presetsFile());
    EXPECT_TRUE(report.recoveredFromBackup);
    // The damaged bytes are kept aside unchanged, and the report gives both paths.
    EXPECT_EQ(readFile(report.setAsidePath), damaged);
}

TEST_F(PresetsStore, ListOfTheWrongShapeIsSetAsideNotOverwritten) {
    CustomPreset::registerForArchiving();
    fs::create_directories(data());
    // A sound archive, but of a single preset instead of a list, and no backup.
    ASSERT_TRUE(foundation::KeyedArchiver::archiveRootObject(
        CustomPreset::value(preset("Lonely", {record("Aged")})), presetsFile()));
    const std::string original = readFile(presetsFile());

    auto manager = fresh();
    EXPECT_EQ(manager->presetsCount(), 0u);
    ASSERT_EQ(manager->damagedFiles().size(), 1u);
    EXPECT_FALSE(manager->damagedFiles()[0].recoveredFromBackup);
    const std::string aside = manager->damagedFiles()[0].setAsidePath;
    manager->addPreset(preset("New", {record("Napa")}));
    // The save after the add writes a new list file but leaves the set-aside copy intact.
    EXPECT_EQ(readFile(aside), original);
    EXPECT_EQ(namesOf(*fresh()), std::vector<std::string>{"New"});
}

TEST_F(PresetsStore, DamagedStateGivesAnEmptyStackAndIsKept) {
    fs::create_directories(data());
    // State text that stops in the middle of an object. The stack starts empty and the file is
    // kept aside and reported.
    writeFile(stateFile(), "{\"format\": \"opalene-archive\", \"version\": 1, \"root\": {\"class\": ");
    auto manager = fresh();
    EXPECT_TRUE(manager->currentPostProcessesAndPresetsArray()->empty());
    ASSERT_EQ(manager->damagedFiles().size(), 1u);
    EXPECT_EQ(manager->damagedFiles()[0].path, stateFile());
    EXPECT_TRUE(fs::exists(manager->damagedFiles()[0].setAsidePath));
}

TEST_F(PresetsStore, FailedSavesAreReported) {
    auto manager = fresh();
    manager->addPreset(preset("Kept", {record("Aged")}));
    const std::string exported = dir.file("exported");
    // Exported while the folder is writable, so the import further down has a valid file to read.
    ASSERT_TRUE(manager->savePresetsAtPaht(exported));

    // Application support below a plain file cannot be written.
    writeFile(dir.file("blocker"), "x");
    environment.set("OPALENE_DATA_DIR", dir.file("blocker/data"));
    ChangeCounter changes(*manager);
    // The save fails and records an error, yet exactly one change notification is posted.
    EXPECT_FALSE(manager->savePresets());
    EXPECT_FALSE(manager->lastSaveError().empty());
    EXPECT_EQ(changes.count, 1);
    // The stack's save goes to the same unreachable folder and fails as well.
    EXPECT_FALSE(manager->saveCurrentState());

    manager->deletePreset(manager->presetWithIndex(0));
    ASSERT_EQ(manager->presetsCount(), 0u);
    // An import that cannot be stored does not count.
    EXPECT_FALSE(manager->restorePresetsFromPath(exported));
    EXPECT_EQ(manager->presetsCount(), 0u);

    environment.set("OPALENE_DATA_DIR", data());
    // With the folder reachable again, a save succeeds and clears the recorded error.
    EXPECT_TRUE(manager->savePresets());
    EXPECT_TRUE(manager->lastSaveError().empty());
}

TEST_F(PresetsStore, InfoFileListsIdentifiersAndNames) {
    auto manager = fresh();
    auto a = preset("A", {record("Aged")});
    auto b = preset("B", {record("Napa")});
    manager->addPreset(a);
    manager->addPreset(b);
    const std::string path = dir.file("info.plist");
    ASSERT_TRUE(manager->storePresetsInfoToPath(path));
    // A two-element property list: a title, then one id-and-name dictionary per preset in list
    // order.
    const Value expected(
        Array{Value("User Presets"),
              Value(Array{Value(Dictionary{{"id", Value(a->uuidPreset())}, {"name", Value("A")}}),
                          Value(Dictionary{{"id", Value(b->uuidPreset())}, {"name", Value("B")}})})});
    EXPECT_EQ(foundation::PropertyList::read(path), expected);
}

TEST_F(PresetsStore, ResetDropsEveryThumbnail) {
    auto manager = fresh();
    const uint8_t pixel[4] = {1, 2, 3, 4};
    auto a = preset("A", {record("Aged")});
    // A 1x1 image with four bytes for its single pixel, just enough to give the preset a preview.
    a->setPreviewImage(graphics::Image::copy(pixel, 1, 1, 4, graphics::PixelFormat{}));
    ASSERT_TRUE(a->previewImage());
    manager->addPreset(a);
    // Clears the previews of the presets in the list. The test's own pointer sees the change
    // because the object is shared.
    manager->resetAllPreviewImages();
    EXPECT_FALSE(a->previewImage());
}

// A rename or an addition the reader would refuse at the next start is refused now, with the
// reason, so the list saved stays one the next start reads whole, presets added later included.
TEST_F(PresetsStore, WhatTheReaderWouldRefuseIsNeverSaved) {
    auto manager = fresh();
    auto a = preset("A", {record("Aged")});
    manager->addPreset(a);
    const std::string saved = readFile(presetsFile());
    std::string error;
    // A 4097-character name is refused with a reason, and the saved file stays byte for byte as it
    // was.
    EXPECT_FALSE(a->setName(std::string(4097, 'n'), &error));
    EXPECT_NE(error.find("too long"), std::string::npos) << error;
    EXPECT_EQ(readFile(presetsFile()), saved);

    // 10001 records is refused with a reason, the preset is not added, and the file is untouched.
    auto crowded = preset("Crowded", std::vector<EffectRecord>(10001, record("Aged")));
    error.clear();
    EXPECT_FALSE(manager->addPreset(crowded, &error));
    EXPECT_NE(error.find("too many effects"), std::string::npos) << error;
    EXPECT_FALSE(manager->indexOfPreset(crowded));
    EXPECT_EQ(readFile(presetsFile()), saved);

    EXPECT_TRUE(manager->addPreset(preset("Later", {record("Napa")})));
    // A duplicate add reports false, matching the silent ignore checked earlier.
    EXPECT_FALSE(manager->addPreset(a)); // already listed
    auto next = fresh();
    EXPECT_EQ(namesOf(*next), (std::vector<std::string>{"A", "Later"}));
    EXPECT_TRUE(next->damagedFiles().empty());

    // Nor does the stack keep a preset made whole elsewhere that the reader would refuse.
    auto unnamed = preset(std::string(4097, 'n'), {record("Aged")});
    // A preset that was never added to the list can still sit in the stack. Saving leaves it out,
    // so the stack reads back with only the record.
    manager->setCurrentPostProcessesAndPresetsArray(std::make_shared<Stack>(Stack{record("Napa"), unnamed}));
    EXPECT_EQ(*fresh()->currentPostProcessesAndPresetsArray(), Stack{record("Napa")});
}

// A list file holding one preset the reader refuses keeps the others; the file as it was is set
// aside and reported, and the list without it takes its place.
TEST_F(PresetsStore, OneRefusedPresetCostsOnlyItself) {
    CustomPreset::registerForArchiving();
    fs::create_directories(data());
    {
        auto manager = fresh();
        manager->addPreset(preset("Old", {record("Aged")})); // the backup's only preset
        manager->addPreset(preset("Dawn", {record("Napa")}));
    }
    // A three-preset list whose middle preset has a name the reader refuses. Dawn and Dusk read
    // fine.
    const std::string list =
        foundation::KeyedArchiver::archivedDataWithRootObject(
            Value(Array{CustomPreset::value(preset("Dawn", {record("Napa")})),
                        CustomPreset::value(preset(std::string(4097, 'n'), {record("Aged")})),
                        CustomPreset::value(preset("Dusk", {record("Derby")}))}))
            .value();
    writeFile(presetsFile(), list);

    auto manager = fresh();
    EXPECT_EQ(namesOf(*manager), (std::vector<std::string>{"Dawn", "Dusk"}));
    ASSERT_EQ(manager->damagedFiles().size(), 1u);
    const CustomPresetsManager::DamagedFile& report = manager->damagedFiles()[0];
    EXPECT_EQ(report.path, presetsFile());
    // The backup holds only Old, yet the readable presets win over it: the result is Dawn and
    // Dusk, not a fallback.
    EXPECT_FALSE(report.recoveredFromBackup);
    // The error counts how many presets were dropped.
    EXPECT_NE(report.error.find("1 preset could not be read"), std::string::npos) << report.error;
    EXPECT_EQ(readFile(report.setAsidePath), list);

    // The list without the refused preset replaced the file, so the next start reads it whole and
    // reports nothing.
    auto next = fresh();
    EXPECT_EQ(namesOf(*next), (std::vector<std::string>{"Dawn", "Dusk"}));
    EXPECT_TRUE(next->damagedFiles().empty());
}

// Saves cut short by a kill leave temporaries in the folder; restoring sweeps those a day old.
TEST_F(PresetsStore, RestoringRemovesStaleTemporariesOfSaves) {
    fs::create_directories(data());
    // 26 hours back, past the day after which temporaries count as stale.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(26);
    const std::vector<std::string> stale = {"presets.tmp-a1B2c3", "presets.bak.tmp-a1B2c3",
                                            "SharedCustomPresetsManagerSavedState.tmp-a1B2c3",
                                            ".opalene-save-a1B2c3.tmp"};
    // One name doesn't follow the saves' temporary patterns, so it is kept despite its age. The
    // other follows a pattern but keeps its current time, so it is too new to remove.
    const std::vector<std::string> kept = {"photo.tmp-a1B2c3", ".opalene-save-Young1.tmp"};
    for (const std::string& name : stale) {
        writeFile(dir.file("data/" + name), "cut short");
        fs::last_write_time(dir.file("data/" + name), old);
    }
    for (const std::string& name : kept)
        writeFile(dir.file("data/" + name), "not ours to remove");
    fs::last_write_time(dir.file("data/photo.tmp-a1B2c3"), old);

    auto manager = fresh();
    for (const std::string& name : stale)
        EXPECT_FALSE(fs::exists(dir.file("data/" + name))) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(fs::exists(dir.file("data/" + name))) << name;
}
