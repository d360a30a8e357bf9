// The parameters tool's own memory without a window: each browser tab remembers whether the look's
// panel was collapsed there. None of it asks anything of the window, which here fails the test.
#include "editor/tools/LookTool.h"

#include "editor/ApplySession.h"
#include "editor/FilterToolbarViewControllerDelegate.h"
#include "editor/UndoPictures.h"
#include "editor/document/EditorDocument.h"
#include "editor/tools/ToolServices.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// A window that no call may reach.
class NoWindow final : public ToolServices, public FilterToolbarViewControllerDelegate {
  public:
    // A reference cannot be returned without an object, so these members throw through
    // unreachable, while the void ones record a failure and carry on.
    KXImageView& photoView() override { return unreachable<KXImageView&>("photoView"); }
    QWidget& panelArea() override { return unreachable<QWidget&>("panelArea"); }
    void slideInPanel(QWidget*, int, const char*) override { ADD_FAILURE() << "slideInPanel"; }
    void slideOutPanel(QWidget*, const char*, bool) override { ADD_FAILURE() << "slideOutPanel"; }
    void cancelPanelRemoval(const char*) override { ADD_FAILURE() << "cancelPanelRemoval"; }
    // Gives back false after recording the failure so the caller can go on.
    bool panelShown(const QWidget*) const override {
        ADD_FAILURE() << "panelShown";
        return false;
    }
    void releasePanel(QWidget*) override { ADD_FAILURE() << "releasePanel"; }
    void setToolButton(ToolButton, bool) override { ADD_FAILURE() << "setToolButton"; }
    void showToolButtonPushed(ToolButton, bool) override { ADD_FAILURE() << "showToolButtonPushed"; }
    void validateZoomButtons() override { ADD_FAILURE() << "validateZoomButtons"; }
    void validateToolButtons() override { ADD_FAILURE() << "validateToolButtons"; }
    void raiseTopBar() override { ADD_FAILURE() << "raiseTopBar"; }
    void setCompareAllowed(bool) override { ADD_FAILURE() << "setCompareAllowed"; }
    void stopBusyIndicator() override { ADD_FAILURE() << "stopBusyIndicator"; }
    SelectPostProcessViewController& browser() override {
        return unreachable<SelectPostProcessViewController&>("browser");
    }
    void setBrowserStripHidden(bool) override { ADD_FAILURE() << "setBrowserStripHidden"; }
    void setBrowserPreviewsShown(bool) override { ADD_FAILURE() << "setBrowserPreviewsShown"; }
    void switchTool(int32_t) override { ADD_FAILURE() << "switchTool"; }
    void recordChoiceReturn() override { ADD_FAILURE() << "recordChoiceReturn"; }

    // The toolbar's delegate calls count as failures too.
    void applyButtonDidClick(FilterToolbarViewController*) override { ADD_FAILURE(); }
    void slidersDidChange(FilterToolbarViewController*) override { ADD_FAILURE(); }
    void smallSizeClick(FilterToolbarViewController*) override { ADD_FAILURE(); }
    void cancelButtonDidClick(FilterToolbarViewController*) override { ADD_FAILURE(); }
    void drawButtonDidClick(FilterToolbarViewController*) override { ADD_FAILURE(); }
    void hideMaskButtonDidClick(FilterToolbarViewController*) override { ADD_FAILURE(); }
    void frameButtonClick(FilterToolbarViewController*) override { ADD_FAILURE(); }

  private:
    // The thrown exception is reported by gtest as a failure of the running test; T is never
    // returned.
    template <typename T> static T unreachable(const char* name) {
        // Ends the test at once: there is nothing to hand back.
        std::string message = std::string("the tool asked the window for ") + name;
        throw std::logic_error(message);
    }
};

// Members are built in declaration order, so pictures exist before the document and the window
// before the tool. The tool takes the window twice, as its services and as the toolbar's delegate.
struct LookToolWithoutWindow {
    UndoPictures pictures;
    EditorDocument document{nullptr, pictures};
    NoWindow window;
    LookTool tool{document, window, window, nullptr};
};

TEST(LookTool, EachBrowserTabRemembersWhetherThePanelWasCollapsed) {
    // A step is a tab chosen (>= 0) or the panel collapsed (-1) or expanded (-2) on the tab shown.
    struct Case {
        std::string name;
        std::vector<int> steps;
        bool collapsedOnTab;
        std::map<int, bool> byTab;
    };
    // For {-1, 1, 0}: tab 0 is collapsed, tab 1 is shown uncollapsed, then back on tab 0 it reads
    // collapsed again; tab 5 is remembered beside the default tabs 0 to 2.
    const std::vector<Case> cases = {
        {"nothing done", {}, false, {{0, false}, {1, false}, {2, false}}},
        {"collapsed on the first tab", {-1}, false, {{0, true}, {1, false}, {2, false}}},
        {"collapsed on the first tab, back to it", {-1, 1, 0}, true, {{0, true}, {1, false}, {2, false}}},
        {"collapsed on the second, the first chosen", {1, -1, 0}, false, {{0, false}, {1, true}, {2, false}}},
        {"collapsed and expanded on the third", {2, -1, -2, 2}, false, {{0, false}, {1, false}, {2, false}}},
        {"a tab the browser has no more of",
         {5, -1, 0, 5},
         true,
         {{0, false}, {1, false}, {2, false}, {5, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LookToolWithoutWindow w;
        for (int step : c.steps) {
            if (step >= 0)
                w.tool.tabSelected(step);
            else
                w.tool.sidebarCollapsed(step == -1);
        }
        EXPECT_EQ(w.tool.collapsedOnCurrentTab(), c.collapsedOnTab);
        EXPECT_EQ(w.tool.collapsedByTab(), c.byTab);
        // Forgetting leaves tabs 0 to 2 uncollapsed and drops extra ones such as 5.
        w.tool.forgetCollapsedTabs();
        EXPECT_EQ(w.tool.collapsedByTab(), (std::map<int, bool>{{0, false}, {1, false}, {2, false}}));
    }
}

TEST(LookTool, StartsWithNothingChosenAndNoPanel) {
    // Starts with an empty choice, no toolbar, and tab 0.
    LookToolWithoutWindow w;
    EXPECT_TRUE(w.tool.choice().empty());
    EXPECT_EQ(w.tool.toolbar(), nullptr);
    EXPECT_EQ(w.tool.browserTab(), 0);
}

} // namespace
