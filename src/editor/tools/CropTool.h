#pragma once
// The crop tool: its panel of size fields, proportions and lock slides in at the right edge and
// the image view shows the photo without its frame, with the crop frame over it. Return applies
// the crop; Escape drops the pending crop, turns and flips and goes back to the looks.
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

  private:
    const EditorDocument& _document;
    ToolServices& _services;
    GeometryPanel& _geometry;
};
