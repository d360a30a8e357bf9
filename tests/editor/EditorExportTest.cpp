/*
 * Drives the editor through handing photos to other programs and through preset backup, restore
 * and single-preset export, inside a sandbox of temporary folders. ExportEnvironment points the
 * temporary, data, settings and application folders at a fresh directory through environment
 * variables and replaces the workspace launcher with one that records each command instead of
 * starting it; a test installs a program by writing a desktop entry and then checks the recorded
 * command. EditorExport builds one editor per test with termination disabled, and openEdited
 * writes, opens and marks a photo edited, so an export has to write a copy. PresetBackup adds
 * helpers that write and read a backup file, and asynchronous steps are awaited with
 * runEventLoopUntil.
 */
#include "editor/RivorezIduvivViewController.h"

#include "controls/ImageAdditional.h"
#include "editor/browser/PresetExportPanel.h"
#include "editor/browser/SelectPostProcessViewController.h"
#include "engine/CustomPreset.h"
#include "engine/CustomPresetsManager.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessesManager.h"
#include "platform/appkit/MainQueuePump.h"
#include "platform/appkit/Workspace.h"
#include "platform/foundation/UndoManager.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/ImageSource.h"
#include "platform/services/KXSLocalization.h"
#include "support/EditorWindow.h"
#include "support/EmptySharedPresets.h"
#include "support/EventLoop.h"
#include "support/ImagePixels.h"
#include "support/LocalizedText.h"
#include "support/ScopedEnvironment.h"
#include "support/ShownAlert.h"
#include "support/SolidPicture.h"
#include "support/TemporaryDirectory.h"
#include "support/UiApplication.h"

#include <QFileDialog>
#include <QImage>
#include <QMainWindow>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using LaunchCommand = std::vector<std::string>;

// The test's own temporary, settings, data and applications folders, and a launcher that starts
// nothing but keeps what it was asked to start.
struct ExportEnvironment {
    TemporaryDirectory dir;
    ScopedEnvironment environment;
    // Every command given to the launcher, in order; each is an argument list with the program
    // first.
    std::vector<LaunchCommand> launched;

    ExportEnvironment() {
        // photos holds the test's own pictures; the other folders back the environment variables
        // set below.
        for (const char* folder : {"tmp", "data", "config", "apps/applications", "photos"})
            fs::create_directories(dir.path() / folder);
        environment.set("TMPDIR", dir.file("tmp"));
        environment.set("OPALENE_DATA_DIR", dir.file("data"));
        environment.set("OPALENE_CONFIG_DIR", dir.file("config"));
        environment.set("XDG_DATA_HOME", dir.file("apps"));
        // Points at a folder that is never created, so system-wide desktop entries take no part
        // and only entries written by install are found.
        environment.set("XDG_DATA_DIRS", dir.file("none"));
        // Records the command and reports success; a test that needs a failed start installs its
        // own launcher.
        appkit::Workspace::setLauncher([this](const LaunchCommand& command) {
            launched.push_back(command);
            return true;
        });
    }
    // Reset to nullptr so no later test launches through a lambda that holds this destroyed
    // object.
    ~ExportEnvironment() { appkit::Workspace::setLauncher(nullptr); }

    // The entry's Exec is record-<identifier> with %f, so a launch through it is recorded as
    // {record-<identifier>, path}, naming which program was picked and which file it got.
    void install(const std::string& identifier) {
        std::ofstream(dir.path() / "apps/applications" / (identifier + ".desktop"))
            << "[Desktop Entry]\nType=Application\nName=" << identifier << "\nExec=record-" << identifier
            << " %f\nMimeType=image/tiff;\n";
    }
    // Hand-over copies go in the program's own folder under the temporary one.
    std::string tmp(const std::string& name) const {
        // The folder is per user: for uid 1000 and beach.tiff the path is
        // <tmp>/opalene-1000/beach.tiff.
        return (dir.path() / "tmp" / ("opalene-" + std::to_string(getuid())) / name).string();
    }
};

// Returns the path so it can go straight to openImageURL; a failed write is reported as a test
// failure, not thrown.
std::string writePhotoAs(const std::string& path, const std::string& type) {
    auto destination = imageio::ImageDestination::createWithPath(path, type);
    EXPECT_TRUE(destination);
    destination->addImage(solidPicture(QColor(200, 120, 40)), {});
    EXPECT_TRUE(destination->finalize());
    return path;
}

