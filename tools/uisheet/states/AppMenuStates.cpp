// The menu bar with each menu opened over the editor holding a photo, a chosen background, the
// preferences window and the welcome window's first page.
#include "UiSheetRegistry.h"
#include "app/KXWelcomeScreenWindowController.h"
#include "app/MainMenu.h"
#include "app/PreferencesWindowController.h"
#include "app/VQDocumentController.h"
#include "controls/ImageAdditional.h"
#include "editor/RivorezIduvivViewController.h"
#include "imageview/KXImageView.h"
#include "platform/foundation/UserDefaults.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>

namespace {

// The controller owns the editor and its window; the host shows the window and, above it, the
// picture of an opened menu (a popup is a window of its own and would not be in the grab).
struct MenuHost : QWidget {
    // Made with the host and held by value, so the document controller, and with it the editor and
    // window it opens, lives as long as the sheet's widget does.
    VQDocumentController controller;
    // A child of the host, so Qt deletes it with the host; it stays null until editorWithMenus
    // makes it and stays hidden until openMenu gives it a picture.
    QLabel* overlay = nullptr;
};

std::unique_ptr<QWidget> editorWithMenus(const QImage& photo) {
    auto host = std::make_unique<MenuHost>();
    host->resize(1100, 700);
    RivorezIduvivViewController* editor = host->controller.openUntitledDocumentAndDisplay(false);
    host->controller.applicationDidFinishLaunching();
    QMainWindow* window = editor->window();
    // Qt::Widget turns the editor's top-level window into an ordinary child, so it is drawn inside
    // the host and appears in the host's grab.
    window->setParent(host.get(), Qt::Widget);
    // Clears any minimum size on the window, so the setGeometry below can fit it to the host's
    // 1100x700.
    window->setMinimumSize(0, 0);
    window->setGeometry(0, 0, 1100, 700);
    window->show();
    editor->openNewImage(ImageAdditional::fromQImage(photo), "Photo");
    // Made after the editor's window, so it is the host's later child; openMenu still raises it
    // above the window before the grab.
    host->overlay = new QLabel(host.get());
    host->overlay->hide();
    return host;
}

// Opens the menu bar's menu at `index` (and, with `submenu`, that submenu of it beside it) and
// lays their pictures under the menu's title.
void openMenu(QWidget& widget, int index, QMenu* submenu = nullptr) {
    // The cast holds only for widgets built by editorWithMenus; every state in this file that
    // calls openMenu uses that builder.
    auto& host = static_cast<MenuHost&>(widget);
    // Fits the photo at once, with no animation, so the grab taken after the settle shows the
    // final zoom.
    host.controller.currentDocumentController()->imageView()->zoomToFitAnimated(false);
    MainMenu* menus = host.controller.mainMenu();
    // Brings the items' enabled and checked states up to date for the editor as it now is, before
    // the menu is drawn.
    menus->updateActions();
    QMenuBar* bar = menus->menuBar();
    // The index counts the bar's titles from the left and must be in range; the states here use 0
    // to 5.
    QAction* title = bar->actions().at(index);
    bar->setActiveAction(title);
    QMenu* menu = title->menu();
    // The menu is never popped up, so its aboutToShow is emitted by hand to run whatever fills or
    // updates the menu on opening.
    emit menu->aboutToShow();
    menu->adjustSize();
    const QPixmap main = menu->grab();
    QPixmap side;
    int sideTop = 0;
    // The submenu is grabbed first. The parent is then grabbed again with the submenu's item
    // active, so the highlighted item shows next to its open submenu.
    if (submenu) {
        emit submenu->aboutToShow();
        submenu->adjustSize();
        side = submenu->grab();
        sideTop = menu->actionGeometry(submenu->menuAction()).top();
        menu->setActiveAction(submenu->menuAction());
    }
    const QPixmap withHighlight = submenu ? menu->grab() : main;
    // The width is the sum of both pictures, and the height is the taller of the parent and the
    // submenu's bottom. For example, a 200x300 menu with a 180x120 submenu whose item starts at
    // 250 gives 380x370.
    QPixmap both(withHighlight.width() + side.width(),
                 std::max(withHighlight.height(), sideTop + side.height()));
    both.fill(Qt::transparent);
    {
        // Scoped, so the painter has finished with `both` before the label takes the pixmap.
        QPainter painter(&both);
        painter.drawPixmap(0, 0, withHighlight);
        // The submenu overlaps the parent's right edge by 4 pixels. With a parent 200 wide, it
        // starts at x 196.
        if (!side.isNull()) painter.drawPixmap(withHighlight.width() - 4, sideTop, side);
    }
    // The title's bottom-left, mapped from the bar into the host, so the picture hangs under the
    // title as the real popup would.
    const QPoint at = bar->mapTo(&host, bar->actionGeometry(title).bottomLeft());
    host.overlay->setPixmap(both);
    host.overlay->resize(both.size());
    host.overlay->move(at);
    host.overlay->show();
    host.overlay->raise();
}

// Valid only for widgets made by editorWithMenus; gives the current document's editor.
RivorezIduvivViewController& editorOf(QWidget& widget) {
    return *static_cast<MenuHost&>(widget).controller.currentDocumentController();
}

// The number in each name keeps these states in the bar's order once main sorts the states by
// name.
OPALENE_UISHEET_STATE("menu_1_file", editorWithMenus, [](QWidget& w) { openMenu(w, 0); });
OPALENE_UISHEET_STATE("menu_2_edit", editorWithMenus, [](QWidget& w) { openMenu(w, 1); });
OPALENE_UISHEET_STATE("menu_3_image", editorWithMenus, [](QWidget& w) { openMenu(w, 2); });
OPALENE_UISHEET_STATE("menu_4_presets", editorWithMenus, [](QWidget& w) { openMenu(w, 3); });
OPALENE_UISHEET_STATE("menu_5_view_backgrounds", editorWithMenus, [](QWidget& w) {
    openMenu(w, 4, static_cast<MenuHost&>(w).controller.mainMenu()->backgroundMenu());
});
OPALENE_UISHEET_STATE("menu_6_help", editorWithMenus, [](QWidget& w) { openMenu(w, 5); });
// The desktop's applications for images, from the share manager's "Open In".
OPALENE_UISHEET_STATE("menu_file_open_in", editorWithMenus, [](QWidget& w) {
    MainMenu& menu = *static_cast<MenuHost&>(w).controller.mainMenu();
    QMenu* openIn = nullptr;
    // Searches the File menu for a visible item titled "Open In" that has a submenu. If there is
    // none, openIn stays null and the File menu is shown alone.
    for (QAction* item : menu.itemWithTag(MainMenu::kFileMenuTag)->menu()->actions())
        if (item->menu() && item->isVisible() && item->text() == "Open In") openIn = item->menu();
    openMenu(w, 0, openIn);
});

OPALENE_UISHEET_STATE("editor_background_medium_grey", editorWithMenus, [](QWidget& w) {
    RivorezIduvivViewController& editor = editorOf(w);
    // Goes through the editor's menu-action entry point with the tag 2 instead of opening a menu,
    // so no menu is in the grab.
    editor.performMenuAction("onBackgroundMenuItemClick:", 2);
    editor.imageView()->zoomToFitAnimated(false);
    // Lets the change of background and the new zoom post and draw before the sheet's own
    // settling.
    QApplication::processEvents();
});

OPALENE_UISHEET_STATE("about_box", [](const QImage&) -> std::unique_ptr<QWidget> {
    return std::unique_ptr<QWidget>(RivorezIduvivViewController::makeAboutBox(nullptr));
});

OPALENE_UISHEET_STATE("preferences_window", [](const QImage&) -> std::unique_ptr<QWidget> {
    // Written before the window is built, so the window reads a fixed value rather than whatever
    // an earlier state left in the run's temporary settings.
    foundation::UserDefaults::standardUserDefaults().setObject(foundation::Value("Normal"),
                                                               "k_Preview_Quality");
    return std::make_unique<PreferencesWindowController>();
});

// The window keeps its controller for the sheet's grab.
struct WelcomeHost : QWidget {
    // Held so the controller, which owns the welcome window, lives as long as the host the sheet
    // grabs.
    std::unique_ptr<KXWelcomeScreenWindowController> controller;
};

OPALENE_UISHEET_STATE("welcome_window_page_1", [](const QImage&) -> std::unique_ptr<QWidget> {
    // Removing the saved page index and setting the start-up flag gives the window the same
    // opening on every run, whatever an earlier state left behind.
    foundation::UserDefaults::standardUserDefaults().removeObjectForKey(
        KXWelcomeScreenWindowController::kCurrentPageIndexKey);
    foundation::UserDefaults::standardUserDefaults().setBool(
        true, KXWelcomeScreenWindowController::kShowOnStartupKey);
    auto host = std::make_unique<WelcomeHost>();
    host->controller = std::make_unique<KXWelcomeScreenWindowController>();
    KXTitleBarLessWindow* window = host->controller->window();
    // 40 points larger, so the window, moved to (20, 20) below, has a 20-point grey margin on
    // every side.
    host->resize(window->size() + QSize(40, 40));
    QPalette palette = host->palette();
    palette.setColor(QPalette::Window, QColor(70, 74, 80));
    host->setPalette(palette);
    // Without this the palette's window colour is not painted, and the margin would not be grey.
    host->setAutoFillBackground(true);
    window->setParent(host.get(), Qt::Widget);
    window->move(20, 20);
    window->show();
    return host;
});

} // namespace
