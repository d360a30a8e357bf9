/*
 * Builds the menu bar for the editor's window from tables of EditorCommands. Every command action
 * is recorded in _actions under its selector. Enabling goes through isEnabled: a local Command
 * with its own check decides alone, and every other action is asked of the current editor.
 * updateActions applies the result each time a menu opens and before any shortcut is matched, so
 * menus and keys agree. A triggered action calls perform, which runs either a local Command from
 * _commands or the editor's own menu action. Child windows are made on first use and handed back
 * through kxWindowControllerWantsRelease.
 */
#include "app/MainMenu.h"

#include "app/AcknowledgementsWindowController.h"
#include "app/KXCameraBrowserWindowController.h"
#include "app/KXExifViewController.h"
#include "app/MyDocument.h"
#include "app/PreferencesWindowController.h"
#include "app/VQDocumentController.h"
#include "controls/Localized.h"
#include "controls/SharedBundle.h"
#include "editor/EditorCommands.h"
#include "editor/RecentDocuments.h"
#include "editor/RivorezIduvivViewController.h"
#include "platform/appkit/Alert.h"
#include "platform/foundation/UndoManager.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QEvent>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QUrl>

namespace {

// The base address for most of the web links built in helpAddress.
constexpr const char* kWebSite = "https://opalene.example";

using C = EditorCommands;

// The 20 x 20 point swatch of a background pattern; the chosen one carries a tick, since an
// item's picture takes the place of its check mark.
QIcon swatch(int index) {
    // Builds two pixmaps, one plain and one ticked, and adds each under three icon modes, giving
    // six entries in all.
    QIcon icon;
    for (bool chosen : {false, true}) {
        // A 40 by 40 pixmap at a device pixel ratio of 2 is 20 by 20 in logical units, so the
        // coordinates below are in points and stay sharp on high-density screens.
        QPixmap pixmap(40, 40);
        pixmap.setDevicePixelRatio(2);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(QRectF(0, 0, 20, 20),
                         RivorezIduvivViewController::getBackgroundColorForIndex(index));
        painter.setPen(QColor(0, 0, 0, 120));
        // The half-pixel offset puts the one-pixel outline on whole device pixels, so it does not
        // blur across two.
        painter.drawRect(QRectF(0.5, 0.5, 19, 19));
        if (chosen) {
            const QPolygonF tick({QPointF(5, 10.5), QPointF(8.5, 14), QPointF(15, 6)});
            // The tick is drawn twice, a wider dark stroke under a narrower white one, so it shows
            // on both light and dark swatches.
            painter.setPen(QPen(QColor(0, 0, 0, 160), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPolyline(tick);
            painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPolyline(tick);
        }
        painter.end();
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Selected})
            icon.addPixmap(pixmap, mode, chosen ? QIcon::On : QIcon::Off);
    }
    return icon;
}

} // namespace

