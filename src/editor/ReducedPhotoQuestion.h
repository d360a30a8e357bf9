#pragma once
// The question asked before a quick save writes over a photo that was reduced on opening: the
// file holds more pixels than the edit, and writing over it loses them for good. It names both
// sizes and offers "Save As…" (the default, so Return keeps the original), "Replace" and
// "Cancel" (also Escape).
#include "platform/appkit/Alert.h"

#include <QSize>
#include <functional>
#include <string>

class QWidget;

class ReducedPhotoQuestion {
  public:
    enum class Answer { SaveAs, Replace, Cancel };

    // The alert for the file at `path`, of `original` size, edited at `edited` size.
    static appkit::Alert alert(const std::string& path, QSize original, QSize edited);
    // The answer an alert's return code stands for.
    static Answer answerFor(int returnCode);
    // Asks on `window`; `answered` runs once, after the alert has closed (not when the window goes).
    static void ask(QWidget* window, const std::string& path, QSize original, QSize edited,
                    std::function<void(Answer)> answered);
};
