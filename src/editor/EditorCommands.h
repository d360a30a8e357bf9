#pragma once
// Every command the menu bar offers, each named once: its title, its keys, the rule that enables
// it and what runs it. The editor validates and performs from this table and the menu bar takes
// its items' titles and keys from it; commands of the program itself (quitting, its windows, web
// pages) have their rows here too, run by the program. A rule is asked afresh at every call.
#include <QKeySequence>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class EditorCommandTarget;

class EditorCommands {
  public:
    // The command names the menu items carry.
    static constexpr const char* kOpenImage = "openImage:";
    static constexpr const char* kRecentItemClick = "recentItemClick:";
    static constexpr const char* kImportItemClick = "importItemClick:";
    static constexpr const char* kSaveMenuItemClick = "saveMenuItemClick:";
    static constexpr const char* kSaveImage = "saveImage:";
    static constexpr const char* kRevertImageToOriginal = "revertImageToOriginal:";
    static constexpr const char* kExportToIPhotoItemClick = "exportToIPhotoItemClick:";
    static constexpr const char* kExportToApertureItemClick = "exportToApertureItemClick:";
    static constexpr const char* kExportToPhotoshopItemClick = "exportToPhotoshopItemClick:";
    static constexpr const char* kExportToPhotoshopElementsItemClick = "exportToPhotoshopElementsItemClick:";
    static constexpr const char* kExportToLightroomItemClick = "exportToLightroomItemClick:";
    static constexpr const char* kPrintDocument = "printDocument:";
    static constexpr const char* kCloseApplication = "closeApplication:";
    static constexpr const char* kButtonUndoClick = "buttonUndoClick:";
    static constexpr const char* kButtonRedoClick = "buttonRedoClick:";
    static constexpr const char* kCopy = "copy:";
    static constexpr const char* kPaste = "paste:";
    static constexpr const char* kShowLayerMaskClick = "showLayerMaskClick:";
    static constexpr const char* kInvertLayerMaskClick = "invertLayerMaskClick:";
    static constexpr const char* kClearLayerMaskClick = "clearLayerMaskClick:";
    static constexpr const char* kPreferencesMenuItemClick = "preferencesMenuItemClick:";
    static constexpr const char* kFxToolButtonClick = "fxToolButtonClick:";
    static constexpr const char* kButtonCropClick = "buttonCropClick:";
    static constexpr const char* kEnterRotationMode = "enterRotationMode:";
    static constexpr const char* kButtonAdjustClick = "buttonAdjustClick:";
    static constexpr const char* kButtonCompareClick = "buttonCompareClick:";
    static constexpr const char* kShowEXIFInfoForCurrentImage = "showEXIFInfoForCurrentImage:";
    static constexpr const char* kBatchProcessingButtonPressed = "batchProcessingButtonPressed:";
    static constexpr const char* kExportPresetMenuItemClick = "exportPresetMenuItemClick:";
    static constexpr const char* kBackupPresetsClick = "backupPresetsClick:";
    static constexpr const char* kRestorePresetsClick = "restorePresetsClick:";
    static constexpr const char* kZoomInClick = "zoomInClick:";
    static constexpr const char* kZoomOutClick = "zoomOutClick:";
    static constexpr const char* kZoomToActualSizeClick = "zoomToActualSizeClick:";
    static constexpr const char* kZoomToFitClick = "zoomToFitClick:";
    static constexpr const char* kToggleFullScreen = "toggleFullScreen:";
    static constexpr const char* kOnBackgroundMenuItemClick = "onBackgroundMenuItemClick:";
    static constexpr const char* kSupportMenuItemClick = "supportMenuItemClick:";
    static constexpr const char* kShowWatchVideoTutorials = "showWatchVideoTutorials:";
    static constexpr const char* kShowCustomerSupport = "showCustomerSupport:";
    static constexpr const char* kCropHelpVideoClick = "cropHelpVideoClick:";
    static constexpr const char* kAcknowledgementsMenuItemClick = "acknowledgementsMenuItemClick:";
    static constexpr const char* kAboutMenuItemClick = "aboutMenuItemClick:";
    static constexpr const char* kShowZarvelHelp = "showZarvelHelp:";
    static constexpr const char* kOtherProductsMenuItemClick = "otherProductsMenuItemClick:";
    static constexpr const char* kAllProductsMenuItemClick = "allProductsMenuItemClick:";

    // A menu item as validation sees it.
    struct Item {
        std::string action; // the command's name, "copy:"
        int64_t tag = 0;
        int state = 0; // the check mark, set by validation where the item has one
    };

    // When a command's rule is asked; otherwise it is off. A dialog over the window and the splash
    // screen both turn the window's interaction off.
    enum class When {
        Always,
        AlsoUnderDialog, // also while the window's interaction is off
        AlsoOnSplash,    // also while the interaction is off for the splash screen
        Interactive,     // only while the window takes input
    };
    struct Command {
        const char* name;
        const char* title; // with its mnemonic; empty where the program titles the item itself
        QKeySequence::StandardKey standardKeys;
        const char* keys; // where the desktop has no standard keys (or the only keys); null: none
        When when;
        bool (*enabled)(EditorCommandTarget& editor, Item& item); // null: never
        void (*run)(EditorCommandTarget& editor, int64_t tag);    // null: the program's to run
    };

    // Null for a name no command has.
    static const Command* find(std::string_view name);
    // The desktop's standard keys where it has them, else the command's own.
    static QKeySequence shortcut(const Command& command);

    // Whether the command may run now.
    static bool validate(EditorCommandTarget& editor, Item& item);
    // Whether the editor runs the command itself.
    static bool responds(std::string_view name);
    // Runs the editor's command when its rule allows it now; false when it did not run.
    static bool perform(EditorCommandTarget& editor, const std::string& name, int64_t tag);

    // Every row, each name once.
    static std::span<const Command> all();
};
