/*
 * Holds the static table of menu commands and the lookups over it. A caller names a command by its
 * string, and find scans the table. validate checks the row's When against whether the window
 * takes input and whether the splash is up, then asks the row's rule. perform validates again
 * before calling the row's run with the tag. Rules and runs reach the window only through
 * EditorCommandTarget, so rows hold plain function pointers. Rows with a null run supply only
 * title, keys and rule; the program carries them out.
 */
#include "editor/EditorCommands.h"

#include "controls/KXButton.h"
#include "editor/EditorCommandTarget.h"
#include "editor/TopBar.h"
#include "editor/browser/SelectPostProcessViewController.h"
#include "engine/CustomPresetsManager.h"
#include "imageview/DrawingToolbarController.h"
#include "platform/services/ExtensionBuild.h"

#include <QList>
#include <array>

namespace {

using Editor = EditorCommandTarget;
using Command = EditorCommands::Command;
using Item = EditorCommands::Item;
using When = EditorCommands::When;
// Marks a row with no standard binding, so shortcut falls through to the row's own keys.
constexpr QKeySequence::StandardKey kNoStandard = QKeySequence::UnknownKey;

bool on(Editor&, Item&) {
    return true;
}

// The extension edits the photo it was handed: it opens no other.
bool notInExtension(Editor&, Item&) {
    // Keeps opening and the recent list off in the extension build, even where the splash or a
    // dialog would let the row through.
    return !services::ExtensionBuild::isOn();
}

// A null button counts as disabled, so a command whose button is absent stays off.
bool buttonEnabled(const KXButton* button) {
    return button && button->isEnabled();
}

} // namespace

