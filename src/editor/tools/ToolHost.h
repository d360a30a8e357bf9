#pragma once
// The current tool and the switch between tools: the one place a tool is left and the next
// entered. Each switch except those out of the painter is one undo step whose undo switches back,
// so undo walks back through the tools used. What leaving and entering a tool does is its
// `EditorTool`'s, or the editor's (`leave`, `enter`) for a number without one.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class EditorTool;

namespace foundation {
class UndoManager;
} // namespace foundation

class ToolHost {
  public:
    // Tool numbers; 3 is not used.
    enum Tool : int32_t { kBrowser = 0, kRotate = 1, kCrop = 2, kParameters = 4, kPainter = 5, kAdjust = 6 };
    static bool isValid(int32_t tool);

    // The undo manager is the document's, not owned; null registers nothing.
    explicit ToolHost(foundation::UndoManager* undoManager);
    ~ToolHost();
    ToolHost(const ToolHost&) = delete;
    ToolHost& operator=(const ToolHost&) = delete;

    int32_t current() const { return _current; }
    // The tool a switch in progress goes to (the current one otherwise).
    int32_t next() const { return _next; }

    // Takes `tool` as current without leaving or entering anything: the window's set-up, whose
    // first switch then leaves that tool.
    void assume(int32_t tool) { _current = _next = tool; }
    // Registers the way back (not out of the painter), leaves the current tool and enters `next`;
    // the same tool or a number that names none changes nothing.
    void switchTo(int32_t next);

    // The tool numbered `number` from here on (owned); a number that names no tool is refused.
    void add(int32_t number, std::unique_ptr<EditorTool> tool);
    // Null for a number without a tool object.
    EditorTool* tool(int32_t number) const;
    EditorTool* currentTool() const { return tool(_current); }

    // For numbers without a tool object: leaving `old` for `next` (the host still answers `old`),
    // entering `tool` from `old` (the host answers `tool`). Then the undo buttons' refresh once the
    // way back is registered.
    std::function<void(int32_t old, int32_t next)> leave;
    std::function<void(int32_t tool, int32_t old)> enter;
    std::function<void()> undoStateChanged;
    // Undo and redo of a switch go through here (the editor's own checks first); unset, they
    // switch directly.
    std::function<void(int32_t tool)> replaySwitch;

  private:
    foundation::UndoManager* _undo;
    int32_t _current = kBrowser;
    int32_t _next = kBrowser;
    std::map<int32_t, std::unique_ptr<EditorTool>> _tools;
};