MainMenu::MainMenu(VQDocumentController& controller) : _controller(controller) {
    // The default opener asks the desktop and returns whether it managed. openAddress relies on
    // that result to decide whether to alert.
    openURL = [](const std::string& url) {
        return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
    };
    registerCommands();
    RivorezIduvivViewController* editor = this->editor();
    // With an editor, the bar belongs to the editor's window. With no editor, it has no parent,
    // and the destructor deletes it.
    _menuBar = new QMenuBar(editor ? static_cast<QWidget*>(editor->window()) : nullptr);
    _menuBar->setObjectName("mainMenu");
    if (editor) {
        editor->window()->setMenuBar(_menuBar);
        // The editor's hook always answers true, because openAddress has already alerted the user
        // about any failure.
        editor->hooks().openURL = [this](const std::string& url) {
            openAddress(url);
            return true; // a failure has been told
        };
        editor->hooks().importFromCamera = [this] { importItemClick(); };
        editor->hooks().fileDidOpen = [this] { rebuildMetadataPanel(); };
        // A document that was already open when the menu was built gets its metadata panel now,
        // because fileDidOpen will not fire for it.
        if (editor->image() && !editor->fileProperties().empty()) rebuildMetadataPanel();
    }

    QMenu* file = addMenu(localized("&File"), kFileMenuTag,
                          {{C::kOpenImage},
                           {"", 0, "Open &Recent"},
                           {C::kImportItemClick},
                           {""},
                           {C::kSaveMenuItemClick},
                           {C::kSaveImage},
                           {C::kRevertImageToOriginal},
                           {""},
                           {"", 0, "&Export To"},
                           {""},
                           {C::kPrintDocument},
                           {""},
                           // One window, one document: closing it ends the program as Quit does.
                           {C::kCloseApplication, 0, "&Close", "Ctrl+W"},
                           {C::kCloseApplication}});
    // The placeholder item "Open &Recent" in the table above is swapped for a real submenu, which
    // is filled again each time it opens.
    _recentMenu = replaceWithMenu(file, "Open &Recent", "recentMenu");
    connect(_recentMenu, &QMenu::aboutToShow, this, [this] {
        rebuildRecentMenu();
        updateActions();
    });
    rebuildRecentMenu();
    // The desktop's applications are the share manager's "Open In"; these are the named ones,
    // shown only where the desktop has them.
    _exportMenu = replaceWithMenu(file, "&Export To", "openInMenu");
    // Each export item is listed here, but updateActions hides every one that is not enabled.
    for (const char* command :
         {C::kExportToIPhotoItemClick, C::kExportToApertureItemClick, C::kExportToPhotoshopItemClick,
          C::kExportToPhotoshopElementsItemClick, C::kExportToLightroomItemClick})
        addItem(_exportMenu, {command});

    addMenu(localized("&Edit"), 0,
            {{C::kButtonUndoClick},
             {C::kButtonRedoClick},
             {""},
             {C::kCopy},
             {C::kPaste},
             {""},
             {C::kShowLayerMaskClick},
             {C::kInvertLayerMaskClick},
             {C::kClearLayerMaskClick},
             {""},
             {C::kPreferencesMenuItemClick}});
    addMenu(localized("&Image"), kImageMenuTag,
            {{C::kFxToolButtonClick},
             {C::kButtonCropClick, kCropItemTag},
             {C::kEnterRotationMode},
             {C::kButtonAdjustClick},
             {""},
             {C::kButtonCompareClick},
             {C::kShowEXIFInfoForCurrentImage},
             {""},
             {C::kBatchProcessingButtonPressed}});
    addMenu(localized("&Presets"), 0,
            {{C::kExportPresetMenuItemClick}, {C::kBackupPresetsClick}, {C::kRestorePresetsClick}});
    QMenu* view = addMenu(localized("&View"), kViewMenuTag,
                          {{C::kZoomInClick},
                           {C::kZoomOutClick},
                           {C::kZoomToActualSizeClick},
                           {C::kZoomToFitClick},
                           {""},
                           {C::kToggleFullScreen}});
    _backgroundMenu = new QMenu(localized("&Background"), view);
    _backgroundMenu->setObjectName("backgroundMenu");
    _backgroundMenu->menuAction()->setData(QVariant::fromValue<qint64>(kBackgroundsItemTag));
    // At index 4 is the separator after the four zoom items. Inserting the submenu there and a
    // separator before it gives: zoom items, separator, Background, separator, full screen.
    view->insertMenu(view->actions().at(4), _backgroundMenu);
    view->insertSeparator(_backgroundMenu->menuAction());
    // The Background items are checkable. updateActions ticks the one whose validated state is 1.
    buildBackgroundMenu();
    connect(_backgroundMenu, &QMenu::aboutToShow, this, &MainMenu::updateActions);

    _helpMenu = addMenu(localized("&Help"), kHelpMenuTag,
                        {{C::kSupportMenuItemClick},
                         {C::kShowWatchVideoTutorials},
                         {C::kShowCustomerSupport},
                         {C::kCropHelpVideoClick},
                         {""},
                         {C::kAcknowledgementsMenuItemClick},
                         {C::kAboutMenuItemClick}});

    // The export and share items go into the File menu.
    if (editor) editor->createSharingMenu();

    // Before a shortcut is matched the items are brought up to date, so the key does what the
    // menu would show.
    qApp->installEventFilter(this);
    updateActions();
}