// Gives an empty type when the file can't be read as an image, so a comparison with an expected
// type fails instead of crashing.
std::string typeOf(const std::string& path) {
    auto source = imageio::ImageSource::createWithPath(path);
    return source ? source->type() : std::string();
}

// One effect record: the effect's name and a first parameter of 0.5.
EffectRecord record(const std::string& name) {
    return {{CustomPresetEffectNameKey, foundation::Value(name)},
            {CustomPresetParam1NumberValueKey, foundation::Value(0.5f)}};
}

std::vector<std::string> presetNames() {
    std::vector<std::string> names;
    for (const auto& preset : CustomPresetsManager::sharedCustomPresetsManager().presets())
        names.push_back(preset->name());
    return names;
}

struct EditorExport : ::testing::Test {
    // Bound first so the QApplication exists before the editor builds any widget; members start in
    // declaration order.
    QApplication& app = uiApplication();
    ExportEnvironment env;
    appkit::MainQueuePump mainQueue;
    foundation::UndoManager undo;
    RivorezIduvivViewController editor{&undo};

    EditorExport() {
        // A no-op, so nothing the editor does can end the test process.
        editor.hooks().terminate = [](int) {};
    }
    std::string photo(const std::string& name) const { return (env.dir.path() / "photos" / name).string(); }
    // Marked edited so the editor treats the picture as unsaved and writes a TIFF copy for a
    // hand-over instead of passing the file itself.
    void openEdited(const std::string& name, const std::string& type) {
        editor.openImageURL(writePhotoAs(photo(name), type));
        waitForOpen(editor);
        ASSERT_NE(editor.image(), nullptr);
        editor.setDocumentEdited(true);
    }
};

TEST_F(EditorExport, EditedPhotosGoOverAsTiffsNamedAfterThePhotoInFreeNames) {
    env.install("com.adobe.Photoshop");
    openEdited("beach.jpg", "public.jpeg");
    std::vector<std::string> expected;
    // The earlier copies stay in the folder, so each export takes the next free name: beach.tiff,
    // then beach 2.tiff, then beach 3.tiff.
    for (const char* name : {"beach.tiff", "beach 2.tiff", "beach 3.tiff"}) {
        editor.preExportToApplicationWithName("Adobe Photoshop");
        // Waits, up to two seconds, for exactly one more launch than the copies already checked.
        ASSERT_TRUE(runEventLoopUntil([&] { return env.launched.size() == expected.size() + 1; }, 2.0))
            << name;
        expected.push_back(env.tmp(name));
        EXPECT_EQ(env.launched.back(), (LaunchCommand{"record-com.adobe.Photoshop", env.tmp(name)}));
        EXPECT_EQ(typeOf(env.tmp(name)), "public.tiff");
    }
    // A copy for another program is not a save: the photo stays an edited JPEG.
    EXPECT_EQ(editor.imageUTType(), "public.jpeg");
    EXPECT_TRUE(editor.isDocumentEdited());
    // Saving after the exports writes the photo back in its own type.
    editor.saveMenuItemClick();
    EXPECT_EQ(typeOf(photo("beach.jpg")), "public.jpeg");
}

TEST_F(EditorExport, AnUnchangedTiffIsHandedOverItself) {
    env.install("com.adobe.PhotoshopElements");
    editor.openImageURL(writePhotoAs(photo("scan.tif"), "public.tiff"));
    waitForOpen(editor);
    // A freshly opened TIFF needs no save, so the file on disk already matches what is shown.
    ASSERT_FALSE(editor.needSaveDocument());
    editor.exportToPhotoshopElementsItemClick("Adobe Photoshop Elements");
    ASSERT_EQ(env.launched.size(), 1u); // at once, without a write
    EXPECT_EQ(env.launched[0], (LaunchCommand{"record-com.adobe.PhotoshopElements", photo("scan.tif")}));
    EXPECT_TRUE(fs::is_empty(env.dir.path() / "tmp"));
}

