#pragma once
// What the menu commands read and run on the editor window: the state their rules ask (the top
// bar's buttons, whether input is taken, the tool's own rules) and the editor's commands they run.
// The editor implements it; `EditorCommands` sees nothing else of the window.
#include <cstdint>
#include <string_view>

class DrawingToolbarController;
class SelectPostProcessViewController;
class TopBar;

class EditorCommandTarget {
  public:
    // ---- What the rules read
    // A dialog over the window or the splash screen has turned the window's input off.
    virtual bool isDisabledInteraction() const = 0;
    // The splash screen is up, as the program says; never when it says nothing.
    virtual bool splashIsUp() const = 0;
    // A command of a top-bar button is enabled with its button.
    virtual const TopBar& topBar() const = 0;
    virtual bool needSaveDocument() const = 0;
    // The rule of a command that belongs to a tool, as the current tool answers it.
    virtual bool currentToolAllows(std::string_view command) const = 0;
    virtual bool pasteboardReadable() = 0;
    // The check mark of the background item of `index`: 1 for the chosen one.
    virtual int getStateForBackgroundWithIndex(int index) const = 0;
    // The browser, whose own commands export presets.
    virtual SelectPostProcessViewController* selectPostProcessViewController() const = 0;
    // The painter's brush toolbar, null outside the painter: the mask commands press its buttons.
    virtual DrawingToolbarController* drawingToolbar() const = 0;

    // ---- What the commands run
    virtual void openImage() = 0;
    virtual void saveMenuItemClick() = 0;
    virtual void saveImage() = 0;
    virtual void revertImageToOriginal() = 0;
    virtual void buttonUndoClick() = 0;
    virtual void buttonRedoClick() = 0;
    virtual void copy() = 0;
    virtual void paste() = 0;
    virtual void fxToolButtonClick() = 0;
    virtual void buttonCropClick() = 0;
    virtual void enterRotationMode() = 0;
    virtual void buttonAdjustClick() = 0;
    virtual void batchProcessingButtonPressed() = 0;
    virtual void backupPresetsClick() = 0;
    virtual void restorePresetsClick() = 0;
    virtual void zoomInClick() = 0;
    virtual void zoomOutClick() = 0;
    virtual void zoomToActualSizeClick() = 0;
    virtual void zoomToFitClick() = 0;
    virtual void enterFullScreenMode() = 0;
    virtual void onBackgroundMenuItemClick(int64_t tag) = 0;
    virtual void supportMenuItemClick() = 0;
    virtual void aboutMenuItemClick() = 0;
    virtual void buttonShareClick() = 0;

  protected:
    ~EditorCommandTarget() = default;
};
