#pragma once
// The user's choice ("k_Autohide_Bottom_Pannel") to have the effects strip slide away when an
// effect of the parameter toolbar is applied, and the pause that lets the strip move before the
// render's progress panel comes over the window.
class SelectPostProcessViewController;

class StripAutohide {
  public:
    static constexpr const char* kKey = "k_Autohide_Bottom_Pannel";
    static constexpr double kRenderDelay = 0.3;

    static bool isOn();
    // Before the render of an apply: the hide-previews button pushed, then the strip collapsed
    // when the choice is on, which sets `stripHiddenForApply` (the editor's flag that keeps the
    // strip down until the browser tool is entered again). Answers how long the render waits:
    // kRenderDelay while that flag is set, else 0.
    static double prepareApply(SelectPostProcessViewController& browser, bool& stripHiddenForApply);
};