TEST_F(EditorExport, AChosenLookIsAppliedBeforeTheCopyIsWritten) {
    env.install("com.adobe.Photoshop");
    openEdited("beach.jpg", "public.jpeg");
    const graphics::ImagePtr opened = editor.image();
    PostProcess* look = PostProcessesManager::sharedPostProcessesManager().postProcessWithName("Cool Blue");
    ASSERT_NE(look, nullptr);
    editor.selectPostProcess(look);
    ASSERT_TRUE(editor.needApplyCurrentPostProcessOrPreset());

    graphics::ImagePtr atLaunch;
    // Captures the editor's picture at the moment of launch, to show the look was applied before
    // the hand-over and not after it.
    appkit::Workspace::setLauncher([&](const LaunchCommand& command) {
        env.launched.push_back(command);
        atLaunch = editor.image();
        return true;
    });
    editor.preExportToApplicationWithName("Adobe Photoshop");
    ASSERT_TRUE(runEventLoopUntil([&] { return !env.launched.empty(); }, 20.0));
    ASSERT_NE(atLaunch, opened);
    EXPECT_EQ(atLaunch, editor.image());
    auto written = imageio::ImageSource::createWithPath(env.tmp("beach.tiff"));
    ASSERT_TRUE(written);
    // Pixel for pixel, the written copy holds the picture with the look applied.
    const ImagePixels applied = pixelsOf(editor.image()), copy = pixelsOf(written->createImage());
    EXPECT_EQ(copy.w, applied.w);
    EXPECT_EQ(copy.rgba, applied.rgba);
}

TEST_F(EditorExport, TargetsThatAreMissingOrUnknown) {
    openEdited("beach.jpg", "public.jpeg");
    editor.preExportToApplicationWithName("Some Other Program");
    editor.preExportToApplicationWithName("Adobe Lightroom"); // none installed: nothing
    // The copy is written first; the hand-over that follows it finds no program.
    ASSERT_TRUE(runEventLoopUntil([&] { return std::filesystem::exists(env.tmp("beach.tiff")); }, 20.0));
    // A short extra wait gives a late launch the chance to appear before the check that none
    // happened.
    runEventLoopFor(0.1);
    EXPECT_TRUE(env.launched.empty());

    // The sibling products open their store page instead.
    editor.exportToBrellin("Brellin");
    // With neither product installed, each call records one command at once: its store page opened
    // through xdg-open.
    editor.exportToVarnoc("Varnoc");
    ASSERT_EQ(env.launched.size(), 2u);
    EXPECT_EQ(env.launched[0][0], "xdg-open");
    EXPECT_NE(env.launched[0][1].find("brellin"), std::string::npos);
    EXPECT_NE(env.launched[1][1].find("varnoc"), std::string::npos);

    // The standard edition serves when the professional one is missing; Lightroom takes the newest.
    env.install("com.quillot.Brellin");
    env.install("com.adobe.Lightroom4");
    env.install("com.adobe.Lightroom3");
    EXPECT_EQ(RivorezIduvivViewController::availableBrellinIdentifier(), "com.quillot.Brellin");
    EXPECT_EQ(RivorezIduvivViewController::availableVarnocIdentifier(), "");
    // Of two installed editions, the identifier with the higher number is picked; a product with
    // no entry gives an empty identifier.
    EXPECT_EQ(RivorezIduvivViewController::availableLightroomIdentifier(), "com.adobe.Lightroom4");
    editor.exportToBrellin("Brellin");
    // Once installed, the product gets the photo through its own desktop entry; the copy is
    // written first, so the launch comes later.
    ASSERT_TRUE(runEventLoopUntil([&] { return env.launched.size() == 3; }, 2.0));
    EXPECT_EQ(env.launched[2][0], "record-com.quillot.Brellin");

    // A target whose program does not start is said.
    env.install("com.adobe.Photoshop");
    // From here every start fails, so the export shows an alert naming the target.
    appkit::Workspace::setLauncher([](const LaunchCommand&) { return false; });
    editor.exportToPhotoshopItemClick("Adobe Photoshop");
    QMessageBox* alert = shownAlert(editor.window());
    ASSERT_NE(alert, nullptr);
    EXPECT_NE(alert->text().toStdString().find("Adobe Photoshop"), std::string::npos);
    answer(alert, 1);
}

TEST_F(EditorExport, AFailedCopyStartsNothingThenOrLater) {
    env.install("com.adobe.Photoshop");
    openEdited("beach.jpg", "public.jpeg");
    env.environment.set("TMPDIR", "/proc"); // a folder nobody can write in
    editor.preExportToApplicationWithName("Adobe Photoshop");
    QMessageBox* alert = shownAlert(editor.window());
    ASSERT_NE(alert, nullptr);
    // The alert names the copy's file and format, then gives the reason, then says the edit is
    // kept.
    EXPECT_TRUE(alert->text().startsWith("beach.tiff could not be saved as TIFF: "))
        << alert->text().toStdString();
    EXPECT_TRUE(alert->text().endsWith(". Your edit is still open.")) << alert->text().toStdString();
    answer(alert, 1);
    // The export waited on that write only: a later save does not start it.
    ASSERT_TRUE(editor.saveImageAtPath(photo("copy.png"), "public.png", {}, true));
    // Gives a pending hand-over time to fire; none may.
    runEventLoopFor(0.1);
    EXPECT_TRUE(env.launched.empty());
}

