/*
 * Owns the tool objects by number and runs each switch in a fixed order: register the undo, leave
 * the old tool, set current, then enter the new one. Where no object was added for a number, the
 * leave and enter callbacks are used instead.
 */
#include "editor/tools/ToolHost.h"

#include "editor/tools/EditorTool.h"
#include "platform/foundation/UndoManager.h"

bool ToolHost::isValid(int32_t tool) {
    // Accepts 0 to 6 except 3: for example, 4 passes while 3 and 7 fail.
    return tool >= kBrowser && tool <= kAdjust && tool != 3;
}

ToolHost::ToolHost(foundation::UndoManager* undoManager) : _undo(undoManager) {}

ToolHost::~ToolHost() {
    if (_undo) _undo->removeAllActionsWithTarget(this);
}

void ToolHost::switchTo(int32_t next) {
    if (next == _current || !isValid(next)) return;
    // _next is set first, so next() names the destination throughout the leave.
    _next = next;
    const int32_t old = _current;
    // The painter's own undo pairs take the user back into it and out again.
    if (old != kPainter) {
        if (_undo)
            _undo->registerUndo(this, [this, old] {
                if (replaySwitch)
                    replaySwitch(old);
                else
                    switchTo(old);
            });
        if (undoStateChanged) undoStateChanged();
    }
    // The old tool leaves while current() still answers it, and only then does current change.
    if (EditorTool* leaving = tool(old))
        leaving->leave(next);
    else if (leave)
        leave(old, next);
    _current = next;
    if (EditorTool* entering = tool(next))
        entering->enter(old);
    else if (enter)
        enter(next, old);
}

void ToolHost::add(int32_t number, std::unique_ptr<EditorTool> tool) {
    if (isValid(number)) _tools[number] = std::move(tool);
}

EditorTool* ToolHost::tool(int32_t number) const {
    const auto found = _tools.find(number);
    return found == _tools.end() ? nullptr : found->second.get();
}
