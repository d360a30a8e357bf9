/*
 * Keeps at most one document and routes the application's launch, open and quit events to its
 * editor. The first open creates the document and its window controllers and shows the window;
 * later opens reuse it. At launch the controller reports statistics and analytics, then builds the
 * main menu once an editor exists. Quitting, whether from a termination request, exitApp or the
 * session ending, goes through the editor's closing with saving unless nothing needs asking.
 */
#include "app/VQDocumentController.h"

#include "app/MainMenu.h"
#include "app/MyDocument.h"
#include "editor/RivorezIduvivViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KXAnalytics.h"
#include "platform/services/KXSPluginModeManager.h"
#include "platform/services/KXServiceUtils.h"
#include "platform/services/KXStatistics.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>

VQDocumentController::VQDocumentController() = default;
VQDocumentController::~VQDocumentController() {
    // A pending exit task captures this, so it is cancelled before the controller goes.
    _exitTask.cancel();
}

RivorezIduvivViewController* VQDocumentController::currentDocumentController() const {
    return _document ? _document->rivorezIduvivViewController() : nullptr;
}

MyDocument* VQDocumentController::openDocumentWithContentsOfURL(const std::string& path, bool display,
                                                                std::string* error) {
    (void)display; // the one window is always shown
    // One document serves every open, and a later path goes into the same editor.
    if (!_document) {
        _document = std::make_unique<MyDocument>();
        _document->makeWindowControllers();
    }
    _document->showWindows();
    // An empty path still shows the window and returns the document; only error tells the caller
    // that no file was opened.
    if (path.empty()) {
        if (error) *error = "No file given";
        return _document.get();
    }
    _document->rivorezIduvivViewController()->openWithSavingCurrentImageURL(path);
    return _document.get();
}

RivorezIduvivViewController* VQDocumentController::openUntitledDocumentAndDisplay(bool display) {
    // An existing document is returned as it is, and display is not applied to it.
    if (_document) return currentDocumentController();
    _document = std::make_unique<MyDocument>();
    _document->makeWindowControllers();
    if (display) _document->showWindows();
    return currentDocumentController();
}

void VQDocumentController::openDocument() {
    if (_document)
        currentDocumentController()->openImage();
    else
        openUntitledDocumentAndDisplay(true);
}

std::string VQDocumentController::pluginModeLabel() {
    const services::KXSPluginModeManager& manager = services::KXSPluginModeManager::sharedManager();
    if (!manager.isPluginMode()) return "Standalone";
    // Owners 2 and 1 have their own labels; any other owner value takes the default label.
    switch (manager.pluginOwner()) {
    case 2:
        return "Plugin Aperture";
    case 1:
        return "Plugin Adobe Photoshop";
    default:
        return "Plugin Lightroom";
    }
}

void VQDocumentController::applicationWillFinishLaunching() {
    services::KXStatistics::start();
    services::KXAnalytics::analyticsScope({"Google"});
    services::KXAnalytics::trackEventWithUserInfo({{"screen", foundation::Value("Init")},
                                                   {"category", foundation::Value("Init")},
                                                   {"action", foundation::Value(pluginModeLabel())},
                                                   {"label", foundation::Value(" ")},
                                                   {"value", foundation::Value(int64_t(0))}});
    services::KXServiceUtils::reportAsRun();
}

void VQDocumentController::applicationDidFinishLaunching() {
    // The menu is built only once, and only when an editor exists, since it is built on the
    // editor's window.
    if (!_mainMenu && currentDocumentController()) {
        _mainMenu = std::make_unique<MainMenu>(*this);
        _mainMenu->configureHelpMenu();
    }
}

bool VQDocumentController::applicationShouldTerminate() {
    foundation::NotificationCenter::defaultCenter().postNotificationName(KXApplicationShouldTerminate);
    RivorezIduvivViewController* editor = currentDocumentController();
    if (!editor) return true;
    QWidget* modal = QApplication::activeModalWidget();
    // Quitting goes ahead only when the editor's window is the active modal widget and there is
    // nothing to save or saving was waived. Otherwise the editor starts its closing with saving
    // and quitting is refused for now; for example, an edited image with the flag clear returns
    // false.
    if ((!editor->isDocumentEdited() || _noNeedSaveDocument) && modal == editor->window()) return true;
    editor->closeDocumentWithSaving();
    return false;
}

void VQDocumentController::openFilesFromAnotherLaunch(const std::vector<std::string>& paths) {
    // Only the first of several paths is opened.
    if (!paths.empty())
        openDocumentWithContentsOfURL(paths.front(), true);
    else if (_document)
        _document->showWindows();
    else
        openUntitledDocumentAndDisplay(true);
}

namespace {

// Ends the modal loop of the window on top, as the quit event does before closing.
void stopModal() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else if (modal)
        modal->close();
}

} // namespace

void VQDocumentController::exitApp() {
    stopModal();
    // Repeated calls keep a single pending task. The closing runs on the main queue after 0.1
    // seconds rather than inside this call, and with no editor the application quits.
    _exitTask.cancel();
    _exitTask = foundation::MainQueue::after(0.1, [this] {
        if (RivorezIduvivViewController* editor = currentDocumentController())
            editor->closeDocumentWithSaving();
        else
            QCoreApplication::quit();
    });
}

bool VQDocumentController::sessionWillEnd(bool interactionAllowed) {
    RivorezIduvivViewController* editor = currentDocumentController();
    // When interaction is allowed, the result says whether the user will be asked to save, and the
    // same delayed exit as exitApp starts.
    if (interactionAllowed) {
        const bool asks = editor && editor->needSaveDocument() && !_noNeedSaveDocument;
        exitApp();
        return asks;
    }
    // Without interaction the editor's window is closed directly instead of through
    // closeDocumentWithSaving, or the application quits, and false is returned.
    foundation::NotificationCenter::defaultCenter().postNotificationName(KXApplicationShouldTerminate);
    stopModal();
    if (editor)
        editor->close();
    else
        QCoreApplication::quit();
    return false;
}
