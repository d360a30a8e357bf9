// The editor window at its opening size: a photo in the image view over the effect browser, the
// same with a look previewed and its parameter toolbar, that look being applied, the category
// list open, and the window in each tool.
#include "EditorHost.h"
#include "UiSheetRegistry.h"
#include "controls/KXButton.h"
#include "controls/KXSlider.h"
#include "editor/FilterToolbarViewController.h"
#include "editor/ProgressViewController.h"
#include "editor/RecentDocuments.h"
#include "editor/RivorezIduvivViewController.h"
#include "editor/SuperFilterToolbarViewController.h"
#include "editor/browser/SelectPostProcessViewController.h"
#include "editor/browser/StripAutohide.h"
#include "engine/CustomPreset.h"
#include "engine/CustomPresetsManager.h"
#include "engine/PostProcessesManager.h"
#include "imageview/CIMicroPaintView.h"
#include "imageview/KXImageView.h"
#include "platform/foundation/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

namespace {

void settleUntil(const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

OPALENE_UISHEET_STATE("editor_window_photo", editorHost, [](QWidget& widget) {
    editorOf(widget).imageView()->zoomToFitAnimated(false);
    settleUntil([] { return false; }, 1500); // thumbnails of the strip
});

OPALENE_UISHEET_STATE("editor_window_look_previewed", editorHost, [](QWidget& widget) {
    RivorezIduvivViewController& editor = editorOf(widget);
    editor.selectPostProcess(
        PostProcessesManager::sharedPostProcessesManager().postProcessWithName("Cool Blue"));
    settleUntil([&] { return editor.imageView()->previewImage() != nullptr; }, 15000);
    settleUntil([] { return false; }, 1500);
});

// The look's panel collapsed to the strip with its toggle, and the effect strip lowered to its bar.
OPALENE_UISHEET_STATE("editor_window_look_panel_collapsed_strip_lowered", editorHost, [](QWidget& widget) {
    RivorezIduvivViewController& editor = editorOf(widget);
    editor.selectPostProcess(
        PostProcessesManager::sharedPostProcessesManager().postProcessWithName("Cool Blue"));
    settleUntil([&] { return editor.imageView()->previewImage() != nullptr; }, 15000);
    settleUntil([] { return false; }, 500);
    if (FilterToolbarViewController* toolbar = editor.filterToolbarController())
        toolbar->smallSizeButton()->click();
    editor.selectPostProcessViewController()->hidePostProcessesButton()->click();
    settleUntil([] { return false; }, 1000);
});

OPALENE_UISHEET_STATE("editor_window_applying", editorHost, [](QWidget& widget) {
    RivorezIduvivViewController& editor = editorOf(widget);
    editor.selectPostProcess(
        PostProcessesManager::sharedPostProcessesManager().postProcessWithName("Cool Blue"));
    settleUntil([&] { return editor.imageView()->previewImage() != nullptr; }, 15000);
    editor.generateImageForSelectedPostProcessOrPreset();
    // Held mid-run for the picture: the render is stopped behind the panel, which stays.
    PostProcessesManager::sharedPostProcessesManager().cancelGeneratingImage();
    if (ProgressViewController* panel = editor.progressViewController()) panel->updateProgress(45);
    settleUntil([] { return false; }, 800);
});

// A look applied with the strip set to hide itself: the photo over the strip lowered to its bar.
OPALENE_UISHEET_STATE("editor_window_applied_strip_autohidden", editorHost, [](QWidget& widget) {
    RivorezIduvivViewController& editor = editorOf(widget);
    auto& defaults = foundation::UserDefaults::standardUserDefaults();
    defaults.setBool(true, StripAutohide::kKey);
    editor.selectPostProcess(
        PostProcessesManager::sharedPostProcessesManager().postProcessWithName("Cool Blue"));
    settleUntil([&] { return editor.imageView()->previewImage() != nullptr; }, 15000);
    const graphics::ImagePtr before = editor.image();
    if (FilterToolbarViewController* toolbar = editor.filterToolbarController())
        toolbar->applyButton()->click();
    settleUntil([&] { return editor.image() != before && !editor.progressViewController(); }, 30000);
    defaults.removeObjectForKey(StripAutohide::kKey);
    settleUntil([] { return false; }, 1000);
});

// A photo above the pixel cap being read: the wait over the photo shown before it, as the
// editor shows it when the file's header says so.
OPALENE_UISHEET_STATE("editor_window_opening_big_photo", editorHost, [](QWidget& widget) {
    RivorezIduvivViewController& editor = editorOf(widget);
    editor.imageView()->zoomToFitAnimated(false);
    editor.photoOpener().aboveCap();
    settleUntil([] { return false; }, 800);
});

OPALENE_UISHEET_STATE("editor_window_category_list", editorHost, [](QWidget& widget) {
    RivorezIduvivViewController& editor = editorOf(widget);
    editor.imageView()->zoomToFitAnimated(false);
    editor.selectPostProcessViewController()->categoriesPopupButton()->click();
    settleUntil([] { return false; }, 1500);
});

// Each tool's window once its panel has slid in.
OPALENE_UISHEET_STATE("editor_window_tool_rotate", editorHost, [](QWidget& widget) {
    editorOf(widget).enterRotationMode();
    settleUntil([] { return false; }, 1200);
});

OPALENE_UISHEET_STATE("editor_window_tool_crop", editorHost, [](QWidget& widget) {
    editorOf(widget).buttonCropClick();
    settleUntil([] { return false; }, 1200);
});

OPALENE_UISHEET_STATE("editor_window_tool_adjustments", editorHost, [](QWidget& widget) {
    editorOf(widget).buttonAdjustClick();
    settleUntil([] { return false; }, 1200);
});

// The Levels tab of the adjustments as the editor fills it: the photo's histogram under the handles.
OPALENE_UISHEET_STATE("editor_window_adjustments_levels", editorHost, [](QWidget& widget) {
    RivorezIduvivViewController& editor = editorOf(widget);
    editor.buttonAdjustClick();
    if (SuperFilterToolbarViewController* toolbar = editor.superFilterToolbarController()) {
        toolbar->tabButton(SuperFilterToolbarViewController::kLevelsTab)->click();
        settleUntil([&] { return !toolbar->isHistogramPending(); }, 5000);
    }
    settleUntil([] { return false; }, 1200);
});

// The Levels tab after Auto, the tool left and entered again: the handles stand on the points Auto
// chose, which the effect still holds.
OPALENE_UISHEET_STATE("editor_window_adjustments_levels_kept", editorHost, [](QWidget& widget) {
    RivorezIduvivViewController& editor = editorOf(widget);
    editor.buttonAdjustClick();
    if (SuperFilterToolbarViewController* toolbar = editor.superFilterToolbarController()) {
        toolbar->tabButton(SuperFilterToolbarViewController::kLevelsTab)->click();
        settleUntil([&] { return !toolbar->isHistogramPending(); }, 5000);
        toolbar->autoAdjustButton()->click();
        settleUntil([&] { return editor.imageView()->previewImage() != nullptr; }, 15000);
    }
    editor.fxToolButtonClick();
    settleUntil([] { return false; }, 600);
    editor.buttonAdjustClick();
    if (SuperFilterToolbarViewController* toolbar = editor.superFilterToolbarController()) {
        toolbar->tabButton(SuperFilterToolbarViewController::kLevelsTab)->click();
        settleUntil([&] { return !toolbar->isHistogramPending(); }, 5000);
    }
    settleUntil([&] { return editor.imageView()->previewImage() != nullptr; }, 15000);
    settleUntil([] { return false; }, 1200);
});

// The adjustments with the saturation slider pulled down and its preview shown.
OPALENE_UISHEET_STATE("editor_window_adjustments_moved", editorHost, [](QWidget& widget) {
    RivorezIduvivViewController& editor = editorOf(widget);
    editor.buttonAdjustClick();
    settleUntil([] { return false; }, 1200);
    if (SuperFilterToolbarViewController* toolbar = editor.superFilterToolbarController()) {
        KXSlider* saturation = toolbar->slider(SuperFilterToolbarViewController::kSaturationSlider);
        saturation->setDoubleValue(saturation->minValue() +
                                   0.1 * (saturation->maxValue() - saturation->minValue()));
        toolbar->sliderValueChanged(SuperFilterToolbarViewController::kSaturationSlider);
    }
    settleUntil([&] { return editor.imageView()->previewImage() != nullptr; }, 15000);
    settleUntil([] { return false; }, 600);
});

// Painter mode over a look, with a stroke painted across the middle.
OPALENE_UISHEET_STATE("editor_window_tool_painter", editorHost, [](QWidget& widget) {
    RivorezIduvivViewController& editor = editorOf(widget);
    editor.selectPostProcess(PostProcessesManager::sharedPostProcessesManager().postProcessWithName("Aged"));
    settleUntil([&] { return editor.imageView()->previewImage() != nullptr; }, 15000);
    editor.buttonPaintClick();
    settleUntil([&] { return editor.painterView() != nullptr; }, 30000);
    settleUntil([] { return false; }, 600);
    if (CIMicroPaintView* canvas = editor.painterView()) {
        const double w = canvas->width(), h = canvas->height();
        canvas->setBrushSize(std::max(40.0, w / 8));
        canvas->mouseDown(graphics::Point{w * 0.2, h * 0.5}, 1);
        for (double t = 0.25; t <= 0.8; t += 0.05)
            canvas->mouseDragged(graphics::Point{w * t, h * (0.5 + 0.15 * (t - 0.5))}, 1);
        canvas->mouseUp();
    }
    settleUntil([] { return false; }, 800);
});

// The Presets tab with one applied look, naming it as a new preset: the dialog over the content
// view, above the browser's bar and its "+Add Preset".
OPALENE_UISHEET_STATE("editor_window_preset_add_dialog", editorHost, [](QWidget& widget) {
    RivorezIduvivViewController& editor = editorOf(widget);
    settleUntil([] { return false; }, 1000);
    CustomPresetsManager& presets = CustomPresetsManager::sharedCustomPresetsManager();
    if (presets.presets().empty())
        presets.addPreset(std::make_shared<CustomPreset>(std::vector<EffectRecord>{}, "Warm Morning"));
    EffectRecord look;
    look[CustomPresetEffectNameKey] = foundation::Value(std::string("Cool Blue"));
    presets.setCurrentPostProcessesAndPresetsArray(
        std::make_shared<CustomPresetsManager::Stack>(CustomPresetsManager::Stack{look}));
    SelectPostProcessViewController* browser = editor.selectPostProcessViewController();
    browser->tabButtonPresets()->click();
    settleUntil([] { return false; }, 800);
    browser->addPresetButton()->click();
    settleUntil([] { return false; }, 600); // the dialog's fade
});

// The editor at start with no photo: the splash screen, offering the photo as the recent file.
std::unique_ptr<QWidget> editorAtStart(const QImage& photo) {
    const std::string recent = (QDir::tempPath() + "/opalene-uisheet-recent.png").toStdString();
    photo.save(QString::fromStdString(recent), "PNG");
    RecentDocuments::clearRecentDocuments();
    RecentDocuments::noteNewRecentDocumentURL(recent);
    auto host = emptyEditorHost();
    host->editor->hooks().importFromCamera = [] {};
    settleUntil([&] { return host->editor->isSplashViewShown(); }, 2000);
    return host;
}

OPALENE_UISHEET_STATE("editor_window_splash", editorAtStart, [](QWidget&) {
    settleUntil([] { return false; }, 1200); // the fade and the recent file's thumbnail
});

} // namespace