TEST_F(EditorExport, TheLauncherScreenGetsThePathOnce) {
    openEdited("beach.jpg", "public.jpeg");
    std::vector<std::string> handed;
    // For this target the prepare block receives the copy's path instead of a launch.
    editor.sharing().setDocklinePrepareBlock([&](const std::string& path) { handed.push_back(path); });
    editor.preExportToApplicationWithName("Dockline");
    ASSERT_TRUE(runEventLoopUntil([&] { return !handed.empty(); }, 2.0));
    // A second request for the same target must not call the block again, so handed keeps one
    // path.
    editor.preExportToApplicationWithName("Dockline");
    runEventLoopFor(0.1);
    EXPECT_EQ(handed, std::vector<std::string>{env.tmp("beach.tiff")});
    EXPECT_EQ(typeOf(handed[0]), "public.tiff");
}

TEST_F(EditorExport, PhotoLibraryFailuresShowTheirText) {
    openEdited("beach.jpg", "public.jpeg");
    editor.exportToIPhotoItemClick(); // no route: nothing
    std::vector<std::string> asked;
    // Stands in for the library: it fails and writes its message through error, and the alert
    // shows that message unchanged.
    editor.hooks().photoLibraryExport = [&](const std::string& id, const graphics::ImagePtr& image,
                                            const foundation::Dictionary&, std::string* error) {
        asked.push_back(id);
        EXPECT_EQ(image, editor.image());
        *error = "The library is not reachable.";
        return false;
    };
    editor.exportToApertureItemClick();
    QMessageBox* alert = shownAlert(editor.window());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text().toStdString(), "The library is not reachable.");
    answer(alert, 1);
    // Only the second route reached the hook; the call before it asked for nothing.
    EXPECT_EQ(asked, std::vector<std::string>{"com.apple.Aperture"});
}

// ---- Preset backup and restore

struct PresetBackup : EditorExport {
    EmptySharedPresets emptyPresets;
    CustomPresetsManager& presets = CustomPresetsManager::sharedCustomPresetsManager();
    // env belongs to the base fixture, which is built before this member, so the path is ready to
    // use here.
    std::string backup = env.dir.file("presets.backup");

    void add(const std::string& name, const std::string& effect) {
        // Each preset added here holds a single effect record.
        presets.addPreset(std::make_shared<CustomPreset>(std::vector<EffectRecord>{record(effect)}, name));
    }
    // Opened in binary mode so every byte, NUL bytes included, is written as given.
    void write(const std::string& bytes) { std::ofstream(backup, std::ios::binary) << bytes; }
    std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // Reads the whole file; a file that can't be opened gives an empty string.
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(PresetBackup, BackupThenRestoreThroughThePanelsGivesThePresetsBack) {
    add("Warm", "Cool Blue");
    add("Old", "Aged");
    editor.backupPresetsClick();
    QFileDialog* panel = nullptr;
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return (panel = editor.window()->findChild<QFileDialog*>("backupPanel")) && panel->isVisible();
        },
        2.0));
    // The save panel proposes presets.backup as the file name.
    EXPECT_EQ(panel->selectedFiles().value(0).section('/', -1), "presets.backup");
    panel->setDirectory(QString::fromStdString(env.dir.path().string()));
    panel->selectFile("presets.backup");
    // accept is invoked through the meta-object system, as pressing the panel's default button
    // would.
    QMetaObject::invokeMethod(panel, "accept");
    ASSERT_TRUE(runEventLoopUntil([&] { return fs::exists(backup); }, 2.0));

    // Index 0 twice: each deletion moves the next preset to the front.
    presets.deletePreset(presets.presetWithIndex(0));
    presets.deletePreset(presets.presetWithIndex(0));
    ASSERT_EQ(presets.presetsCount(), 0u);
    editor.restorePresetsClick();
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return (panel = editor.window()->findChild<QFileDialog*>("restorePanel")) && panel->isVisible();
        },
        2.0));
    EXPECT_TRUE(panel->nameFilters().value(0).contains("*.backup"));
    panel->setDirectory(QString::fromStdString(env.dir.path().string()));
    panel->selectFile("presets.backup");
    QMetaObject::invokeMethod(panel, "accept");
    // No presets to lose: restored without a question.
    ASSERT_TRUE(runEventLoopUntil([&] { return presets.presetsCount() == 2; }, 2.0));
    EXPECT_EQ(presetNames(), (std::vector<std::string>{"Warm", "Old"}));
    EXPECT_EQ(shownAlert(editor.window(), 0.1), nullptr);
}

