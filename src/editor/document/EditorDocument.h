#pragma once
// The photo being edited, apart from any window: the working image and the image it was opened as,
// the frame shown over it (or hidden, with the picture it was drawn on), what was read from the
// file and is kept for saving, and how many picture changes lie between it and the file. Every
// picture and frame change is registered here for undo, with the document as target; the editor
// shows the result through the hooks, which undo and redo call as well.
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"

#include <QImage>
#include <functional>
#include <string>

class PostProcess;
class UndoPictures;
namespace foundation {
class UndoManager;
} // namespace foundation

class EditorDocument {
  public:
    // Neither is owned; the undo manager may be null (nothing is then registered).
    EditorDocument(foundation::UndoManager* undoManager, UndoPictures& pictures);
    ~EditorDocument();
    EditorDocument(const EditorDocument&) = delete;
    EditorDocument& operator=(const EditorDocument&) = delete;

    foundation::UndoManager* undoManager() const { return _undo; }
    bool isReplaying() const;

    // ---- The picture
    const graphics::ImagePtr& image() const { return _image; }
    // Stores the picture without registering anything (opening, the editor's own replacement).
    void setImage(graphics::ImagePtr image) { _image = std::move(image); }
    // Before a change of the picture replaces the current one: registers its return for undo and
    // counts the change (-1 while undoing). False when there is no picture yet, so nothing was
    // registered and nothing counted.
    bool registerImageChange(bool animated);
    // Undo and redo of a picture change: the editor puts `image` on screen as its undoable change,
    // with the reduced copy kept for it (null when none was).
    std::function<void(graphics::ImagePtr image, const QImage& reduced, bool animated)> restoreImage;
    // A reduced copy of the picture as the screen shows it, kept with the step that gives it back.
    std::function<QImage(const graphics::ImagePtr& image)> reducedCopyOf;

    const graphics::ImagePtr& originalImage() const { return _originalImage; }
    void setOriginalImage(graphics::ImagePtr image) { _originalImage = std::move(image); }

    // ---- The frame: shown (current effect set, the unframed picture kept), hidden (saved effect
    // set) or none. Each setter registers its old value for undo.
    // The picture without its frame: the kept one while a frame is shown, else the picture itself.
    const graphics::ImagePtr& savedImageWithoutFrame() const {
        return _savedImageWithoutFrame ? _savedImageWithoutFrame : _image;
    }
    void setSavedImageWithoutFrame(graphics::ImagePtr image);
    // Whether an unframed picture is kept apart from the picture (a frame is shown over it).
    bool keepsImageWithoutFrame() const { return _savedImageWithoutFrame != nullptr; }
    PostProcess* currentFrameEffect() const { return _currentFrameEffect; }
    void setCurrentFrameEffect(PostProcess* effect);
    double frameParametr() const { return _frameParametr; }
    void setFrameParametr(double value);
    PostProcess* savedFrameEffect() const { return _savedFrameEffect; }
    void setSavedFrameEffect(PostProcess* effect);
    double savedFrameParametr() const { return _savedFrameParametr; }
    void setSavedFrameParametr(double value);
    // A new photo has no hidden frame and no frame width to come back to; nothing is registered.
    void forgetHiddenFrame();
    // The shown or hidden frame changed (also by undo and redo).
    std::function<void()> frameDidChange;
    // Undo or redo put another unframed picture back: what was made from the old one is stale.
    std::function<void()> unframedImageReplayed;

    // ---- What the file said
    const foundation::Dictionary& imageProperties() const { return _imageProperties; }
    void setImageProperties(foundation::Dictionary properties) { _imageProperties = std::move(properties); }
    // Every property of the file last opened for editing, as read.
    const foundation::Dictionary& fileProperties() const { return _fileProperties; }
    void setFileProperties(foundation::Dictionary properties) { _fileProperties = std::move(properties); }
    const std::string& imageUTType() const { return _imageUTType; }
    void setImageUTType(std::string type) { _imageUTType = std::move(type); }

    // ---- Edited: picture changes since the last save or open (+1 a change or its redo, -1 its
    // undo), so undoing back to the saved picture is clean.
    int changeCount() const { return _changeCount; }
    bool isEdited() const { return _changeCount != 0; }
    // Clean starts the count again; edited keeps a count that already says so.
    void setEdited(bool edited);
    // The edited state may have changed.
    std::function<void(bool edited)> editedDidChange;

  private:
    void counted(int step);

    foundation::UndoManager* _undo;
    UndoPictures& _pictures;
    graphics::ImagePtr _image;
    graphics::ImagePtr _originalImage;
    graphics::ImagePtr _savedImageWithoutFrame;
    PostProcess* _currentFrameEffect = nullptr;
    double _frameParametr = 0;
    PostProcess* _savedFrameEffect = nullptr;
    double _savedFrameParametr = 0;
    foundation::Dictionary _imageProperties;
    foundation::Dictionary _fileProperties;
    std::string _imageUTType;
    int _changeCount = 0;
};
