#pragma once
// The effect browser's owner where only the browser is looked at: it hands the browser its
// picture and lets every other request pass. A test overrides the requests it records.
#include "editor/browser/SelectPostProcessViewControllerOwner.h"

struct QuietBrowserOwner : SelectPostProcessViewControllerOwner {
    graphics::ImagePtr picture;
    graphics::ImagePtr image() const override { return picture; }
    void validateUndoRedoButtonsState() override {}
    void newTabSelected(int32_t) override {}
    void setTool(int32_t) override {}
    PostProcess* currentFrameEffect() const override { return nullptr; }
    void selectPostProcess(PostProcess*) override {}
    void selectPreset(std::shared_ptr<CustomPreset>) override {}
    void showEffectsSidebar() override {}
    void frameButtonClick() override {}
    bool imageViewIsDisabled() const override { return false; }
    void clearPreviewImage() override {}
    void forceCustomCursorSet() override {}
    void stopEffectCenterProgress() override {}
    void startEffectCenterProgress() override {}
    void slidersDidChange() override {}
    void setImageViewBottomMargin(double) override {}
    void zoomImageViewToFit(bool) override {}
};
