#pragma once
// The one QApplication of an interface test program, made on first use on Qt's offscreen
// platform so widgets can be shown, driven by events and grabbed without a display. Its screen is
// a desktop's 1920x1200 at density 1; a test that wants other screens runs a child with its own
// platform settings (support/ChildOnScreens.h).
#include "support/OffscreenDesktop.h"

inline QApplication& uiApplication() {
    static int argc = 1;
    static char name[] = "opalene-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = applicationOnOffscreenDesktop(argc, argv, 1920, 1200).release();
    return *app;
}