TEST_F(PresetBackup, ReplacingPresetsAsksFirst) {
    add("Warm", "Cool Blue");
    // Writes the list as it stands, with Warm alone, before it is changed to Current.
    ASSERT_TRUE(presets.savePresetsAtPaht(backup));
    presets.deletePreset(presets.presetWithIndex(0));
    add("Current", "Aged");

    // The first argument is the panel's result: 1 for a chosen file, 0 for a cancelled panel.
    editor.openBackupPanelDidEnd(1, backup);
    QMessageBox* question = shownAlert(editor.window());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text().toStdString(), localizedText("kStringReplacingPresetsAlertText"));
    answer(question, 0); // Cancel keeps them
    runEventLoopFor(0.05);
    EXPECT_EQ(presetNames(), std::vector<std::string>{"Current"});

    editor.openBackupPanelDidEnd(0, backup); // a cancelled panel asks nothing
    EXPECT_EQ(shownAlert(editor.window(), 0.1), nullptr);

    editor.openBackupPanelDidEnd(1, backup);
    answer(shownAlert(editor.window()), 1); // Replace...
    ASSERT_TRUE(runEventLoopUntil([&] { return presetNames() == std::vector<std::string>{"Warm"}; }, 2.0));
}

TEST_F(PresetBackup, DamagedOrForeignBackupsAreRefusedAndChangeNothing) {
    add("Warm", "Cool Blue");
    add("Old", "Aged");
    ASSERT_TRUE(presets.savePresetsAtPaht(backup));
    const std::string good = read(backup);
    presets.deletePreset(presets.presetWithIndex(1));
    // Read after the deletion, so it holds Warm alone; a refused restore must leave this file
    // unchanged byte for byte.
    const std::string storedList = read(env.dir.file("data") + "/presets");
    ASSERT_FALSE(storedList.empty());
    // Second element turned into something that is not a preset.
    std::string foreign = good;
    const size_t second = foreign.find("\"Old\"");
    ASSERT_NE(second, std::string::npos);
    // The second preset's quoted name is replaced by 7, so the first entry stays good and only a
    // later one is wrong.
    foreign.replace(second, 5, "7");

    struct Case {
        const char* what;
        std::string bytes;
    };
    // Every case must show the failure alert, keep Warm as the only preset and leave the stored
    // list unchanged, so a restore that fails partway adds nothing.
    const Case cases[] = {
        {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0garbage", 17)},
        {"truncated", good.substr(0, good.size() / 2)},
        {"a later entry that is not a preset", foreign},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        write(c.bytes);
        editor.restorePresetsWithURL(backup);
        QMessageBox* alert = shownAlert(editor.window());
        ASSERT_NE(alert, nullptr) << c.what;
        EXPECT_EQ(alert->text().toStdString(), localizedText("kStringRestorePresetsFailedAlertText"))
            << c.what;
        answer(alert, 1);
        EXPECT_EQ(presetNames(), std::vector<std::string>{"Warm"}) << c.what;
        EXPECT_EQ(read(env.dir.file("data") + "/presets"), storedList) << c.what;
    }
}

TEST_F(PresetBackup, RestoringLeavesAChosenPresetOfTheOldList) {
    add("Warm", "Cool Blue");
    ASSERT_TRUE(presets.savePresetsAtPaht(backup));
    openEdited("beach.jpg", "public.jpeg");
    editor.selectPreset(presets.presetWithIndex(0));
    // Choosing a preset switches the editor to the parameters tool.
    ASSERT_EQ(editor.tool(), RivorezIduvivViewController::kParameters);

    // The restore replaces the list the chosen preset came from, so the choice is dropped and the
    // browser tool comes back.
    editor.restorePresetsWithURL(backup);
    EXPECT_EQ(editor.selectedPreset(), nullptr);
    EXPECT_EQ(editor.tool(), RivorezIduvivViewController::kBrowser);
    EXPECT_EQ(presetNames(), std::vector<std::string>{"Warm"});
    EXPECT_NE(presets.presetWithIndex(0), nullptr);
}

TEST_F(PresetBackup, AFailedBackupIsSaid) {
    add("Warm", "Cool Blue");
    // The folder doesn't exist, so the write fails.
    editor.saveBackupPanelDidEnd(1, env.dir.file("no/such/folder/presets.backup"));
    QMessageBox* alert = shownAlert(editor.window());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text().toStdString(), localizedText("kStringBackupPresetsFailedAlertText"));
    answer(alert, 1);
    // A cancelled panel writes nothing, even with a usable path.
    editor.saveBackupPanelDidEnd(0, backup); // cancelled: nothing written
    EXPECT_FALSE(fs::exists(backup));
}

