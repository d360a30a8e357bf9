/*
 * Builds the editor's main window and places the views inside it. The constructor makes the
 * window, centres it on the screen, and gives the content area a dark background. It then stacks
 * the content area's children in creation order: the background view, whatever `fill` adds, then
 * the top bar and the hidden version label, so later ones lie above. `layout` is meant to run on
 * every size change: it recomputes each view's rectangle from the content size and the margin last
 * given by `setBrowserMargin`.
 */
#include "editor/EditorLayout.h"

#include "editor/TopBar.h"
#include "editor/WindowFit.h"
#include "editor/browser/SelectPostProcessViewController.h"

#include <QLabel>
#include <QMainWindow>
#include <QPalette>
#include <QScreen>
#include <algorithm>

// Until `setBrowserMargin` is called, the margin is the browser panel's full height, so the photo
// stops exactly where the panel begins.
EditorLayout::EditorLayout(const std::function<void(QWidget& content)>& fill)
    : _window(std::make_unique<QMainWindow>()),
      _browserMargin(SelectPostProcessViewController::kPanelHeight) {
    _window->setObjectName("MainOpalene");
    _window->setWindowTitle("Opalene");
    _window->setMinimumSize(900, 600);
    // Asks for a 1440 by 900 frame, placed by `WindowFit::centred` within the screen's free area,
    // with the minimum size passed along.
    _window->setGeometry(
        WindowFit::centred(QSize(1440, 900), _window->screen()->availableGeometry(), _window->minimumSize()));
    _contentView = new QWidget;
    _contentView->setObjectName("contentView");
    QPalette palette = _contentView->palette();
    palette.setColor(QPalette::Window, QColor(18, 22, 27));
    _contentView->setPalette(palette);
    _contentView->setAutoFillBackground(true);
    _window->setCentralWidget(_contentView);

    // Made before `fill` runs, so every filled view is a later sibling and paints above this
    // background.
    _backgroundView = new QWidget(_contentView);
    _backgroundView->setObjectName("backgroundView");
    if (fill) fill(*_contentView);
    _topBar = new TopBar(_contentView);
    _versionLabel = new QLabel(_contentView);
    _versionLabel->setObjectName("versionLabel");
    _versionLabel->setStyleSheet("color: rgb(140, 146, 153); font: 11px 'Helvetica';");
    _versionLabel->hide();
}

EditorLayout::~EditorLayout() = default;

void EditorLayout::layout(QWidget& photo, QWidget& browser) {
    constexpr int top = TopBar::kHeight;
    const int width = _contentView->width(), height = _contentView->height();
    _topBar->setGeometry(0, 0, width, top);
    _backgroundView->setGeometry(0, top, width, std::max(0, height - top));
    // A browser slid wholly out asks for a margin below zero; the view still ends at the window's
    // bottom edge, or the photo fitted into it and the crop's lower handles would lie past that.
    const int margin = std::max(0, int(_browserMargin));
    // Example: a 900-high content area with a margin of -50 clamps the margin to 0, so the photo
    // view runs down to 900.
    photo.setGeometry(0, top, width, std::max(0, height - top - margin));
    photo.raise();
    const int panel = SelectPostProcessViewController::kPanelHeight;
    // The browser always keeps the panel's full height at the bottom, whatever the margin; only
    // the photo view shrinks.
    browser.setGeometry(0, height - panel, width, panel);
    browser.raise();
    _topBar->raise();
    _topBar->layoutButtons();
    _versionLabel->adjustSize();
    // Sized to its text first, so its right edge sits 10 px from the window's right edge and its
    // bottom 6 px above the bottom edge.
    _versionLabel->move(width - _versionLabel->width() - 10, height - _versionLabel->height() - 6);
}
