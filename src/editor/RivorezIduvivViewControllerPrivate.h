#pragma once
// The editor window controller's own state, kept out of its public header: the file named, the
// selection, the top bar's buttons and the panels the controller places. Only
// `RivorezIduvivViewController` derives from it (privately); its files read these fields directly.
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"

#include <QSize>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AMIndeterminateProgressIndicatorCell;
class CustomPreset;
class KXButton;
class KXShareViewController;
class PostProcess;
class QLabel;
class QMainWindow;
class QTimer;
class QWidget;
class VQDialog;
namespace foundation {
class UndoManager;
} // namespace foundation

struct RivorezIduvivViewControllerState {
    foundation::UndoManager* _undoManager = nullptr;
    std::unique_ptr<QMainWindow> _window;
    bool _hideShowFrameButtonClicked = false;
    bool _isDisabledInteraction = false;
    bool _isAlreadyLoaded = false;
    bool _validateButtonsPending = false;
    std::string _representedFilename;
    // The file named holds a save of this session, not the picture as opened: Revert then leaves
    // the window differing from the file.
    bool _fileHoldsSavedEdits = false;
    // The size of the file named when the photo was reduced on opening; empty once the file holds
    // what the editor wrote, or for a photo that was not reduced.
    QSize _reducedFromSize;
    // A write to a file is under way; the window waits for it.
    bool _saving = false;
    std::string _savedURL;
    graphics::ImagePtr _savedImage;
    // The question whether to save the work first is on screen.
    bool _saveQuestionUp = false;
    QWidget* _contentView = nullptr;
    QWidget* _topBarView = nullptr;
    QWidget* _backgroundView = nullptr;
    double _browserHeight = 0;
    KXButton* _undoButton = nullptr;
    KXButton* _redoButton = nullptr;
    KXButton* _fxToolButton = nullptr;
    KXButton* _cropToolButton = nullptr;
    KXButton* _rotateToolButton = nullptr;
    KXButton* _adjustButton = nullptr;
    KXButton* _compareButton = nullptr;
    KXButton* _quickCompareButton = nullptr;
    KXButton* _fakeCompareButton = nullptr;
    KXButton* _fullScreenButton = nullptr;
    KXButton* _saveButton = nullptr;
    KXButton* _shareButton = nullptr;
    KXButton* _opentImageButton = nullptr;
    QLabel* _versionLabel = nullptr;
    VQDialog* _resizeWaitDialog = nullptr;
    KXButton* _fitToScreenButton = nullptr;
    KXButton* _actualSizeButton = nullptr;
    KXButton* _zoomInButton = nullptr;
    KXButton* _zoomOutButton = nullptr;
    AMIndeterminateProgressIndicatorCell* _effectCenterProgress = nullptr;
    QWidget* _spinnerBackground = nullptr;
    QTimer* theTimer = nullptr;
    // Whether the clipboard holds a picture, asked once per clipboard change.
    std::optional<bool> _pasteboardReadable;
    bool _watchingClipboard = false;
    std::string _exportPath;
    std::unique_ptr<KXShareViewController> _shareViewController;
    bool _askingToApplyCrop = false;
};
