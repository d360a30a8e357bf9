#pragma once
// The rate-the-program window. The application never asks by itself: runWindowIfNeeded() answers
// false and shows nothing, so the save and sharing paths that call it carry on. The extension
// leaves the choice to the framework's base (KXSRateWindow) and answers its result.
#include "controls/KXSRateWindow.h"

class KXRateWindow : public KXSRateWindow {
    Q_OBJECT
  public:
    explicit KXRateWindow(QWidget* parent = nullptr);

    static bool runWindowIfNeeded();
    // Shows the window modally; true when the user chose to rate (response 1).
    static bool runWindow();
};