MainMenu::~MainMenu() {
    // The filter and the editor hooks are removed, so neither can call into this object after it
    // is destroyed.
    qApp->removeEventFilter(this);
    if (RivorezIduvivViewController* editor = this->editor()) {
        editor->hooks().openURL = nullptr;
        editor->hooks().importFromCamera = nullptr;
        editor->hooks().fileDidOpen = nullptr;
    }
    // The guarded pointers are null if these windows were already released, so only live windows
    // are deleted here.
    if (_preferencesWindowController) delete _preferencesWindowController.data();
    if (_acknowledgementsWindowController) delete _acknowledgementsWindowController.data();
    // A bar with a parent belongs to the editor's window, and only a bar without a parent is
    // deleted here.
    if (_menuBar && !_menuBar->parent()) delete _menuBar.data();
}

RivorezIduvivViewController* MainMenu::editor() const {
    return _controller.currentDocumentController();
}

void MainMenu::registerCommands() {
    // Commands given this check are enabled even when no editor exists.
    auto always = [] { return true; };
    auto open = [this](const char* command) {
        // A Command with a null check leaves enabling to the editor's validation in isEnabled.
        return Command{[this, command](int64_t) { openAddress(helpAddress(command)); }, nullptr};
    };
    for (const char* link : {C::kOtherProductsMenuItemClick, C::kAllProductsMenuItemClick})
        _commands[link] = open(link);
    for (const char* help : {C::kShowZarvelHelp, C::kShowWatchVideoTutorials, C::kShowCustomerSupport}) {
        _commands[help] = open(help);
        _commands[help].enabled = always;
    }
    _commands[C::kCloseApplication] = {[this](int64_t) {
                                           // Quits only when the document controller agrees. Both
                                           // the Close and Quit items use this command.
                                           if (_controller.applicationShouldTerminate())
                                               QCoreApplication::quit();
                                       },
                                       nullptr};
    _commands[C::kPreferencesMenuItemClick] = {[this](int64_t) { preferencesMenuItemClick(); }, nullptr};
    _commands[C::kAcknowledgementsMenuItemClick] = {[this](int64_t) { acknowledgementsMenuItemClick(); },
                                                    nullptr};
    _commands[C::kImportItemClick] = {[this](int64_t) { importItemClick(); }, nullptr};
    _commands[C::kShowEXIFInfoForCurrentImage] = {
        [this](int64_t) { _exifViewController->showEXIFInfo(); },
        [this] { return _exifViewController && editor() && editor()->image(); }};
    _commands[C::kRecentItemClick] = {
        [this](int64_t tag) {
            // The list is read again when the command runs, and the tag is checked against it, so
            // a stale index does nothing.
            const std::vector<std::string> recent = RecentDocuments::recentDocumentURLs();
            if (tag >= 0 && size_t(tag) < recent.size())
                _controller.openDocumentWithContentsOfURL(recent[size_t(tag)], true);
        },
        nullptr};
    // Printing is the document's: it is offered while the editor has an image.
    _commands[C::kPrintDocument] = {[this](int64_t) {
                                        if (MyDocument* document = _controller.currentDocument())
                                            document->printOperationWithSettings(nullptr);
                                    },
                                    [this] {
                                        MyDocument* document = _controller.currentDocument();
                                        // Enabled only while a current document exists and accepts
                                        // the item.
                                        return document && document->validateUserInterfaceItem();
                                    }};
}

void MainMenu::openAddress(const std::string& address) {
    // An opener that is missing or fails leads to an alert instead.
    if (openURL && openURL(address)) return;
    // Nothing happening at all would look like a dead item: the user learns where it leads.
    appkit::Alert::alertWithMessageText(localized("The page could not be opened.").toStdString(), "", "", "",
                                        address)
        .beginSheetModalForWindow(editor() ? static_cast<QWidget*>(editor()->window()) : nullptr, [](int) {});
}

std::string MainMenu::helpAddress(const std::string& action) {
    const std::string site = kWebSite;
    if (action == C::kShowZarvelHelp) return "https://help.opalene.example/AL";
    if (action == C::kShowWatchVideoTutorials) return site + "/webinar?product=zv_installer";
    if (action == C::kShowCustomerSupport) return site + "/contact?product=zv_installer";
    if (action == C::kOtherProductsMenuItemClick) return site + "/products";
    if (action == C::kAllProductsMenuItemClick) return site + "/store";
    // Any other action gets an empty address.
    return "";
}

