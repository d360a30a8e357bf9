#pragma once
// The painter: the chosen look rendered over the photo through a mask the user paints, with the
// brush toolbar at the right edge and the browser's strip away. Its session (`PainterSession`)
// holds the canvas, the toolbar and the undo pairs of leaving by Apply or Cancel; this object
// enters and leaves it and answers the mask commands. Leaving it is no undo step of the switch's.
#include "editor/tools/EditorTool.h"

#include <memory>

class ApplySession;
class EditorDocument;
class LookChoice;
class PainterSession;
class ToolServices;

class PainterTool final : public EditorTool {
  public:
    // `session` is owned from here on; the choice and the apply are the parameters tool's.
    PainterTool(const EditorDocument& document, ToolServices& services, LookChoice& choice,
                ApplySession& apply, std::unique_ptr<PainterSession> session);
    ~PainterTool() override;

    void enter(int32_t old) override;
    void leave(int32_t next) override;
    // The layer mask's commands: show, invert and clear.
    std::optional<bool> rule(std::string_view command) const override;

    PainterSession& session() const { return *_session; }

  private:
    const EditorDocument& _document;
    ToolServices& _services;
    LookChoice& _choice;
    ApplySession& _apply;
    std::unique_ptr<PainterSession> _session;
};
