#pragma once
// What the splash screen asks of the editor window that shows it: whether a photo is open, where
// to lie, the opens its buttons and drops start, and the camera import the program offers. The
// editor implements it; the splash keeps a reference and never owns it.
#include "platform/graphics/Image.h"

#include <functional>
#include <string>

class KXImageView;
class QMimeData;
class QWidget;

class SplashScreenOwner {
  public:
    // The working image; the splash shows only while there is none.
    virtual graphics::ImagePtr image() const = 0;
    // The splash covers it whole, top bar and browser included.
    virtual QWidget* contentView() const = 0;
    // Drops go to the splash while it is up, to the image view otherwise.
    virtual KXImageView* imageView() const = 0;
    // The window takes no clicks on the photo while the splash is up.
    virtual void setDisabledInteraction(bool disabled) = 0;
    virtual void setDocumentEdited(bool edited) = 0;

    // ---- Opening
    // The open panel.
    virtual void openImage() = 0;
    // The file read at once, or only after the save question for unsaved work.
    virtual void openImageURL(const std::string& path) = 0;
    virtual void openWithSavingCurrentImageURL(const std::string& path) = 0;
    // Data dropped on the splash's drop area.
    virtual bool canReadDataFromPasteboard(const QMimeData* pasteboard) = 0;
    virtual void readDataFromPasteboard(const QMimeData* pasteboard) = 0;
    // The camera import the program offers; empty hides its button.
    virtual std::function<void()> cameraImport() const = 0;

  protected:
    ~SplashScreenOwner() = default;
};
