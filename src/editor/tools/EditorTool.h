#pragma once
// One of the editor's tools (rotate, crop, adjust, ...) as the window sees it: what entering and
// leaving it does, what Return and Escape on its panel do, the panel it shows along the right edge
// and the rule of each menu command it decides. `ToolHost` calls enter and leave; a tool is given
// the photo and the window's services (`ToolServices`), never the window's controller.
#include <cstdint>
#include <optional>
#include <string_view>

class QAbstractButton;
class QWidget;

class EditorTool {
  public:
    virtual ~EditorTool() = default;

    // Entering from the tool numbered `old`; leaving for the tool numbered `next`. The host
    // answers this tool while it is left and once it is entered.
    virtual void enter(int32_t old) = 0;
    virtual void leave(int32_t next) = 0;
    // Return and Escape on the panel: its default button, its cancel. Each answers whether it did
    // something; a tool without them does nothing.
    virtual bool apply() { return false; }
    virtual bool cancel() { return false; }
    // The panel kept at the content view's right edge while the tool is current; null for none.
    virtual QWidget* panel() const { return nullptr; }
    // Whether the menu command named `command` may run while this tool is current; empty for a
    // command whose rule is not the tool's.
    virtual std::optional<bool> rule(std::string_view command) const {
        (void)command;
        return std::nullopt;
    }

  protected:
    // Return and Escape press a panel's button only where a click could: shown and enabled.
    static bool pressPanelButton(QAbstractButton* button);
};
