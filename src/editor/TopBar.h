#pragma once
// The editor window's top bar: the file commands and undo on the left, the tools in the middle,
// comparing, zoom and full screen on the right. It makes and places its buttons; what a click
// does is the editor's, which connects them.
#include <QWidget>

class KXButton;

class TopBar : public QWidget {
  public:
    static constexpr int kHeight = 42;

    explicit TopBar(QWidget* parent);

    KXButton* openImageButton() const { return _open; }
    KXButton* saveButton() const { return _save; }
    KXButton* shareButton() const { return _share; }
    KXButton* undoButton() const { return _undo; }
    KXButton* redoButton() const { return _redo; }
    KXButton* fxToolButton() const { return _effects; }
    KXButton* cropToolButton() const { return _crop; }
    KXButton* rotateToolButton() const { return _rotate; }
    KXButton* adjustButton() const { return _adjust; }
    KXButton* compareButton() const { return _compare; }
    KXButton* quickCompareButton() const { return _quickCompare; }
    // Stands in for the compare button, pushed, while compare mode is on.
    KXButton* fakeCompareButton() const { return _fakeCompare; }
    KXButton* fullScreenButton() const { return _fullScreen; }
    KXButton* fitToScreenButton() const { return _fitToScreen; }
    KXButton* actualSizeButton() const { return _actualSize; }
    KXButton* zoomInButton() const { return _zoomIn; }
    KXButton* zoomOutButton() const { return _zoomOut; }

    // The file, tool and compare buttons along the bar's width; hidden buttons take no place.
    void layoutButtons();
    // The zoom buttons, left of the compare buttons (of full screen while compare is hidden).
    void layoutZoomButtons();

  private:
    KXButton* button(const char* name, const char* title, int width);

    KXButton* _open;
    KXButton* _save;
    KXButton* _share;
    KXButton* _undo;
    KXButton* _redo;
    KXButton* _effects;
    KXButton* _crop;
    KXButton* _rotate;
    KXButton* _adjust;
    KXButton* _compare;
    KXButton* _quickCompare;
    KXButton* _fakeCompare;
    KXButton* _fullScreen;
    KXButton* _fitToScreen;
    KXButton* _actualSize;
    KXButton* _zoomIn;
    KXButton* _zoomOut;
};