QMenu* MainMenu::addMenu(const QString& title, int64_t tag, const std::vector<Item>& items) {
    QMenu* menu = _menuBar->addMenu(title);
    // The tag on the menu's own action is what itemWithTag matches against the menu bar.
    menu->menuAction()->setData(QVariant::fromValue<qint64>(tag));
    for (const Item& item : items)
        addItem(menu, item);
    // Every top-level menu refreshes all items as it opens.
    connect(menu, &QMenu::aboutToShow, this, &MainMenu::updateActions);
    return menu;
}

QAction* MainMenu::addItem(QMenu* menu, const Item& item) {
    // An empty command string marks a separator, or a placeholder item when a title is given.
    // Neither is recorded in _actions.
    if (!*item.command) {
        if (!item.title) return menu->addSeparator();
        return menu->addAction(localized(item.title)); // a place for a submenu
    }
    const EditorCommands::Command* command = EditorCommands::find(item.command);
    // A title in the item overrides the command's title. An empty title gives an empty text, which
    // buildBackgroundMenu replaces after the call.
    const char* title = item.title ? item.title : command->title;
    QAction* action = menu->addAction(*title ? localized(title) : QString());
    const std::string selector = item.command;
    action->setObjectName(QString::fromStdString(selector));
    action->setData(QVariant::fromValue<qint64>(item.tag));
    // Keys in the item replace the command's default shortcut.
    const QKeySequence shortcut = item.keys ? QKeySequence(item.keys) : EditorCommands::shortcut(*command);
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this,
            [this, action, selector] { perform(selector, action->data().value<qint64>()); });
    // Several actions can share one selector, and updateActions and itemsWithAction act on all of
    // them.
    _actions[selector].push_back(action);
    return action;
}

QMenu* MainMenu::replaceWithMenu(QMenu* menu, const char* title, const char* objectName) {
    auto* submenu = new QMenu(localized(title), menu);
    submenu->setObjectName(objectName);
    for (QAction* place : menu->actions()) {
        // Matches the placeholder by its localized text, skipping any item that already has a
        // submenu. If nothing matches, the submenu is returned without being inserted.
        if (place->text() != localized(title) || place->menu()) continue;
        // The submenu is inserted before the placeholder, then the placeholder is removed and
        // deleted, so the submenu takes its position.
        menu->insertMenu(place, submenu);
        menu->removeAction(place);
        delete place;
        break;
    }
    connect(submenu, &QMenu::aboutToShow, this, &MainMenu::updateActions);
    return submenu;
}

void MainMenu::rebuildRecentMenu() {
    // Old entries are removed from _actions before clear() deletes the actions the menu owns.
    // Otherwise _actions would keep pointers to deleted actions.
    for (QAction* old : _recentMenu->actions()) {
        auto& list = _actions[C::kRecentItemClick];
        list.erase(std::remove(list.begin(), list.end(), old), list.end());
    }
    _recentMenu->clear();
    const std::vector<std::string> recent = RecentDocuments::recentDocumentURLs();
    for (size_t i = 0; i < recent.size(); ++i) {
        const std::string title = QFileInfo(QString::fromStdString(recent[i])).fileName().toStdString();
        // An ampersand in a file name is shown, not taken for a mnemonic.
        QAction* action = _recentMenu->addAction(QString::fromStdString(title).replace('&', "&&"));
        action->setObjectName(C::kRecentItemClick);
        action->setToolTip(QString::fromStdString(recent[i]));
        // The index is stored as the tag. The Recent command looks it up again in a freshly read
        // list.
        action->setData(QVariant::fromValue<qint64>(qint64(i)));
        connect(action, &QAction::triggered, this, [this, i] { perform(C::kRecentItemClick, qint64(i)); });
        _actions[C::kRecentItemClick].push_back(action);
    }
}

void MainMenu::buildBackgroundMenu() {
    for (int index = 0; index < RivorezIduvivViewController::kBackgroundCount; ++index) {
        const std::string name = RivorezIduvivViewController::backgroundName(index);
        // The index serves as the tag. The editor's validation for that tag sets whether the item
        // is ticked.
        QAction* action = addItem(_backgroundMenu, Item{C::kOnBackgroundMenuItemClick, index});
        action->setText(localized(name.c_str()));
        action->setCheckable(true);
        action->setIcon(swatch(index));
    }
}

