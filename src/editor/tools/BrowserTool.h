#pragma once
// The browser tool, where the window rests: the looks' strip along the bottom and no side panel.
// Entered from a look's panel it keeps the strip as it is, and after an apply that took the strip
// down it leaves it down; left for a look's panel, the strip stays. Copy is its command.
#include "editor/tools/EditorTool.h"

class EditorDocument;
class ToolServices;

class BrowserTool final : public EditorTool {
  public:
    BrowserTool(const EditorDocument& document, ToolServices& services);

    void enter(int32_t old) override;
    void leave(int32_t next) override;
    std::optional<bool> rule(std::string_view command) const override;

    // Set while the strip stays down after an apply: the browser entered next leaves it down, once.
    bool& stripDownAfterApply() { return _stripDownAfterApply; }

  private:
    const EditorDocument& _document;
    ToolServices& _services;
    bool _stripDownAfterApply = false;
};
