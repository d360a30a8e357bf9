#pragma once
// The question asked before a save writes over a file the user did not pick: the save panel
// confirms only the name that was typed, and a name the editor completed with the chosen format's
// extension can name another file. Cancel is the default, so Return never destroys a file.
#include <functional>
#include <string>

class QWidget;

class ReplaceQuestion {
  public:
    // Runs `replace` at once when nothing is at `path`; otherwise asks on `window` and runs it only
    // when the user chooses Replace.
    static void askBeforeWriting(QWidget* window, const std::string& path, std::function<void()> replace);
};
