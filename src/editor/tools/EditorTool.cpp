/*
 * Fires the button's own click, so Return and Escape run its usual handlers.
 */
#include "editor/tools/EditorTool.h"

#include <QAbstractButton>

bool EditorTool::pressPanelButton(QAbstractButton* button) {
    if (!button || button->isHidden() || !button->isEnabled()) return false;
    button->click();
    return true;
}
