#pragma once
// The parameters tool: the chosen look's or preset's panel (two sliders, Apply, Cancel, Draw, the
// frame and mask buttons) at the right edge over its preview, and the full-size apply behind the
// progress panel (`ApplySession`). It owns the browser's choice, which the adjustments and the
// painter tune too, and remembers per browser tab whether the panel was collapsed. Entered with
// nothing chosen it shows the looks' strip; left for anything but the painter, the choice goes.
#include "editor/tools/EditorTool.h"
#include "editor/tools/LookChoice.h"

#include <map>
#include <memory>

class ApplySession;
class EditorDocument;
class FilterToolbarViewController;
class FilterToolbarViewControllerDelegate;
class ToolServices;

class LookTool final : public EditorTool {
  public:
    // How far below the content view's top the panel hangs.
    static constexpr int kPanelTop = 190;

    // The panels made from here on report to `toolbarDelegate`; `apply` is owned from here on.
    LookTool(const EditorDocument& document, ToolServices& services,
             FilterToolbarViewControllerDelegate& toolbarDelegate, std::unique_ptr<ApplySession> apply);
    ~LookTool() override;

    void enter(int32_t old) override;
    void leave(int32_t next) override;
    // Return and Escape press the panel's Apply and Cancel while it is shown.
    bool apply() override;
    bool cancel() override;

    LookChoice& choice() { return _choice; }
    const LookChoice& choice() const { return _choice; }
    ApplySession& applySession() const { return *_apply; }

    // ---- The panel
    FilterToolbarViewController* toolbar() const { return _toolbar; }
    // A new panel in place of any old one, not yet shown or filled.
    FilterToolbarViewController* makeToolbar();
    // The panel over the current choice.
    void configureToolbar();
    // Slides the panel in, collapsed when it was so on this browser tab.
    void showSidebar();
    // Slides the panel out (removed a little later), or removes it at once.
    void hideSidebar(bool animated);
    bool sidebarShown() const;
    // The panel was collapsed or expanded: it slides to its new place and the photo refits.
    void sidebarSizeChanged();
    // Where the panel rests when the content view changes width.
    void layout();

    // ---- The browser's tabs: each remembers whether the panel was collapsed
    int browserTab() const { return _browserTab; }
    void setBrowserTab(int tab) { _browserTab = tab; }
    void tabSelected(int tab);
    void sidebarCollapsed(bool small) { _collapsedByTab[_browserTab] = small; }
    bool collapsedOnCurrentTab() const { return _collapsedOnTab; }
    const std::map<int, bool>& collapsedByTab() const { return _collapsedByTab; }
    // Every tab's panel opens expanded.
    void forgetCollapsedTabs();

  private:
    const EditorDocument& _document;
    ToolServices& _services;
    FilterToolbarViewControllerDelegate& _toolbarDelegate;
    std::unique_ptr<ApplySession> _apply;
    LookChoice _choice;
    FilterToolbarViewController* _toolbar = nullptr;
    std::map<int, bool> _collapsedByTab{{0, false}, {1, false}, {2, false}};
    bool _collapsedOnTab = false;
    int _browserTab = 0;
};
