#pragma once
// The editor window's frame: the window, its content area on the dark background, the top bar and
// the version label, and where these and the views between them lie as the window changes size.
// The photo's view stops where the browser's margin begins; the browser keeps its whole height at
// the bottom, so a collapsed strip slides down inside it.
#include <functional>
#include <memory>

class QLabel;
class QMainWindow;
class QWidget;
class TopBar;

class EditorLayout {
  public:
    // Makes the window and its content area; `fill` puts the views that lie between the background
    // and the top bar into the content area, then the top bar and the version label go above them.
    explicit EditorLayout(const std::function<void(QWidget& content)>& fill);
    ~EditorLayout();
    EditorLayout(const EditorLayout&) = delete;
    EditorLayout& operator=(const EditorLayout&) = delete;

    QMainWindow* window() const { return _window.get(); }
    QWidget* contentView() const { return _contentView; }
    QWidget* backgroundView() const { return _backgroundView; }
    TopBar* topBar() const { return _topBar; }
    QLabel* versionLabel() const { return _versionLabel; }

    // The space the browser asks below the photo; below zero when it has slid wholly out.
    void setBrowserMargin(double margin) { _browserMargin = margin; }

    // Places the frame's views, `photo` down to the browser's margin and `browser` at the bottom,
    // and stacks the photo, the browser and the top bar in that order.
    void layout(QWidget& photo, QWidget& browser);

  private:
    std::unique_ptr<QMainWindow> _window;
    QWidget* _contentView = nullptr;
    QWidget* _backgroundView = nullptr;
    TopBar* _topBar = nullptr;
    QLabel* _versionLabel = nullptr;
    double _browserMargin;
};
