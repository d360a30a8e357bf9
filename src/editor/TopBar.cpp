/*
 * Builds a dark top bar of named buttons and places them in three runs: file and undo commands
 * from the left, the tools centred, and compare and full-screen from the right. Zoom buttons are
 * placed separately, to the left of the compare run, from positions layoutButtons has already set.
 */
#include "editor/TopBar.h"

#include "controls/KXButton.h"

#include <QPalette>
#include <algorithm>

// Buttons get only widths here; positions are set later by layoutButtons.
TopBar::TopBar(QWidget* parent) : QWidget(parent) {
    setObjectName("topBarView");
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(33, 37, 43));
    setPalette(colours);
    setAutoFillBackground(true);
    _open = button("openImageButton", "Open", 70);
    _save = button("saveButton", "Save", 70);
    _share = button("shareButton", "Share", 70);
    _undo = button("undoButton", "Undo", 64);
    _redo = button("redoButton", "Redo", 64);
    _effects = button("fxToolButton", "Effects", 84);
    _crop = button("cropToolButton", "Crop", 70);
    _rotate = button("rotateToolButton", "Rotate", 74);
    _adjust = button("adjustButton", "Adjust", 74);
    _compare = button("compareButton", "Compare", 86);
    _quickCompare = button("quickCompareButton", "Quick Compare", 120);
    _fakeCompare = button("fakeCompareButton", "Compare", 86);
    _fullScreen = button("fullScreenButton", "Full Screen", 100);
    _fitToScreen = button("fitToScreenButton", "Fit", 44);
    _actualSize = button("actualSizeButton", "1:1", 44);
    _zoomIn = button("zoomInButton", "+", 32);
    _zoomOut = button("zoomOutButton", "−", 32);
}

// Every button is 26 points high, and its object name allows lookup with findChild.
KXButton* TopBar::button(const char* name, const char* title, int width) {
    auto* b = new KXButton(this);
    b->setObjectName(name);
    b->setTitle(title);
    b->resize(width, 26);
    b->initialize();
    return b;
}

void TopBar::layoutButtons() {
    const int width = this->width();
    // Left: file commands and undo; middle: the tools; right: comparing and full screen.
    int x = 10;
    // Hidden buttons are skipped and leave no gap.
    for (KXButton* b : {_open, _save, _share, _undo, _redo}) {
        if (b->isHidden()) continue;
        b->move(x, (kHeight - b->height()) / 2);
        x += b->width() + 6;
    }
    int tools = 0;
    for (KXButton* b : {_effects, _crop, _rotate, _adjust})
        tools += b->width() + 6;
    // Centred but at least 20 past the left run. At width 800 the tools need 326, so they start at
    // 237.
    x = std::max(x + 20, (width - tools) / 2);
    for (KXButton* b : {_effects, _crop, _rotate, _adjust}) {
        b->move(x, (kHeight - b->height()) / 2);
        x += b->width() + 6;
    }
    x = width - 10;
    // Laid out right to left from 10 points off the edge.
    for (KXButton* b : {_fullScreen, _quickCompare, _compare}) {
        if (b->isHidden()) continue;
        x -= b->width();
        b->move(x, (kHeight - b->height()) / 2);
        x -= 6;
    }
    // The fake Compare button takes the real one's position, so call this after the right-hand run
    // is placed.
    _fakeCompare->move(_compare->pos());
}

void TopBar::layoutZoomButtons() {
    // Uses positions from layoutButtons: 16 left of Compare, or 6 left of full screen when Compare
    // is hidden; zoom-out ends up rightmost.
    int x = _compare->isHidden() ? _fullScreen->x() - 6 : _compare->x() - 16;
    for (KXButton* b : {_zoomOut, _zoomIn, _actualSize, _fitToScreen}) {
        x -= b->width();
        b->move(x, (height() - b->height()) / 2);
        x -= 4;
    }
}