void MainMenu::configureHelpMenu() {
    // When the application has no name, a fixed name is used instead.
    const QString name = QCoreApplication::applicationName().isEmpty() ? QString("Opalene")
                                                                       : QCoreApplication::applicationName();
    // Items added here go after the existing Help items, including About. The menu is then
    // refreshed so the new items start in the right state.
    const QString title = localized("%@ Help").replace("%@", name);
    addItem(_helpMenu, {C::kShowZarvelHelp})->setText(title);
    _helpMenu->addSeparator();
    for (const char* link : {C::kOtherProductsMenuItemClick, C::kAllProductsMenuItemClick})
        addItem(_helpMenu, {link});
    updateActions();
}

void MainMenu::removeCropMenuItem() {
    // Looks up the Image menu by its tag and then the crop item inside it. The item is hidden
    // rather than removed, so its tag and its entry in _actions stay valid.
    if (QAction* image = itemWithTag(kImageMenuTag); image && image->menu())
        if (QAction* crop = itemWithTag(image->menu()->actions(), kCropItemTag)) crop->setVisible(false);
}

QAction* MainMenu::itemWithTag(const QList<QAction*>& items, int64_t tag) {
    // Separators and actions without data are skipped, so an unset tag never matches.
    for (QAction* action : items)
        if (!action->isSeparator() && action->data().isValid() && action->data().value<qint64>() == tag)
            return action;
    return nullptr;
}

QAction* MainMenu::itemWithTag(int64_t tag) const {
    return itemWithTag(_menuBar->actions(), tag);
}

std::vector<QAction*> MainMenu::itemsWithAction(const std::string& action) const {
    auto found = _actions.find(action);
    // Returns a copy, or an empty list for an unknown selector.
    return found == _actions.end() ? std::vector<QAction*>{} : found->second;
}

QAction* MainMenu::itemWithAction(const std::string& action) const {
    std::vector<QAction*> items = itemsWithAction(action);
    return items.empty() ? nullptr : items.front();
}

std::vector<QMenu*> MainMenu::menus() const {
    std::vector<QMenu*> list;
    for (QAction* action : _menuBar->actions())
        if (action->menu()) list.push_back(action->menu());
    return list;
}

bool MainMenu::isEnabled(const std::string& action, int64_t tag, int* state) const {
    RivorezIduvivViewController* editor = this->editor();
    auto command = _commands.find(action);
    // A local Command with its own check decides alone, even when no editor exists, and state is
    // left unchanged.
    if (command != _commands.end() && command->second.enabled) return command->second.enabled();
    if (!editor) return false;
    // The item starts in state 0. The editor may set the state, and 1 means checked.
    RivorezIduvivViewController::UserInterfaceItem item{action, tag, 0};
    const bool allowed = editor->validateUserInterfaceItem(item);
    if (state) *state = item.state;
    // The editor must allow the item. When there is no local Command, the editor must also handle
    // the action.
    return allowed && (command != _commands.end() || editor->respondsToMenuAction(action));
}

void MainMenu::updateActions() {
    for (auto& [selector, items] : _actions) {
        for (QAction* action : items) {
            int state = 0;
            action->setEnabled(isEnabled(selector, action->data().value<qint64>(), &state));
            // Only checkable actions take the state, and the state must be exactly 1 to tick.
            if (action->isCheckable()) action->setChecked(state == 1);
        }
    }
    // Undo and Redo name the step they would take, as the undo manager names it.
    foundation::UndoManager* undo = editor() ? editor()->undoManager() : nullptr;
    const auto titled = [](const char* command, bool can, const std::string& name) {
        QString title = localized(EditorCommands::find(command)->title);
        // The step's name is appended only when the step is possible, with ampersands doubled. For
        // example, "Undo" becomes "Undo Crop" when the next undo step is named Crop.
        if (can && !name.empty()) title += ' ' + QString::fromStdString(name).replace('&', "&&");
        return title;
    };
    for (QAction* item : itemsWithAction(C::kButtonUndoClick))
        item->setText(
            titled(C::kButtonUndoClick, undo && undo->canUndo(), undo ? undo->undoActionName() : ""));
    for (QAction* item : itemsWithAction(C::kButtonRedoClick))
        item->setText(
            titled(C::kButtonRedoClick, undo && undo->canRedo(), undo ? undo->redoActionName() : ""));
    // An export to an application the desktop lacks could never be chosen: it is not shown.
    bool anyExport = false;
    for (QAction* action : _exportMenu->actions()) {
        // This runs after the enabling loop above, so each export item's visibility matches its
        // enabled state just computed.
        action->setVisible(action->isEnabled());
        anyExport = anyExport || action->isEnabled();
    }
    // The Export submenu disappears when none of its items are available.
    _exportMenu->menuAction()->setVisible(anyExport);
}