// A function-local static is built on the first call and lives for the program, so spans and
// Command pointers from all and find stay valid. to_array sizes itself from the rows. Names must
// be unique: find returns the first match, and a later duplicate would never be reached.
std::span<const Command> EditorCommands::all() {
    // Rules and runs read the editor's public face; the rules of the commands that belong to a
    // tool ask the current tool.
    static const std::array kCommands = std::to_array<Command>({
        // File
        {kOpenImage, "&Open…", QKeySequence::Open, nullptr, When::AlsoOnSplash, notInExtension,
         [](Editor& e, int64_t) { e.openImage(); }},
        {kRecentItemClick, "", kNoStandard, nullptr, When::AlsoOnSplash, notInExtension, nullptr},
        {kImportItemClick, "&Import from Camera…", kNoStandard, nullptr, When::AlsoOnSplash, on, nullptr},
        {kSaveMenuItemClick, "&Save", QKeySequence::Save, nullptr, When::Interactive,
         [](Editor& e, Item&) { return e.needSaveDocument() && buttonEnabled(e.topBar().saveButton()); },
         [](Editor& e, int64_t) { e.saveMenuItemClick(); }},
        {kSaveImage, "Save &As…", QKeySequence::SaveAs, "Ctrl+Shift+S", When::Interactive, on,
         [](Editor& e, int64_t) { e.saveImage(); }},
        {kRevertImageToOriginal, "Re&vert to Original…", kNoStandard, nullptr, When::Interactive, on,
         [](Editor& e, int64_t) { e.revertImageToOriginal(); }},
        // Whether another application is installed would be its command's own question; none is run here.
        {kExportToIPhotoItemClick, "Photo Library", kNoStandard, nullptr, When::Interactive, nullptr,
         nullptr},
        {kExportToApertureItemClick, "Photo Organiser", kNoStandard, nullptr, When::Interactive, nullptr,
         nullptr},
        {kExportToPhotoshopItemClick, "Image Editor", kNoStandard, nullptr, When::Interactive, nullptr,
         nullptr},
        {kExportToPhotoshopElementsItemClick, "Image Editor (Home)", kNoStandard, nullptr, When::Interactive,
         nullptr, nullptr},
        {kExportToLightroomItemClick, "Photo Workflow", kNoStandard, nullptr, When::Interactive, nullptr,
         nullptr},
        {kPrintDocument, "&Print…", QKeySequence::Print, nullptr, When::Interactive, nullptr, nullptr},
        {kCloseApplication, "&Quit", QKeySequence::Quit, "Ctrl+Q", When::Always, on, nullptr},
        // Edit
        {kButtonUndoClick, "&Undo", QKeySequence::Undo, nullptr, When::Interactive,
         [](Editor& e, Item&) { return buttonEnabled(e.topBar().undoButton()); },
         [](Editor& e, int64_t) { e.buttonUndoClick(); }},
        {kButtonRedoClick, "&Redo", QKeySequence::Redo, "Ctrl+Shift+Z", When::Interactive,
         [](Editor& e, Item&) { return buttonEnabled(e.topBar().redoButton()); },
         [](Editor& e, int64_t) { e.buttonRedoClick(); }},
        {kCopy, "&Copy", QKeySequence::Copy, nullptr, When::Interactive,
         [](Editor& e, Item&) { return e.currentToolAllows(kCopy); }, [](Editor& e, int64_t) { e.copy(); }},
        {kPaste, "&Paste", QKeySequence::Paste, nullptr, When::AlsoOnSplash,
         [](Editor& e, Item&) { return e.pasteboardReadable(); }, [](Editor& e, int64_t) { e.paste(); }},
        {kShowLayerMaskClick, "&Show Mask", kNoStandard, nullptr, When::Interactive,
         [](Editor& e, Item&) { return e.currentToolAllows(kShowLayerMaskClick); },
         [](Editor& e, int64_t) {
             // The toolbar is null outside the painter, so the run does nothing there even when a
             // tool's rule said yes.
             if (e.drawingToolbar()) e.drawingToolbar()->showMaskButtonClick();
         }},
        {kInvertLayerMaskClick, "&Invert Mask", kNoStandard, nullptr, When::Interactive,
         [](Editor& e, Item&) { return e.currentToolAllows(kInvertLayerMaskClick); },
         [](Editor& e, int64_t) {
             // Same guard as Show Mask: without the painter's toolbar nothing happens.
             if (e.drawingToolbar()) e.drawingToolbar()->invertMaskButtonClick();
         }},
        {kClearLayerMaskClick, "C&lear Mask", kNoStandard, nullptr, When::Interactive,
         [](Editor& e, Item&) { return e.currentToolAllows(kClearLayerMaskClick); },
         [](Editor& e, int64_t) {
             if (e.drawingToolbar()) e.drawingToolbar()->clearMaskButtonClick();
         }},
        {kPreferencesMenuItemClick, "Pr&eferences…", QKeySequence::Preferences, "Ctrl+,", When::Interactive,
         on, nullptr},
        // Image: the tools follow their buttons.
        {kFxToolButtonClick, "&Effects", kNoStandard, nullptr, When::Interactive,
         [](Editor& e, Item&) { return buttonEnabled(e.topBar().fxToolButton()); },
         [](Editor& e, int64_t) { e.fxToolButtonClick(); }},
        {kButtonCropClick, "&Crop", kNoStandard, nullptr, When::Interactive,
         [](Editor& e, Item&) { return buttonEnabled(e.topBar().cropToolButton()); },
         [](Editor& e, int64_t) { e.buttonCropClick(); }},
        {kEnterRotationMode, "&Rotate", kNoStandard, nullptr, When::Interactive,
         [](Editor& e, Item&) { return buttonEnabled(e.topBar().rotateToolButton()); },
         [](Editor& e, int64_t) { e.enterRotationMode(); }},
        {kButtonAdjustClick, "&Adjust", kNoStandard, nullptr, When::Interactive,
         [](Editor& e, Item&) { return buttonEnabled(e.topBar().adjustButton()); },
         [](Editor& e, int64_t) { e.buttonAdjustClick(); }},
        {kButtonCompareClick, "C&ompare", kNoStandard, nullptr, When::Interactive,
         [](Editor& e, Item&) { return buttonEnabled(e.topBar().compareButton()); },
         [](Editor& e, int64_t) { emit e.topBar().compareButton()->clicked(); }},
        // Ctrl+I inverts the painter's mask.
        {kShowEXIFInfoForCurrentImage, "Show &Metadata", kNoStandard, "Ctrl+Shift+I", When::Interactive,
         nullptr, nullptr},
        {kBatchProcessingButtonPressed, "&Batch Processing…", kNoStandard, nullptr, When::Interactive, on,
         [](Editor& e, int64_t) { e.batchProcessingButtonPressed(); }},
        // Presets
        {kExportPresetMenuItemClick, "&Export Preset…", kNoStandard, nullptr, When::Interactive,
         [](Editor& e, Item&) { return e.selectPostProcessViewController()->isPresetExportValid(); },
         [](Editor& e, int64_t) { e.selectPostProcessViewController()->exportPresetMenuItemClick(); }},
        {kBackupPresetsClick, "&Back Up Presets…", kNoStandard, nullptr, When::Interactive,
         [](Editor&, Item&) { return CustomPresetsManager::sharedCustomPresetsManager().presetsCount() > 0; },
         [](Editor& e, int64_t) { e.backupPresetsClick(); }},
        {kRestorePresetsClick, "&Restore Presets…", kNoStandard, nullptr, When::Interactive, on,
         [](Editor& e, int64_t) { e.restorePresetsClick(); }},
        // View: the zoom follows its buttons.
        {kZoomInClick, "Zoom &In", QKeySequence::ZoomIn, "Ctrl++", When::Interactive,
         [](Editor& e, Item&) { return buttonEnabled(e.topBar().zoomInButton()); },
         [](Editor& e, int64_t) { e.zoomInClick(); }},
        {kZoomOutClick, "Zoom &Out", QKeySequence::ZoomOut, "Ctrl+-", When::Interactive,
         [](Editor& e, Item&) { return buttonEnabled(e.topBar().zoomOutButton()); },
         [](Editor& e, int64_t) { e.zoomOutClick(); }},
        {kZoomToActualSizeClick, "&Actual Size", kNoStandard, "Ctrl+0", When::Interactive,
         [](Editor& e, Item&) { return buttonEnabled(e.topBar().actualSizeButton()); },
         [](Editor& e, int64_t) { e.zoomToActualSizeClick(); }},
        {kZoomToFitClick, "Zoom to &Fit", kNoStandard, nullptr, When::Interactive,
         [](Editor& e, Item&) { return buttonEnabled(e.topBar().fitToScreenButton()); },
         [](Editor& e, int64_t) { e.zoomToFitClick(); }},
        {kToggleFullScreen, "F&ull Screen", QKeySequence::FullScreen, "F11", When::AlsoUnderDialog, on,
         [](Editor& e, int64_t) { e.enterFullScreenMode(); }},
        // Each background item is titled by its background and tagged with its index.
        {kOnBackgroundMenuItemClick, "", kNoStandard, nullptr, When::Interactive,
         [](Editor& e, Item& item) {
             // One row serves every background item. The tag carries the index, so an item tagged
             // 2 gets background 2's state, 1 when it is the chosen one. The tag is narrowed from
             // int64_t to int.
             item.state = e.getStateForBackgroundWithIndex(int(item.tag));
             return true;
         },
         [](Editor& e, int64_t tag) { e.onBackgroundMenuItemClick(tag); }},
        // Help
        {kSupportMenuItemClick, "&Support…", kNoStandard, nullptr, When::Always, on,
         [](Editor& e, int64_t) { e.supportMenuItemClick(); }},
        {kShowWatchVideoTutorials, "&Video Tutorials…", kNoStandard, nullptr, When::Interactive, nullptr,
         nullptr},
        {kShowCustomerSupport, "C&ustomer Support…", kNoStandard, nullptr, When::Interactive, nullptr,
         nullptr},
        {kCropHelpVideoClick, "Cr&op Help Video…", kNoStandard, nullptr, When::Always, on, nullptr},
        {kAcknowledgementsMenuItemClick, "Ac&knowledgements…", kNoStandard, nullptr, When::Interactive, on,
         nullptr},
        {kAboutMenuItemClick, "&About Opalene", kNoStandard, nullptr, When::Always, on,
         [](Editor& e, int64_t) { e.aboutMenuItemClick(); }},
        // Titled after the program's name.
        {kShowZarvelHelp, "", QKeySequence::HelpContents, "F1", When::Interactive, nullptr, nullptr},
        {kOtherProductsMenuItemClick, "Other Products…", kNoStandard, nullptr, When::Always, on, nullptr},
        {kAllProductsMenuItemClick, "Our Store…", kNoStandard, nullptr, When::Always, on, nullptr},
        // Commands without an item of their own.
        {"enterFullScreenMode:", "", kNoStandard, nullptr, When::Interactive, on,
         [](Editor& e, int64_t) { e.enterFullScreenMode(); }},
        {"buttonShareClick:", "", kNoStandard, nullptr, When::Interactive,
         [](Editor& e, Item&) { return buttonEnabled(e.topBar().shareButton()); },
         [](Editor& e, int64_t) { e.buttonShareClick(); }},
        {"installPlugins:", "", kNoStandard, nullptr, When::Always, on, nullptr},
        {"helpMenuItemClick:", "", kNoStandard, nullptr, When::Interactive, on, nullptr},
        {"showDockline:", "", kNoStandard, nullptr, When::Interactive, on, nullptr},
        {"exportToBrellin:", "", kNoStandard, nullptr, When::Interactive, on, nullptr},
        {"exportToVarnoc:", "", kNoStandard, nullptr, When::Interactive, on, nullptr},
        {"sharingItemClicked:", "", kNoStandard, nullptr, When::Interactive, on, nullptr},
    });
    return kCommands;
}

