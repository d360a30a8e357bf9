#pragma once
// The splash screen shown while no photo is open: open, open recent (with a thumbnail of the
// newest file), camera import, and a drop area. Photos dropped on it open in the editor.
#include "controls/KXImageViewDelegate.h"
#include "editor/SplashScreenOwner.h"

#include <QObject>
#include <string>

class QTimer;
class QWidget;

class SplashScreen : public QObject, public controls::KXImageViewDelegate {
  public:
    explicit SplashScreen(SplashScreenOwner& editor);

    // Shows it after the current step; an open arriving first cancels that.
    void schedule();
    void cancelScheduled();
    void show();
    void hide();
    void fadeIn();
    // Over the whole content area, above the top bar and the browser.
    void layout();
    bool isShown() const { return _view != nullptr; }
    QWidget* view() const { return _view; }

    void openImageClick();
    void openRecentClick();
    void closeClick();

    // The drop area asks the editor.
    void showCropErrorWithMessage(const std::string&, const std::string&) override {}
    void setStateForCropButton(bool) override {}
    bool canReadDataFromPasteboard(const QMimeData* pasteboard) override;
    bool respondsToReadDataFromPasteboard() const override { return true; }
    void readDataFromPasteboard(const QMimeData* pasteboard) override;

  private:
    void build();
    void loadRecentThumbnail(const std::string& path);

    SplashScreenOwner& _editor;
    QWidget* _view = nullptr;
    QWidget* _content = nullptr;
    QTimer* _showTimer = nullptr;
};
