#include "editor/tools/ToolHost.h"

#include "platform/foundation/UndoManager.h"

bool ToolHost::isValid(int32_t tool) {
    return tool >= kBrowser && tool <= kAdjust && tool != 3;
}

ToolHost::ToolHost(foundation::UndoManager* undoManager) : _undo(undoManager) {}

ToolHost::~ToolHost() {
    if (_undo) _undo->removeAllActionsWithTarget(this);
}

void ToolHost::switchTo(int32_t tool) {
    if (tool == _current || !isValid(tool)) return;
    _next = tool;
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
    if (leave) leave(old, tool);
    _current = tool;
    if (enter) enter(tool, old);
}
