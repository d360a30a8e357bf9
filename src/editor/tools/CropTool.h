#pragma once
// The crop tool: its panel of size fields, proportions and lock slides in at the right edge and
// the image view shows the photo without its frame, with the crop frame over it. Return applies
// the crop; Escape drops the pending crop, turns and flips and goes back to the looks. Left with
// changes on screen, it asks whether to apply them.
#include "editor/tools/EditorTool.h"

class EditorDocument;
class GeometryPanel;
class ToolServices;

class CropTool final : public EditorTool {
  public:
    // How far below the content view's top the panel hangs.
    static constexpr int kPanelTop = 140;

    CropTool(const EditorDocument& document, ToolServices& services, GeometryPanel& geometry);

    void enter(int32_t old) override;
    void leave(int32_t next) override;
    bool apply() override;
    bool cancel() override;
    QWidget* panel() const override;

    // Before the crop is left with changes on screen, asks whether to apply them (Yes) or drop
    // them (No). A switch replayed by undo or redo does not ask (the answer's crop would land in
    // the replay) and drops them; the apply's own switch of tools asks nothing again.
    void settleBeforeLeaving();

  private:
    const EditorDocument& _document;
    ToolServices& _services;
    GeometryPanel& _geometry;
    bool _asking = false;
};
