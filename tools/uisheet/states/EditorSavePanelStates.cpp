// The editor's own save panel as the document sets it up: a name filter per format it writes;
// the question before a completed name replaces a file; the open panel with every readable format;
// Export Preset's panel for the preset chosen in the strip.
#include "UiSheetRegistry.h"
#include "app/MyDocument.h"
#include "controls/ImageAdditional.h"
#include "editor/ReplaceQuestion.h"
#include "editor/RivorezIduvivViewController.h"
#include "editor/browser/PresetExportPanel.h"
#include "editor/browser/SelectPostProcessViewController.h"
#include "engine/CustomPreset.h"
#include "engine/CustomPresetsManager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <fstream>
#include <functional>

namespace {

// Holds the document; the panel is moved in as a child so the sheet can grab it.
struct EditorSavePanelHost : QWidget {
    QTemporaryDir folder;
    MyDocument document;
};

// One of the editor's panels as the document sets it up.
std::unique_ptr<QWidget> editorPanel(const QImage& photo,
                                     const std::function<void(RivorezIduvivViewController&)>& show,
                                     const char* name) {
    auto host = std::make_unique<EditorSavePanelHost>();
    RivorezIduvivViewController* editor = host->document.rivorezIduvivViewController();
    editor->openWithSavingCurrentImageNewImage(ImageAdditional::fromQImage(photo));
    show(*editor);
    auto* panel = editor->window()->findChild<QFileDialog*>(name);
    if (!panel) return host;
    panel->setAttribute(Qt::WA_DeleteOnClose, false);
    panel->setParent(host.get(), Qt::Widget);
    panel->setDirectory(host->folder.path());
    auto* layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    panel->show();
    host->resize(720, 500);
    return host;
}

// "notes" saved as PNG next to an existing "notes.png".
std::unique_ptr<QWidget> replaceQuestion(const QImage&) {
    QTemporaryDir folder;
    QDir(folder.path()).mkdir("Pictures");
    const QString existing = folder.filePath("Pictures/notes.png");
    std::ofstream(existing.toStdString()) << "png";
    QWidget window;
    ReplaceQuestion::askBeforeWriting(&window, existing.toStdString(), [] {});
    auto* box = window.findChild<QMessageBox*>();
    if (!box) return std::make_unique<QWidget>();
    box->setParent(nullptr);
    return std::unique_ptr<QWidget>(box);
}

void settleFileList(QWidget&) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 1000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

OPALENE_UISHEET_STATE(
    "editor_save_panel_formats",
    [](const QImage& photo) {
        return editorPanel(
            photo, [](RivorezIduvivViewController& editor) { editor.saveImage(); }, "savePanel");
    },
    settleFileList);
OPALENE_UISHEET_STATE("editor_replace_question", replaceQuestion);
OPALENE_UISHEET_STATE(
    "editor_open_panel_formats",
    [](const QImage& photo) {
        return editorPanel(
            photo, [](RivorezIduvivViewController& editor) { editor.openImage(); }, "openPanel");
    },
    settleFileList);
OPALENE_UISHEET_STATE(
    "editor_export_preset_panel",
    [](const QImage& photo) {
        auto& presets = CustomPresetsManager::sharedCustomPresetsManager();
        if (!presets.presetWithName("Cool Evening"))
            presets.addPreset(std::make_shared<CustomPreset>(
                std::vector<EffectRecord>{{{CustomPresetEffectNameKey, foundation::Value("Cool Blue")}}},
                "Cool Evening"));
        return editorPanel(
            photo,
            [](RivorezIduvivViewController& editor) {
                SelectPostProcessViewController* browser = editor.selectPostProcessViewController();
                browser->presetsTabButtonClick();
                browser->didSelectColumnAtIndex(browser->postProcessesTableView(), 0);
                editor.performMenuAction("exportPresetMenuItemClick:");
            },
            PresetExportPanel::kObjectName);
    },
    settleFileList);
