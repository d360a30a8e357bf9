#pragma once
// The adjustments tool: the panel of colour, light, detail and levels controls at the right edge
// over the preview of the adjustment effect, which this tool owns and keeps between visits. Each
// moved control is written into the effect's parameter it stands for; values kept from before
// are a pending change on entering. Left, the preview and the adjustments' choice go (a look
// chosen in the browser from here is the next tool's).
#include "editor/tools/EditorTool.h"

#include <cstdint>
#include <memory>

class ApplySession;
class EditorDocument;
class LookChoice;
class PostProcess;
class PostProcessesManagerDelegate;
class SuperFilterToolbarViewController;
class SuperFilterToolbarViewControllerDelegate;
class ToolServices;

class AdjustTool final : public EditorTool {
  public:
    // How far below the content view's top the panel hangs.
    static constexpr int kPanelTop = 130;

    // The panels made from here on report to `toolbarDelegate`; previews are rendered for
    // `renders`. The choice and the apply are the parameters tool's.
    AdjustTool(const EditorDocument& document, ToolServices& services, LookChoice& choice,
               ApplySession& apply, SuperFilterToolbarViewControllerDelegate& toolbarDelegate,
               PostProcessesManagerDelegate& renders);
    ~AdjustTool() override;

    void enter(int32_t old) override;
    void leave(int32_t next) override;
    // Return and Escape press the panel's Apply and Cancel.
    bool apply() override;
    bool cancel() override;
    QWidget* panel() const override;

    // The adjustment effect, made on the first entry; null before.
    PostProcess* effect() const { return _effect.get(); }
    SuperFilterToolbarViewController* toolbar() const { return _toolbar; }
    // A new panel over the effect's values in place of any old one, sliding in.
    SuperFilterToolbarViewController* makeToolbar();
    // Slides the panel out (removed a little later), or removes it at once.
    void hideToolbar(bool animated);
    // Writes the control that `activeSlider` names into its parameter of the effect; a number
    // that names no control writes nothing.
    void takeValue(int64_t activeSlider, const SuperFilterToolbarViewController& toolbar);
    // Every parameter back at its default.
    void restoreDefaults();
    // The effect's preview again, unless the full-size apply runs (a preview would take its place).
    void renderPreview();

  private:
    const EditorDocument& _document;
    ToolServices& _services;
    LookChoice& _choice;
    ApplySession& _apply;
    SuperFilterToolbarViewControllerDelegate& _toolbarDelegate;
    PostProcessesManagerDelegate& _renders;
    std::unique_ptr<PostProcess> _effect;
    SuperFilterToolbarViewController* _toolbar = nullptr;
};
