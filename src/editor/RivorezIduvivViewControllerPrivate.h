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
class TopBar;
class VQDialog;
namespace foundation {
class UndoManager;
} // namespace foundation

struct RivorezIduvivViewControllerState {
    std::unique_ptr<QMainWindow> _window;
    bool _hideShowFrameButtonClicked = false;
    bool _isDisabledInteraction = false;
    bool _validateButtonsPending = false;
    // A write to a file is under way; the window waits for it.
    bool _saving = false;
    QWidget* _contentView = nullptr;
    TopBar* _topBar = nullptr;
    QWidget* _backgroundView = nullptr;
    double _browserHeight = 0;
    QLabel* _versionLabel = nullptr;
    VQDialog* _resizeWaitDialog = nullptr;
    std::unique_ptr<KXShareViewController> _shareViewController;
};
