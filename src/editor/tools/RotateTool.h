#pragma once
// The rotate tool: its panel of quarter and fine turns and flips slides in at the right edge; the
// turns stay pending while it is open and become the photo when it is left (for crop, they stay
// pending there). Return keeps them and goes back to the looks, Escape drops them.
#include "editor/tools/EditorTool.h"

class EditorDocument;
class GeometryPanel;
class ToolServices;

class RotateTool final : public EditorTool {
  public:
    // How far below the content view's top the panel hangs.
    static constexpr int kPanelTop = 140;

    RotateTool(const EditorDocument& document, ToolServices& services, GeometryPanel& geometry);

    void enter(int32_t old) override;
    void leave(int32_t next) override;
    bool apply() override;
    bool cancel() override;
    QWidget* panel() const override;

  private:
    const EditorDocument& _document;
    ToolServices& _services;
    GeometryPanel& _geometry;
};