// A linear scan over the rows. Comparing a string_view with the row's const char* compares
// characters, not pointers, so any string spelling the name matches; an unknown or empty name
// gives null.
const Command* EditorCommands::find(std::string_view name) {
    for (const Command& command : all())
        if (name == command.name) return &command;
    return nullptr;
}

// The platform's bindings for the standard key come first, and only the first of them is used, so
// an item shows one shortcut.
QKeySequence EditorCommands::shortcut(const Command& command) {
    if (command.standardKeys != kNoStandard) {
        // keyBindings is empty where the platform binds nothing to that key, and the code then
        // falls to the row's own keys.
        const QList<QKeySequence> keys = QKeySequence::keyBindings(command.standardKeys);
        if (!keys.isEmpty()) return keys.first();
    }
    // For example, Quit yields the platform's quit binding where one exists and "Ctrl+Q"
    // otherwise. A row with neither yields an empty sequence, meaning no shortcut.
    return command.keys ? QKeySequence(command.keys) : QKeySequence();
}

// The When is applied before the rule, so a rule never runs while its When excludes it. An unknown
// name or a null rule is off in every state.
bool EditorCommands::validate(Editor& editor, Item& item) {
    const Command* command = find(item.action);
    if (!command || !command->enabled) return false;
    if (editor.isDisabledInteraction()) {
        // splashIsUp tells a splash from a dialog: an AlsoOnSplash row passes under the splash but
        // not under a dialog.
        const bool splash = editor.splashIsUp();
        // Worked through: Quit (Always) and Full Screen (AlsoUnderDialog) pass with either cause,
        // Paste (AlsoOnSplash) passes only with the splash up, and Save (Interactive) never passes
        // while input is off.
        const bool asked = command->when == When::Always || command->when == When::AlsoUnderDialog ||
                           (command->when == When::AlsoOnSplash && splash);
        if (!asked) return false;
    }
    // The rule may write into item, as the background rule sets state, so callers read item after
    // this returns.
    return command->enabled(editor, item);
}

// A row with a null run is found but does not respond, leaving that name to the program.
bool EditorCommands::responds(std::string_view name) {
    const Command* command = find(name);
    return command && command->run;
}

bool EditorCommands::perform(Editor& editor, const std::string& name, int64_t tag) {
    // Checked again here: a shortcut may come before anything refreshed the menus.
    Item item{name, tag, 0};
    const Command* command = find(name);
    // The run check comes first, so rows the program runs are refused before their rule is asked;
    // the tag reaches run unchanged.
    if (!command || !command->run || !validate(editor, item)) return false;
    command->run(editor, tag);
    return true;
}