// ---- Export Preset

TEST_F(PresetBackup, ExportPresetWritesTheSelectedPresetAloneForARestoreToReadBack) {
    add("Warm", "Cool Blue");
    add("Old", "Aged");
    openEdited("beach.jpg", "public.jpeg");
    RivorezIduvivViewController::UserInterfaceItem item{"exportPresetMenuItemClick:"};
    // The menu item stays disabled until a preset is chosen in the browser.
    EXPECT_FALSE(editor.validateUserInterfaceItem(item)) << "no preset chosen";

    SelectPostProcessViewController* browser = editor.selectPostProcessViewController();
    browser->presetsTabButtonClick();
    // Column 1 of the presets table is the second preset added.
    browser->didSelectColumnAtIndex(browser->postProcessesTableView(), 1); // "Old"
    ASSERT_TRUE(browser->isPresetExportValid());
    EXPECT_TRUE(editor.validateUserInterfaceItem(item));

    ASSERT_TRUE(editor.performMenuAction("exportPresetMenuItemClick:"));
    QFileDialog* panel = nullptr;
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return (panel = editor.window()->findChild<QFileDialog*>(PresetExportPanel::kObjectName)) &&
                   panel->isVisible();
        },
        2.0));
    // The panel proposes the preset's own name with the .backup suffix.
    EXPECT_EQ(panel->selectedFiles().value(0).section('/', -1), "Old.backup");
    const std::string exported = env.dir.file("Old.backup");
    panel->setDirectory(QString::fromStdString(env.dir.path().string()));
    panel->selectFile("Old.backup");
    QMetaObject::invokeMethod(panel, "accept");
    ASSERT_TRUE(runEventLoopUntil([&] { return fs::exists(exported); }, 2.0));

    // Restoring the exported file gives that preset alone with its one effect, so the export holds
    // nothing else.
    editor.restorePresetsWithURL(exported);
    EXPECT_EQ(presetNames(), std::vector<std::string>{"Old"});
    const auto& effects = presets.presetWithIndex(0)->ppStackArray();
    ASSERT_EQ(effects.size(), 1u);
    const std::string* effect = effects[0].at(CustomPresetEffectNameKey).getString();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(*effect, "Aged");
}

TEST_F(PresetBackup, AnExportedPresetIsNamedForAFileAndAFailedWriteNamesTheFileAndWhy) {
    const struct {
        const char* preset;
        const char* file;
    } names[] = {{"Warm", "Warm.backup"},
                 {"a/b", "a-b.backup"},
                 {"  ", "preset.backup"},
                 {".hid", "preset.hid.backup"}};
    // A slash becomes a dash, a name of only blanks becomes preset, and a leading dot gets preset
    // before it, so the file name is never hidden.
    for (const auto& n : names)
        EXPECT_EQ(PresetExportPanel::fileNameFor(CustomPreset({record("Aged")}, n.preset)), n.file)
            << n.preset;

    auto preset = std::make_shared<CustomPreset>(std::vector<EffectRecord>{record("Aged")}, "Warm");
    // Writing into a folder that doesn't exist returns false and shows an alert.
    EXPECT_FALSE(
        PresetExportPanel::write(editor.window(), preset, env.dir.file("no/such/folder/Warm.backup")));
    QMessageBox* alert = shownAlert(editor.window());
    ASSERT_NE(alert, nullptr);
    // The file name appears in curly quotes followed by a newline, and the reason is the text
    // after it.
    EXPECT_TRUE(alert->informativeText().contains(QString::fromUtf8("\u201CWarm.backup\u201D\n")))
        << alert->informativeText().toStdString();
    EXPECT_GT(alert->informativeText().section('\n', 1).size(), 0) << "the reason follows the name";
    answer(alert, 1);
}

} // namespace
