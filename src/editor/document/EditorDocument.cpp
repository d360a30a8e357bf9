/*
 * Holds the photo's state and sends every picture and frame change through the undo manager, with
 * the document as the target of each action. Pictures captured for undo are kept in UndoPictures,
 * and each closure holds only the handle it returns. Undo runs the frame setters again, so each
 * replay registers its own reverse, and the hooks are called both by the edit and by its replay.
 */
#include "editor/document/EditorDocument.h"

#include "editor/UndoPictures.h"
#include "platform/foundation/UndoManager.h"

EditorDocument::EditorDocument(foundation::UndoManager* undoManager, UndoPictures& pictures)
    : _undo(undoManager), _pictures(pictures) {}

// Every action registered with this document as target is dropped, because each of those closures
// captures this.
EditorDocument::~EditorDocument() {
    if (_undo) _undo->removeAllActionsWithTarget(this);
}

bool EditorDocument::isReplaying() const {
    return _undo && (_undo->isUndoing() || _undo->isRedoing());
}

bool EditorDocument::registerImageChange(bool animated) {
    if (!_image) return false;
    if (_undo)
        _undo->registerUndo(
            this,
            [this, old = _pictures.keep(_image, reducedCopyOf ? reducedCopyOf(_image) : QImage()), animated] {
                graphics::ImagePtr image = _pictures.picture(old);
                if (image && restoreImage) restoreImage(image, _pictures.reduced(old), animated);
            });
    // A change counts +1 and one made while undoing counts -1, so an edit and then its undo give a
    // count of 1 and then 0, clean again.
    counted(_undo && _undo->isUndoing() ? -1 : 1);
    return true;
}

void EditorDocument::counted(int step) {
    _changeCount += step;
    if (editedDidChange) editedDidChange(isEdited());
}

void EditorDocument::setEdited(bool edited) {
    if (!edited)
        _changeCount = 0;
    else if (_changeCount == 0)
        _changeCount = 1;
    if (editedDidChange) editedDidChange(edited);
}

void EditorDocument::setSavedImageWithoutFrame(graphics::ImagePtr image) {
    if (_undo)
        _undo->registerUndo(this, [this, old = _pictures.keep(_savedImageWithoutFrame)] {
            setSavedImageWithoutFrame(_pictures.picture(old));
        });
    _savedImageWithoutFrame = std::move(image);
    // Only a replay by undo or redo fires this hook; the editor's own call to the setter does not.
    if (isReplaying() && unframedImageReplayed) unframedImageReplayed();
}

void EditorDocument::setCurrentFrameEffect(PostProcess* effect) {
    if (_undo) _undo->registerUndo(this, [this, old = _currentFrameEffect] { setCurrentFrameEffect(old); });
    _currentFrameEffect = effect;
    if (frameDidChange) frameDidChange();
}

void EditorDocument::setFrameParametr(double value) {
    if (_undo) _undo->registerUndo(this, [this, old = _frameParametr] { setFrameParametr(old); });
    _frameParametr = value;
}

void EditorDocument::setSavedFrameEffect(PostProcess* effect) {
    if (_undo) _undo->registerUndo(this, [this, old = _savedFrameEffect] { setSavedFrameEffect(old); });
    _savedFrameEffect = effect;
}

void EditorDocument::setSavedFrameParametr(double value) {
    if (_undo) _undo->registerUndo(this, [this, old = _savedFrameParametr] { setSavedFrameParametr(old); });
    _savedFrameParametr = value;
}

void EditorDocument::forgetHiddenFrame() {
    _savedFrameEffect = nullptr;
    _savedFrameParametr = 0;
    // The current effect and the kept unframed picture are left as they are; only the hidden frame
    // and both widths are cleared.
    _frameParametr = 0;
}
