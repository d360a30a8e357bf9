#pragma once
// The editor window controller's own few flags, kept out of its public header: whether the
// window takes input, whether a check of the undo buttons waits, whether the frame button was
// clicked, and the wait shown while a large photo is read. Only `RivorezIduvivViewController`
// derives from it (privately); its files read these fields directly.
class VQDialog;

struct RivorezIduvivViewControllerState {
    bool _hideShowFrameButtonClicked = false;
    bool _isDisabledInteraction = false;
    bool _validateButtonsPending = false;
    VQDialog* _resizeWaitDialog = nullptr;
};