bool MainMenu::perform(const std::string& action, int64_t tag) {
    // Checks again before running, so a stale menu item or shortcut cannot run a disabled action.
    if (!isEnabled(action, tag)) return false;
    auto command = _commands.find(action);
    bool ran = true;
    if (command != _commands.end())
        command->second.run(tag);
    else
        ran = editor() && editor()->performMenuAction(action, tag);
    // Refreshes afterwards, since running an action may change what is enabled or ticked.
    if (_menuBar) updateActions();
    return ran;
}

bool MainMenu::eventFilter(QObject* watched, QEvent* event) {
    // The event is never consumed, so the shortcut still goes through normal matching with
    // up-to-date items.
    if (event->type() == QEvent::ShortcutOverride) updateActions();
    return QObject::eventFilter(watched, event);
}

// ---- Child windows

void MainMenu::preferencesMenuItemClick() {
    // The window is made once and kept until it is released. A later click brings the same window
    // to the front.
    if (!_preferencesWindowController) {
        _preferencesWindowController = new PreferencesWindowController;
        _preferencesWindowController->setDelegate(this);
    }
    // Reloads the window's contents each time it is shown.
    _preferencesWindowController->windowDidLoad();
    _preferencesWindowController->show();
    _preferencesWindowController->raise();
    _preferencesWindowController->activateWindow();
}

void MainMenu::acknowledgementsMenuItemClick() {
    if (!_acknowledgementsWindowController) {
        _acknowledgementsWindowController = new AcknowledgementsWindowController;
        _acknowledgementsWindowController->setDelegate(this);
    }
    _acknowledgementsWindowController->show();
    _acknowledgementsWindowController->raise();
    _acknowledgementsWindowController->activateWindow();
}

void MainMenu::importItemClick() {
    if (!_importWindowController) {
        _importWindowController = std::make_unique<KXCameraBrowserWindowController>();
        _importWindowController->setDelegate(this);
    }
    // The import window runs modally, so this call returns only when that window closes.
    _importWindowController->window()->exec();
}

void MainMenu::kxWindowControllerWantsRelease(QObject* windowController, bool fromModalRepresentation) {
    auto stopModal = [fromModalRepresentation](QObject* window) {
        // Only a dialog shown modally is finished with Rejected. A modeless window is only
        // scheduled for deletion.
        if (auto* dialog = qobject_cast<QDialog*>(window); dialog && fromModalRepresentation)
            dialog->done(QDialog::Rejected);
    };
    if (windowController && windowController == _preferencesWindowController) {
        stopModal(windowController);
        // deleteLater waits for the event loop, because the controller may still be running the
        // call that asked for its release.
        _preferencesWindowController->deleteLater();
        _preferencesWindowController = nullptr;
        // The editor is told that the preferences window has closed, so it can react.
        if (RivorezIduvivViewController* editor = this->editor()) editor->preferencesDidClose();
    } else if (windowController && windowController == _acknowledgementsWindowController) {
        stopModal(windowController);
        _acknowledgementsWindowController->deleteLater();
        _acknowledgementsWindowController = nullptr;
    } else if (windowController && windowController == _importWindowController.get()) {
        stopModal(_importWindowController->window());
        // release() hands ownership from the unique_ptr to Qt's deferred deletion and leaves the
        // pointer null, so the next import builds a new window.
        _importWindowController.release()->deleteLater();
    }
}

void MainMenu::rebuildMetadataPanel() {
    // A panel on screen stays there, now showing the new photo.
    const bool shown = _exifViewController && _exifViewController->exifPanel() &&
                       _exifViewController->exifPanel()->isVisible();
    _exifViewController.reset();
    if (!editor()) return;
    // Each opened file gets a new controller built from that file's properties.
    _exifViewController = std::make_unique<KXExifViewController>(editor()->fileProperties());
    if (shown) _exifViewController->showEXIFInfo();
}

void MainMenu::openImageWithUrl(const std::string& path, QObject* windowController) {
    (void)windowController;
    // The requesting controller is ignored, and the path goes to the document controller like any
    // other open.
    _controller.openDocumentWithContentsOfURL(path, true);
}
