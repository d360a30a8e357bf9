#pragma once
// The outside framework's base of the rate-the-program window: a class-wide count of the windows
// shown, and the framework's own choice of when to ask. It asks after every kSavesBeforeAsking
// saves the extension has counted ("PictavoCountOfSavingsIntegerValue"), never once the user has
// rated ("PictavoNeverShowReviewAppBoolValue"); a window closed without rating starts the count
// again.
#include <QDialog>
#include <functional>

class KXSRateWindow : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kSavesBeforeAsking = 5;

    using QDialog::QDialog;

    // Runs `runWindow` (true: the user chose to rate) when it is time to ask; its answer, else false.
    static bool runWindowIfNeeded(const std::function<bool()>& runWindow);
    // How many times a rate window has been shown in this run.
    static int showCount() { return s_showCount; }

  protected:
    static inline int s_showCount = 0;
};
